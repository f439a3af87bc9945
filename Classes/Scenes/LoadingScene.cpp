/*
 * Runs the start of the game as a chain of requests in which each answer picks the next step. The
 * constructor fills the sheet and sound caches, initMainView builds the picture and fires the
 * first request, and device registration, maintenance check and login follow one another. Login
 * packets go into StaticVars, which the later steps read instead of passing data along. A player
 * without a first dragon is sent to the name popup; others pass the reward offer and the reload.
 * The chain ends in IntroScene, LobbyScene or quit().
 */
#include "Classes/Scenes/LoadingScene.h"

#include <cstdlib>

#include "Classes/Common/Fonts.h"
#include "Classes/Common/NodeFactory.h"
#include "Classes/Common/PromotionReward.h"
#include "Classes/Common/Texts.h"
#include "Classes/CommonUtil.h"
#include "Classes/CommonView.h"
#include "Classes/Config.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Protocol/RequestEnvelope.h"
#include "Classes/Scenes/IntroScene.h"
#include "Classes/Scenes/LobbyScene.h"
#include "Classes/StaticVars.h"
#include "bridge/VrkLibController.h"
#include "engine/action/Actions.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "libs/LxLib/ui/LxButton.h"

using namespace engine;

namespace {

const char* const kSheets[] = {"common.plist",  "common2.plist", "common3.plist", "common4.plist",
                               "common5.plist", "ani.plist",     "ani2.plist"};
// Counts from 1: the loop in loadResources builds the names dragon_1.plist to dragon_7.plist, so
// another numbered sheet needs this raised.
constexpr int kDragonSheets = 7;

const char* const kEffects[] = {
    "sound/attack.mp3",        "sound/battle.mp3",      "sound/buy_success.mp3", "sound/click.mp3",
    "sound/electric.mp3",      "sound/enhance.mp3",     "sound/foot_step.mp3",   "sound/get_coin.mp3",
    "sound/get_exp.mp3",       "sound/get_potion.mp3",  "sound/item_drop.mp3",   "sound/card_levelup.mp3",
    "sound/mission_clear.mp3", "sound/open_chest.mp3",  "sound/slash.mp3",       "sound/slow_slash.mp3",
    "sound/summon.mp3",        "sound/warning.mp3",     "sound/woosh.mp3",       "sound/foot_step.mp3",
    "sound/speed_attack.mp3",  "sound/up_buff.mp3",     "sound/down_buff.mp3",   "sound/use_magic.mp3",
    "sound/use_heal.mp3",      "sound/fire.mp3",        "sound/use_power.mp3",   "sound/effect_success.mp3",
    "sound/effect_d_fail.mp3", "sound/effect_fail.mp3",
};

const char* const kMusic[] = {"sound/mission_bgm.mp3", "sound/lobby_bgm.mp3", "sound/arena_bgm.mp3",
                              "sound/battle_bgm.mp3",  "sound/map1_bgm.mp3",  "sound/map2_bgm.mp3",
                              "sound/map4_bgm.mp3",    "sound/map6_bgm.mp3",  "sound/map7_bgm.mp3"};

const char* const kLoadingFont = fonts::kOutline33;
const char* const kLoadingTexts[] = {"Loading", "Loading.", "Loading..", "Loading..."};
// Seconds each text stays up; the four texts make a cycle of 0.4 seconds.
constexpr float kLoadingStep = 0.1f;
constexpr float kPopupFadeSeconds = 0.7f;
// Enforced by the edit box alone; requestCheckUserName tests for an empty name but not for length.
constexpr int kNameMaxLength = 12;

// The handler lives in a function-local static, so it is built on first use and already has its
// default then. Returning a reference lets setQuitHandler assign to the same object that quit()
// calls.
std::function<void()>& quitHandler() {
    static std::function<void()> handler = [] { std::exit(0); };
    return handler;
}

// Opacity goes to 0 before the action starts, so the node does not flash at full strength first.
// Null is accepted because the name box may not have been created.
void fadeIn(Node* node) {
    if (!node) return;
    node->setOpacity(0);
    node->runAction(FadeIn::create(kPopupFadeSeconds));
}

}  // namespace

