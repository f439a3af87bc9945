// The combination scene's action buttons, their requests and answers, and how a result is shown.
#include <vector>

#include "Classes/Battle/BattleChoreography.h"
#include "Classes/Combination/CombinationArt.h"
#include "Classes/Combination/CombinationRules.h"
#include "Classes/Common/AfterPlay/CardLevelUpPopup.h"
#include "Classes/Common/AfterPlay/GrowthBar.h"
#include "Classes/Common/AfterPlay/LevelUpBanner.h"
#include "Classes/Common/AfterPlay/PopupArt.h"
#include "Classes/Common/Fonts.h"
#include "Classes/Common/NodeFactory.h"
#include "Classes/Common/RevealAnimation.h"
#include "Classes/Common/Texts.h"
#include "Classes/CommonView.h"
#include "Classes/Lobby/CardInfoPanel.h"
#include "Classes/Lobby/LobbyPopupView.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Scenes/CombinationScene.h"
#include "Classes/StaticVars.h"
#include "engine/action/ActionEase.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/action/ActionProgress.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/ui/LxButton.h"

using namespace engine;
using namespace CombinationRules;
using CombinationArt::addLabel;

namespace {

// One check of an action button, in the order the table lists them; the first that fails speaks.
struct Check {
    // Worked out while the table is being built, before any check is acted on, so each condition
    // must itself cope with empty slots.
    bool fails;
    const char* message;  // shown under "Warning"; null: the not-enough-potions offer
};

const char* const kSelectBase = "Please Select a Base Card.";
const char* const kSelectIngredient = "Please Select Ingredient Card.";
const char* const kLowerBase = "Base card's rank must be higher than ingredient card.";
const char* const kUsePotion = "Please Use Potion.";
const char* const kNoPotions = "Not enough of potion.\nDo you want to buy potions now?";
const char* const kNoGems = "Not Enough Gems.\nDo you want tot buy gems?";

constexpr float kShadeSeconds = 0.2f;
constexpr float kBannerAfter = 5.8f;
constexpr float kPopupAfter = 2.1f;
// The skill bar waits 0.5 s and then takes 0.7 s for each fill.
constexpr float kSkillStart = 0.5f;
constexpr float kSkillStep = 0.7f;
constexpr int kPotionTab = 1;
constexpr int kGemTab = 3;

// Tab 2 reads item_2. Without a user packet, or for a tab outside 1..3, the answer is 0, so any
// positive count asked for is refused.
int potionsOf(int tab) {
    const UserPacket* user = StaticVars::s_userPacket;
    if (!user) return 0;
    const int counts[] = {user->item_1, user->item_2, user->item_3};
    return tab >= 1 && tab <= 3 ? counts[tab - 1] : 0;
}

// Runs the checks in order; the first that fails shows its popup and the action stops.
bool passes(std::initializer_list<Check> checks, const std::function<void(const char*)>& refuse,
            const std::function<void()>& offerPotions) {
    // The order of the table decides which popup appears when several checks fail, so the missing
    // cards come before the potions.
    for (const Check& check : checks) {
        if (!check.fails) continue;
        if (check.message)
            refuse(check.message);
        else
            offerPotions();
        return false;
    }
    return true;
}

}  // namespace

// ---- checks and confirmations

bool CombinationScene::refuse(const char* title, const char* message) {
    showPopup(title, message, TextHAlignment::CENTER, nullptr);
    return false;
}

// The shop opens from the popup's first callback; the other choice has none and simply leaves the
// scene as it is.
void CombinationScene::offerPotions() {
    showPopupYN(
        texts::kWarning, kNoPotions, TextHAlignment::CENTER, [this] { showShop(kPotionTab); }, nullptr);
}

// The action is a pointer to one of the request methods, called on this scene only when the popup
// is confirmed. Nothing is sent by the button itself.
void CombinationScene::confirm(const char* title, const char* message, void (CombinationScene::*action)()) {
    showPopupYN(
        title, message, TextHAlignment::CENTER, [this, action] { (this->*action)(); }, nullptr);
}

