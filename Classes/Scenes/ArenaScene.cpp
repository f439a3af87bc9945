/*
 * Runs the arena screen: deck and daily record on the left, and on the right two opponent lists
 * that share one place and are switched by tabs. Entering the scene reloads it, which requests the
 * lists; the answer fills the rows and the daily panel. A tap on a row sends a start request, or
 * opens the battle point popup when no points are left. The answer to a start request puts the
 * battle log in StaticVars and then fades to the battle scene. The _isRevenge flag carries the
 * chosen mode from the request to that answer.
 */
#include "Classes/Scenes/ArenaScene.h"

#include "Classes/Arena/ArenaDeckPanel.h"
#include "Classes/Arena/BattlePointPopup.h"
#include "Classes/Arena/NextWinReward.h"
#include "Classes/Arena/OpponentRow.h"
#include "Classes/Common/AfterPlay/PopupArt.h"
#include "Classes/Common/BackButton.h"
#include "Classes/Common/Fonts.h"
#include "Classes/Common/NodeFactory.h"
#include "Classes/Common/Texts.h"
#include "Classes/CommonView.h"
#include "Classes/Lobby/LobbyPopupView.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Scenes/BattleScene.h"
#include "Classes/StaticVars.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/ui/LxButton.h"
#include "libs/LxLib/ui/LxScrollView.h"

using namespace engine;

namespace {

const char* const kArenaMusic = "sound/arena_bgm.mp3";
const char* const kBattleSound = "sound/battle.mp3";
constexpr float kListHeight = 476;
constexpr float kEmptyRevengeMargin = 20;  // room left either side of the empty-list label
constexpr float kBattleThumbX = 46;
constexpr float kRevengeThumbX = 48;
const Color3B kTitleColour(245, 218, 137);
constexpr float kRewardIconScale = 0.5f;
constexpr float kRewardCountGap = 3;  // between a reward count and its icon

// Label anchors: with kLeftMiddle the text starts at the given x, with kMiddle it is centred on
// it.
const Vec2 kLeftMiddle(0, 0.5f);
const Vec2 kMiddle(0.5f, 0.5f);

}  // namespace

ArenaScene::ArenaScene()
    : SceneLayerOf(kArenaMusic),
      _thumbSheets(
          {"dragon_thumb1.plist", "dragon_thumb2.plist", "dragon_thumb3.plist", "dragon_thumb4.plist"}) {}

ArenaScene::~ArenaScene() = default;

void ArenaScene::onEnter() {
    isBattleBarWide = false;
    enterWithBars(false, true, false);
    reload();
}

// The shop check comes after the base reload, so an open shop holds back only the arena's own
// request. The battle timer stopped here is started again by onResponseArenaList, and only when
// the answer succeeded.
void ArenaScene::reload() {
    CommonLayer::reload();
    if (StaticVars::s_isShowShop) return;
    unscheduleBattleTimer();
    requestArenaList();
}

// ---- the main view

void ArenaScene::initMainView() {
    _isRevenge = false;
    _mainView = addMainView(kTagMainView);
    if (!_mainView) return;
    const Size& size = _mainView->getContentSize();
    if (Sprite* background = Sprite::create("battle_bg.jpg")) {
        background->setPosition(size.width / 2, size.height / 2);
        _mainView->addChild(background, 0);
    }
    addBackToLobbyButton(this, _mainView, kTagBackButton);
    if (Sprite* deck = ArenaDeckPanel::create(StaticVars::s_dragonPacket)) {
        deck->setPosition(size.width / 2 - deck->getContentSize().width / 2 - 5, size.height / 2 + 72);
        _mainView->addChild(deck, 1, kTagDeckPanel);
    }
    // The order of the next steps matters. The list frames are placed by the daily panel's width,
    // the tabs by the battle frame's position, and showTab needs both lists in place to hide one
    // of them.
    addDailyPanel();
    _battleList = addListFrame("battle_list_bg1.png", kTagBattleFrame, kTagBattleList, &_battleFrame);
    _revengeList = addListFrame("battle_list_bg2.png", kTagRevengeFrame, kTagRevengeList, &_revengeFrame);
    if (_revengeFrame && _revengeList) {
        // setEmptyRevengeLabel(true) does nothing while this pointer is set, so a value kept from
        // an earlier view would leave the new frame without its label.
        _emptyRevengeLabel = nullptr;
        setEmptyRevengeLabel(true);
    }
    addTabs();
    showTab(true);
}

