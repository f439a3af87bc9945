/*
 * Drives the world map against a stubbed server: which areas are open, where buttons, names and
 * locks stand, which page comes up first, how the background fades and where taps lead. Player,
 * mission and stored page are set before open(), because the checks look at what the scene made of
 * them while loading. StaticVars::s_currentIndex is shared between test and map; it counts pages
 * from 0 while areas count from 1, so area 4 is page 3. After a tap, fadeOver() comes before the
 * next layer is looked up.
 */
#include "Classes/Scenes/LobbyScene.h"
#include "Classes/Scenes/MissionMapScene.h"
#include "Classes/Scenes/WorldMapScene.h"
#include "libs/LxLib/ui/LxScrollView.h"
#include "tests/journey/JourneyStage.h"

using namespace engine;

namespace {

class WorldMapTest : public JourneyTest {
protected:
    void SetUp() override {
        JourneyTest::SetUp();
        // An empty mission list is enough for the mission map to open after an area is tapped.
        // result(0) supplies JSON members without the braces, so they are added here.
        server.on("play/get_mission", [this](const StubRequest&) {
            return StubReply{200, "{" + result(0) + ",\"base_mission_packet\":[]}"};
        });
    }
    WorldMapScene* open() {
        harness.runScene(WorldMapScene::scene());
        // EXPECT rather than ASSERT: a fatal gtest assertion returns void and would not compile in
        // a function that returns a pointer.
        EXPECT_TRUE(answered());
        return layer<WorldMapScene>();
    }
    // A swipe of the page list by whole pages (negative: to the right-hand pages).
    void swipe(WorldMapScene* map, float pages) {
        const Size& size = map->getMainView()->getContentSize();
        // The finger travels 0.4 of a page width per page asked for, and the list settles on the
        // neighbouring page by itself. A value of 0.1 therefore moves it by 4% of the width, too
        // little to turn the page.
        harness.drag(Vec2(480, 320), Vec2(480 + pages * size.width * 0.4f, 320), 6, 0.2f);
        harness.advance(0.5f);
    }
};

}  // namespace

TEST_F(WorldMapTest, AreasBeforeTheAvailableTypeAreOpenAndTheOthersLockedAndDead) {
    // The values must stay below 7, since the end of the round taps area types + 1, which has to
    // exist and be locked.
    for (int types : {1, 3}) {
        SCOPED_TRACE(types);
        Player p;
        p.types = types;
        setPlayer(p);
        WorldMapScene* map = open();
        ASSERT_NE(nullptr, map);
        for (int area = 1; area <= 7; ++area) {
            LxButton* button = map->getAreaButton(area);
            ASSERT_NE(nullptr, button) << area;
            const bool open = area <= types;
            // With types = 3, area 3 shows w_03_01.png and area 4 shows w_04_02.png.
            const std::string frame = "w_0" + std::to_string(area) + (open ? "_01.png" : "_02.png");
            EXPECT_TRUE(shows(button, frame)) << area;
            Node* lock = button->getChildByTag(WorldMapScene::kTagLock);
            EXPECT_EQ(!open, lock != nullptr) << area;
            if (lock) {
                const float bw = button->getContentSize().width;
                const float lockX[] = {0, -40, 20, 20, -5, 0, 0};
                const float lockY[] = {0, 0, 70, 20, 20, 30, 80};
                // Both coordinates start from half the button's width. For area 3 the lock stands
                // at (20 + bw / 2, 70 + bw / 2).
                EXPECT_EQ(Vec2(lockX[area - 1] + bw / 2, lockY[area - 1] + bw / 2), lock->getPosition())
                    << area;
            }
        }
        // The first closed area, brought on screen and tapped: still the world map.
        map->getPageList()->setRowIndex(types);
        // Rows count from 0, so row types holds area types + 1: with types = 3, row 3 is area 4,
        // the first locked one.
        harness.frame();
        harness.tap(map->getAreaButton(types + 1));
        fadeOver();
        EXPECT_EQ(map, layer<WorldMapScene>());
        EXPECT_EQ(0u, server.count("play/get_mission"));
        drainRequests();
    }
    // The world map's reload keeps its payload as it stands.
    ASSERT_FALSE(server.requestsTo("user/reload").empty());
    EXPECT_EQ(std::vector<std::string>{"42"}, server.requestsTo("user/reload").back().fields);
}