// The action buttons share one path: checks, confirmation, request, then the answer handler that
// starts the result. Slot 0 holds the base card and the slots after it the ingredients, of which
// one is enough.
void CombinationScene::onCombineButton() {
    bool anyIngredient = false;
    for (size_t slot = 1; slot < _slotCards.size(); ++slot)
        anyIngredient = anyIngredient || getSlotCard(slot);
    // The potion check has a null message, which makes it offer the shop instead of showing a
    // warning. With 2 potions and a count of 3 the offer appears.
    const bool ok = passes(
        {{!getSlotCard(0), kSelectBase},
         {!anyIngredient, kSelectIngredient},
         {potionsOf(kCombine) < _count, nullptr}},
        [this](const char* m) { refuse(texts::kWarning, m); }, [this] { offerPotions(); });
    if (ok) confirm("Combine", "Are you sure you want to combine cards?", &CombinationScene::requestCombine);
}

void CombinationScene::onEvolveButton() {
    DragonPacket* base = getSlotCard(0);
    DragonPacket* ingredient = getSlotCard(1);
    // The whole table is evaluated even when a slot is empty, so the value comparison tests both
    // pointers first. A base of value 4 is refused against an ingredient of value 5.
    const bool ok = passes(
        {{!base, kSelectBase},
         {!ingredient, kSelectIngredient},
         {base && ingredient && base->value < ingredient->value, kLowerBase},
         {potionsOf(kEvolve) < _count, nullptr}},
        [this](const char* m) { refuse(texts::kWarning, m); }, [this] { offerPotions(); });
    if (ok) confirm("Evolve", "Are you sure you want to Evolve cards?", &CombinationScene::requestEvolve);
}

void CombinationScene::onEnhanceButton() {
    // A count of 0 needs its own check, because the potion check lets it through: no stock is less
    // than 0. Combining and evolving have no such check and can go out with no potions.
    const bool ok = passes(
        {{!getSlotCard(0), kSelectBase}, {_count == 0, kUsePotion}, {potionsOf(kEnhance) < _count, nullptr}},
        [this](const char* m) { refuse(texts::kWarning, m); }, [this] { offerPotions(); });
    if (ok) confirm("Enhance", "Are you sure you want to Enhance a card?", &CombinationScene::requestEnhance);
}

void CombinationScene::onSellButton() {
    // An empty sale list does nothing, without a popup.
    if (_saleList.empty()) return;
    confirm("Sell", "Are you sure you want to sell cards?", &CombinationScene::requestSell);
}

// ---- requests

void CombinationScene::requestCombine() {
    // Empty slots are pushed as well, so a card's index in the list stays its slot number.
    std::vector<const DragonPacket*> slots;
    for (const auto& card : _slotCards) slots.push_back(card.get());
    RequestEnvelope::send(Endpoint::kUpdateDragonCombination, {userId(), _count, slotList(slots)}, this,
                          [this](const Response& r) { onResponseResult(r, kCombine); });
}

void CombinationScene::requestEvolve() {
    // The confirmation popup stands between the button's checks and this call, so both slots are
    // tested again before their ids are read.
    if (!getSlotCard(0) || !getSlotCard(1)) return;
    RequestEnvelope::send(Endpoint::kUpdateDragonEvolution,
                          {userId(), _count, getSlotCard(0)->id, getSlotCard(1)->id}, this,
                          [this](const Response& r) { onResponseResult(r, kEvolve); });
}

void CombinationScene::requestEnhance() {
    // Tested again after the confirmation, as for evolving.
    if (!getSlotCard(0)) return;
    RequestEnvelope::send(Endpoint::kUpdateDragonEnhance, {userId(), _count, getSlotCard(0)->id}, this,
                          [this](const Response& r) { onResponseResult(r, kEnhance); });
}

void CombinationScene::requestSell() {
    std::vector<int> ids;
    for (DragonPacket* card : _saleList) ids.push_back(card->id);
    send(Endpoint::kSellDragon, {userId(), _saleValue, saleList(ids)},
         &CombinationScene::onResponseSellResult);
}

void CombinationScene::requestRestore() {
    // A restore names the card stored by the last result, not the one in slot 0. Without a stored
    // card nothing is sent.
    if (!StaticVars::s_currentDragon) return;
    send(Endpoint::kUpdateDragonRestore, {userId(), kRestoreGems, StaticVars::s_currentDragon->id},
         &CombinationScene::onResponseRestore);
}

// ---- answers