void ArenaScene::addDailyPanel() {
    _dailyPanel = Sprite::createWithSpriteFrameName("battle_data_bg.png");
    if (!_dailyPanel) return;
    const Size& size = _mainView->getContentSize();
    const Size& own = _dailyPanel->getContentSize();
    _dailyPanel->setPosition(size.width / 2 - own.width / 2 - 5, size.height / 2 - 200);
    _mainView->addChild(_dailyPanel, 1, kTagDailyPanel);
    if (Sprite* form = Sprite::createWithSpriteFrameName("battle_data_form.png")) {
        form->setPosition(own.width / 2, own.height / 2);
        _dailyPanel->addChild(form, 0);
    }
}

// Hands back two results: the frame through the last parameter and the list as return value.
// Without a frame both are null, but a frame can also stand without a list, so callers test each
// one separately. Both calls compute the same position, which is why only one frame may be visible
// at a time.
LxScrollView* ArenaScene::addListFrame(const char* frameName, int frameTag, int listTag, Sprite** frame) {
    *frame = Sprite::createWithSpriteFrameName(frameName);
    if (!*frame) return nullptr;
    const Size& size = _mainView->getContentSize();
    // In a view 640 wide with a daily panel 300 wide, the frame's centre is at 320 + 150 + 5 =
    // 475, mirroring the panel's centre at 165. A missing panel counts as width 0, which puts the
    // frame 5 right of the middle.
    const float dailyWidth = _dailyPanel ? _dailyPanel->getContentSize().width : 0;
    (*frame)->setPosition(size.width / 2 + dailyWidth / 2 + 5, size.height / 2 - 33);
    _mainView->addChild(*frame, 2, frameTag);
    const Size& own = (*frame)->getContentSize();
    LxScrollView* list = LxScrollView::create(_commonUtil.scale, Size(own.width - 15, kListHeight));
    if (!list) return nullptr;
    list->setDirection(SCROLL_DIRECTION_VERTICAL);
    list->setScrollEase(true);
    list->setPosition(own.width / 2, own.height / 2 - 23);
    (*frame)->addChild(list, 1, listTag);
    return list;
}

// Both tabs are placed from the battle frame alone, which serves for the revenge frame too as they
// share a position. Without the battle frame there are no tabs.
void ArenaScene::addTabs() {
    if (!_battleFrame) return;
    const Vec2 framePlace = _battleFrame->getPosition();
    const float frameTop = framePlace.y + _battleFrame->getContentSize().height / 2;
    struct Tab {
        const char* text;
        int tag;
        float side;
        bool battle;
    };
    static const Tab kTabs[] = {{"Battle", kTagBattleTab, -1, true}, {"Revenge", kTagRevengeTab, 1, false}};
    for (const Tab& tab : kTabs) {
        // The callback captures this by value, so each button keeps its own side once the loop has
        // moved on.
        const bool battle = tab.battle;
        LxButton* button = LxButton::createWithSpriteFrameName(
            this, "battle_list_btn.png", [this, battle](LxButton*) { showTab(battle); }, kButtonTypeTint);
        if (!button) continue;
        const Size& own = button->getContentSize();
        // The tabs meet at the frame's middle with their tops level with its top edge. For a frame
        // centred at 475 and buttons 120 wide, they are centred at 415 and 535.
        const Vec2 place(framePlace.x + tab.side * own.width / 2, frameTop - own.height / 2);
        button->setPosition(place);
        _mainView->addChild(button, 1, tab.tag);
        PopupArt::addLabel(_mainView, fonts::kOutline30, tab.text, Vec2(place.x, place.y - 5), kMiddle);
    }
}

