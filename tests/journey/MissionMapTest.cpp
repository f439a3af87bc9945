/*
 * Tests the map of one area: which zones are open, where the arrow stands, which missions a zone
 * lists, and what a tap on a mission sends. The fixture answers the mission requests with good
 * replies, and single tests override one of them to make it fail. A typical test sets the player
 * and the running mission first, then opens the map, opens a zone and taps a row, because the map
 * is checked against the state in place when it was opened. The last test travels between the
 * world map and a mission map and compares the sprite frame and texture caches.
 */
#include "Classes/CommonView.h"
#include "Classes/Scenes/FieldMapScene.h"
#include "Classes/Scenes/MissionMapScene.h"
#include "Classes/Scenes/WorldMapScene.h"
#include "engine/render/TextureCache.h"
#include "libs/LxLib/ui/LxScrollView.h"
#include "tests/journey/JourneyStage.h"

using namespace engine;

namespace {

// One row of the mission list that the server sends. The name is pasted into JSON as it is, so it
// must need no escaping.
struct BaseMission {
    int id;
    int zone;
    const char* name;
};

class MissionMapTest : public JourneyTest {
protected:
    void SetUp() override {
        JourneyTest::SetUp();
        // Zone 1 holds three missions, zones 2 and 5 hold one each, and zones 3, 4 and 6 hold
        // none, so a zone can be open and still have nothing to list.
        replyMissions(
            {{1, 1, "Stage 1"}, {2, 1, "Stage 2"}, {3, 1, "Stage 3"}, {4, 2, "Stage 4"}, {9, 5, "Stage 9"}});
        // The request's fields are the user id and then the mission id. The answer is the
        // fixture's mission with only the id exchanged, so starting 1 returns mission 1 with the
        // name and steps of the stored one.
        server.on("play/start_mission", [this](const StubRequest& request) {
            Mission started = mission;
            started.id = std::stoi(request.fields.at(1));
            return StubReply{200, "{" + result(0) + ",\"mission_packet\":" + missionJson(started) + "}"};
        });
        server.on("play/giveup_mission", [this](const StubRequest&) { return StubReply{200, okAnswer()}; });
        // Steps fail with an empty 500 answer, so a field map entered after a start gets no
        // progress from the server.
        server.on("play/do_mission", [](const StubRequest&) { return StubReply{500, ""}; });
    }
    // Each row gets type 1 and its zone number as both sub_type and zone. Calling this again sets
    // a new handler for the request.
    void replyMissions(const std::vector<BaseMission>& list) {
        std::string rows;
        for (const BaseMission& m : list) {
            rows += std::string(rows.empty() ? "" : ",") + "{\"id\":\"" + str(m.id) +
                    "\",\"type\":\"1\",\"sub_type\":\"" + str(m.zone) + "\",\"zone\":\"" + str(m.zone) +
                    "\",\"mission_name\":\"" + m.name + "\",\"step_count\":\"10\"}";
        }
        const std::string body = "{" + result(0) + ",\"base_mission_packet\":[" + rows + "]}";
        // The finished text is captured by value because the handler runs long after this function
        // and its local string are gone.
        server.on("play/get_mission", [body](const StubRequest&) { return StubReply{200, body}; });
    }
    // Expects a good mission list, since the second wait is for the reload that follows one. The
    // checks are EXPECT because a fatal assertion cannot be used in a function that returns a
    // value. The result may be null, so callers check it or rely on a sound setup.
    MissionMapScene* open(int area) {
        harness.runScene(MissionMapScene::scene(area));
        EXPECT_TRUE(answered());
        EXPECT_TRUE(answered());  // the mission list, then the reload it sends
        return layer<MissionMapScene>();
    }
    Node* zoneButton(MissionMapScene* map, int zone) const {
        // Zones count from 1 and tags from the base value, so zone 5 has the base tag plus 4. A
        // map without that zone gives null.
        return map->getMainView()->getChildByTag(MissionMapScene::kTagZoneButton + zone - 1);
    }
    // The rows of the open zone popup, by mission id.
    std::vector<int> rows(MissionMapScene* map) const {
        std::vector<int> ids;
        Node* view = map->getChildByTag(MissionMapScene::kTagZoneView);
        // A closed zone gives an empty list, the same result as an open zone without rows.
        if (!view) return ids;
        for (Node* popup : view->getChildren()) {
            auto* list = dynamic_cast<LxScrollView*>(popup->getChildByTag(MissionMapScene::kTagZoneList));
            // The view may have children other than the popup that carries the list, so those
            // without a scroll view under the list tag are passed over.
            if (!list) continue;
            for (Node* cell : list->getChildrenNode()) ids.push_back(cell->getTag());
        }
        return ids;
    }
    LxButton* row(MissionMapScene* map, int id) const {
        Node* view = map->getChildByTag(MissionMapScene::kTagZoneView);
        // A closed zone loops over an empty vector and so ends at the null return. The pointers
        // here are borrowed from the scene and last only as long as the zone stays open.
        for (Node* popup : view ? view->getChildren() : Vector<Node*>()) {
            auto* list = dynamic_cast<LxScrollView*>(popup->getChildByTag(MissionMapScene::kTagZoneList));
            if (!list) continue;
            // The mission id is the tag of the cell, while the part to tap is the button that is
            // the cell's first child.
            for (Node* cell : list->getChildrenNode())
                if (cell->getTag() == id) return dynamic_cast<LxButton*>(cell->getChildren().at(0));
        }
        return nullptr;
    }
    void failAndRebuild(bool giveUp, const char* failing);
    // Also used on locked zones, where the tap is expected to open nothing, so it does not check
    // the outcome itself.
    void openZone(MissionMapScene* map, int zone) {
        harness.tap(zoneButton(map, zone));
        harness.advance(0.4f);
    }
};

}  // namespace