void CombinationScene::onResponseResult(const Response& response, int tab) {
    // Only status 2 with a text reaches the player in the server's words; status 2 with an empty
    // message gets the general network error like every other failure.
    if (!response.success) {
        // A refusal the server explains (the deck's last card as an ingredient) is shown as it stands.
        if (response.status == 2 && !response.message.empty())
            showPopup(texts::kWarning, response.message, TextHAlignment::LEFT, nullptr);
        else
            showNetworkError(nullptr);
        return;
    }
    auto* before = response.packet<DragonPacket>("ORIGIN_DRAGON_PACKET");
    auto* after = response.packet<DragonPacket>("CURRENT_DRAGON_PACKET");
    if (!before || !after) {
        // The user packet and card list are already the answer's; the page follows them once OK is pressed.
        showNetworkError([this] { onTabShowPage(_tab); });
        return;
    }
    // A later restore takes its id from this stored card, so it is replaced before the popup that
    // offers the restore can open.
    StaticVars::replace(StaticVars::s_currentDragon, static_cast<const DragonPacket*>(after));
    setStatusBarData();
    // The popup opens seconds after this handler has returned, so the result works on its own
    // clones rather than on the answer's packets.
    showResult(tab, before->clone(), after->clone());
}

void CombinationScene::onResponseSellResult(const Response& response) {
    if (!response.success) {
        showNetworkError(nullptr);
        return;
    }
    _commonUtil.playEffect("sound/get_coin.mp3");
    // A sale has no result overlay or popup: the sell page is shown again at once.
    onTabShowPage(kSell);
    setStatusBarData();
}

void CombinationScene::onResponseRestore(const Response& response) {
    auto* before = response.packet<DragonPacket>("ORIGIN_DRAGON_PACKET");
    auto* after = response.packet<DragonPacket>("CURRENT_DRAGON_PACKET");
    // A refusal and an answer lacking either card end the same way; the details popup stays open
    // and the stored card is unchanged.
    if (!response.success || !before || !after) {
        showNetworkError(nullptr);
        return;
    }
    StaticVars::replace(StaticVars::s_currentDragon, static_cast<const DragonPacket*>(after));
    setStatusBarData();
    // The details popup from which the restore was asked is still open. It goes before the new one
    // is added under the same tag, so only one remains.
    if (Node* old = getChildByTag(kTagDetailsPopup)) old->removeFromParentAndCleanup(true);
    showDragonPopup(after->clone(), before->clone());
}

// ---- the result

void CombinationScene::showResult(int tab, DragonPacket* before, DragonPacket* after) {
    // The references are copied into the popup callback below, which keeps both cards alive until
    // it runs.
    RefPtr<DragonPacket> was(before);
    RefPtr<DragonPacket> now(after);
    // An overlay left from an earlier result is taken off before its pointer is overwritten. If no
    // new one can be made, the method stops and no popup follows.
    if (_overlay) _overlay->removeFromParentAndCleanup(true);
    _overlay = CommonView::create();
    if (!_overlay) return;
    addChild(_overlay, 1, kTagResultOverlay);
    const Size& size = _overlay->getContentSize();
    LayerColor* shade = LayerColor::create(Color4B(0, 0, 0, 0), size.width, size.height);
    shade->setPosition(0, 0);
    _overlay->addChild(shade, 1);
    // Combining and evolving count as a success whenever the server accepts them. An enhancement
    // succeeds only when the attack rose: 120 to 121 does, 120 to 120 shows the fail banner.
    const bool success = tab != kEnhance || after->getCurrentATK() > before->getCurrentATK();
    auto popup = CallFunc::create([this, tab, was, now] {
        if (tab == kCombine)
            showDragonComPopup(now.get(), was.get());
        else
            showDragonPopup(now.get(), was.get());
    });
    // The steps run one after another on the shade, a child of the overlay, so removing the
    // overlay with cleanup also ends those still to come. A combination darkens more, to opacity
    // 200 of 255 instead of 150.
    shade->runAction(Sequence::create(FadeTo::create(kShadeSeconds, tab == kCombine ? 200 : 150),
                                      CallFunc::create([this] { enhanceAnimation(); }),
                                      DelayTime::create(kBannerAfter),
                                      CallFunc::create([this, success] { showBanner(success); }),
                                      DelayTime::create(kPopupAfter), popup, nullptr));
}

void CombinationScene::enhanceAnimation() {
    if (_overlay) playReveal(_overlay, _commonUtil, kEnhanceReveal);
}

