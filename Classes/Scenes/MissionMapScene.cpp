/*
 * Shows one area's zones, lets the player pick a mission and hands over to the field map. Once the
 * main view stands, the mission list is requested; its answer is kept in _missionList and the
 * markers are drawn from it. A tap on an open zone builds a popup with rows filtered from that
 * list, and a tap on a row sends a start request, with a give-up request first when another
 * mission is running. StaticVars::s_missionPacket carries the running mission between these steps,
 * so the order of its writes and the requests matters.
 */
#include "Classes/Scenes/MissionMapScene.h"

#include "Classes/Common/BackButton.h"
#include "Classes/Common/Fonts.h"
#include "Classes/Common/UserReload.h"
#include "Classes/Common/WindowBlur.h"
#include "Classes/CommonUtil.h"
#include "Classes/CommonView.h"
#include "Classes/Journey/MapArt.h"
#include "Classes/Journey/Zones.h"
#include "Classes/Protocol/ListPackets.h"
#include "Classes/Protocol/MissionPackets.h"
#include "Classes/Protocol/UserPacket.h"
#include "Classes/Scenes/FieldMapScene.h"
#include "Classes/Scenes/WorldMapScene.h"
#include "Classes/StaticVars.h"
#include "engine/action/ActionEase.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/ui/LxButton.h"
#include "libs/LxLib/ui/LxScrollView.h"

using namespace engine;

namespace {

const char* const kMusic = "sound/mission_bgm.mp3";
const char* const kGiveUpTitle = "Mission";
const char* const kGiveUpQuestion = "Are you sure you want to give up the current stage?";
const Size kListSize(530, 315);
constexpr float kArrowSeconds = 0.3f;

// Up and back by the distance, for ever.
void bob(Node* node, const Vec2& by) {
    // MoveBy is relative, so the second move undoes the first exactly and the node does not drift.
    // With by = (0, 20) it rises 20 in 0.3 s and returns in 0.3 s, one round every 0.6 s. The
    // nullptr ends the argument list of Sequence::create.
    node->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(kArrowSeconds, by), MoveBy::create(kArrowSeconds, -by), nullptr)));
}

}  // namespace

MissionMapScene::MissionMapScene(int area) : SceneLayerOf(kMusic), _area(area) {
    MapArt::loadSheets(
        {"dragon_thumb1.plist", "dragon_thumb2.plist", "dragon_thumb3.plist", "dragon_thumb4.plist"});
}

MissionMapScene::~MissionMapScene() = default;

void MissionMapScene::onEnter() {
    // Unlike the world map, entering does not ask for the user reload here; that waits until the
    // mission list has arrived and the markers stand.
    enterWithBars(true, false, false);
}

void MissionMapScene::reload() {
    requestUserReload(this);
}

void MissionMapScene::rebuild() {
    // Retry after a network error: a new scene for the same area starts again from the mission
    // request, so no half-built state is carried over.
    replaceFadeScene(MissionMapScene::scene(_area));
}

void MissionMapScene::initMainView() {
    _mainView = addMainView(kTagMainView);
    if (!_mainView) return;
    // An earlier list must not outlive its view: getMissionList() gives null until the new answer
    // arrives.
    _missionList.reset();
    const Size& size = _mainView->getContentSize();
    // The area is padded to two digits, so area 3 loads m_03.jpg. A missing picture leaves the map
    // without a background but still usable.
    if (Sprite* background = Sprite::create(stringf("m_%02d.jpg", _area))) {
        background->setPosition(size.width / 2, size.height / 2);
        _mainView->addChild(background, 0);
    }
    addWindowBlur(_mainView, _commonUtil, 0.1f);
    requestBaseMission();
}

void MissionMapScene::requestBaseMission() {
    send(Endpoint::kGetMission, {_area}, &MissionMapScene::onResponseBaseMission);
}

void MissionMapScene::onResponseBaseMission(const Response& response) {
    if (!response.success) {
        showNetworkError([this] { rebuild(); });
        return;
    }
    auto* list = response.packet<BaseMissionListPacket>("BASE_MISSION_PACKET");
    if (!list) {
        // No zones to draw, but the way back stays: the map is never a dead end.
        addBackButton();
        return;
    }
    // The popup reads the missions on later taps, long after this response has been handled, so
    // the scene keeps its own clone.
    _missionList = list->clone();
    settingMap();
    reload();
}

void MissionMapScene::settingMap() {
    // Zones are numbered from 1, and the tags rely on it by subtracting 1.
    for (int zone = 1; zone <= Zones::kCount; ++zone) addZone(zone);
    addBackButton();
}