// The player's types value is the frontier area and subTypes the last open zone in it. Areas below
// the frontier are fully open and carry no arrow. On the frontier with three zones, 1 to 3 are
// open and the arrow marks 3. A running mission in the shown area puts the arrow on its own zone
// instead, here 5, although the frontier is elsewhere.
TEST_F(MissionMapTest, ZonesOpenLockAndCarryTheArrowByTheFrontierAndTheRunningMission) {
    struct Case {
        const char* what;
        int area, types, subTypes;
        bool running;  // a mission in area 2, zone 5
        // Indexed by zone minus 1.
        bool open[6];
        int arrowZone;  // 0: none
    };
    const Case cases[] = {
        {"an area below the frontier", 1, 3, 1, false, {true, true, true, true, true, true}, 0},
        {"the frontier with three zones", 3, 3, 3, false, {true, true, true, false, false, false}, 3},
        {"the only area", 1, 1, 1, false, {true, false, false, false, false, false}, 1},
        {"a mission running in area 2 zone 5", 2, 3, 2, true, {true, true, true, true, true, true}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player p;
        p.types = c.types;
        p.subTypes = c.subTypes;
        setPlayer(p);
        // The mission packet is global and outlives a pass of the loop, so it is cleared before
        // each case; otherwise an earlier mission could move the arrow.
        StaticVars::clear(StaticVars::s_missionPacket);
        if (c.running) {
            Mission m;
            m.type = 2;
            m.subType = 5;
            setMission(m);
        }
        MissionMapScene* map = open(c.area);
        ASSERT_NE(nullptr, map);
        const Size& size = map->getMainView()->getContentSize();
        for (int zone = 1; zone <= 6; ++zone) {
            Node* button = zoneButton(map, zone);
            ASSERT_NE(nullptr, button) << zone;
            Node* lock = map->getMainView()->getChildByTag(MissionMapScene::kTagLock + zone - 1);
            // A lock must exist exactly where the zone is closed, so both a missing and a surplus
            // lock fail.
            EXPECT_EQ(!c.open[zone - 1], lock != nullptr) << zone;
            if (lock) {
                EXPECT_EQ(button->getPosition() + Vec2(0, 35), lock->getPosition());
            }
            openZone(map, zone);
            EXPECT_EQ(c.open[zone - 1], map->getChildByTag(MissionMapScene::kTagZoneView) != nullptr) << zone;
            // The view has to go before the next zone is tapped, or the check for a locked zone
            // would find the view left by the zone before it.
            if (Node* view = map->getChildByTag(MissionMapScene::kTagZoneView))
                view->removeFromParentAndCleanup(true);
        }
        Node* arrow = map->getMainView()->getChildByTag(MissionMapScene::kTagArrow);
        // Fatal in both directions: an arrow that should not be there fails as well as one that is
        // missing.
        ASSERT_EQ(c.arrowZone != 0, arrow != nullptr);
        if (arrow) {
            // The arrow bobs 20 up from 20 above its zone's marker.
            const Vec2 marker = zoneButton(map, c.arrowZone)->getPosition();
            EXPECT_NEAR(marker.x, arrow->getPositionX(), 0.01f);
            EXPECT_GE(arrow->getPositionY(), marker.y + 20 - 0.01f);
            EXPECT_LE(arrow->getPositionY(), marker.y + 40 + 0.01f);
        }
        (void)size;
    }
}

// Zone 1 holds missions 1, 2 and 3, but the player's available value of 2 ends the list after the
// second. Mission 2 is running, so only its row may carry the arrow.
TEST_F(MissionMapTest, TheZoneListsItsMissionsUpToTheAvailableOneAndMarksTheRunningRow) {
    Player p;
    p.available = 2;
    setPlayer(p);
    Mission m;
    m.id = 2;
    setMission(m);
    MissionMapScene* map = open(1);
    openZone(map, 1);
    EXPECT_EQ((std::vector<int>{1, 2}), rows(map));
    EXPECT_EQ(nullptr, row(map, 1)->getChildByTag(MissionMapScene::kTagRowArrow));
    Node* arrow = row(map, 2)->getChildByTag(MissionMapScene::kTagRowArrow);
    ASSERT_NE(nullptr, arrow);
    EXPECT_FLOAT_EQ(-90, arrow->getRotation());
    EXPECT_NE(nullptr, harness.findLabel("Stage 2"));
    EXPECT_EQ(nullptr, harness.findLabel("Stage 3"));
}

TEST_F(MissionMapTest, TheRunningMissionsRowStartsItAgainWithoutAsking) {
    Player p;
    p.available = 3;
    setPlayer(p);
    // The default mission has id 3 in area 1, zone 1, so its row is in the zone opened below.
    // Available must be at least 3 for that row to be listed.
    setMission(Mission{});
    MissionMapScene* map = open(1);
    openZone(map, 1);
    harness.tap(row(map, 3));
    // Checked right after the tap, before answers are awaited, so a question shown at this moment
    // would be noticed.
    EXPECT_EQ(nullptr, harness.topPopup());
    ASSERT_TRUE(answered());
    ASSERT_EQ(1u, server.count("play/start_mission"));
    EXPECT_EQ((std::vector<std::string>{"42", "3"}), server.requestsTo("play/start_mission")[0].fields);
    EXPECT_EQ(0u, server.count("play/giveup_mission"));
    fadeOver();
    FieldMapScene* field = layer<FieldMapScene>();
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(1, field->getArea());
    // The id comes back from the start answer, which echoes the requested one.
    EXPECT_EQ(3, StaticVars::s_missionPacket->mission_id);
}

TEST_F(MissionMapTest, AnotherRowAsksAndNoSendsNothingWhileYesGivesUpThenStarts) {
    Player p;
    p.available = 3;
    setPlayer(p);
    setMission(Mission{});  // mission 3 runs
    MissionMapScene* map = open(1);
    openZone(map, 1);
    harness.tap(row(map, 1));
    EXPECT_EQ("Mission/Are you sure you want to give up the current stage?", popupText());
    ASSERT_TRUE(harness.pressPopupButton("NO"));
    // Gives a request sent by mistake the time to reach the server. Without this the two zero
    // counts could pass merely because they were read too early.
    drainRequests();
    EXPECT_EQ(0u, server.count("play/giveup_mission"));
    EXPECT_EQ(0u, server.count("play/start_mission"));

    // The zone is still open after NO, so the same row can be tapped again without reopening it.
    harness.tap(row(map, 1));
    ASSERT_TRUE(harness.pressPopupButton("YES"));
    ASSERT_TRUE(answered());
    // Two waits, because the start is sent only once the give-up has been answered.
    ASSERT_TRUE(answered());
    ASSERT_EQ(1u, server.count("play/giveup_mission"));
    // The give-up names the running mission, 3, and the start below names the tapped one, 1.
    // Swapped ids would fail here.
    EXPECT_EQ((std::vector<std::string>{"42", "3"}), server.requestsTo("play/giveup_mission")[0].fields);
    ASSERT_EQ(1u, server.count("play/start_mission"));
    EXPECT_EQ((std::vector<std::string>{"42", "1"}), server.requestsTo("play/start_mission")[0].fields);
    fadeOver();
    EXPECT_NE(nullptr, layer<FieldMapScene>());
}

// Taps mission 1 in zone 1 with the request that fails, and follows the warning's OK.
void MissionMapTest::failAndRebuild(bool giveUp, const char* failing) {
    Player p;
    p.available = 3;
    setPlayer(p);
    // Without a running mission the tap on row 1 sends the start at once; with mission 3 running
    // it first asks and then sends the give-up. This is how one helper reaches both failing
    // requests.
    if (giveUp) setMission(Mission{});
    // Status 1 in a well-formed answer is a refusal by the server, unlike the unreadable body used
    // for the mission list further down.
    server.reply(failing, "{" + result(1) + "}");
    MissionMapScene* map = open(1);
    openZone(map, 1);
    harness.tap(row(map, 1));
    if (giveUp) {
        ASSERT_TRUE(harness.pressPopupButton("YES"));
    }
    ASSERT_TRUE(answered());
    EXPECT_EQ("Warning/Network Error", popupText());
    // Only the start path must end without a mission packet; after a refused give-up this helper
    // makes no claim about it.
    if (!giveUp) {
        EXPECT_EQ(nullptr, StaticVars::s_missionPacket);
    }
    // Counted before OK is pressed, so the comparison below sees only what the rebuild sends:
    // exactly one more list request.
    const size_t lists = server.count("play/get_mission");
    ASSERT_TRUE(harness.pressPopupButton("OK"));
    fadeOver();
    ASSERT_TRUE(answered());
    MissionMapScene* again = layer<MissionMapScene>();
    ASSERT_NE(nullptr, again);
    // The old pointer is only compared, never followed, because its scene has been replaced by
    // now.
    EXPECT_NE(map, again);
    EXPECT_EQ(lists + 1, server.count("play/get_mission"));
    // The rebuilt map kept its sheet while the old one went: its markers stand.
    EXPECT_TRUE(SpriteFrameCache::getInstance()->getSpriteFrameByName("m_point.png"));
    EXPECT_NE(nullptr, zoneButton(again, 1));
}

// The start normally follows a successful give-up, so a refused one must break the chain and leave
// the start count at zero.
TEST_F(MissionMapTest, AFailedGiveUpRebuildsTheMap) {
    failAndRebuild(true, "play/giveup_mission");
    EXPECT_EQ(0u, server.count("play/start_mission"));
}

// The helper checks the forgotten mission in this path, as no mission is set before the tap.
TEST_F(MissionMapTest, AFailedStartForgetsTheMissionAndRebuildsTheMap) {
    failAndRebuild(false, "play/start_mission");
}

TEST_F(MissionMapTest, AFailedMissionListRebuildsTheMap) {
    server.reply("play/get_mission", "not json");
    harness.runScene(MissionMapScene::scene(2));
    // One wait is enough: a list that cannot be read leads to the warning, not to the reload that
    // follows a good one.
    ASSERT_TRUE(answered());
    EXPECT_EQ("Warning/Network Error", popupText());
    ASSERT_TRUE(harness.pressPopupButton("OK"));
    fadeOver();
    ASSERT_TRUE(answered());
    EXPECT_EQ(2u, server.count("play/get_mission"));
    // Index 1 is the request made by the rebuilt map. It must ask for area 2 again, so the area
    // has to survive the rebuild.
    EXPECT_EQ((std::vector<std::string>{"2"}), server.requestsTo("play/get_mission")[1].fields);
}

// A good answer without the list draws no zone, but the back button still leads to the world map.
TEST_F(MissionMapTest, AnAnswerWithoutTheListDrawsNoZoneButKeepsTheWayBack) {
    server.reply("play/get_mission", "{" + result(0) + "}");
    harness.runScene(MissionMapScene::scene(1));
    ASSERT_TRUE(answered());
    MissionMapScene* map = layer<MissionMapScene>();
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(nullptr, map->getMissionList());
    EXPECT_EQ(nullptr, zoneButton(map, 1));
    EXPECT_EQ(nullptr, harness.topPopup());
    // The reload belongs to a list that arrived, so none may be sent here, and no warning is shown
    // either.
    EXPECT_EQ(0u, server.count("user/reload"));
    ASSERT_TRUE(harness.tap(map->getMainView()->getChildByTag(MissionMapScene::kTagBackButton)));
    fadeOver();
    ASSERT_TRUE(answered());
    EXPECT_NE(nullptr, layer<WorldMapScene>());
}

TEST_F(MissionMapTest, ATripToAMissionMapAndBackLeavesTheCachesAsTheyWere) {
    auto* frames = SpriteFrameCache::getInstance();
    auto* textures = TextureCache::getInstance();
    // Returns one flag per sheet in a fixed order, so two results can be compared directly and a
    // sheet that is missing or left over shows up as a difference.
    auto sheetTextures = [textures] {
        std::vector<bool> held;
        for (const char* name : {"w_map_1.pvr.ccz", "w_map_2.pvr.ccz", "w_map_3.pvr.ccz", "m_map.pvr.ccz",
                                 "dragon_thumb1.pvr.ccz", "dragon_thumb4.pvr.ccz"})
            held.push_back(textures->getTextureForKey(name) != nullptr);
        return held;
    };
    // Before a journey only the login's sheets are loaded; the thumbnails come with the mission map.
    for (int i = 1; i <= 4; ++i) {
        frames->removeSpriteFramesFromFile("dragon_thumb" + std::to_string(i) + ".plist");
        textures->removeTextureForKey("dragon_thumb" + std::to_string(i) + ".pvr.ccz");
    }
    harness.runScene(WorldMapScene::scene());
    ASSERT_TRUE(answered());
    // The baseline is taken with the world map open and its answers handled, the same state in
    // which each trip ends.
    const size_t frameCount = frames->getSpriteFrameCount();
    const std::vector<bool> held = sheetTextures();
    EXPECT_TRUE(frames->getSpriteFrameByName("w_01_01.png"));
    size_t texturesAfterFirstTrip = 0;
    // A second trip is needed to tell textures that are loaded once and kept from textures that
    // pile up with each visit.
    for (int trip = 0; trip < 2; ++trip) {
        harness.tap(layer<WorldMapScene>()->getAreaButton(1));
        fadeOver();
        ASSERT_TRUE(answered());
        ASSERT_TRUE(answered());
        MissionMapScene* map = layer<MissionMapScene>();
        ASSERT_NE(nullptr, map);
        // While the mission map is shown, the world map's frames must be gone and its own sheet
        // loaded, so the two sheets are exchanged rather than added up.
        EXPECT_EQ(nullptr, frames->getSpriteFrameByName("w_01_01.png"));
        EXPECT_TRUE(frames->getSpriteFrameByName("m_point.png"));
        harness.tap(map->getMainView()->getChildByTag(MissionMapScene::kTagBackButton));
        fadeOver();
        ASSERT_TRUE(answered());
        ASSERT_NE(nullptr, layer<WorldMapScene>());
        EXPECT_EQ(frameCount, frames->getSpriteFrameCount()) << trip;
        EXPECT_EQ(held, sheetTextures()) << trip;
        // The total is remembered after the first trip rather than before it, so textures that
        // this trip loads for good are not counted as growth. The second trip must then end with
        // the same number.
        if (trip == 0) texturesAfterFirstTrip = textures->getTextureCount();
    }
    EXPECT_EQ(texturesAfterFirstTrip, textures->getTextureCount());
}
