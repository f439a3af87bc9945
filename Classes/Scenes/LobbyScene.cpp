/*
 * Builds the lobby view and connects the parts that do the work behind it: deck slots, first
 * summon, news and popup chain. On arrival control runs in a fixed order: the news if there is
 * any, then the mission check, whose answer captions the main button and opens the first popups.
 * Buttons are children of _mainView and are found again by tag, so the tags tie the building
 * methods to the handlers. Player data comes from StaticVars, and its absence is handled at each
 * use.
 */
#include "Classes/Scenes/LobbyScene.h"

#include <utility>

#include "Classes/Common/Fonts.h"
#include "Classes/Common/PromotionReward.h"
#include "Classes/Common/Texts.h"
#include "Classes/Common/UserReload.h"
#include "Classes/Common/WindowBlur.h"
#include "Classes/CommonUtil.h"
#include "Classes/CommonView.h"
#include "Classes/Lobby/LobbyPopupView.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Scenes/ArenaScene.h"
#include "Classes/Scenes/CombinationScene.h"
#include "Classes/Scenes/SummonScene.h"
#include "Classes/Scenes/WorldMapScene.h"
#include "Classes/StaticVars.h"
#include "engine/action/ActionCamera.h"
#include "engine/action/ActionEase.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/ui/LxButton.h"

using namespace engine;

namespace {

const char* const kLobbyMusic = "sound/lobby_bgm.mp3";
const char* const kArenaLevel = "You can Enter from level 10";
// The warning text above spells out the same number, so the two have to change together.
constexpr int kArenaLevelMin = 10;
// Delay between one menu button and the next, while kMoreMove is the length of a single move;
// onMoreButton derives its total time from both.
constexpr float kMoreStep = 0.1f;
constexpr float kMoreMove = 0.2f;

// A bottom-bar button: x = W/2 + offset + widths × its own width.
struct BarButton {
    const char* frame;
    int tag;
    float offset;
    // Signed multiple of the button's own width, negative for the left side, so the spacing
    // follows the image size.
    float widths;
    void (LobbyScene::*action)();
};

// The More menu, from the lowest: each rises by rank × (its height + 10).
struct MoreButton {
    const char* frame;
    int tag;
    int rank;
    void (LobbyScene::*action)();
};

}  // namespace

// Members are built in the order the header declares them. _deck comes before _news, which is
// given a reference to it, and _firstSummon before _popups, whose callback starts it with the
// summoned cards.
LobbyScene::LobbyScene()
    : _deck(this),
      _firstSummon(this),
      _news(this, _deck),
      _popups(this, [this](const Vector<DragonPacket*>& cards) { _firstSummon.start(cards); }) {}

LobbyScene::~LobbyScene() = default;

bool LobbyScene::init() {
    if (!CommonLayer::init()) return false;
    initMainView();
    scheduleEnergyTimer();
    return true;
}

void LobbyScene::onEnter() {
    // The last flag is false only for a player whose got_first_dragon is still 0, the same state
    // that starts the first summon in initMainView. Without a user packet it is true.
    enterWithBars(false, false, !StaticVars::s_userPacket || StaticVars::s_userPacket->got_first_dragon != 0);
}

// ---- the main view

void LobbyScene::initMainView() {
    getCommonUtil().playBackgroundMusic(kLobbyMusic);
    // The menu buttons are created hidden, so the flag has to start as closed to match them.
    _isMoreMenuOpen = false;
    _mainView = addMainView(kTagMainView);
    if (!_mainView) return;
    addBackground();
    addUnderLight();
    _deck.build(_mainView);
    addBottomBar();
    addTopButtons();
    // Must follow addBottomBar: the menu buttons take their position from the More button and are
    // not created without it.
    addMoreMenu();

    const UserPacket* user = StaticVars::s_userPacket;
    if (user && user->got_first_dragon == 0) {
        // Stays empty when no dragon packet is stored; the summon is started all the same and
        // receives the empty list.
        Vector<DragonPacket*> dragons;
        if (StaticVars::s_dragonPacket) dragons = StaticVars::s_dragonPacket->list;
        _firstSummon.start(dragons);
    }
    // The mission check runs once on either path: directly when there is no news, else from the
    // callback that showNewsPopup(true) hands to the news.
    if (!user || user->news_count < 1) {
        requestCheckMission();
    } else {
        showNewsPopup(true);
    }
}