void MissionMapScene::addBackButton() {
    // Both the normal path and the empty-list path come here, so the tag check keeps a second
    // button from being added. The leading :: is needed because this method hides the shared
    // function of the same name.
    if (_mainView && !_mainView->getChildByTag(kTagBackButton))
        ::addBackButton(this, _mainView, 5, kTagBackButton, [this] { leave(); });
}

void MissionMapScene::addZone(int zone) {
    const Size& size = _mainView->getContentSize();
    // Marker offsets count from the centre of the view, not from its corner.
    const Vec2 at = Vec2(size.width / 2, size.height / 2) + Zones::markerOffset(_area, zone);
    const Zones::State state =
        Zones::stateOf(_area, zone, StaticVars::s_userPacket, StaticVars::s_missionPacket);
    Sprite* marker = Sprite::createWithSpriteFrameName("m_point.png");
    if (!marker) return;
    const Size& own = marker->getContentSize();
    // The touch area is twice the marker in each direction, which makes a small point easier to
    // hit. A 40x30 marker gets an 80x60 button and sits at (40, 30), its middle.
    LxButton* button = LxButton::create(
        this, Size(own.width * 2, own.height * 2),
        [this, zone, open = state.open](LxButton*) {
            // The open flag is copied when the marker is built, so a zone that opens later reacts
            // only after the map is built again. A closed zone still clicks but shows nothing.
            if (open) showMapZone(zone);
        },
        kButtonTypeTint);
    if (!button) return;
    button->setSoundEffect("sound/click.mp3");
    marker->setPosition(own.width, own.height);
    button->addChild(marker);
    button->setPosition(at);
    // Zone 3 gets button tag 3 and lock tag 12. With six zones the buttons use 1 to 6 and the
    // locks 10 to 15, clear of the arrow's 20.
    _mainView->addChild(button, 1, kTagZoneButton + zone - 1);
    if (state.locked) {
        if (Sprite* lock = Sprite::createWithSpriteFrameName("m_lock.png")) {
            lock->setPosition(at.x, at.y + 35);
            _mainView->addChild(lock, 1, kTagLock + zone - 1);
        }
    }
    if (state.arrow) {
        if (Sprite* arrow = Sprite::createWithSpriteFrameName("m_arrow.png")) {
            arrow->setPosition(at.x, at.y + 20);
            _mainView->addChild(arrow, 1, kTagArrow);
            bob(arrow, Vec2(0, 20));
        }
    }
}

void MissionMapScene::showMapZone(int zone) {
    CommonView* view = CommonView::create();
    // View and picture are both made before anything is added to the scene, so if either fails the
    // map stays as it was.
    Sprite* popup = view ? Sprite::createWithSpriteFrameName("popup_zone.png") : nullptr;
    if (!popup) return;
    addChild(view, 1, kTagZoneView);
    const Size& size = view->getContentSize();
    popup->setPosition(size.width / 2, size.height / 2);
    popup->setScale(0);
    view->addChild(popup);
    // The popup grows from nothing; the back-out ease overshoots full size slightly before it
    // settles.
    popup->runAction(EaseBackOut::create(ScaleTo::create(0.4f, 1.0f)));
    const Size& own = popup->getContentSize();
    if (Label* title = Label::createWithBMFont(fonts::kOutline33, "Zone")) {
        title->setAnchorPoint(Vec2(0.5f, 0.5f));
        title->setPosition(own.width / 2, own.height - 33);
        popup->addChild(title, 1);
    }
    LxScrollView* list = LxScrollView::create(_commonUtil.scale, kListSize);
    if (list) {
        list->setScrollEase(true);
        list->setDirection(SCROLL_DIRECTION_VERTICAL);
        list->setPosition(own.width / 2, 17 + kListSize.height / 2);
        popup->addChild(list, 1, kTagZoneList);
        // The highest mission id the player may start. With 7 available, a zone holding missions
        // 6, 7 and 8 lists 6 and 7. Without a user packet the limit is 0.
        const int available = StaticVars::s_userPacket ? StaticVars::s_userPacket->available_mission : 0;
        if (_missionList) {
            for (BaseMissionPacket* mission : _missionList->list) {
                if (mission->sub_type == zone && mission->id <= available) addZoneRow(list, mission);
            }
        }
    }
    LxButton* close = LxButton::createWithSpriteFrameName(
        this, "setting_btn_close.png", [view](LxButton*) { view->removeFromParentAndCleanup(true); },
        kButtonTypeTint);
    if (close) {
        close->setScale(0.8f);
        close->setPosition(own.width - 20, own.height - 20);
        popup->addChild(close, 2, kTagZoneClose);
    }
}

