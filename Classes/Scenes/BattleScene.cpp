/*
 * Plays back one battle from the step packet in StaticVars, from the opening animation to the
 * change of scene. init() builds the view: the rows are made first, their real cards are entered
 * in the battle setup, and then the log is read against that setup. A timed opening starts a
 * scheduled stepper, which is stopped while a step is being played and started again by the
 * choreography's callback. When the stepper reports the end, the banner is shown and the battle
 * goes on through checkStatus(). The flags _stepping, _resultShown, _chainStarted and _leaving
 * keep late callbacks from running a stage twice.
 */
#include "Classes/Scenes/BattleScene.h"

#include <algorithm>

#include "Classes/Battle/AfterBattle.h"
#include "Classes/Battle/BattleChoreography.h"
#include "Classes/Battle/BattleExits.h"
#include "Classes/Battle/BattleSides.h"
#include "Classes/Common/Texts.h"
#include "Classes/Common/UserReload.h"
#include "Classes/Common/WindowBlur.h"
#include "Classes/CommonUtil.h"
#include "Classes/CommonView.h"
#include "Classes/DCardSprite.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/StaticVars.h"
#include "engine/action/ActionEase.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using battle::Side;

namespace {

const char* const kBattleMusic = "sound/battle_bgm.mp3";
const char* const kStepKey = "onBattleSchedule";
constexpr float kCardWidth = 135;
constexpr float kDealGap = 155;
constexpr float kOpponentRowFromTop = 170;
constexpr float kPlayerRowY = 120;
constexpr float kMiddleDy = -35;  // the title and the banners sit this far below the middle
constexpr int kBossSpot = 5;

// Where each side's cards wait beyond the screen edge and where they are dealt to.
struct RowPlace {
    bool fromRight;
    float rowY(const Size& view) const { return fromRight ? view.height - kOpponentRowFromTop : kPlayerRowY; }
};
// Indexed by sideIndex(), so the order here, the player's row and then the opponent's, has to
// match the numeric values of Side; cardSources in buildRows() relies on the same order.
constexpr RowPlace kRowPlaces[] = {{false}, {true}};

// The two bars that sweep in behind the rows: where each waits, and its height from the middle.
struct SideBar {
    int tag;
    bool fromRight;
    float dy;
};
constexpr SideBar kSideBars[] = {{BattleScene::kTagOpponentBar, true, 35},
                                 {BattleScene::kTagPlayerBar, false, -93}};

size_t sideIndex(Side side) {
    return static_cast<size_t>(side);
}

}  // namespace

BattleScene::BattleScene(int mode) : _mode(mode) {}

BattleScene::~BattleScene() {
    releaseRows();
    if (_battleDeck) _battleDeck->release();
}

// Gives back the references taken at the end of buildRows(). The entries are set to null as well,
// so calling it again releases nothing twice, and buildRows() can take a null entry as a place
// that still needs a placeholder.
void BattleScene::releaseRows() {
    for (Row& row : _rows)
        for (CardSprite*& card : row) {
            if (card) card->release();
            card = nullptr;
        }
}

bool BattleScene::init() {
    if (!CommonLayer::init()) return false;
    _commonUtil.playBackgroundMusic(kBattleMusic);
    // Created before the view, because checkStatus(), the banner and the black-list offer use it
    // without a null check.
    _afterBattle = std::make_unique<AfterBattle>(this);
    initMainView();
    return true;
}

void BattleScene::onEnter() {
    // A mission battle keeps the values from before the battle on the lobby bar; a battle against another
    // player shows the wide battle bar.
    isLobbyBarOrigin = !isPvp();
    isBattleBarWide = isPvp();
    enterWithBars(false, isPvp(), !isPvp());
    reload();
}

void BattleScene::reload() {
    CommonLayer::reload();
    UserReload reload;
    reload.endpoint = Endpoint::kUserReloadInBattle;
    reload.energyTick = false;
    // A failed reload leads to checkStatus() too, which is also the way on from the banner. If it
    // gets there first, _chainStarted makes afterBanner() return without a second chain.
    reload.onFailure = [this] { showNetworkError([this] { checkStatus(); }); };
    requestUserReload(this, reload);
}

// A place outside the row gives null. A valid place can still give a placeholder, so a caller has
// to look at dragon_id as well before treating the result as a real card.
CardSprite* BattleScene::getCard(Side side, int place) const {
    if (place < 0 || place >= battle::kPlaces) return nullptr;
    return _rows[sideIndex(side)][static_cast<size_t>(place)];
}

// Without a step packet the battle counts as lost; battle_win has to be exactly 1 for a win.
bool BattleScene::wonBattle() const {
    return StaticVars::s_domissionPacket && StaticVars::s_domissionPacket->battle_win == 1;
}

