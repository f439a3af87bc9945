/*
 * Builds the waiting indicator from two endless actions: a sprite that cycles through the loading
 * frames and a label whose text gains dots. Each part is optional: without its picture or font the
 * other still runs and initLoading still succeeds.
 */
#include "Classes/Common/LoadingView.h"

#include "Classes/Common/Fonts.h"
#include "Classes/Common/NodeFactory.h"
#include "Classes/CommonUtil.h"
#include "engine/action/ActionAnimate.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Label.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace engine;

namespace {

constexpr int kSpinFrames = 8;
constexpr float kSpinFrameSeconds = 0.2f;
constexpr float kDotSeconds = 0.1f;
const char* const kDots[] = {"Loading", "Loading.", "Loading..", "Loading..."};

Animation* spinAnimation() {
    Animation* animation = Animation::create();
    // Frame names count from 1. One that is not in the cache is skipped, which shortens the cycle;
    // the full set takes 8 x 0.2 = 1.6 seconds.
    for (int i = 1; i <= kSpinFrames; ++i) {
        SpriteFrame* frame =
            SpriteFrameCache::getInstance()->getSpriteFrameByName(stringf("loading_%d.png", i));
        if (frame) animation->addSpriteFrame(frame);
    }
    animation->setDelayPerUnit(kSpinFrameSeconds);
    return animation;
}

Action* dotsForever(Label* label) {
    Vector<FiniteTimeAction*> steps;
    for (const char* text : kDots) {
        std::string shown = text;
        // The lambda owns its copy of the text, and the bare label pointer stays good because the
        // action runs on that same label.
        steps.pushBack(CallFunc::create([label, shown] { label->setString(shown); }));
        steps.pushBack(DelayTime::create(kDotSeconds));
    }
    return RepeatForever::create(Sequence::create(steps));
}

}  // namespace

LoadingView* LoadingView::create() {
    auto* view = new LoadingView();
    return keepIfBuilt(view, view->initLoading());
}

bool LoadingView::initLoading() {
    if (!CommonView::init()) return false;
    const Size size = getContentSize();
    Vec2 spinAt(size.width / 2, size.height / 2);
    float spinHeight = 0;
    if (Sprite* spin = Sprite::createWithSpriteFrameName("loading_1.png")) {
        spin->setPosition(spinAt);
        spinHeight = spin->getContentSize().height;
        spin->runAction(RepeatForever::create(Animate::create(spinAnimation())));
        addChild(spin);
    }
    if (Label* label = Label::createWithBMFont(fonts::kOutline33, "Loading")) {
        label->setColor(Color3B::WHITE);
        // Anchored at its left edge, so the word stands still while the dots lengthen the text to
        // the right.
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->setPosition(size.width / 2 - 75, spinAt.y - spinHeight / 2 - 20);
        label->runAction(dotsForever(label));
        addChild(label);
    }
    return true;
}