TEST_F(WorldMapTest, TheButtonsAndNamesStandByTheAreaTable) {
    Player p;
    p.types = 7;
    setPlayer(p);
    WorldMapScene* map = open();
    const Size& size = map->getMainView()->getContentSize();
    const float dx[] = {-20, 30, -40, -20, 10, -10, -10};
    const float dy[] = {-50, -50, -50, -30, -30, -40, 30};
    for (int area = 1; area <= 7; ++area) {
        LxButton* button = map->getAreaButton(area);
        ASSERT_NE(nullptr, button);
        // The table is relative to a point 20 above the middle of the view: area 1 ends at 20 left
        // of the middle and 30 below it.
        EXPECT_EQ(Vec2(dx[area - 1] + size.width / 2, dy[area - 1] + size.height / 2 + 20),
                  button->getPosition());
        // The name is a sibling of the button, so it is found through the button's parent.
        Node* name = button->getParent()->getChildByTag(WorldMapScene::kTagAreaName);
        ASSERT_NE(nullptr, name);
        EXPECT_EQ(Vec2(size.width / 2, size.height / 2 - 230), name->getPosition());
    }
}

TEST_F(WorldMapTest, TheRunningMissionsAreaWinsOverThePageShownLast) {
    StaticVars::s_currentIndex = 1;
    Mission m;
    m.type = 4;
    setMission(m);
    WorldMapScene* map = open();
    EXPECT_EQ(3, StaticVars::s_currentIndex);
    // Mission type 4 means page 3, which puts the list three page widths to the left, replacing
    // the stored index 1.
    EXPECT_FLOAT_EQ(-3 * map->getMainView()->getContentSize().width, map->getPageList()->getOffset().x);
    EXPECT_TRUE(shows(map->getShownBackground(), "m_bg_04.jpg"));
    // Opening on a page is not a page change, so no fade may be under way.
    EXPECT_EQ(0, map->getFadingBackground()->getOpacity());

    // Without a mission the stored page stays.
    StaticVars::clear(StaticVars::s_missionPacket);
    // Set again because the first open() left 3 here.
    StaticVars::s_currentIndex = 2;
    map = open();
    EXPECT_EQ(2, StaticVars::s_currentIndex);
    EXPECT_TRUE(shows(map->getShownBackground(), "m_bg_03.jpg"));
}

TEST_F(WorldMapTest, ASwipeCrossFadesTheBackgroundAndTheSamePageFadesNothing) {
    Player p;
    p.types = 7;
    setPlayer(p);
    StaticVars::s_currentIndex = 0;
    WorldMapScene* map = open();
    Sprite* fading = map->getFadingBackground();
    swipe(map, 0.1f);  // not far enough to leave the page
    EXPECT_EQ(0, StaticVars::s_currentIndex);
    // The same pointer shows that no cross-fade took place, since a finished one replaces this
    // sprite.
    EXPECT_EQ(fading, map->getFadingBackground());
    EXPECT_TRUE(shows(map->getFadingBackground(), "m_bg_01.jpg"));

    swipe(map, -1);
    EXPECT_EQ(1, StaticVars::s_currentIndex);
    harness.advance(WorldMapScene::kFadeSeconds + 0.1f);
    EXPECT_TRUE(shows(map->getShownBackground(), "m_bg_02.jpg"));
    EXPECT_EQ(255, map->getShownBackground()->getOpacity());
    // The old fading picture is gone (its address may be reused): the new one holds the new page, unseen.
    EXPECT_TRUE(shows(map->getFadingBackground(), "m_bg_02.jpg"));
    EXPECT_EQ(0, map->getFadingBackground()->getOpacity());
}

TEST_F(WorldMapTest, ADoubleTapOnAnOpenAreaOpensOneMissionMap) {
    WorldMapScene* map = open();
    LxButton* area = map->getAreaButton(1);
    harness.tap(area);
    harness.tap(area);
    // Read before the fade, because the button belongs to the scene that is about to be replaced.
    EXPECT_FALSE(area->isEnable());
    fadeOver();
    ASSERT_TRUE(answered());
    MissionMapScene* missions = layer<MissionMapScene>();
    ASSERT_NE(nullptr, missions);
    EXPECT_EQ(1, missions->getArea());
    EXPECT_EQ(1u, server.count("play/get_mission"));
}

TEST_F(WorldMapTest, BackLeadsToTheLobbyAndTheStoredPageStays) {
    StaticVars::s_currentIndex = 2;
    server.reply("play/check_mission", "{" + result(0) + "}");
    WorldMapScene* map = open();
    harness.tap(map->getMainView()->getChildByTag(WorldMapScene::kTagBackButton));
    fadeOver();
    EXPECT_NE(nullptr, layer<LobbyScene>());
    EXPECT_EQ(2, StaticVars::s_currentIndex);
}

TEST_F(WorldMapTest, AFailedReloadWarnsAndTheMapStaysUsable) {
    server.replyStatus("user/reload", 500);
    WorldMapScene* map = open();
    EXPECT_EQ("Warning/Network Error", popupText());
    ASSERT_TRUE(harness.pressPopupButton("OK"));
    // The same layer pointer shows that closing the warning did not reload or leave the map.
    EXPECT_EQ(map, layer<WorldMapScene>());
    harness.tap(map->getAreaButton(1));
    fadeOver();
    EXPECT_NE(nullptr, layer<MissionMapScene>());
}