void LobbyScene::addBackground() {
    const Size& size = _mainView->getContentSize();
    if (Sprite* background = Sprite::create("lobby_bg.jpg")) {
        background->setPosition(size.width / 2, size.height / 2);
        _mainView->addChild(background, 0);
    }
    addWindowBlur(_mainView, getCommonUtil(), 0.1f, -1);
}

void LobbyScene::addUnderLight() {
    const Size& size = _mainView->getContentSize();
    // Two nodes are used so the motions do not mix: the light spins inside the holder, and the
    // holder carries the tilt. The holder has the view's size and a centred anchor, which puts the
    // light on its turning point.
    Node* holder = Node::create();
    holder->setContentSize(size);
    holder->setAnchorPoint(Vec2(0.5f, 0.5f));
    holder->setPosition(size.width / 2, size.height / 2 - 90);
    _mainView->addChild(holder, 0);
    if (Sprite* light = Sprite::create("lobby_under_light3.png")) {
        light->setPosition(size.width / 2, size.height / 2);
        holder->addChild(light, 1);
        // Half a turn in 20 seconds, repeated without a jump because RotateBy is relative; a full
        // turn takes 40 seconds.
        light->runAction(RepeatForever::create(RotateBy::create(20, 180)));
    }
    // The orbit lays the light flat on the floor as an ellipse.
    holder->runAction(RepeatForever::create(OrbitCamera::create(20, 1, 0, 75, 0, 90, 0)));
}

// Adds the button to _mainView under its tag, which is how the handlers find it later. With
// imageFile the name is a picture file, otherwise a frame from a loaded sheet. Returns null when
// creation fails, and callers then skip the placing.
LxButton* LobbyScene::addButton(const std::string& frame, int tag, int z, Action action, bool imageFile) {
    auto callback = [this, action](LxButton*) { (this->*action)(); };
    LxButton* button = imageFile
                           ? LxButton::create(this, frame, callback, kButtonTypeScale)
                           : LxButton::createWithSpriteFrameName(this, frame, callback, kButtonTypeScale);
    if (!button) return nullptr;
    _mainView->addChild(button, z, tag);
    return button;
}

void LobbyScene::addBottomBar() {
    // The table sits inside the method because the handlers are private and their addresses can be
    // taken only in the class's scope.
    static const BarButton kBar[] = {
        {"c_btn.png", kTagMainButton, 0, 0, &LobbyScene::onMainButton},
        {"c_btn_summon.png", kTagSummonButton, -170, -2.5f, &LobbyScene::onSummonButton},
        {"c_btn_cards.png", kTagCardsButton, -150, -1.5f, &LobbyScene::onCardsButton},
        {"c_btn_arena.png", kTagArenaButton, 150, 1.5f, &LobbyScene::onArenaButton},
        {"c_btn_more.png", kTagMoreButton, 170, 2.5f, &LobbyScene::onMoreButton},
    };
    const float W = _mainView->getContentSize().width;
    for (const BarButton& row : kBar) {
        LxButton* button = addButton(row.frame, row.tag, 4, row.action);
        if (!button) continue;
        const Size& own = button->getContentSize();
        // With a view 1136 wide and buttons 100 wide, summon lands at 568 - 170 - 250 = 148 and
        // arena at 568 + 150 + 150 = 868.
        button->setPosition(W / 2 + row.offset + row.widths * own.width, 20 + own.height / 2);
    }
    LxButton* main = dynamic_cast<LxButton*>(_mainView->getChildByTag(kTagMainButton));
    if (!main) return;
    // Created empty; onResponseCheckMission fills in the caption once the answer is known. The
    // pointer stays null if the button or label fails, so it is tested there.
    _mainButtonLabel = LobbyArt::centredLabel(fonts::kOutline43, "");
    if (!_mainButtonLabel) return;
    const Size& own = main->getContentSize();
    _mainButtonLabel->setPosition(own.width / 2, own.height / 2 - 5);
    main->addChild(_mainButtonLabel, 1);
}