// Loading happens during construction, so the sheets are in the cache before initMainView runs,
// and a restart through restartLoading passes here again.
LoadingScene::LoadingScene() {
    loadResources();
}

LoadingScene::~LoadingScene() = default;

void LoadingScene::loadResources() {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    auto addSheet = [frames](const std::string& sheet) {
        // The frame cache is shared and outlives the scene; the check keeps a second LoadingScene
        // from adding the same sheets again.
        if (!frames->isSpriteFramesWithFileLoaded(sheet)) frames->addSpriteFramesWithFile(sheet);
    };
    for (const char* sheet : kSheets) addSheet(sheet);
    for (int i = 1; i <= kDragonSheets; ++i) addSheet(stringf("dragon_%d.plist", i));
    SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
    for (const char* effect : kEffects) audio->preloadEffect(effect);
    for (const char* music : kMusic) audio->preloadBackgroundMusic(music);
}

void LoadingScene::onEnter() {
    enterWithBars(false, false, false);
}

void LoadingScene::initMainView() {
    _view = addMainView();
    // Without a view the method stops before requestSetUserGame, so the request chain does not
    // start either.
    if (!_view) return;
    const Size size = _view->getContentSize();

    if (Sprite* picture = Sprite::create("loading_intro.jpg")) {
        picture->setPosition(size.width / 2, size.height / 2);
        _view->addChild(picture);
    }
    if (Label* label = Label::createWithBMFont(kLoadingFont, kLoadingTexts[0])) {
        label->setColor(Color3B::WHITE);
        // Anchored at its left edge, so the word stays still while the dots grow to its right.
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->setPosition(size.width / 2 - 75, 105);
        _view->addChild(label);
        Vector<FiniteTimeAction*> steps;
        for (const char* text : kLoadingTexts) {
            // The lambda holds the label as a plain pointer; this works because the label itself
            // runs the action that calls it.
            steps.pushBack(CallFunc::create([label, text] { label->setString(text); }));
            steps.pushBack(DelayTime::create(kLoadingStep));
        }
        label->runAction(RepeatForever::create(Sequence::create(steps)));
    }
    // Comes last because the answers drive the rest of the scene and may open popups over the view
    // built above.
    requestSetUserGame();
}

// ---- start sequence

void LoadingScene::requestSetUserGame() {
    // The answer is not read: registered or not, the maintenance check follows.
    auto sent = RequestEnvelope::send(
        Endpoint::kSetUserGame, {VrkLibController::getDeviceID(), Config::shared().promotionId}, this,
        [this](const Response&) { requestCheckMaintenance(); }, false);
    // When send returns nothing, the chain is moved on from here instead of from the callback, so
    // a request that did not go out cannot stall the start.
    if (!sent) requestCheckMaintenance();
}

// Also the retry target of retryOrWarn, so it takes no arguments and can be repeated at any time.
void LoadingScene::requestCheckMaintenance() {
    RequestEnvelope::send(
        Endpoint::kCheckMaintenanceData, {}, this,
        [this](const Response& response) { onResponseCheckMaintenance(response); }, false);
}

// The request is passed as a member pointer so that the maintenance check and the login share one
// counter. Failures that find _count at 0 to 4 are repeated at once, which gives five silent
// retries; the sixth finds 5 and shows the notice. Failures of both requests add up, since a
// success does not reset the count.
void LoadingScene::retryOrWarn(void (LoadingScene::*request)()) {
    if (_count > kSilentRetries) {
        showNetworkError([this, request] {
            // Cleared before the request is repeated, so the player gets a full set of silent
            // retries after each notice.
            _count = 0;
            (this->*request)();
        });
        return;
    }
    ++_count;
    (this->*request)();
}

