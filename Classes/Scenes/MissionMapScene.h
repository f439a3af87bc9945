#pragma once

#include "Classes/Common/SceneLayer.h"
#include "Classes/Common/SheetUses.h"
#include "Classes/Protocol/RequestEnvelope.h"
#include "engine/base/RefPtr.h"

namespace engine {
class Scene;
}
class BaseMissionListPacket;
class BaseMissionPacket;
class CommonView;
class LxButton;
class LxScrollView;

// One area: its six zones as markers on the area's picture, open or locked, and the zone popup that
// lists the missions the player may start. Starting one (after giving up another) opens the field map.
class MissionMapScene : public SceneLayerOf<MissionMapScene> {
public:
    enum Tag {
        kTagMainView = 100,
        kTagZoneButton = 1,  // + zone - 1, in the main view
        kTagLock = 10,       // + zone - 1
        kTagArrow = 20,
        kTagBackButton = 30,
        kTagZoneView = 200,
        kTagZoneList = 201,
        kTagZoneClose = 202,
        kTagRowArrow = 210,  // on the running mission's row; the rows carry their mission id
    };

    void onEnter() override;
    void reload() override;

    void initMainView();
    void requestBaseMission();
    void settingMap();
    void showMapZone(int zone);
    void requestStartMission(int missionId);
    void requestGiveupMission(int missionId);
    void onResponseBaseMission(const Response& response);
    void onResponseStartMission(const Response& response);
    void onResponseGiveupMission(const Response& response);

    int getArea() const { return _area; }
    CommonView* getMainView() const { return _mainView; }
    BaseMissionListPacket* getMissionList() const { return _missionList.get(); }

protected:
    friend class SceneLayerOf<MissionMapScene>;
    explicit MissionMapScene(int area);
    ~MissionMapScene() override;

private:
    void addZone(int zone);
    void addBackButton();
    void addZoneRow(LxScrollView* list, BaseMissionPacket* mission);
    void onMissionRow(int missionId);
    void rebuild();
    void leave();

    // The map's own sheet goes with the layer; the card thumbnails stay loaded for the field map.
    SheetHold _mapSheet{{"m_map.plist"}};
    CommonView* _mainView = nullptr;
    int _area = 1;
    engine::RefPtr<BaseMissionListPacket> _missionList;
};
