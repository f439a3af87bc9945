#pragma once

#include <vector>

#include "Classes/Common/AfterPlay/LevelUpCards.h"
#include "Classes/Common/AfterPlay/RewardTable.h"
#include "Classes/Common/SceneLayer.h"
#include "Classes/Protocol/RequestEnvelope.h"

namespace engine {
class Label;
class ProgressTimer;
class Scene;
}  // namespace engine
class CommonView;
class DeckStrip;
class DoMissionPacket;
class Landscape;
class LxButton;

// One running mission, walked step by step: every walk asks the server what the step brought, the scene
// shows it (coins, experience, a chest, the clear, level-ups) and walks on until the player stops, the
// energy runs out, a battle starts or the mission ends.
class FieldMapScene : public SceneLayerOf<FieldMapScene> {
public:
    enum Tag {
        kTagMainView = 100,
        kTagGoButton = 10,
        kTagProgress = 11,
        kTagProgressLabel = 12,
        kTagDeckStrip = 13,
        kTagBackButton = 14,
        kTagLandscape = 15,
        kTagTitle = 16,
    };
    static constexpr const char* kGoFrame = "field_go_btn.png";
    static constexpr const char* kStopFrame = "field_stop_btn.png";

    bool init() override;
    void onEnter() override;
    void reload() override;

    void initMainView();
    void moveMap();
    void requestDoMission();
    void onResponseDoMission(const Response& response);
    void checkStatus();
    void showLevelupPopup(int index);
    void showItemPopup(int index);
    void showEnergyPopup();
    void requestFillEnergy();
    void onResponseFillEnergy(const Response& response);
    void requestFinishMission();
    void onResponseFinishMission(const Response& response);
    void requestNextMission();
    void onResponseNextMission(const Response& response);
    // The battle scene reads the stored step itself; nothing is left to do here.
    void onDoBattle(DoMissionPacket* step);

    int getArea() const { return _area; }
    CommonView* getMainView() const { return _mainView; }
    LxButton* getGoButton() const { return _goButton; }
    engine::ProgressTimer* getProgressBar() const { return _progressBar; }
    engine::Label* getProgressLabel() const { return _progressLabel; }
    DeckStrip* getDeckStrip() const { return _deckStrip; }
    Landscape* getLandscape() const { return _landscape; }
    const LevelUpCards& getLevelUpCards() const { return _levelUpCards; }
    const std::vector<RewardEntry>& getItems() const { return _items; }
    // The walk's running flag (not the node's own isRunning, which says whether it is on the stage).
    bool isMissionRunning() const { return _running; }
    bool isWalking() const { return _walking; }
    bool isStopRequested() const { return _stopRequested; }
    bool isAreaClearPending() const { return _areaClearPending; }

protected:
    friend class SceneLayerOf<FieldMapScene>;
    explicit FieldMapScene(int area);

private:
    void addGoButton();
    void addProgress();
    void addDeckStrip();
    void addTitle();
    void showProgress();
    void onGoButton();
    void showGoFrame(const char* frame);
    void stopRunning();
    void onWalkEnd();
    void finishSteps();
    void playMissionClear(bool fromStep);
    void congratulate();
    void askAreaClear();
    void refill();
    void rebuildLevelUpLists();
    void rebuild();
    // The one place a battle spot leaves the field map.
    void openBattle();
    int energy() const;

    CommonView* _mainView = nullptr;
    int _area = 1;
    Landscape* _landscape = nullptr;
    LxButton* _goButton = nullptr;
    engine::ProgressTimer* _progressBar = nullptr;
    LevelUpCards _levelUpCards;
    std::vector<RewardEntry> _items;
    bool _stopRequested = false;
    bool _running = false;
    bool _walking = false;
    engine::Label* _progressLabel = nullptr;
    DeckStrip* _deckStrip = nullptr;
    bool _areaClearPending = false;
};