void LoadingScene::onResponseCheckMaintenance(const Response& response) {
    if (!response.success) {
        retryOrWarn(&LoadingScene::requestCheckMaintenance);
        return;
    }
    // Maintenance is tested before the update, so an answer carrying both packets shows the
    // maintenance notice. Its one action quits, and login is not requested.
    if (auto* maintenance = response.packet<MaintenancePacket>("MAINTENANCE")) {
        VrkLibController::showAlert("", maintenance->notice, "", nullptr, texts::kOk, [] { quit(); });
        return;
    }
    auto* update = response.packet<UpdatePacket>("UPDATE_PACKET");
    // The offer is made when the answer has an update packet and isNewestVersion returns true for
    // its version; in every other case the chain goes straight to login.
    if (!update || !isNewestVersion(update->version)) {
        requestLogin();
        return;
    }
    // Kept in members because updateAllow runs from the alert's button, after this response has
    // been handled.
    _updateUrl = update->url;
    _forceUpdate = update->force_upgrade;
    // The alert's buttons keep the scene alive until the host has answered.
    RefPtr<LoadingScene> self(this);
    // Shared by both alerts below; they differ in the second button, which quits for a forced
    // update and goes on to login otherwise.
    auto allow = [self] { self->updateAllow(); };
    if (_forceUpdate == 1) {
        VrkLibController::showAlert("Update", update->notice, "Update", allow, "Quit", [] { quit(); });
    } else {
        // Later goes on as if no update were offered.
        VrkLibController::showAlert("Update", update->notice, "Update", allow, texts::kLater,
                                    [self] { self->requestLogin(); });
    }
}

void LoadingScene::requestLogin() {
    RequestEnvelope::send(
        Endpoint::kLoginUser,
        {VrkLibController::getDeviceID(), VrkLibController::getDeviceModel(),
         VrkLibController::getOSVersion(), VrkLibController::getDeviceLanguage(),
         VrkLibController::getBundleID(), VrkLibController::getAppVersion(), ""},
        this, [this](const Response& response) { onResponseLogin(response); }, false);
}

// Requests the pictures of both lists ahead of their display. It reads the StaticVars members, not
// the response, so it has to run after both have been replaced. Null lists, null entries and empty
// picture names are skipped.
void LoadingScene::loadEventPictures() {
    if (StaticVars::s_eventPacket) {
        for (EventPacket* event : StaticVars::s_eventPacket->list) {
            if (event && !event->picture.empty()) loadEventImage(event->picture);
        }
    }
    if (StaticVars::s_promotionPacket) {
        for (PromotionPacket* promotion : StaticVars::s_promotionPacket->list) {
            if (promotion && !promotion->picture.empty()) loadEventImage(promotion->picture);
        }
    }
}

void LoadingScene::onResponseLogin(const Response& response) {
    // Without the player's packet there is nobody to go on with: counted like any failed login.
    if (!response.success || !StaticVars::s_userPacket || !response.packet<UserPacket>("USER_PACKET")) {
        // Counts on top of any failed maintenance checks: after three of those, login has two
        // silent retries left before the notice.
        retryOrWarn(&LoadingScene::requestLogin);
        return;
    }
    // The envelope has already given both user members the login's packet and re-armed the
    // energy notification.
    StaticVars::replace(StaticVars::s_eventPacket, response.packet<EventListPacket>("EVENT_PACKET"));
    StaticVars::replace(StaticVars::s_promotionPacket,
                        response.packet<PromotionListPacket>("PROMOTION_PACKET"));
    loadEventPictures();
    StaticVars::replace(StaticVars::s_reviewPacket, response.packet<ReviewPacket>("REVIEW_PACKET"));
    StaticVars::replace(StaticVars::s_enhancePacket, response.packet<EnhanceListPacket>("ENHANCE_PACKET"));

    // The pointer is usable here because the test at the top has already turned away a null
    // s_userPacket. A new player leaves at this point, before the dragon list and the reward are
    // looked at; onResponseCheckUserName sets the dragons later.
    if (StaticVars::s_userPacket->got_first_dragon == 0) {
        showNamePopup();
        return;
    }
    StaticVars::setLoginDragonPacket(response.packet<DragonListPacket>("DRAGONLIST_PACKET"));
    auto* reward = response.packet<RewardPacket>("REWARD_PACKET");
    if (!reward || reward->has_reward == 0) {
        // An answer without a reward packet has no reward to offer.
        continueAfterReward();
        return;
    }
    // The alert is answered after this method has returned, so both callbacks hold a counted
    // reference to the scene, as in the update offer.
    RefPtr<LoadingScene> self(this);
    VrkLibController::showAlert(
        "Reward", reward->description, "Allow", [self] { self->requestSetReward(); }, texts::kLater,
        [self] { self->continueAfterReward(); });
}

