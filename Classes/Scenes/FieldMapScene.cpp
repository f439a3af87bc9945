/*
 * Runs one mission as a chain of callbacks. The GO button starts a timed walk, the end of the walk
 * sends the step request, and the answer picks an effect, a battle or the clear banner. Except for
 * a battle or the last mission's clear, that outcome leads to checkStatus, then through the
 * level-up popups to finishSteps, which walks again, asks about the next area or offers energy.
 * The mission, step, user and dragon packets live in StaticVars and are read afresh at each stage,
 * so an answer has to be stored before anything that shows it runs. Three flags steer the loop:
 * _running is the button's state, _walking means a walk's end is pending, and _stopRequested is
 * what that end checks.
 */
#include "Classes/Scenes/FieldMapScene.h"

#include "Classes/Common/AfterPlay/CardLevelUpPopup.h"
#include "Classes/Common/AfterPlay/ItemPopup.h"
#include "Classes/Common/AfterPlay/LevelUpBanner.h"
#include "Classes/Common/AfterPlay/UserLevelUp.h"
#include "Classes/Common/BackButton.h"
#include "Classes/Common/Fonts.h"
#include "Classes/Common/Texts.h"
#include "Classes/Common/UserReload.h"
#include "Classes/Common/WindowBlur.h"
#include "Classes/CommonUtil.h"
#include "Classes/CommonView.h"
#include "Classes/Journey/DeckStrip.h"
#include "Classes/Journey/EnergyPopup.h"
#include "Classes/Journey/Landscape.h"
#include "Classes/Journey/MapArt.h"
#include "Classes/Journey/MissionSteps.h"
#include "Classes/Journey/StepEffects.h"
#include "Classes/Protocol/ListPackets.h"
#include "Classes/Protocol/MissionPackets.h"
#include "Classes/Protocol/UserPacket.h"
#include "Classes/Scenes/BattleScene.h"
#include "Classes/Scenes/LobbyScene.h"
#include "Classes/Scenes/MissionMapScene.h"
#include "Classes/StaticVars.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/ui/LxButton.h"

using namespace engine;

namespace {

const char* const kAreaClearTitle = "Area clear";
const char* const kAreaClearQuestion = "Move to next Area?";
const char* const kLastTitle = "Congratulation!!";
const char* const kLastMessage = "You've completed all Areas!!";
const char* const kNoPotion = "Not enough of potion.\nDo you want to buy potions now?";
constexpr int kEnergyPotionFill = 30;
constexpr int kStepTag = 9300;  // the pending end of a walk, on the main view

}  // namespace

FieldMapScene::FieldMapScene(int area) : _area(area) {
    // Areas count from 1 and this index from 0, so area 1 selects index 0.
    StaticVars::s_currentIndex = area - 1;
}

bool FieldMapScene::init() {
    if (!CommonLayer::init()) return false;
    _commonUtil.stopBackgroundMusic();
    // The old music is already stopped here, so an area for which musicOf gives null stays silent.
    if (const char* music = MissionSteps::musicOf(_area)) _commonUtil.playBackgroundMusic(music);
    initMainView();
    return true;
}

void FieldMapScene::onEnter() {
    enterWithBars(true, false, false);
    reload();
}

void FieldMapScene::reload() {
    UserReload step;
    step.onFailure = [this] { showNetworkError([this] { rebuild(); }); };
    requestUserReload(this, step);
}

// Without a user packet this gives 0, which the callers treat as energy used up: they stop and
// show the energy popup.
int FieldMapScene::energy() const {
    return StaticVars::s_userPacket ? StaticVars::s_userPacket->energy_point : 0;
}

// Used after failed requests: a fresh scene for the same area drops the flags, the pending popups
// and any half-shown step together.
void FieldMapScene::rebuild() {
    replaceFadeScene(FieldMapScene::scene(_area));
}

// ---- the view

void FieldMapScene::initMainView() {
    // The flags and lists below are reset along with the children, because they describe a walk
    // and popups that belonged to the removed view.
    removeAllChildrenWithCleanup(true);
    _stopRequested = _running = _walking = _areaClearPending = false;
    _levelUpCards.clear();
    _items.clear();
    _mainView = addMainView(kTagMainView);
    if (!_mainView) return;
    addWindowBlur(_mainView, _commonUtil, 0.1f, 0, 6);
    addGoButton();
    addProgress();
    addDeckStrip();
    addBackButton(this, _mainView, 7, kTagBackButton, [this] {
        // Set before the fade begins, so a walk that ends while the scene is still fading out
        // sends no further step request.
        _stopRequested = true;
        replaceFadeScene(MissionMapScene::scene(_area));
    });
    _landscape = Landscape::create(_area, _mainView->getContentSize());
    // Added after the controls but at order 0, so it is drawn below the title at 4 and the
    // controls at 7.
    if (_landscape) _mainView->addChild(_landscape, 0, kTagLandscape);
    addTitle();
}