void MissionMapScene::addZoneRow(LxScrollView* list, BaseMissionPacket* mission) {
    // The tap handler keeps the id alone, so it does not depend on the mission object.
    const int id = mission->id;
    LxButton* row = LxButton::createWithSpriteFrameName(
        this, "popup_mission_row.png", [this, id](LxButton*) { onMissionRow(id); }, kButtonTypeTint);
    if (!row) return;
    row->setScrollView(list);
    const Size& own = row->getContentSize();
    Node* cell = Node::create();
    // The cell is larger than its row by 10 and 15, which leaves a gap between neighbouring rows.
    cell->setContentSize(Size(own.width + 10, own.height + 15));
    cell->setAnchorPoint(Vec2(0.5f, 0.5f));
    row->setPosition(cell->getContentSize().width / 2, cell->getContentSize().height / 2);
    cell->addChild(row);
    if (Label* name = Label::createWithBMFont(fonts::kOutline30, mission->mission_name)) {
        name->setAnchorPoint(Vec2(0.5f, 0.5f));
        name->setPosition(own.width / 2, own.height / 2 - 5);
        row->addChild(name, 1);
    }
    const MissionPacket* running = StaticVars::s_missionPacket;
    if (running && running->mission_id == id) {
        if (Sprite* arrow = Sprite::createWithSpriteFrameName("m_arrow.png")) {
            arrow->setRotation(-90);
            arrow->setPosition(10, own.height / 2);
            row->addChild(arrow, 2, kTagRowArrow);
            bob(arrow, Vec2(10, 0));
        }
    }
    list->addChildNode(cell, 0, id);
}

void MissionMapScene::onMissionRow(int missionId) {
    MissionPacket* running = StaticVars::s_missionPacket;
    // With nothing running, or with the running mission tapped again, there is nothing to give up
    // and the start request goes out at once.
    if (!running || running->mission_id == missionId) {
        requestStartMission(missionId);
        return;
    }
    showPopupYN(
        kGiveUpTitle, kGiveUpQuestion,
        [this, missionId] {
            // The packet is read again on YES, since it may have changed or gone while the
            // question stood.
            MissionPacket* mission = StaticVars::s_missionPacket;
            if (!mission) {
                requestStartMission(missionId);
                return;
            }
            // The old id must be saved before it is overwritten. With 12 running and 15 tapped,
            // the packet now says 15, the give-up names 12, and its answer then starts 15.
            const int previous = mission->mission_id;
            mission->mission_id = missionId;
            requestGiveupMission(previous);
        },
        nullptr);
}

void MissionMapScene::requestStartMission(int missionId) {
    send(Endpoint::kStartMission, {userId(), missionId}, &MissionMapScene::onResponseStartMission);
}

void MissionMapScene::requestGiveupMission(int missionId) {
    send(Endpoint::kGiveupMission, {userId(), missionId}, &MissionMapScene::onResponseGiveupMission);
}

void MissionMapScene::onResponseGiveupMission(const Response& response) {
    if (!response.success) {
        showNetworkError([this] { rebuild(); });
        return;
    }
    // The mission to start was written into the running mission when the player said YES.
    const int next = StaticVars::s_missionPacket ? StaticVars::s_missionPacket->mission_id : 0;
    requestStartMission(next);
}

void MissionMapScene::onResponseStartMission(const Response& response) {
    // A failed request and a successful one without a mission packet take the same error path.
    auto* mission = response.success ? response.packet<MissionPacket>("MISSION_PACKET") : nullptr;
    if (!mission) {
        // Without the started mission the field map has nothing to walk; the client forgets it too.
        StaticVars::clear(StaticVars::s_missionPacket);
        showNetworkError([this] { rebuild(); });
        return;
    }
    // The running mission is put in place before the field map scene is created.
    StaticVars::replace(StaticVars::s_missionPacket, static_cast<const MissionPacket*>(mission));
    replaceFadeScene(FieldMapScene::scene(_area));
}

void MissionMapScene::leave() {
    // Counterpart of the load in the constructor. Starting a mission does not pass through here.
    MapArt::unloadSheets(
        {"dragon_thumb1.plist", "dragon_thumb2.plist", "dragon_thumb3.plist", "dragon_thumb4.plist"},
        {"dragon_thumb1.pvr.ccz", "dragon_thumb2.pvr.ccz", "dragon_thumb3.pvr.ccz", "dragon_thumb4.pvr.ccz"});
    replaceFadeScene(WorldMapScene::scene());
}