void ArenaScene::showBattleTab() {
    showTab(true);
}

void ArenaScene::showRevengeTab() {
    showTab(false);
}

// The hidden list takes no touches, so a tap never reaches a row behind the list on show.
void ArenaScene::showTab(bool battle) {
    const std::pair<Sprite*, LxScrollView*> kSides[] = {{_battleFrame, _battleList},
                                                        {_revengeFrame, _revengeList}};
    for (size_t i = 0; i < 2; ++i) {
        // Index 0 is the battle side. With battle false, index 0 gives true == false, hidden, and
        // index 1 gives false == false, shown.
        const bool shown = (i == 0) == battle;
        if (kSides[i].first) kSides[i].first->setVisible(shown);
        if (kSides[i].second) {
            kSides[i].second->setVisible(shown);
            kSides[i].second->setEnableTouch(shown);
        }
    }
}

// Repeating a call with the same value changes nothing: showing returns early while a label
// exists, and hiding skips the removal when there is none.
void ArenaScene::setEmptyRevengeLabel(bool shown) {
    if (!shown) {
        if (_emptyRevengeLabel) _emptyRevengeLabel->removeFromParentAndCleanup(true);
        // Must follow the removal, because the next call to show the label tests this pointer to
        // decide whether to make a new one.
        _emptyRevengeLabel = nullptr;
        return;
    }
    if (_emptyRevengeLabel || !_revengeFrame || !_revengeList) return;
    _emptyRevengeLabel = PopupArt::addLabel(_revengeFrame, fonts::kOutline33, kNoOpponents,
                                            _revengeList->getPosition(), kMiddle);
    if (!_emptyRevengeLabel) return;
    _emptyRevengeLabel->setTag(kTagEmptyRevenge);
    fitLabelWidth(_emptyRevengeLabel, _revengeList->getContentSize().width - kEmptyRevengeMargin);
}

// ---- requests

void ArenaScene::requestArenaList() {
    send(Endpoint::kGetArenaList, {userId()}, &ArenaScene::onResponseArenaList);
}

void ArenaScene::requestStartBattle(int opponent) {
    // Both start requests share onResponseStartBattle, which picks the battle mode from this flag,
    // so it is set before sending.
    _isRevenge = false;
    send(Endpoint::kStartBattle, {userId(), opponent}, &ArenaScene::onResponseStartBattle);
}

void ArenaScene::requestStartRevenge(int opponent) {
    _isRevenge = true;
    send(Endpoint::kStartRevenge, {userId(), opponent}, &ArenaScene::onResponseStartBattle);
}

void ArenaScene::requestFillBattle() {
    // Sends the full kBattleMax whatever number of points the player still has.
    send(Endpoint::kFillBattle, {userId(), StatusBars::kBattleMax}, &ArenaScene::onResponseFillBattle);
}

// ---- the list answer

void ArenaScene::onResponseArenaList(const Response& response) {
    // On failure the rows and daily panel stay as they were, and the battle timer stays stopped
    // until a retry succeeds.
    if (!response.success) {
        showNetworkError([this] { requestArenaList(); });
        return;
    }
    // The envelope has made the answer's user packet and card list current.
    if (StaticVars::s_userPacket)
        RequestEnvelope::rearmEnergyNotification(StaticVars::s_userPacket->energy_time);
    refreshStatus();
    scheduleBattleTimer();
    auto* revengers = response.packet<ArenaListPacket>("REVENGE_PACKET");
    fillList(_battleList, response.packet<ArenaListPacket>("ARENA_PACKET"), kBattleThumbX, false);
    fillList(_revengeList, revengers, kRevengeThumbX, true);
    // A missing packet counts like an empty list. In both cases fillList has left no rows, so the
    // label has the list to itself.
    setEmptyRevengeLabel(!revengers || revengers->list.empty());
    fillDailyPanel(response);
}