// Reached from three places: no reward, the offer put off, and the reward claimed. The story
// branch skips the reload and the promotion check, which run only on the way to the lobby.
void LoadingScene::continueAfterReward() {
    if (StaticVars::s_isFirstTime) {
        replaceFadeScene(IntroScene::scene());
        return;
    }
    requestReload();
}

// Starts over with a new scene, so the count is 0 again and registration, maintenance and login
// are all repeated.
void LoadingScene::restartLoading() {
    replaceFadeScene(LoadingScene::scene());
}

void LoadingScene::goToLobby() {
    replaceFadeScene(LobbyScene::scene());
}

// ---- reward claim, reload and promotion rewards

void LoadingScene::requestSetReward() {
    send(Endpoint::kSetRewardFromGame,
         {userId(), 1, VrkLibController::getAppVersion(), VrkLibController::getDeviceLanguage(),
          VrkLibController::getBundleID()},
         &LoadingScene::onResponseSetReward);
}

void LoadingScene::onResponseSetReward(const Response& response) {
    // A failed claim is not retried silently like login; the notice leads back to the start of the
    // whole chain.
    if (!response.success) {
        showNetworkError([this] { restartLoading(); });
        return;
    }
    continueAfterReward();
}

void LoadingScene::requestReload() {
    send(Endpoint::kUserReload, {userId()}, &LoadingScene::onResponseReload);
}

void LoadingScene::onResponseReload(const Response& response) {
    if (!response.success) {
        // The reload is optional at this point: a failure skips the promotion check and still lets
        // the player into the lobby.
        goToLobby();
        return;
    }
    // Whether a reward comes or not, and whether the user packet after it is refreshed or not, the lobby
    // follows.
    PromotionReward reward;
    reward.onNoReward = [this] { goToLobby(); };
    reward.onUserPacket = [this](const Response&) { goToLobby(); };
    checkPromotionReward(this, reward);
}

// ---- the new player's name

