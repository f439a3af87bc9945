#pragma once

#include "Classes/Common/SceneLayer.h"
#include "Classes/Common/SheetUses.h"
#include "Classes/Protocol/Endpoints.h"
#include "Classes/Protocol/RequestEnvelope.h"

namespace engine {
class Label;
class Scene;
class Sprite;
}  // namespace engine

class ArenaDailyPacket;
class ArenaListPacket;
class ArenaPacket;
class CommonView;
class LxScrollView;

// Battles against other players: the player's deck, the battle and revenge lists of opponents, today's
// results with the next win's reward, and the battle points a battle costs.
class ArenaScene : public SceneLayerOf<ArenaScene> {
public:
    // Tags in the main view.
    enum Tag {
        kTagMainView = 100,
        kTagBackButton = 10,
        kTagDeckPanel = 20,
        kTagDailyPanel = 21,
        kTagDailyTexts = 22,
        kTagBattleFrame = 30,
        kTagRevengeFrame = 31,
        kTagBattleList = 32,
        kTagRevengeList = 33,
        kTagEmptyRevenge = 34,
        kTagBattleTab = 40,
        kTagRevengeTab = 41,
        kTagBattlePopup = 300,
    };
    static constexpr const char* kNoOpponents = "No opponents are listed.";
    // Mode of the battle scene for a battle and for a revenge.
    static constexpr int kBattleMode = 0;
    static constexpr int kRevengeMode = -1;

    void onEnter() override;
    void reload() override;

    void initMainView();
    void requestArenaList();
    void requestStartBattle(int opponent);
    void requestStartRevenge(int opponent);
    void requestFillBattle();
    void onResponseArenaList(const Response& response);
    void onResponseStartBattle(const Response& response);
    void onResponseFillBattle(const Response& response);
    void showBattlePopup();

    CommonView* getMainView() const { return _mainView; }
    LxScrollView* getBattleList() const { return _battleList; }
    LxScrollView* getRevengeList() const { return _revengeList; }
    bool isRevenge() const { return _isRevenge; }
    void showBattleTab();
    void showRevengeTab();

protected:
    friend class SceneLayerOf<ArenaScene>;
    ArenaScene();
    ~ArenaScene() override;

private:
    void addDailyPanel();
    LxScrollView* addListFrame(const char* frameName, int frameTag, int listTag, engine::Sprite** frame);
    void addTabs();
    void showTab(bool battle);
    void setEmptyRevengeLabel(bool shown);

    void fillList(LxScrollView* list, const ArenaListPacket* opponents, float firstThumbX, bool revenge);
    void pressOpponent(int opponent, bool revenge);
    void fillDailyPanel(const Response& response);
    void addDailyRecord(engine::Node* texts, const engine::Size& panel);
    void addNextWinReward(engine::Node* texts, const engine::Size& panel, const ArenaDailyPacket* daily);

    CommonView* _mainView = nullptr;
    LxScrollView* _battleList = nullptr;
    LxScrollView* _revengeList = nullptr;
    engine::Sprite* _battleFrame = nullptr;
    engine::Sprite* _revengeFrame = nullptr;
    engine::Sprite* _dailyPanel = nullptr;
    engine::Label* _emptyRevengeLabel = nullptr;
    bool _isRevenge = false;
    // The opponents' thumbnails; shared with the next arena, which is built before this one goes.
    SheetHold _thumbSheets;
};
