#pragma once

#include <array>
#include <memory>

#include "Classes/Battle/ReplayStepper.h"
#include "Classes/Common/SceneLayer.h"
#include "Classes/Protocol/RequestEnvelope.h"

namespace engine {
class Scene;
}  // namespace engine

class AfterBattle;
class CardSprite;
class CommonView;
class DragonListPacket;

// Every battle: both decks laid out, the server's log replayed row by row, the win or loss banner, the
// black-list offer after a lost challenge, and the after-battle chain that leaves for the next scene.
// The mode is the field map's area for a mission battle, 0 an arena battle, -1 an arena revenge and -2 a
// challenge from the lobby's news.
class BattleScene : public SceneLayerOf<BattleScene> {
public:
    enum Tag {
        kTagBattleView = 100,
        kTagBackground = 101,
        kTagTitle = 102,
        kTagBanner = 103,
        kTagOpponentBar = 104,
        kTagPlayerBar = 105,
        kTagOfferView = 200,
    };
    static constexpr int kCardZ = 5;

    bool init() override;
    void onEnter() override;
    void reload() override;

    void initMainView();
    void onStartBattle();
    void onBattleSchedule(float dt);
    void onShowResult();
    void checkStatus();
    void requestAddRevenge();
    void onResponseAddRevenge(const Response& response);
    void showLevelupPopup(int index);
    void showItemPopup(int index);
    // The last step of every battle: the next scene, once.
    void leaveBattle();

    int getMode() const { return _mode; }
    bool isPvp() const { return _mode <= 0; }
    bool isStepping() const { return _stepping; }
    bool isResultShown() const { return _resultShown; }
    bool hasChainStarted() const { return _chainStarted; }
    CommonView* getBattleView() const { return _battleView; }
    CardSprite* getCard(battle::Side side, int place) const;
    const battle::ReplayStepper& getReplay() const { return _replay; }
    const battle::BattleSetup& getSetup() const { return _setup; }
    DragonListPacket* getBattleDeck() const { return _battleDeck; }

protected:
    friend class SceneLayerOf<BattleScene>;
    explicit BattleScene(int mode);
    ~BattleScene() override;

private:
    using Row = std::array<CardSprite*, battle::kPlaces>;

    void addBackground();
    void buildRows();
    void addSideBars();
    void runOpening();
    void dealCards();
    void showTitle();
    int realCardCount(battle::Side side) const;
    void playStep(const battle::ReplayStep& step);
    void resumeStepping();
    void showBanner();
    void afterBanner();
    void showBlackListOffer();
    void releaseRows();
    bool wonBattle() const;

    int _mode = 0;
    CommonView* _battleView = nullptr;
    std::array<Row, 2> _rows{};
    DragonListPacket* _battleDeck = nullptr;
    battle::BattleSetup _setup;
    battle::ReplayStepper _replay;
    bool _stepping = false;
    bool _resultShown = false;
    bool _chainStarted = false;
    bool _leaving = false;
    std::unique_ptr<AfterBattle> _afterBattle;
};
