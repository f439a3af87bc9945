/*
 * Plays the reward effects of a reached spot as timed actions on the view. The coin and the chest
 * share one frame: startEffect holds GO off and makes the picture, a callback partway through
 * refreshes the bars and raises the labels, and finishEffect gives GO back, removes the picture
 * and reports done. Experience has no picture, so it refreshes and reports done at once. The
 * callbacks run after the play function has returned, which is why they hold copies of what they
 * need.
 */
#include "Classes/Journey/StepEffects.h"

#include "Classes/Common/Fonts.h"
#include "Classes/CommonUtil.h"
#include "engine/action/ActionEase.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/ui/LxButton.h"

using namespace engine;

namespace {

constexpr int kZ = 10;
constexpr float kRiseSeconds = 0.5f;
constexpr float kFadeDelay = 0.3f;
constexpr float kFadeSeconds = 0.3f;

void enable(LxButton* button, bool on) {
    if (button) button->setEnable(on);
}

void run(const std::function<void()>& step) {
    if (step) step();
}

Size viewSize(const StepEffects::Hooks& hooks) {
    return hooks.view ? hooks.view->getContentSize() : Size();
}

// The picture of a step's effect, with GO held off while it plays. Without a view or the frame GO comes
// back, the bars refresh and the step is done at once, and null comes back.
Sprite* startEffect(const StepEffects::Hooks& hooks, const char* frame) {
    enable(hooks.goButton, false);
    Sprite* picture = hooks.view ? Sprite::createWithSpriteFrameName(frame) : nullptr;
    // Null tells the caller that done has already run, so it must return without touching the
    // hooks again.
    if (!picture) {
        enable(hooks.goButton, true);
        run(hooks.refreshBars);
        run(hooks.done);
    }
    return picture;
}

// The last beat of an effect: GO back, the picture gone, the step done.
CallFunc* finishEffect(const StepEffects::Hooks& hooks, Sprite* picture) {
    return CallFunc::create([hooks, picture] {
        // GO comes back before done runs, so a done callback that disables it again has the last
        // word.
        enable(hooks.goButton, true);
        picture->removeFromParentAndCleanup(true);
        run(hooks.done);
    });
}

}  // namespace

namespace StepEffects {

// The format must take exactly one int. The rise and the fade run side by side: the label stops at
// 0.5 seconds, is fully faded at 0.6 and then removes itself.
void showRisingLabel(Node* view, const char* format, int value, float x, float y, float rise) {
    Label* label = view ? Label::createWithBMFont(fonts::kOutline43, stringf(format, value)) : nullptr;
    if (!label) return;
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->setPosition(x, y);
    view->addChild(label, kZ);
    label->runAction(MoveBy::create(kRiseSeconds, Vec2(0, rise)));
    label->runAction(Sequence::create(DelayTime::create(kFadeDelay), FadeOut::create(kFadeSeconds),
                                      RemoveSelf::create(), nullptr));
}

// done runs straight away, while the label is still rising. With a null view only the label is
// left out.
void playExperience(const CommonUtil& util, int exp, const Hooks& hooks) {
    util.playEffect("sound/get_exp.mp3");
    const Size size = viewSize(hooks);
    showRisingLabel(hooks.view, "XP %d", exp, size.width / 2, size.height / 2 - 5, 50);
    run(hooks.refreshBars);
    run(hooks.done);
}

void playCoins(const CommonUtil& util, int coins, int exp, const Hooks& hooks) {
    // Past this check hooks.view is known to be set, because startEffect makes no picture without
    // it.
    Sprite* coin = startEffect(hooks, "c_mission_coin.png");
    if (!coin) return;
    const Size size = viewSize(hooks);
    coin->setOpacity(0);
    coin->setPosition(size.width / 2, size.height / 2 - 150);
    hooks.view->addChild(coin, kZ, kTagEffect);
    if (ParticleSystem* stars = ParticleSystem::create("move_star.plist")) {
        stars->setAutoRemoveOnFinish(true);
        stars->setPosition(coin->getContentSize().width / 2, coin->getContentSize().height / 2);
        coin->addChild(stars);
    }
    coin->runAction(FadeIn::create(0.3f));
    coin->runAction(EaseBackOut::create(MoveTo::create(0.5f, Vec2(size.width / 2, size.height / 2))));
    Node* view = hooks.view;
    const float height = coin->getContentSize().height;
    // Fires 0.2 seconds in, while the 0.5 second move is still running. The labels are placed from
    // the middle of the view, not from the moving coin.
    auto land = CallFunc::create([util, hooks, view, size, height, coins, exp] {
        util.playEffect("sound/get_coin.mp3");
        run(hooks.refreshBars);
        showRisingLabel(view, "Coin %d", coins, size.width / 2, size.height / 2 - height / 2 - 35, 50);
        showRisingLabel(view, "XP %d", exp, size.width / 2, size.height / 2 - height / 2 - 65, 50);
    });
    // This sequence sets the effect's length: 0.2 + 0.5 + 0.3 gives the 1.0 of kCoinSeconds, so
    // the two must change together.
    coin->runAction(Sequence::create(DelayTime::create(0.2f), land, DelayTime::create(0.5f),
                                     FadeOut::create(0.3f), finishEffect(hooks, coin), nullptr));
}

void playChest(const CommonUtil& util, int spotType, int exp, const Hooks& hooks) {
    Sprite* chest = startEffect(hooks, "c_close_chest.png");
    if (!chest) return;
    const Size size = viewSize(hooks);
    const float height = chest->getContentSize().height;
    // With the anchor at the bottom centre the squash below presses the chest towards its base.
    // Half the height is taken off y to keep the picture centred in the view.
    chest->setAnchorPoint(Vec2(0.5f, 0));
    chest->setPosition(size.width / 2, size.height / 2 - height / 2);
    chest->setOpacity(0);
    hooks.view->addChild(chest, kZ, kTagEffect);
    Node* view = hooks.view;
    auto open = CallFunc::create([util, hooks, view, chest, size, height, spotType, exp] {
        util.playEffect("sound/open_chest.mp3");
        run(hooks.refreshBars);
        chest->setSpriteFrame("c_open_chest.png");
        chest->setPositionY(chest->getPositionY() + 20);
        // Type 4 raises its label from near the middle of the view; other chests start it below
        // the picture.
        if (spotType == 4) {
            showRisingLabel(view, "XP %d", exp, size.width / 2, size.height / 2 - 5, 60);
        } else {
            showRisingLabel(view, "XP %d", exp, size.width / 2, size.height / 2 - height / 2 - 65, 50);
        }
    });
    chest->runAction(FadeIn::create(0.2f));
    // The squash, the pause and the stretch take 0.1 seconds each, so the chest opens at 0.3, just
    // as the hop below starts down.
    chest->runAction(Sequence::create(ScaleTo::create(0.1f, 1.1f, 0.6f), DelayTime::create(0.1f),
                                      ScaleTo::create(0.1f, 1.0f), open, nullptr));
    // The hop up and down by 60 cancels out, leaving only the 20 points added on opening. The
    // steps sum to the 1.4 of kChestSeconds.
    chest->runAction(Sequence::create(DelayTime::create(0.1f), MoveBy::create(0.1f, Vec2(0, 60)),
                                      DelayTime::create(0.1f), MoveBy::create(0.1f, Vec2(0, -60)),
                                      DelayTime::create(0.7f), FadeOut::create(0.3f),
                                      finishEffect(hooks, chest), nullptr));
}

}  // namespace StepEffects