void LoadingScene::showNamePopup() {
    // The tag marks an open popup, so a second call leaves the first one and its typed name alone.
    if (getChildByTag(kNamePopupTag)) return;
    CommonView* popupView = CommonView::create();
    if (!popupView) return;
    addChild(popupView, 0, kNamePopupTag);
    const Size size = popupView->getContentSize();
    Sprite* popup = Sprite::createWithSpriteFrameName("popup_1.png");
    if (!addVeiledFrame(popupView, popup, 0)) return;
    const Size frame = popup->getContentSize();

    if (Label* title = Label::createWithBMFont(fonts::kOutline23, "User Name")) {
        title->setAnchorPoint(Vec2(0.5f, 0.5f));
        title->setPosition(frame.width / 2, frame.height - 21);
        popup->addChild(title);
    }
    if (Label* prompt =
            Label::createWithBMFont(fonts::kOutline25, "It's your first time.\nPlease Input User Name",
                                    TextHAlignment::LEFT, static_cast<int>(frame.width - 55))) {
        prompt->setAnchorPoint(Vec2(0, 1));
        prompt->setPosition(33, frame.height - 50);
        popup->addChild(prompt);
    }

    _nameBox = EditBox::create(Size(340, 55), Scale9Sprite::createWithSpriteFrameName("text_field.png"));
    if (_nameBox) {
        // Placed with the view's size and not the frame's, because the box becomes a child of
        // popupView and not of the frame sprite.
        _nameBox->setPosition(size.width / 2, size.height / 2 - 20);
        _nameBox->setFont(fonts::kDroidSans, 25);
        _nameBox->setFontColor(Color3B::BLACK);
        _nameBox->setPlaceHolder("User Name");
        _nameBox->setPlaceholderFontColor(Color3B::GRAY);
        _nameBox->setMaxLength(kNameMaxLength);
        _nameBox->setReturnType(EditBox::KeyboardReturnType::DONE);
        _nameBox->setInputFlag(EditBox::InputFlag::LOWERCASE_ALL_CHARACTERS);
        // The scene's delegate methods are empty; the text is read from the box when OK is
        // pressed.
        _nameBox->setDelegate(this);
        popupView->addChild(_nameBox);
    }

    if (LxButton* ok = labelledButton(
            this, "c_s_btn.png", fonts::kOutline25, texts::kOk, 5,
            [this](LxButton*) { requestCheckUserName(); }, 0)) {
        // Adding half the button's height keeps the gap to the frame's bottom the same for any
        // image: a button 60 high gets y = 15 + 30 = 45.
        ok->setPosition(frame.width / 2, 15 + ok->getContentSize().height / 2);
        popup->addChild(ok);
    }

    fadeIn(popup);
    fadeIn(_nameBox);
    // The fade is started on each node separately. The loop goes one level deeper for buttons so
    // that the caption of OK appears together with its image; the name box is faded above because
    // it is not a child of the frame.
    for (Node* child : popup->getChildren()) {
        fadeIn(child);
        if (dynamic_cast<LxButton*>(child)) {
            for (Node* grandchild : child->getChildren()) fadeIn(grandchild);
        }
    }
}

void LoadingScene::requestCheckUserName() {
    // A box that could not be created counts as an empty name and ends in the same warning, so no
    // request goes out without a name.
    const std::string name = _nameBox ? _nameBox->getText() : "";
    if (name.empty()) {
        showPopup(texts::kWarning, "Please check Empty.", TextHAlignment::LEFT, nullptr);
        return;
    }
    send(Endpoint::kCheckUserName, {userId(), name}, &LoadingScene::onResponseCheckUserName);
}

void LoadingScene::onResponseCheckUserName(const Response& response) {
    if (response.success) {
        // A new player's state is set as at login: both members get the answer's packets.
        StaticVars::setLoginUserPacket(response.packet<UserPacket>("USER_PACKET"));
        StaticVars::setLoginDragonPacket(response.packet<DragonListPacket>("DRAGONLIST_PACKET"));
        // Goes to the story without asking s_isFirstTime, and without the reward offer or the
        // reload that a returning player passes.
        replaceFadeScene(IntroScene::scene());
        return;
    }
    // Status 2 shows the server's own message and leaves the name popup in place, so another name
    // can be entered. Any other failure restarts the loading scene.
    if (response.status == 2) {
        showPopup(texts::kWarning, response.message, TextHAlignment::CENTER, nullptr);
        return;
    }
    showNetworkError([this] { restartLoading(); });
}

// ---- leaving

void LoadingScene::updateAllow() {
    VrkLibController::openURL(_updateUrl, _forceUpdate != 0);
}

void LoadingScene::quit() {
    if (quitHandler()) quitHandler()();
}

// An empty handler puts the default back, so quit() ends the process again after a replaced step
// is withdrawn.
void LoadingScene::setQuitHandler(std::function<void()> handler) {
    quitHandler() = handler ? std::move(handler) : [] { std::exit(0); };
}