// ---- building the battle

void BattleScene::initMainView() {
    removeAllChildren();
    _battleView = addMainView(kTagBattleView);
    if (!_battleView) return;
    if (_battleDeck) _battleDeck->release();
    const DragonListPacket* deck = isPvp() ? StaticVars::s_dragonPacket : StaticVars::s_originDragonPacket;
    // The scene keeps its own retained copy, so its deck does not depend on how long the shared
    // packet lives. With no packet to copy it gets a newly created list, which spares the code
    // below a null check.
    _battleDeck = deck ? deck->clone() : DragonListPacket::create();
    _battleDeck->retain();

    addBackground();
    buildRows();
    addSideBars();

    const DoMissionPacket* step = StaticVars::s_domissionPacket;
    static const Vector<DragonPacket*> kNoCards;
    _setup = battle::setupOf(userId(), _battleDeck->list, step ? step->opponent_id : 0,
                             step ? step->dragons : kNoCards);
    // A card whose picture is missing stays off the stage, and so do the rows that reach it.
    for (Side side : {Side::kPlayer, Side::kOpponent}) {
        battle::SideSetup& setup = side == Side::kPlayer ? _setup.player : _setup.opponent;
        for (int place = 0; place < battle::kPlaces; ++place) {
            const CardSprite* card = getCard(side, place);
            setup.real[static_cast<size_t>(place)] = card && card->getPacket()->dragon_id != 0;
        }
    }
    // The log is read last, since read() is given _setup and has to see the real flags just
    // written, which in turn come from the cards made by buildRows(). Without a step packet it
    // gets an empty log.
    _replay = battle::ReplayStepper(
        battle::BattleLog::read(step ? step->battle_log : std::vector<std::vector<double>>{}, _setup));
    _stepping = false;
    _resultShown = false;
    _chainStarted = false;
    runOpening();
}

void BattleScene::addBackground() {
    const Size& size = _battleView->getContentSize();
    // A mission's picture follows its mode: mode 3 loads f_03_00.jpg. If the picture cannot be
    // made, the battle goes on without it.
    const std::string file = isPvp() ? std::string("battle_bg.jpg") : stringf("f_0%d_00.jpg", _mode);
    if (Sprite* background = Sprite::create(file)) {
        background->setPosition(size.width / 2, size.height / 2);
        _battleView->addChild(background, 0, kTagBackground);
    }
    _battleView->addChild(LayerColor::create(Color4B(0, 0, 0, 150), size.width, size.height), 0);
    addWindowBlur(_battleView, _commonUtil, 0.1f);
}

// Each side's five places hold the card of slot place + 1, or an empty placeholder that is never shown.
void BattleScene::buildRows() {
    const Size& view = _battleView->getContentSize();
    const DoMissionPacket* step = StaticVars::s_domissionPacket;
    static const Vector<DragonPacket*> kNoCards;
    const Vector<DragonPacket*>* cardSources[] = {&_battleDeck->list, step ? &step->dragons : &kNoCards};
    releaseRows();
    for (Side side : {Side::kPlayer, Side::kOpponent}) {
        Row& row = _rows[sideIndex(side)];
        const RowPlace& place = kRowPlaces[sideIndex(side)];
        const battle::Places sources = battle::cardsByPlace(*cardSources[sideIndex(side)]);
        for (size_t at = 0; at < sources.size(); ++at) {
            CardSprite* card =
                sources[at] ? CardSprite::createWithSpriteFrameName(sources[at]->clone()) : nullptr;
            if (!card) continue;
            if (side == Side::kPlayer) {
                card->setRatioLabel(false);
            } else {
                card->setLevelLabel(isPvp());
            }
            card->setWidth(kCardWidth);
            const float width = card->getContentSize().width * card->getScale();
            // The card waits just outside the edge, half its drawn width beyond it: at a width of
            // 135 the player's cards sit at x -67.5 and the opponent's at the view's width plus
            // 67.5. setWidth() has to come first, since the scale goes into that width.
            card->setPosition(place.fromRight ? view.width + width / 2 : -width / 2, place.rowY(view));
            card->setHpCover();
            row[at] = card;
        }
        for (CardSprite*& card : row) {
            if (card) {
                if (card->getPacket()->dragon_id != 0) _battleView->addChild(card, kCardZ);
                continue;
            }
            card = CardSprite::create(DragonPacket::create());
        }
    }
    // Placeholders stay off the stage; the rows hold them for the whole battle.
    for (Row& row : _rows)
        for (CardSprite* card : row) card->retain();
}