void LobbyScene::addTopButtons() {
    const Size& view = _mainView->getContentSize();
    if (LxButton* event = addButton("c_btn_event.png", kTagEventButton, 3, &LobbyScene::onEventButton)) {
        const Size& own = event->getContentSize();
        // Measured from the middle of the view as if it were 960 wide, so wider screens keep the
        // button with the other content. At width 1136 a button 100 wide gets x = 568 - 480 + 50 +
        // 10 = 148.
        event->setPosition(view.width / 2 - 480 + own.width / 2 + 10, view.height - 82 - own.height / 2 - 10);
    }
    if (LxButton* list =
            addButton("btn_gamelist.png", kTagGameListButton, 3, &LobbyScene::onGameListButton, true)) {
        const Size& own = list->getContentSize();
        list->setPosition(view.width / 2 + 480 - own.width / 2 - 10, view.height - 62 - own.height / 2 - 10);
    }
}

void LobbyScene::addMoreMenu() {
    static const MoreButton kMenu[] = {
        {"c_btn_notice.png", kTagNoticeButton, 3, &LobbyScene::onNoticeButton},
        {"c_btn_shop.png", kTagShopButton, 2, &LobbyScene::onShopButton},
        {"c_btn_setting.png", kTagSettingButton, 1, &LobbyScene::onSettingButton},
    };
    Node* more = _mainView->getChildByTag(kTagMoreButton);
    if (!more) return;
    for (const MoreButton& row : kMenu) {
        // Layer 3 puts these behind the More button on layer 4, so they seem to come out from
        // under it.
        if (LxButton* button = addButton(row.frame, row.tag, 3, row.action)) {
            button->setPosition(more->getPosition());
            button->setVisible(false);
        }
    }
}

// ---- bottom-bar buttons

void LobbyScene::onMainButton() {
    // Without a card in the slots the player stays in the lobby.
    if (!_deck.requireCardInSlots()) return;
    replaceFadeScene(WorldMapScene::scene());
}

void LobbyScene::onSummonButton() {
    replaceFadeScene(SummonScene::scene());
}

void LobbyScene::onCardsButton() {
    replaceFadeScene(CombinationScene::scene());
}

void LobbyScene::onArenaButton() {
    const UserPacket* user = StaticVars::s_userPacket;
    // Level 9 gets the warning and level 10 passes; no user packet counts as too low. The level is
    // tested before the deck, so a low-level player with empty slots sees the level message.
    if (!user || user->level < kArenaLevelMin) {
        showPopup(texts::kWarning, kArenaLevel, TextHAlignment::CENTER, nullptr);
        return;
    }
    if (!_deck.requireCardInSlots()) return;
    replaceFadeScene(ArenaScene::scene());
}