// A second answer (back from the background, a retry) replaces the rows rather than adding to them.
void ArenaScene::fillList(LxScrollView* list, const ArenaListPacket* opponents, float firstThumbX,
                          bool revenge) {
    if (!list) return;
    list->removeAllRowNode();
    if (opponents) {
        for (ArenaPacket* opponent : opponents->list) {
            // The row's callback takes only the id and the mode, so a later tap does not depend on
            // the packet this answer brought.
            const int id = opponent->user_id;
            Node* row = OpponentRow::create(this, list, opponent, firstThumbX,
                                            [this, id, revenge] { pressOpponent(id, revenge); });
            if (row) list->addChildNode(row);
        }
    }
    // Rows added to a hidden list must not take touches either.
    list->setEnableTouch(list->isVisible());
}

// Points are checked at the time of the tap, not when the row was built, so a refill or a newer
// answer counts at once. A missing user packet is handled like zero points. Nothing is deducted
// here.
void ArenaScene::pressOpponent(int opponent, bool revenge) {
    const UserPacket* user = StaticVars::s_userPacket;
    if (!user || user->battle_point <= 0) {
        showBattlePopup();
        return;
    }
    if (revenge) {
        requestStartRevenge(opponent);
    } else {
        requestStartBattle(opponent);
    }
}

void ArenaScene::fillDailyPanel(const Response& response) {
    if (!_dailyPanel) return;
    // Everything that changes with an answer hangs under one tagged node, so a refill drops it in
    // one step while the panel's form sprite stays.
    _dailyPanel->removeChildByTag(kTagDailyTexts);
    const Size& panel = _dailyPanel->getContentSize();
    Node* texts = Node::create();
    texts->setContentSize(panel);
    _dailyPanel->addChild(texts, 1, kTagDailyTexts);
    if (Sprite* back = Sprite::createWithSpriteFrameName("battle_data_back.png")) {
        back->setPosition(panel.width / 2, panel.height - 38);
        texts->addChild(back, 0);
    }
    if (Label* title = PopupArt::addLabel(texts, fonts::kOutline25, "DAILY RESULT",
                                          Vec2(panel.width / 2, panel.height - 45), kMiddle))
        title->setColor(kTitleColour);

    // Packets are stored before drawing because addDailyRecord and addNextWinReward read them from
    // StaticVars. Each part is drawn only if this answer brought its packet; otherwise the stored
    // one remains but is not shown.
    auto* daily = response.packet<ArenaDailyPacket>("ARENA_DAILY_PACKET");
    if (daily)
        StaticVars::replace(StaticVars::s_arenaDailyPacket, static_cast<const ArenaDailyPacket*>(daily));
    auto* reward = response.packet<ArenaRewardPacket>("ARENA_REWARD_PACKET");
    if (reward)
        StaticVars::replace(StaticVars::s_arenaRewardPacket, static_cast<const ArenaRewardPacket*>(reward));
    if (daily) addDailyRecord(texts, panel);
    // Only this answer's record counts for the streak: without one the streak rewards stay out.
    if (reward) addNextWinReward(texts, panel, daily);
}

// Dereferences the stored record directly, so it may be called only once that has been set.
void ArenaScene::addDailyRecord(Node* texts, const Size& panel) {
    const ArenaDailyPacket& daily = *StaticVars::s_arenaDailyPacket;
    PopupArt::addLabel(texts, fonts::kOutline20, stringf("WIN : %d", daily.win),
                       Vec2(30, panel.height / 2 + 30), kLeftMiddle);
    PopupArt::addLabel(texts, fonts::kOutline20, stringf("LOSE : %d", daily.lose),
                       Vec2(panel.width / 2 + 10, panel.height / 2 + 28), kLeftMiddle);
    PopupArt::addLabel(texts, fonts::kOutline20, stringf("WIN STREAK : %d", daily.win_streak),
                       Vec2(30, panel.height / 2 + 3), kLeftMiddle);
}