void BattleScene::addSideBars() {
    const Size& view = _battleView->getContentSize();
    for (const SideBar& bar : kSideBars) {
        Sprite* sprite = Sprite::createWithSpriteFrameName("c_battle_bar.png");
        if (!sprite) continue;
        const float half = sprite->getContentSize().width / 2;
        sprite->setPosition(bar.fromRight ? view.width + half : -half, view.height / 2 + bar.dy);
        _battleView->addChild(sprite, 1, bar.tag);
    }
}

int BattleScene::realCardCount(Side side) const {
    int count = 0;
    for (CardSprite* card : _rows[sideIndex(side)])
        if (card && card->getPacket()->dragon_id != 0) ++count;
    return count;
}

void BattleScene::runOpening() {
    const int most = std::max(realCardCount(Side::kPlayer), realCardCount(Side::kOpponent));
    // The wait before the title fits the deal: with five cards the last one starts after 1.2
    // seconds and moves for 0.5, which is the 0.2 + 0.3 * 5 = 1.7 seconds waited here. The replay
    // starts 0.5 seconds after the title, whose slide takes 0.3. Change the times in dealCards()
    // and showTitle() together with these.
    runAction(Sequence::create(
        DelayTime::create(0.5f), CallFunc::create([this] {
            const float middle = _battleView->getContentSize().width / 2;
            for (const SideBar& bar : kSideBars) {
                Node* sprite = _battleView->getChildByTag(bar.tag);
                if (!sprite) continue;
                sprite->runAction(
                    EaseBackOut::create(MoveTo::create(0.5f, Vec2(middle, sprite->getPositionY()))));
            }
        }),
        DelayTime::create(0.5f), CallFunc::create([this] { dealCards(); }),
        DelayTime::create(0.2f + 0.3f * most), CallFunc::create([this] { showTitle(); }),
        DelayTime::create(0.5f), CallFunc::create([this] { onStartBattle(); })));
}

void BattleScene::dealCards() {
    const Size& view = _battleView->getContentSize();
    for (Side side : {Side::kPlayer, Side::kOpponent}) {
        const int count = realCardCount(side);
        const float y = kRowPlaces[sideIndex(side)].rowY(view);
        int k = 0;
        for (CardSprite* card : _rows[sideIndex(side)]) {
            if (!card || card->getPacket()->dragon_id == 0) continue;
            // Centres the real cards and closes the gaps left by empty places, as k counts only
            // the cards dealt. Three cards stand at -155, 0 and 155 from the middle, two at -77.5
            // and 77.5.
            const float x = view.width / 2 + (k - (count - 1) / 2.0f) * kDealGap;
            card->runAction(Sequence::create(DelayTime::create(0.3f * k), CallFunc::create([this] {
                                                 _commonUtil.playEffect("sound/slow_slash.mp3");
                                             }),
                                             EaseExponentialInOut::create(MoveTo::create(0.5f, Vec2(x, y)))));
            ++k;
        }
    }
}

void BattleScene::showTitle() {
    const DoMissionPacket* step = StaticVars::s_domissionPacket;
    const bool boss = step && step->spot_type == kBossSpot;
    Sprite* title = Sprite::createWithSpriteFrameName(boss ? "boss_battle_title.png" : "battle_title.png");
    if (!title) return;
    const Size& view = _battleView->getContentSize();
    const float y = view.height / 2 + kMiddleDy;
    title->setPosition(-title->getContentSize().width / 2, y);
    _battleView->addChild(title, 1, kTagTitle);
    title->runAction(EaseBackOut::create(MoveTo::create(0.3f, Vec2(view.width / 2, y))));
}

// ---- the replay

void BattleScene::onStartBattle() {
    if (_resultShown) return;
    _stepping = true;
    schedule([this](float dt) { onBattleSchedule(dt); }, kStepKey);
}

// Runs on the scheduler's ticks while the replay waits for its next step. A collected step leaves
// the schedule running, so the next tick asks again; a step to play stops it until the
// choreography is done.
void BattleScene::onBattleSchedule(float) {
    if (!_stepping) return;
    const battle::ReplayStep step = _replay.step();
    switch (step.type) {
        case battle::ReplayStep::Type::kFinished:
            _stepping = false;
            unschedule(kStepKey);
            runAction(CallFunc::create([this] { onShowResult(); }));
            return;
        case battle::ReplayStep::Type::kCollected:
            return;
        case battle::ReplayStep::Type::kPlay:
            playStep(step);
            return;
    }
}

// Stops the stepper for as long as the step is played; resumeStepping(), handed over as the
// callback, sets it going again, and without that call the replay would stand still. The cards go
// as plain pointers, kept alive by the references the rows hold.
void BattleScene::playStep(const battle::ReplayStep& step) {
    _stepping = false;
    unschedule(kStepKey);
    battle::CardRows rows;
    for (size_t side = 0; side < rows.size(); ++side)
        for (size_t place = 0; place < rows[side].size(); ++place) rows[side][place] = _rows[side][place];
    battle::playChoreography(step, rows, _commonUtil, [this] { resumeStepping(); });
}