void FieldMapScene::addGoButton() {
    _goButton = LxButton::createWithSpriteFrameName(
        this, kGoFrame, [this](LxButton*) { onGoButton(); }, kButtonTypeScale);
    if (!_goButton) return;
    const Size& size = _mainView->getContentSize();
    const Size& own = _goButton->getContentSize();
    // The offsets are measured from the middle of the view, not from its edge. With a view 1136
    // wide and a button 100 wide, x is 568 + 480 - 50 - 10 = 988.
    _goButton->setPosition(size.width / 2 + 480 - own.width / 2 - 10, 10 + own.height / 2);
    _mainView->addChild(_goButton, 7, kTagGoButton);
}

void FieldMapScene::addProgress() {
    Sprite* background = Sprite::createWithSpriteFrameName("field_exp_bg.png");
    if (!background) return;
    const Size& size = _mainView->getContentSize();
    const Size& own = background->getContentSize();
    // The anchor is the middle of the left edge, so x below is the bar's left end, while y is
    // still its middle. addDeckStrip relies on that when it works out the top of the bar.
    background->setAnchorPoint(Vec2(0, 0.5f));
    background->setPosition(size.width / 2 - 480 + 10, 10 + own.height / 2);
    _mainView->addChild(background, 7, kTagProgress);
    Sprite* picture = Sprite::createWithSpriteFrameName("field_exp_bar.png");
    _progressBar = picture ? ProgressTimer::create(picture) : nullptr;
    if (_progressBar) {
        _progressBar->setType(ProgressTimer::Type::BAR);
        // The midpoint at the left edge and a change rate in x only make the bar grow from left to
        // right at full height.
        _progressBar->setMidpoint(Vec2(0, 0.5f));
        _progressBar->setBarChangeRate(Vec2(1, 0));
        _progressBar->setPosition(own.width / 2, own.height / 2);
        background->addChild(_progressBar);
    }
    _progressLabel = Label::createWithBMFont(fonts::kOutline30, "");
    if (_progressLabel) {
        // Anchored at its right edge, so the text grows to the left and keeps ending 10 points
        // inside the bar's right end, whether it reads 5% or 100%.
        _progressLabel->setAnchorPoint(Vec2(1, 0.5f));
        _progressLabel->setPosition(background->getPositionX() + own.width - 10,
                                    background->getPositionY() - 5);
        _mainView->addChild(_progressLabel, 7, kTagProgressLabel);
    }
    showProgress();
}

// Called once while the view is built and again after each step's mission packet is stored. The
// bar takes the fractional percent, while the text cuts it down: 66.7 reads 66%.
void FieldMapScene::showProgress() {
    const MissionPacket* mission = StaticVars::s_missionPacket;
    const float percent =
        mission ? MissionSteps::progressPercent(mission->current_step, mission->step_count) : 0;
    if (_progressBar) _progressBar->setPercentage(percent);
    if (_progressLabel) _progressLabel->setString(stringf("%d%%", static_cast<int>(percent)));
}

void FieldMapScene::addDeckStrip() {
    const Size& size = _mainView->getContentSize();
    _deckStrip = DeckStrip::create(size.width);
    if (!_deckStrip) return;
    // The strip is placed from the progress bar, found by its tag, so addProgress has to run
    // first. With a bar 40 high, barY is 10 + 20 = 30 and the strip sits at 30 + 20 + 50 = 100,
    // which is 50 above the bar's top.
    Node* bar = _mainView->getChildByTag(kTagProgress);
    const float barY = bar ? bar->getPositionY() : 0;
    const float barHeight = bar ? bar->getContentSize().height : 0;
    _deckStrip->setPosition(size.width / 2, barY + barHeight / 2 + 50);
    _mainView->addChild(_deckStrip, 7, kTagDeckStrip);
    _deckStrip->refresh(StaticVars::s_dragonPacket);
}

void FieldMapScene::addTitle() {
    Sprite* holder = Sprite::createWithSpriteFrameName("c_map_title_bg.png");
    if (!holder) return;
    const Size& size = _mainView->getContentSize();
    holder->setPosition(size.width / 2, size.height - 120);
    _mainView->addChild(holder, 4, kTagTitle);
    const std::string name = StaticVars::s_missionPacket ? StaticVars::s_missionPacket->mission_name : "";
    if (Label* title = Label::createWithBMFont(fonts::kOutline43, name)) {
        title->setAnchorPoint(Vec2(0.5f, 0.5f));
        title->setPosition(holder->getContentSize().width / 2, holder->getContentSize().height / 2 - 5);
        holder->addChild(title);
    }
}