void CombinationScene::showBanner(bool success) {
    if (!_overlay) return;
    // The banner drops as the after-play banners do; a success lands with the light bursts and a shake.
    auto land = [this, success](Sprite* banner) {
        // A failure gets its sound only, without bursts or a shake.
        if (!success) {
            _commonUtil.playEffect("sound/effect_d_fail.mp3");
            return;
        }
        _commonUtil.playEffect("sound/effect_success.mp3");
        // Read when the callback runs, so the bursts start from where the banner is at that
        // moment.
        const Vec2 at = banner->getPosition();
        LevelUpBanner::bursts(_overlay, at, _overlay, at, Size(300, 100));
        shakeOverlay();
    };
    if (Sprite* banner =
            LevelUpBanner::drop(_overlay, _commonUtil, success ? "success.png" : "fail.png", land, nullptr))
        banner->setTag(kTagBanner);
}

void CombinationScene::shakeOverlay() {
    // The same shake as a hit in battle.
    if (_overlay) _overlay->runAction(battle::shakeAction());
}

// The card level-up popup's frame and panel under the title "Details"; the stat lines and buttons are the
// callers'.
LobbyPopupView* CombinationScene::addDetailsFrame(DragonPacket* after, CardInfoPanel::StatLines stats,
                                                  CardInfoPanelParts* parts) {
    // The popup hangs on the scene, not on the result overlay, and its tag is how a restore answer
    // finds it again.
    LobbyPopupView* view = PopupArt::open(this, "popup_card_levelup.png", 1, kTagDetailsPopup);
    if (!view) return nullptr;
    Sprite* frame = view->getFrame();
    const Size& size = frame->getContentSize();
    addLabel(frame, fonts::kOutline43, "Details", Vec2(size.width / 2, size.height - 40), Vec2(0.5f, 0.5f),
             Color3B::WHITE, 2);
    const CardInfoPanel::Parts panel =
        CardInfoPanel::addTo(frame, after, CardInfoPanel::CostLabel::kBitmapFont, stats);
    // Only a caller that animates the panel asks for its parts; the other passes null.
    if (parts) *parts = panel;
    return view;
}

// A popup button that leaves its popup open: the lobby's labelled button on "c_s_btn.png".
static LxButton* addPopupButton(Ref* target, Node* frame, const char* text, const Vec2& place,
                                const std::function<void(LxButton*)>& callback) {
    // The button is built first and placed afterwards; null means it could not be made, and
    // callers that use the result must test it.
    LxButton* button = labelledButton(target, "c_s_btn.png", fonts::kOutline25, text, 5, callback);
    if (!button) return nullptr;
    button->setPosition(place);
    frame->addChild(button, 3);
    return button;
}

void CombinationScene::showDragonPopup(DragonPacket* after, DragonPacket* before) {
    if (!after || !before) return;
    // The panel leaves its stat lines out because the lines comparing the two cards are added
    // separately below.
    LobbyPopupView* view = addDetailsFrame(after, CardInfoPanel::StatLines::kLeftOut, nullptr);
    if (!view) return;
    Sprite* frame = view->getFrame();
    CardLevelUpPopup::addStatLines(frame, *after, before, CardLevelUpPopup::Change::kRiseOrFall);
    // A card that lost enhance levels can buy them back.
    const bool restorable = before->enhance_count != 0 && before->enhance_count >= after->enhance_count;
    // A card that went from 3 enhance levels to 0 gets the Restore button, as does one that stayed
    // at 3; one that had 0 gets OK alone. OK sits at 473 by itself and moves to 372 to make room
    // for Restore at 576, which keeps the pair centred on about the same spot.
    PopupArt::addCloseButton(this, view, frame, "c_s_btn.png", restorable ? Vec2(372, 70) : Vec2(473, 70),
                             fonts::kOutline25, texts::kOk, [this] { reopen(); });
    if (restorable)
        addPopupButton(this, frame, "Restore", Vec2(576, 70), [this](LxButton*) { showRestorePopup(); });
}