void BattleScene::resumeStepping() {
    // Ignores a callback that arrives while the stepper already runs or after the result is shown,
    // so the step key is not scheduled a second time.
    if (_stepping || _resultShown) return;
    _stepping = true;
    schedule([this](float dt) { onBattleSchedule(dt); }, kStepKey);
}

// ---- the result

void BattleScene::onShowResult() {
    if (_resultShown) return;
    _resultShown = true;
    _commonUtil.pauseBackgroundMusic();
    if (Node* title = _battleView->getChildByTag(kTagTitle)) title->setVisible(false);
    showBanner();
}

void BattleScene::showBanner() {
    const bool won = wonBattle();
    const Size& view = _battleView->getContentSize();
    const Vec2 at(view.width / 2, view.height / 2 + kMiddleDy);
    if (Sprite* banner = Sprite::createWithSpriteFrameName(won ? "win.png" : "lose.png")) {
        banner->setOpacity(0);
        banner->setScale(3.0f);
        banner->setPosition(at);
        _battleView->addChild(banner, 10, kTagBanner);
        banner->runAction(
            Spawn::create(FadeIn::create(0.8f), EaseExponentialIn::create(ScaleTo::create(0.6f, 1.0f))));
    }
    _commonUtil.playEffect("sound/up_buff.mp3");
    // Timed to the banner: it shrinks from three times its size within 0.6 seconds, and the win or
    // loss sound comes as it lands. afterBanner() follows 1.5 seconds later, 2.1 seconds after the
    // banner appeared.
    runAction(Sequence::create(DelayTime::create(0.6f), CallFunc::create([this, won, at] {
                                   if (!won) {
                                       _commonUtil.playEffect("sound/effect_fail.mp3");
                                       return;
                                   }
                                   _commonUtil.playEffect("sound/effect_success.mp3");
                                   _afterBattle->celebrate(_battleView, at);
                               }),
                               DelayTime::create(1.5f), CallFunc::create([this] { afterBanner(); })));
}

void BattleScene::afterBanner() {
    if (_chainStarted) return;
    if (wonBattle()) {
        _battleView->removeChildByTag(kTagBanner);
        checkStatus();
        return;
    }
    // A lost mission battle and a lost revenge go straight on. What is left is mode 0 or a mode
    // below -1, so a lost arena battle gets the black-list offer.
    if (_mode >= 1 || _mode == -1) {
        checkStatus();
        return;
    }
    showBlackListOffer();
}

void BattleScene::showBlackListOffer() {
    _afterBattle->offerBlackList([this] { requestAddRevenge(); }, [this] { checkStatus(); });
}

void BattleScene::requestAddRevenge() {
    const int opponent = StaticVars::s_domissionPacket ? StaticVars::s_domissionPacket->opponent_id : 0;
    // When send() returns false the chain goes on at once, so the scene is not left waiting for an
    // answer.
    if (!send(Endpoint::kAddUserRevenge, {userId(), opponent}, &BattleScene::onResponseAddRevenge))
        checkStatus();
}

// Each way out ends in checkStatus(): at once on success, and otherwise from the popup's or the
// error's callback. Status 2 shows the message sent in the answer instead of the network error.
void BattleScene::onResponseAddRevenge(const Response& response) {
    if (response.success) {
        // The envelope has made the answer's user packet current, the old one the origin.
        refreshStatus();
        checkStatus();
        return;
    }
    if (response.status == 2) {
        showPopup(texts::kWarning, response.message, [this] { checkStatus(); });
        return;
    }
    showNetworkError([this] { checkStatus(); });
}

// ---- the after-battle chain

void BattleScene::checkStatus() {
    // Reached from the banner, the offer, the answer to the request and the failure of the user
    // reload; the first caller starts the chain and the rest do nothing.
    if (_chainStarted) return;
    _chainStarted = true;
    _afterBattle->start();
}

void BattleScene::showLevelupPopup(int index) {
    _afterBattle->showLevelupPopup(index);
}

void BattleScene::showItemPopup(int index) {
    _afterBattle->showItemPopup(index);
}

void BattleScene::leaveBattle() {
    if (_leaving) return;
    _leaving = true;
    const bool won = wonBattle();
    // A lost mission is over: the mission map fetches the player's missions again.
    if (!isPvp() && !won) StaticVars::clear(StaticVars::s_missionPacket);
    replaceFadeScene(battleExitScene(_mode, won));
}