// ---- GO / STOP and the walk

void FieldMapScene::showGoFrame(const char* frame) {
    if (_goButton) _goButton->setSpriteFrame(frame);
}

// Puts the button back to GO without touching _stopRequested; the next press that starts a run
// clears that flag.
void FieldMapScene::stopRunning() {
    _running = false;
    showGoFrame(kGoFrame);
}

// Each press flips _running. STOP does not cut a walk short: it only makes onWalkEnd send nothing.
// Pressed while a step is being shown, it lets the popups finish, and a walk that follows them
// ends without a request.
void FieldMapScene::onGoButton() {
    _running = !_running;
    if (!_running) {
        _stopRequested = true;
        showGoFrame(kGoFrame);
        return;
    }
    _stopRequested = false;
    showGoFrame(kStopFrame);
    if (_walking) return;  // the walk under way sends its request when it ends
    if (energy() <= 0) {
        stopRunning();
        showEnergyPopup();
        return;
    }
    const MissionPacket* mission = StaticVars::s_missionPacket;
    // All steps are already done, for instance on coming back to a mission whose clear was never
    // answered. No step is requested; false sends the banner straight to the area question, since
    // there is no new step whose level-ups need showing.
    if (mission && mission->current_step == mission->step_count) {
        _commonUtil.pauseBackgroundMusic();
        playMissionClear(false);
        return;
    }
    moveMap();
}

void FieldMapScene::moveMap() {
    _walking = true;
    if (_landscape) _landscape->walk();
    _commonUtil.playEffect("sound/foot_step.mp3");
    if (!_mainView) return;
    // Removes an end that is still pending, so two calls in a row leave one timer and lead to one
    // request, not two.
    _mainView->stopActionByTag(kStepTag);
    // The delay uses the landscape's own walking time, so the request goes out as the walk
    // finishes.
    Action* end = Sequence::create(DelayTime::create(Landscape::kWalkSeconds),
                                   CallFunc::create([this] { onWalkEnd(); }), nullptr);
    end->setTag(kStepTag);
    _mainView->runAction(end);
}

// _walking is cleared even when the walk was stopped; otherwise the next GO press would wait for a
// walk that is already over.
void FieldMapScene::onWalkEnd() {
    _walking = false;
    if (!_stopRequested) requestDoMission();
}

// ---- one step

void FieldMapScene::requestDoMission() {
    const MissionPacket* mission = StaticVars::s_missionPacket;
    const UserPacket* user = StaticVars::s_userPacket;
    send(Endpoint::kDoMission,
         {userId(), mission ? mission->mission_id : 0, mission ? mission->current_step + 1 : 1,
          user ? user->update_date : std::string()},
         &FieldMapScene::onResponseDoMission);
}

// Stores the new mission packet and redraws the progress before looking at the step, so the bar is
// current whichever branch follows. Status 2 leads to the lobby, any other failure to a rebuild.
void FieldMapScene::onResponseDoMission(const Response& response) {
    if (!response.success) {
        if (response.status == 2) {
            showNetworkError([] { replaceFadeScene(LobbyScene::scene()); });
        } else {
            showNetworkError([this] { rebuild(); });
        }
        return;
    }
    StaticVars::replace(StaticVars::s_missionPacket, response.packet<MissionPacket>("MISSION_PACKET"));
    showProgress();
    auto* step = response.packet<DoMissionPacket>("DO_MISSION_PACKET");
    if (!step) {
        // An answer without its step would leave the last step's packet to be shown (or fought) again.
        showNetworkError([this] { rebuild(); });
        return;
    }
    StaticVars::replace(StaticVars::s_domissionPacket, static_cast<const DoMissionPacket*>(step));
    DoMissionPacket* done = StaticVars::s_domissionPacket;
    // Tested before the spot type, so the step that finishes the mission shows the clear and not
    // the effect of its spot.
    if (done->mission_finish != 0) {
        refreshStatus();
        _commonUtil.pauseBackgroundMusic();
        _commonUtil.playEffect("sound/mission_clear.mp3");
        playMissionClear(true);
        return;
    }
    // The effects know nothing of this scene's flow: refreshBars updates the status, and done
    // leads back into it through checkStatus.
    StepEffects::Hooks hooks;
    hooks.view = _mainView;
    hooks.goButton = _goButton;
    hooks.refreshBars = [this] { refreshStatus(); };
    hooks.done = [this] { checkStatus(); };
    switch (MissionSteps::spotOf(done->spot_type)) {
        case MissionSteps::Spot::kBattle:
            openBattle();
            break;
        case MissionSteps::Spot::kCoins:
            StepEffects::playCoins(_commonUtil, done->coins, done->exp, hooks);
            break;
        case MissionSteps::Spot::kChest:
            // A chest puts its item popups in front of the usual ending. showItemPopup calls
            // checkStatus itself once the list is through, so this replaces the default hook and
            // doesn't call both.
            hooks.done = [this] {
                _commonUtil.playEffect("sound/item_drop.mp3");
                const UserPacket* user = StaticVars::s_userPacket;
                _items.clear();
                // If either packet is gone the list stays empty, and showItemPopup(0) goes
                // straight on to checkStatus.
                if (user && StaticVars::s_domissionPacket)
                    _items = RewardTable::missionRewards(*StaticVars::s_domissionPacket, *user, false);
                showItemPopup(0);
            };
            StepEffects::playChest(_commonUtil, done->spot_type, done->exp, hooks);
            break;
        case MissionSteps::Spot::kExperience:
            StepEffects::playExperience(_commonUtil, done->exp, hooks);
            break;
    }
}