void LobbyScene::onMoreButton() {
    static const std::pair<int, int> kRanks[] = {
        {kTagSettingButton, 1}, {kTagShopButton, 2}, {kTagNoticeButton, 3}};
    auto* more = dynamic_cast<LxButton*>(_mainView->getChildByTag(kTagMoreButton));
    if (!more) return;
    // Taps are blocked until the moves end. The moves are relative, so a second run started
    // halfway would leave the buttons away from their places.
    more->setEnable(false);
    _isMoreMenuOpen = !_isMoreMenuOpen;
    const bool opening = _isMoreMenuOpen;
    // Opening raises setting, shop, notice in turn; closing lowers them in the other order.
    for (int step = 0; step < 3; ++step) {
        // Opening walks the ranks 1, 2, 3 and closing 3, 2, 1.
        const auto [tag, rank] = kRanks[opening ? step : 2 - step];
        auto* button = dynamic_cast<LxButton*>(_mainView->getChildByTag(tag));
        if (!button) continue;
        // Closing moves by the same distance with the sign turned, which brings each button back
        // to the More button. Buttons 60 high rise by 70, 140 and 210.
        const float rise = rank * (button->getContentSize().height + 10);
        if (opening) button->setVisible(true);
        ActionInterval* move = MoveBy::create(kMoreMove, Vec2(0, opening ? rise : -rise));
        ActionInterval* eased = opening ? static_cast<ActionInterval*>(EaseBackOut::create(move))
                                        : static_cast<ActionInterval*>(EaseBackIn::create(move));
        button->runAction(Sequence::create(DelayTime::create(kMoreStep * step), eased, nullptr));
    }
    // The direction is captured by value, so the end step acts on the run that started it. After
    // closing it hides the buttons, which has to wait until they have finished moving.
    auto settle = CallFunc::create([this, opening] {
        if (auto* button = dynamic_cast<LxButton*>(_mainView->getChildByTag(kTagMoreButton)))
            button->setEnable(true);
        if (opening) return;
        for (int tag : {kTagNoticeButton, kTagShopButton, kTagSettingButton}) {
            if (Node* button = _mainView->getChildByTag(tag)) button->setVisible(false);
        }
    });
    // The last button starts after 0.2 seconds and moves for 0.2, so the end step comes at 0.4
    // seconds.
    more->runAction(Sequence::create(DelayTime::create(kMoreStep * 2 + kMoreMove), settle, nullptr));
}

void LobbyScene::showNewsPopup(bool atStart) {
    // Only the call on arrival continues to the mission check; the notice button passes no
    // callback, so reopening the news does not repeat the check and the first popups.
    _news.showNewsPopup(atStart ? std::function<void()>([this] { requestCheckMission(); }) : nullptr);
}

// ---- the mission check, reload and the user packet

void LobbyScene::requestCheckMission() {
    send(Endpoint::kCheckMission, {userId()}, &LobbyScene::onResponseCheckMission);
}

void LobbyScene::onResponseCheckMission(const Response& response) {
    if (!response.success) {
        // A failure ends the arrival sequence here: the caption stays as it was and the first
        // popups are not shown.
        showNetworkError(nullptr);
        return;
    }
    if (auto* mission = response.packet<MissionPacket>("MISSION_PACKET")) {
        StaticVars::replace(StaticVars::s_missionPacket, static_cast<const MissionPacket*>(mission));
        // A mission packet in the answer means a mission to go on with, hence the different
        // caption; the button's action is the same in both cases.
        if (_mainButtonLabel) _mainButtonLabel->setString("Resume");
    } else if (_mainButtonLabel) {
        _mainButtonLabel->setString("Journey");
    }
    showFirstPopups();
}

// The base class reloads first, then the shared reload step runs with this scene's bar refresh and
// success callback. The promotion check starts from that callback, so it is not reached when the
// step does not report success.
void LobbyScene::reload() {
    CommonLayer::reload();
    UserReload step;
    step.refreshBars = [this] { showLobbyBar(this); };
    step.onSuccess = [this](const Response& response) { onResponseReload(response); };
    requestUserReload(this, step);
}

// After the reload step has refreshed the bars and restarted the energy tick: the promotion rewards.
void LobbyScene::onResponseReload(const Response&) {
    PromotionReward reward;
    // No callback is set for the case without a reward: the lobby is already on screen and has
    // nowhere to move on to, unlike the loading scene.
    reward.onUserPacket = [this](const Response& response) { onResponseUserPacket(response); };
    checkPromotionReward(this, reward);
}

void LobbyScene::onResponseUserPacket(const Response& response) {
    // Done before the success test, so the badge count is reset even when the user packet could
    // not be refreshed; the bar is redrawn only after a success.
    reSetBadgeCount(0);
    if (!response.success) return;
    showLobbyBar(this);
}