void CombinationScene::showDragonComPopup(DragonPacket* after, DragonPacket* before) {
    if (!after || !before) return;
    CardInfoPanel::Parts parts;
    LobbyPopupView* view = addDetailsFrame(after, CardInfoPanel::StatLines::kShown, &parts);
    if (!view) return;
    PopupArt::addCloseButton(this, view, view->getFrame(), "c_s_btn.png", Vec2(473, 70), fonts::kOutline25,
                             texts::kOk, [this] { reopen(); });
    _commonUtil.playEffect("sound/card_levelup.mp3");
    // Without the bar or its label only the animation is lost; the popup and its OK button are
    // already in place.
    if (!parts.skillBar || !parts.skillLevel) return;
    // The skill bar runs up level by level from where the card was to where it is now.
    Label* level = parts.skillLevel;
    ProgressTimer* bar = parts.skillBar;
    // The panel was filled from the card as it is now, so label and bar are first set back to the
    // old level and percentage.
    level->setString(stringf("%d/20", before->skill_level));
    bar->setPercentage(GrowthBar::percent(*before, GrowthBar::Kind::kSkill));
    Vector<FiniteTimeAction*> steps;
    steps.pushBack(DelayTime::create(kSkillStart));
    // The callbacks capture plain numbers instead of the packets, so they do not depend on the
    // cards still being there when they run.
    const int from = before->skill_level;
    // Each level gained is one fill to 100. From level 3 to 5 the bar fills twice, the label going
    // to 4/20 and 5/20, then runs to the new percentage: 0.5 + 3 * 0.7 = 2.6 s in all. With no
    // level gained the loop is skipped.
    for (int i = 0; i < after->skill_level - from; ++i) {
        steps.pushBack(ProgressTo::create(kSkillStep, 100));
        // The bar drops to 0 between levels because the next fill starts from wherever it stands;
        // left at 100 it would have nothing to run.
        steps.pushBack(CallFunc::create([bar, level, from, i] {
            bar->setPercentage(0);
            level->setString(stringf("%d/20", from + i + 1));
        }));
    }
    // Starts from 0 after a level gain, and from the old percentage otherwise.
    steps.pushBack(ProgressTo::create(kSkillStep, GrowthBar::percent(*after, GrowthBar::Kind::kSkill)));
    const int last = after->skill_level;
    // Sets the final level even when the loop added no steps.
    steps.pushBack(CallFunc::create([level, last] { level->setString(stringf("%d/20", last)); }));
    // The steps run on the bar itself, so they end with it when the popup is taken down.
    bar->runAction(Sequence::create(steps));
}

void CombinationScene::showRestorePopup() {
    LobbyPopupView* view = PopupArt::open(this, "popup_2.png", kPopupZOrder, kTagRestorePopup);
    if (!view) return;
    Sprite* frame = view->getFrame();
    const Size& size = frame->getContentSize();
    PopupArt::addTitle(frame, "Restore");
    if (Label* text =
            addLabel(frame, fonts::kOutline25, "Do you want to restore card?", Vec2(size.width / 2, 187))) {
        // The label is centred, so 32 less than the frame's width leaves a margin of 16 on each
        // side and longer text wraps.
        text->setWidth(size.width - 32);
        text->setAlignment(TextHAlignment::CENTER);
    }
    addSprite(frame, "c_cash.png", Vec2(size.width / 2 - 20, 140), 1);
    addLabel(frame, fonts::kOutline25, "x 5", Vec2(size.width / 2 + 20, 135), Vec2(0, 0.5f));
    // YES keeps the popup while it offers gems; it closes only when the restore goes out. The buttons live
    // inside the view, so a plain pointer to it is safe while they can be pressed.
    LxButton* yes =
        addPopupButton(this, frame, texts::kYes, Vec2(size.width / 2, 52), [this, view](LxButton*) {
            // The gems are read at each press, not when the popup opens, so a changed balance
            // counts at the next press.
            const UserPacket* user = StaticVars::s_userPacket;
            if (!user || user->cash < kRestoreGems) {
                showPopupYN(
                    texts::kWarning, kNoGems, TextHAlignment::CENTER, [this] { showShop(kGemTab); }, nullptr);
                return;
            }
            view->removeFromParentAndCleanup(true);
            requestRestore();
        });
    // YES is first placed in the middle because its width is known only once it is built. Half the
    // width plus 10 on either side of the centre leaves a gap of 20: a 160 wide button gives 90,
    // which is also the distance used when YES could not be made.
    const float apart = yes ? yes->getContentSize().width / 2 + 10 : 90;
    if (yes) yes->setPositionX(size.width / 2 - apart);
    // NO has no callback of its own; closing this popup leaves the details popup beneath it open.
    PopupArt::addCloseButton(this, view, frame, "c_s_btn.png", Vec2(size.width / 2 + apart, 52),
                             fonts::kOutline25, texts::kNo, nullptr);
}

// OK on either details popup ends here. The whole scene is replaced instead of being cleared of
// its overlay, so a result needs no cleanup of its own.
void CombinationScene::reopen() {
    _commonUtil.resumeBackgroundMusic();
    replaceFadeScene(CombinationScene::scene());
}