void FieldMapScene::openBattle() {
    _commonUtil.playEffect("sound/battle.mp3");
    onDoBattle(StaticVars::s_domissionPacket);
    replaceFadeScene(BattleScene::scene(_area));
}

void FieldMapScene::onDoBattle(DoMissionPacket*) {}

// The mission whose id equals last_mission has nothing after it, so it gets the closing message in
// place of the banner and the question. fromStep tells whether a step was just played and its
// level-ups are still to be shown.
void FieldMapScene::playMissionClear(bool fromStep) {
    const MissionPacket* mission = StaticVars::s_missionPacket;
    if (mission && mission->mission_id == mission->last_mission) {
        congratulate();
        return;
    }
    // The button is off while the banner plays, since a press would start a walk behind it. The
    // callback turns it on again.
    if (_goButton) _goButton->setEnable(false);
    LevelUpBanner::play(_mainView, _commonUtil, LevelUpBanner::kMissionClear, [this, fromStep] {
        if (_goButton) _goButton->setEnable(true);
        if (Node* banner = _mainView->getChildByTag(LevelUpBanner::kTag))
            banner->removeFromParentAndCleanup(true);
        if (!fromStep) {
            askAreaClear();
            return;
        }
        // The question has to wait for the level-up popups. The flag carries it through
        // checkStatus to finishSteps, which asks it in place of walking on.
        _areaClearPending = true;
        checkStatus();
    });
}

void FieldMapScene::congratulate() {
    showPopup(kLastTitle, kLastMessage, [this] { requestFinishMission(); });
}

// Both answers go to the server: yes asks for the next mission, no finishes this one and returns
// to the mission map.
void FieldMapScene::askAreaClear() {
    showPopupYN(
        kAreaClearTitle, kAreaClearQuestion, [this] { requestNextMission(); },
        [this] { requestFinishMission(); });
}

// ---- after the step: level-ups, item popups, the next walk

void FieldMapScene::rebuildLevelUpLists() {
    _levelUpCards.rebuild(StaticVars::s_dragonPacket, StaticVars::s_originDragonPacket);
}

// Meeting point after the effects, the items and the clear banner. A player level-up comes first
// and is handed the same two card steps as callbacks; without one, those steps run here directly.
// The lists are rebuilt before showLevelupPopup(0), which would otherwise walk through the cards
// of an earlier step.
void FieldMapScene::checkStatus() {
    const DoMissionPacket* step = StaticVars::s_domissionPacket;
    if (step && step->is_levelup != 0) {
        if (_goButton) _goButton->setEnable(false);
        UserLevelUp::Steps steps;
        steps.bannerShown = [this] {
            if (_goButton) _goButton->setEnable(true);
        };
        steps.rebuildLists = [this] { rebuildLevelUpLists(); };
        steps.showCardLevelUps = [this] { showLevelupPopup(0); };
        UserLevelUp::play(this, _mainView, steps);
        return;
    }
    rebuildLevelUpLists();
    showLevelupPopup(0);
}