// The rewards come from the stored packet, which must be set, while the record is passed in and
// may be null.
void ArenaScene::addNextWinReward(Node* texts, const Size& panel, const ArenaDailyPacket* daily) {
    PopupArt::addLabel(texts, fonts::kOutline20, "NEXT WIN REWARD", Vec2(25, panel.height / 2 - 25),
                       kLeftMiddle);
    for (const NextWinReward::Icon& icon : NextWinReward::iconsFor(*StaticVars::s_arenaRewardPacket, daily)) {
        // Starts at the icon's x so that the count still gets a width limit when the sprite cannot
        // be made.
        float iconRight = icon.x;
        if (Sprite* sprite = Sprite::createWithSpriteFrameName(icon.frame)) {
            // Scale, anchor and position must all be set before the bounding box is read below, as
            // it reflects them. The anchor at the bottom middle stands the icon on its base line.
            sprite->setScale(kRewardIconScale);
            sprite->setAnchorPoint(Vec2(0.5f, 0));
            sprite->setPosition(icon.x, icon.baseLine);
            texts->addChild(sprite, 2);  // beside its count, in drawing order
            // The count is centred on countX, so its width limit is twice the room on its left. An
            // icon at x 40, 50 wide before scaling, ends at 40 + 12.5 = 52.5; a count at 80 then
            // has 80 - 52.5 - 3 = 24.5 on that side and may be 49 wide.
            iconRight = sprite->getBoundingBox().getMaxX();
        }
        // A large count is drawn smaller rather than over its icon.
        fitLabelWidth(PopupArt::addLabel(texts, fonts::kOutline20, stringf("%d", icon.count),
                                         Vec2(icon.countX, 35), kMiddle),
                      2 * (icon.countX - iconRight - kRewardCountGap));
    }
}

// ---- battles

void ArenaScene::onResponseStartBattle(const Response& response) {
    // A start answer is only a battle with its own log; an earlier battle's log is never replayed.
    auto* battle = response.success ? response.packet<DoMissionPacket>("DO_MISSION_PACKET") : nullptr;
    if (!battle) {
        // The retry asks for the opponent lists and does not repeat the start request, so it
        // cannot begin another battle.
        showNetworkError([this] { requestArenaList(); });
        return;
    }
    // The scene change below passes on only the mode, so the log, rewards and record are stored
    // before it. The last two are optional, and the stored ones stay when the answer lacks them.
    StaticVars::replace(StaticVars::s_domissionPacket, static_cast<const DoMissionPacket*>(battle));
    if (auto* reward = response.packet<ArenaRewardPacket>("ARENA_REWARD_PACKET"))
        StaticVars::replace(StaticVars::s_arenaRewardPacket, static_cast<const ArenaRewardPacket*>(reward));
    if (auto* daily = response.packet<ArenaDailyPacket>("ARENA_DAILY_PACKET"))
        StaticVars::replace(StaticVars::s_arenaDailyPacket, static_cast<const ArenaDailyPacket*>(daily));
    _commonUtil.playEffect(kBattleSound);
    replaceFadeScene(BattleScene::scene(_isRevenge ? kRevengeMode : kBattleMode));
}

// ---- battle points

void ArenaScene::showBattlePopup() {
    // Repeated taps on rows must not stack a second popup over the open one.
    if (getChildByTag(kTagBattlePopup)) return;
    BattlePointPopup::offer(this, kPopupZOrder, kTagBattlePopup, [this] { requestFillBattle(); });
}

void ArenaScene::onResponseFillBattle(const Response& response) {
    if (!response.success) {
        // A fresh arena shows the points the server holds.
        showPopup(texts::kWarning, texts::kNetworkError, TextHAlignment::LEFT,
                  [] { replaceFadeScene(ArenaScene::scene()); });
        return;
    }
    // A successful refill updates only the battle bar; the opponent rows and the daily panel stay
    // as they are.
    setStatusBattleBarData();
}