// Shows one card at a time by calling itself with the next index when a popup closes. With two
// cards, 0 and 1 are shown and index 2 goes on to finishSteps.
void FieldMapScene::showLevelupPopup(int index) {
    const size_t k = static_cast<size_t>(std::max(0, index));
    if (k < _levelUpCards.size()) {
        // If the popup can't be shown its callback can't be relied on to continue, so the chain
        // moves to the next card at once.
        if (!CardLevelUpPopup::show(this, _levelUpCards.after(k), _levelUpCards.before(k),
                                    [this, index] { showLevelupPopup(index + 1); }))
            showLevelupPopup(index + 1);
        return;
    }
    finishSteps();
}

void FieldMapScene::finishSteps() {
    if (_deckStrip) _deckStrip->refresh(StaticVars::s_dragonPacket);
    // Energy is checked before the pending area question. When both apply, the energy popup comes
    // first and onResponseFillEnergy asks the question after the refill.
    if (energy() <= 0) {
        stopRunning();
        showEnergyPopup();
        return;
    }
    if (_areaClearPending) {
        askAreaClear();
        return;
    }
    moveMap();
}

// Works like showLevelupPopup, but over _items, and its end is checkStatus. An empty list
// therefore shows nothing and goes straight on.
void FieldMapScene::showItemPopup(int index) {
    const size_t k = static_cast<size_t>(std::max(0, index));
    if (k >= _items.size()) {
        checkStatus();
        return;
    }
    if (!ItemPopup::show(this, _items[k], [this, index] { showItemPopup(index + 1); }))
        showItemPopup(index + 1);
}

// ---- energy

void FieldMapScene::showEnergyPopup() {
    const int potions = StaticVars::s_userPacket ? StaticVars::s_userPacket->item_7 : 0;
    EnergyPopup::show(this, potions, [this] { refill(); });
}

// The count is read again here rather than taken from the popup, so the choice between using a
// potion and offering the shop follows the current user packet.
void FieldMapScene::refill() {
    if (StaticVars::s_userPacket && StaticVars::s_userPacket->item_7 > 0) {
        requestFillEnergy();
        return;
    }
    showPopupYN(
        texts::kWarning, kNoPotion, [this] { showShop(1); }, nullptr);
}

void FieldMapScene::requestFillEnergy() {
    send(Endpoint::kFillEnergy, {userId(), kEnergyPotionFill}, &FieldMapScene::onResponseFillEnergy);
}

void FieldMapScene::onResponseFillEnergy(const Response& response) {
    if (!response.success) {
        showNetworkError([this] { rebuild(); });
        return;
    }
    refreshStatus();
    // A refill doesn't resume the walk: the button returns to GO and the player has to press it.
    stopRunning();
    if (_areaClearPending) askAreaClear();
}

// ---- the end of the mission

void FieldMapScene::requestFinishMission() {
    const int mission = StaticVars::s_missionPacket ? StaticVars::s_missionPacket->mission_id : 0;
    send(Endpoint::kFinishMission, {userId(), mission}, &FieldMapScene::onResponseFinishMission);
}

void FieldMapScene::onResponseFinishMission(const Response& response) {
    if (!response.success) {
        // No rebuild is passed here, unlike for the other requests, and the mission packet stays
        // stored.
        showNetworkError(nullptr);
        return;
    }
    refreshStatus();
    // Cleared only after the server has confirmed, so a failed request can still be sent again
    // with the same mission id.
    StaticVars::clear(StaticVars::s_missionPacket);
    _commonUtil.stopAllEffects();
    replaceFadeScene(MissionMapScene::scene(_area));
}

void FieldMapScene::requestNextMission() {
    const int mission = StaticVars::s_missionPacket ? StaticVars::s_missionPacket->mission_id : 0;
    send(Endpoint::kNextMission, {userId(), mission}, &FieldMapScene::onResponseNextMission);
}

void FieldMapScene::onResponseNextMission(const Response& response) {
    if (response.success) {
        refreshStatus();
        auto* next = response.packet<MissionPacket>("MISSION_PACKET");
        if (!next) return;
        StaticVars::replace(StaticVars::s_missionPacket, static_cast<const MissionPacket*>(next));
        _commonUtil.stopAllEffects();
        // The area comes from the new mission's mission_type and not from _area, because the next
        // mission may belong to another area.
        replaceFadeScene(FieldMapScene::scene(next->mission_type));
        return;
    }
    // Status 2 is a refusal with a message for the player, and closing it leads to the lobby.
    // Other failures rebuild this scene.
    if (response.status == 2) {
        // A refusal still carries the player as the server has it now.
        StaticVars::replaceUserPacket(response.packet<UserPacket>("USER_PACKET"));
        refreshStatus();
        showPopup(response.message, [this] {
            _commonUtil.stopAllEffects();
            replaceFadeScene(LobbyScene::scene());
        });
        return;
    }
    showNetworkError([this] { rebuild(); });
}
