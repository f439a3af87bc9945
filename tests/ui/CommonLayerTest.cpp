/*
 * Checks the layer that CommonLayer and SceneLayerOf provide: its root node, the status, battle
 * and lobby bars, the refill timers, centred views, enciphered settings and scene fades. A test
 * usually runs a BarLayer with chosen bars, finds nodes by tag paths such as "100010/100013" and
 * compares their place, picture or text with what is expected. The bars read the global packets in
 * StaticVars, which SetUp() replaces for every test. A test that changes a packet after the layer
 * has entered must call refreshStatus() or run a timer before the bars show it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Classes/Common/PopupView.h"
#include "Classes/Common/SceneLayer.h"
#include "Classes/CommonView.h"
#include "Classes/Protocol/UserPacket.h"
#include "Classes/StaticVars.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "libs/LxLib/ui/LxButton.h"
#include "libs/LxLib/ui/LxScrollView.h"
#include "tests/support/SceneHarness.h"

using namespace engine;

namespace {

// A scene layer whose bars are chosen by the test, recording the shop tabs asked for.
class BarLayer : public SceneLayerOf<BarLayer> {
public:
    // All bars are off by default, so a test names only those it wants, as in {.status = true}.
    struct Flags {
        bool status = false, battle = false, battleWide = false, lobby = false, lobbyOrigin = false;
    };
    explicit BarLayer(Flags flags) : _flags(flags) {}
    void initMainView() {}
    // Returns the scene to run and hands the layer out separately, since the tests need both.
    static Scene* scene(Flags flags, BarLayer** out) {
        Scene* scene = Scene::create();
        *out = create(flags);
        scene->addChild(*out);
        return scene;
    }
    // The flags have to be in place before CommonLayer::onEnter(), which builds the bars they
    // select. reload() comes last so that it sees finished bars.
    void onEnter() override {
        isStatusBar = _flags.status;
        isBattleBar = _flags.battle;
        isBattleBarWide = _flags.battleWide;
        isLobbyBar = _flags.lobby;
        isLobbyBarOrigin = _flags.lobbyOrigin;
        CommonLayer::onEnter();
        reload();
    }
    // Notes whether the coin panel, tag 100030, was already live at this moment; this is how a
    // test can check the order of entering. Without a bar there is no such panel and the note is
    // false.
    void reload() override {
        ++reloads;
        Node* coins = getRoot()->getChildByTag(100030);
        barsRunningAtReload = coins && coins->isRunning();
    }
    // Records the tab instead of opening a shop, so taps can be checked by their order and target.
    void showShop(int tab) override { shopTabs.push_back(tab); }

    int reloads = 0;
    bool barsRunningAtReload = false;
    std::vector<int> shopTabs;

private:
    Flags _flags;
};

// The numbers give texts and bars that are easy to check: 50 of 200 experience is 25 percent, 20
// of 30 energy is 66.667 percent, and 3000 seconds are 50 minutes.
UserPacket* makeUser() {
    UserPacket* user = UserPacket::create();
    user->user_name = "Tester";
    user->level = 7;
    user->init_exp = 50;
    user->need_exp = 200;
    user->exp = 1234;
    user->energy_point = 20;
    user->energy_time = 3000;
    user->battle_point = 2;
    user->battle_time = 900;
    user->coins = 15000;
    user->cash = 120;
    return user;
}

std::string labelText(Node* node) {
    auto* label = dynamic_cast<Label*>(node);
    // A missing node or one of another type gives a text that no test expects, so the comparison
    // fails instead of crashing on null.
    return label ? label->getString() : "<no label>";
}

class CommonLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SceneHarness::loadCommonSheets());
        StaticVars::replace(StaticVars::s_userPacket, makeUser());
        // A second, separate packet with equal values: a test can change one of them and see which
        // of the two a bar reads.
        StaticVars::replace(StaticVars::s_originUserPacket, makeUser());
    }
    // The returned pointer belongs to the scene now running. Another run() replaces that scene, so
    // tests take the new layer each time.
    BarLayer* run(BarLayer::Flags flags) {
        BarLayer* layer = nullptr;
        harness.runScene(BarLayer::scene(flags, &layer));
        return layer;
    }
    SceneHarness harness;
};

}  // namespace

TEST_F(CommonLayerTest, TheRootHasTheDesignSizeAtTheWindowCentre) {
    BarLayer* layer = run({});
    Node* root = layer->getRoot();
    EXPECT_EQ(layer->getCommonUtil().designSize, root->getContentSize());
    // The middle of a 960 x 640 window.
    EXPECT_EQ(Vec2(480, 320), root->getPosition());
    EXPECT_FLOAT_EQ(layer->getCommonUtil().scale, root->getScale());
    // The node operations act on the root.
    Node* node = Node::create();
    // Added directly to the root yet found through the layer, which shows that the layer passes
    // its lookups on.
    root->addChild(node, 0, 77);
    EXPECT_EQ(node, layer->getChildByTag(77));
    EXPECT_EQ(root->getContentSize(), layer->getContentSize());
    layer->removeChildByTag(77);
    EXPECT_EQ(nullptr, root->getChildByTag(77));
    // Removing the layer from its parent takes the root away; the layer stays in its scene.
    Scene* scene = harness.runningScene();
    layer->removeFromParent();
    EXPECT_EQ(nullptr, layer->getRoot());
    EXPECT_EQ(scene, layer->getParent());
}

TEST_F(CommonLayerTest, EachBarPlacesItsFourPanelsByItsOffsets) {
    struct Case {
        const char* name;
        BarLayer::Flags flags;
        // Horizontal distances of the panel centres from the middle of the root, in the order of
        // the tags below.
        float dx[4];
    };
    // The wide battle bar uses the lobby's offsets. The narrow one ends at 271 like the standard
    // bar but places its middle panels differently.
    const Case cases[] = {
        {"standard", {.status = true}, {-350, -151, 55, 271}},
        {"lobby", {.lobby = true}, {-350, -118, 118, 359}},
        {"battle wide", {.battle = true, .battleWide = true}, {-350, -118, 118, 359}},
        {"battle narrow", {.battle = true}, {-350, -143, 59, 271}},
    };
    const int tags[] = {100010, 100020, 100030, 100040};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BarLayer* layer = run(c.flags);
        const Size root = layer->getRoot()->getContentSize();
        for (int i = 0; i < 4; ++i) {
            Node* panel = harness.find(std::to_string(tags[i]));
            ASSERT_NE(nullptr, panel) << tags[i];
            EXPECT_FLOAT_EQ(root.width / 2 + c.dx[i], panel->getPositionX()) << tags[i];
            // Positions are centres, so half the height plus 20 leaves a gap of 20 points between
            // the panel's top edge and the root's.
            EXPECT_FLOAT_EQ(root.height - panel->getContentSize().height / 2 - 20, panel->getPositionY());
            EXPECT_EQ(1, panel->getLocalZOrder());
        }
        // The bars are built and filled before the layer enters the stage, and reload comes last.
        EXPECT_EQ(1, layer->reloads);
        EXPECT_TRUE(layer->barsRunningAtReload);
    }
}

namespace {

// One part of a bar panel: where it stands in its parent, in front of what, and what it shows.
struct PartCase {
    // Tags from the root downwards, separated by slashes; the last one is the part itself.
    const char* path;
    int z;
    const char* frame;  // the sprite frame shown, or null
    const char* font;   // the bitmap font, or null
    Vec2 anchor;
    // Computes the expected place from the sizes found at run time, so the table holds rules of
    // layout and not the pixel sizes of the pictures.
    std::function<Vec2(const Size& parent, const Size& self)> at;
};

bool showsFrame(Node* node, const char* frame) {
    auto* sprite = dynamic_cast<Sprite*>(node);
    // A progress bar is not a sprite but holds one, so its inner sprite is compared.
    if (auto* bar = dynamic_cast<ProgressTimer*>(node)) sprite = bar->getSprite();
    SpriteFrame* wanted = SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    // An unknown frame name gives false, so a misspelt table entry fails instead of passing.
    return sprite && wanted && sprite->isFrameDisplayed(wanted);
}

void expectParts(SceneHarness& harness, const std::vector<PartCase>& parts) {
    for (const auto& part : parts) {
        SCOPED_TRACE(part.path);
        Node* node = harness.find(part.path);
        // ASSERT returns from this helper only: the remaining parts are skipped, while the calling
        // test carries on.
        ASSERT_NE(nullptr, node);
        Vec2 at = part.at(node->getParent()->getContentSize(), node->getContentSize());
        EXPECT_NEAR(at.x, node->getPositionX(), 1e-3);
        EXPECT_NEAR(at.y, node->getPositionY(), 1e-3);
        EXPECT_EQ(part.z, node->getLocalZOrder());
        EXPECT_EQ(part.anchor, node->getAnchorPoint());
        // A null picture or font in the table means that the part is not checked for it.
        if (part.frame) {
            EXPECT_TRUE(showsFrame(node, part.frame)) << part.frame;
        }
        if (part.font) {
            auto* label = dynamic_cast<Label*>(node);
            ASSERT_NE(nullptr, label);
            EXPECT_EQ(part.font, label->getBMFontFilePath());
        }
    }
}

const char* const kFont15 = "fonts/ChunkFive_outline_15.fnt";
const char* const kFont25 = "fonts/ChunkFive_outline_25.fnt";
const char* const kFont30 = "fonts/ChunkFive_outline_30.fnt";
const Vec2 kMiddle(0.5f, 0.5f);
// Anchored at the right edge, so a longer text grows to the left and keeps its end in place.
const Vec2 kRightMiddle(1, 0.5f);

}  // namespace

TEST_F(CommonLayerTest, TheStandardBarsPartsStandWhereTheyShould) {
    run({.status = true});
    ASSERT_NE(nullptr, harness.find("100030/100033"));
    // The coin and cash texts end half a plus button before the panel's right edge, so its width
    // is measured first and captured by their rules.
    const float plus = harness.find("100030/100033")->getContentSize().width;
    using S = const Size&;
    // Each place is relative to the part's own parent. A rule of s.width / 2 - 20 lets an icon
    // stick out 20 points on the left; p.width - s.width / 2 + 28 puts a plus button 28 points
    // past the right edge.
    expectParts(harness, {
                             {"100010", 1, "c_exp_bg.png", nullptr, kMiddle,
                              [](S p, S s) { return Vec2(p.width / 2 - 350, p.height - s.height / 2 - 20); }},
                             {"100010/100012", 1, "c_level_bg.png", nullptr, kMiddle,
                              [](S p, S) { return Vec2(0, p.height / 2 + 5); }},
                             {"100010/100012/1000121", 0, nullptr, kFont30, kMiddle,
                              [](S p, S) { return Vec2(3 + p.width / 2, p.height / 2 - 5); }},
                             {"100010/100011", 0, "c_exp_bar.png", nullptr, kMiddle,
                              [](S p, S s) { return Vec2(p.width / 2 - 2, p.height - s.height / 2 - 4); }},
                             {"100010/100013", 0, nullptr, nullptr, kRightMiddle,
                              [](S p, S) { return Vec2(p.width - 15, 16); }},
                             {"100010/100014", 2, nullptr, kFont25, kRightMiddle,
                              [](S p, S) { return Vec2(p.width - 20, p.height / 2 + 6); }},
                             {"100020", 1, "c_common_bg.png", nullptr, kMiddle,
                              [](S p, S s) { return Vec2(p.width / 2 - 151, p.height - s.height / 2 - 20); }},
                             {"100020/100021", 0, "c_energy_bar.png", nullptr, kMiddle,
                              [](S p, S) { return Vec2(p.width / 2 - 2, p.height / 2); }},
                             {"100020/100022", 1, "c_energy.png", nullptr, kMiddle,
                              [](S p, S s) { return Vec2(s.width / 2 - 20, p.height / 2); }},
                             {"100020/100024", 2, nullptr, kFont25, kRightMiddle,
                              [](S p, S) { return Vec2(p.width - 20, p.height / 2 - 5); }},
                             {"100020/100025", 0, nullptr, kFont15, Vec2(1, 1),
                              [](S p, S) { return Vec2(p.width - 20, 0); }},
                             {"100030", 1, "c_common_bg.png", nullptr, kMiddle,
                              [](S p, S s) { return Vec2(p.width / 2 + 55, p.height - s.height / 2 - 20); }},
                             {"100030/100032", 1, "c_coin.png", nullptr, kMiddle,
                              [](S p, S s) { return Vec2(s.width / 2 - 20, p.height / 2); }},
                             {"100030/100033", 1, "c_btn_plus.png", nullptr, kMiddle,
                              [](S p, S s) { return Vec2(p.width - s.width / 2 + 28, p.height / 2); }},
                             {"100030/100034", 2, nullptr, kFont25, kRightMiddle,
                              [plus](S p, S) { return Vec2(p.width - plus / 2, p.height / 2 - 5); }},
                             {"100040", 1, "c_common_bg.png", nullptr, kMiddle,
                              [](S p, S s) { return Vec2(p.width / 2 + 271, p.height - s.height / 2 - 20); }},
                             {"100040/100042", 1, "c_cash.png", nullptr, kMiddle,
                              [](S p, S s) { return Vec2(s.width / 2, p.height / 2); }},
                             {"100040/100043", 1, "c_btn_plus.png", nullptr, kMiddle,
                              [](S p, S s) { return Vec2(p.width - s.width / 2 + 28, p.height / 2); }},
                             {"100040/100044", 2, nullptr, kFont25, kRightMiddle,
                              [plus](S p, S) { return Vec2(p.width - plus / 2, p.height / 2 - 5); }},
                         });
    // The user name is drawn with a system font, so its row in the table has no bitmap font and
    // its text style is checked here.
    auto* name = dynamic_cast<Label*>(harness.find("100010/100013"));
    ASSERT_NE(nullptr, name);
    EXPECT_EQ("Droid Sans", name->getSystemFontName());
    EXPECT_FLOAT_EQ(20, name->getSystemFontSize());
    EXPECT_EQ(Color3B::BLACK, name->getColor());
    auto* bar = dynamic_cast<ProgressTimer*>(harness.find("100010/100011"));
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(ProgressTimer::Type::BAR, bar->getType());
    // The fixed point is the left edge and only the width changes, so the bar fills from left to
    // right.
    EXPECT_EQ(Vec2(0, 0.5f), bar->getMidpoint());
    EXPECT_EQ(Vec2(1, 0), bar->getBarChangeRate());
    // The coin panel is itself a button, with its plus button as a child.
    auto* coins = dynamic_cast<LxButton*>(harness.find("100030"));
    ASSERT_NE(nullptr, coins);
    EXPECT_EQ(kButtonTypeTint, coins->getButtonType());
}

TEST_F(CommonLayerTest, TheBattlePanelsPointSlotsStandFromItsRightEdge) {
    run({.battle = true});
    Node* panel = harness.find("100020");
    ASSERT_NE(nullptr, panel);
    EXPECT_TRUE(showsFrame(panel, "c_common_bg.png"));
    ASSERT_NE(nullptr, harness.find("100020/100023"));
    // The slots are counted from the right edge by the width p of one point: the last centre lies
    // p / 2 + 25 from it, and each earlier one p + 10 further left. For a p of 40 that is 45, 95
    // and 145 points.
    const float p = harness.find("100020/100023")->getContentSize().width;
    using S = const Size&;
    expectParts(harness, {
                             {"100020/100021", 1, "c_b_point.png", nullptr, kMiddle,
                              [p](S w, S) { return Vec2(w.width - p / 2 - 25 - 2 * p - 20, w.height / 2); }},
                             {"100020/100022", 1, "c_b_point.png", nullptr, kMiddle,
                              [p](S w, S) { return Vec2(w.width - p / 2 - 25 - p - 10, w.height / 2); }},
                             {"100020/100023", 1, "c_b_point.png", nullptr, kMiddle,
                              [p](S w, S) { return Vec2(w.width - p / 2 - 25, w.height / 2); }},
                             {"100020/100025", 0, nullptr, kFont15, Vec2(1, 1),
                              [](S w, S) { return Vec2(w.width - 20, 0); }},
                         });
    // Each point lies on its own slot picture; the battle icon stands at the left.
    int slots = 0;
    // The slot pictures and the icon are recognised by their frame, not by a tag.
    bool icon = false;
    for (Node* child : panel->getChildren()) {
        // Order 0 puts the slot under its point, which has order 1, so hiding a point uncovers the
        // empty slot.
        if (showsFrame(child, "c_b_point_bg.png") && child->getLocalZOrder() == 0) ++slots;
        if (showsFrame(child, "c_battle.png") &&
            child->getPosition() == Vec2(5, panel->getContentSize().height / 2)) {
            icon = true;
        }
    }
    EXPECT_EQ(3, slots);
    EXPECT_TRUE(icon);
    // The number text of the standard bar's energy panel has no counterpart here; the points
    // themselves show the count.
    EXPECT_EQ(nullptr, harness.find("100020/100024"));
}

TEST_F(CommonLayerTest, TheStandardBarShowsTheUserPacket) {
    run({.status = true});
    EXPECT_EQ("Tester", labelText(harness.find("100010/100013")));
    EXPECT_EQ("7", labelText(harness.find("100010/100012/1000121")));
    // Large numbers are grouped by thousands, while the level and the 120 cash show as they are.
    EXPECT_EQ("1,234", labelText(harness.find("100010/100014")));
    EXPECT_EQ("20/30", labelText(harness.find("100020/100024")));
    // Hours and minutes: 3000 / 60 = 50 minutes.
    EXPECT_EQ("00:50", labelText(harness.find("100020/100025")));
    EXPECT_EQ("15,000", labelText(harness.find("100030/100034")));
    EXPECT_EQ("120", labelText(harness.find("100040/100044")));
    auto* expBar = dynamic_cast<ProgressTimer*>(harness.find("100010/100011"));
    ASSERT_NE(nullptr, expBar);
    // init_exp over need_exp, 50 / 200; the total of 1234 shows only in the text.
    EXPECT_FLOAT_EQ(25, expBar->getPercentage());
    auto* energyBar = dynamic_cast<ProgressTimer*>(harness.find("100020/100021"));
    ASSERT_NE(nullptr, energyBar);
    EXPECT_NEAR(66.667, energyBar->getPercentage(), 1e-3);
}

TEST_F(CommonLayerTest, TagPathsReachBarPartsAndBadStepsLeadNowhere) {
    run({.status = true});
    struct Case {
        const char* path;
        bool found;
    };
    // Empty steps are skipped, so extra slashes do no harm. A step must be a whole number that
    // fits a tag: "13x" is refused although it starts with digits, and 99999999999 is beyond a
    // 32-bit int.
    const Case cases[] = {{"100010/100013", true}, {"/100010//100013", true}, {"100010/999", false},
                          {"100010/name", false},  {"100010/13x", false},     {"99999999999", false}};
    for (const auto& c : cases) EXPECT_EQ(c.found, harness.find(c.path) != nullptr) << c.path;
}

TEST_F(CommonLayerTest, TheLobbyBarCanShowTheValuesFromBeforeTheBattle) {
    StaticVars::s_originUserPacket->coins = 999;
    StaticVars::s_originUserPacket->level = 6;
    StaticVars::s_originUserPacket->user_name = "Old";
    StaticVars::s_originUserPacket->energy_time = 60;
    // The first flag asks for the bar, the second for the earlier values. Coins and level then
    // come from the origin packet, while the name and the energy countdown still come from the
    // current one.
    run({.lobby = true, .lobbyOrigin = true});
    EXPECT_EQ("999", labelText(harness.find("100030/100034")));
    EXPECT_EQ("6", labelText(harness.find("100010/100012/1000121")));
    EXPECT_EQ("Tester", labelText(harness.find("100010/100013")));
    // The current packet's 3000 seconds; the origin's 60 would read "00:01".
    EXPECT_EQ("00:50", labelText(harness.find("100020/100025")));
}

TEST_F(CommonLayerTest, CountdownTextsRoundUpToTheMinute) {
    struct Case {
        int seconds;
        const char* text;
    };
    // A started minute counts in full: 61 seconds read as 2 minutes, 3601 as 61 minutes, which is
    // "01:01". Zero and negative times both give "00:00".
    const Case cases[] = {{0, "00:00"},  {-5, "00:00"},   {1, "00:01"},    {60, "00:01"},
                          {61, "00:02"}, {3600, "01:00"}, {3601, "01:01"}, {9000, "02:30"}};
    BarLayer* layer = run({.status = true});
    for (const auto& c : cases) {
        StaticVars::s_userPacket->energy_time = c.seconds;
        layer->refreshStatus();
        EXPECT_EQ(c.text, labelText(harness.find("100020/100025"))) << c.seconds;
    }
}

TEST_F(CommonLayerTest, TheEnergyTickCountsDownAndRefillsAPointEveryFiveMinutes) {
    struct Case {
        int before;
        int after;
        int points;
    };
    // The points follow from the time left after the tick: 30 minus the number of started
    // 300-second spans. 300 and 299 seconds are one span and give 29, 600 are two and give 28,
    // 8999 are thirty and give 0. They can fall from one case to the next because they are worked
    // out anew and not added up.
    const Case cases[] = {{301, 300, 29}, {300, 299, 29}, {1, 0, 30}, {601, 600, 28}, {9000, 8999, 0}};
    BarLayer* layer = run({.status = true});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        StaticVars::s_userPacket->energy_time = c.before;
        // Called directly, so one call is one tick and no clock has to run.
        layer->energy_timer(1.0f);
        EXPECT_EQ(c.after, StaticVars::s_userPacket->energy_time);
        EXPECT_EQ(c.points, StaticVars::s_userPacket->energy_point);
        // The tick keeps the origin packet's points in step, so a bar showing the earlier values
        // agrees.
        EXPECT_EQ(c.points, StaticVars::s_originUserPacket->energy_point);
        EXPECT_EQ(std::to_string(c.points) + "/30", labelText(harness.find("100020/100024")));
    }
    // At zero the tick stops there and leaves the points alone.
    StaticVars::s_userPacket->energy_time = 0;
    // The rule for running ticks would make this 30, so 17 surviving shows that nothing is worked
    // out at zero.
    StaticVars::s_userPacket->energy_point = 17;
    layer->energy_timer(1.0f);
    EXPECT_EQ(0, StaticVars::s_userPacket->energy_time);
    EXPECT_EQ(17, StaticVars::s_userPacket->energy_point);
}

TEST_F(CommonLayerTest, TheScheduledTimerTicksOncePerSecond) {
    BarLayer* layer = run({.status = true});
    StaticVars::s_userPacket->energy_time = 302;
    // Nothing counts down by itself here until the timer is scheduled.
    layer->scheduleEnergyTimer();
    // Two ticks take 302 to 300, which is exactly 5 minutes; 301 would still read as 6.
    harness.advance(2.0f);
    EXPECT_EQ(300, StaticVars::s_userPacket->energy_time);
    EXPECT_EQ("00:05", labelText(harness.find("100020/100025")));
    // After this the clock runs on but the time must stand still.
    layer->unscheduleEnergyTimer();
    harness.advance(2.0f);
    EXPECT_EQ(300, StaticVars::s_userPacket->energy_time);
}

TEST_F(CommonLayerTest, TheBattleBarShowsAsManyPointsAsTheUserHas) {
    BarLayer* layer = run({.battle = true});
    const int pointTags[] = {100021, 100022, 100023};
    for (int points : {0, 1, 2, 3}) {
        StaticVars::s_userPacket->battle_point = points;
        layer->refreshStatus();
        for (int i = 0; i < 3; ++i) {
            Node* point = harness.find("100020/" + std::to_string(pointTags[i]));
            ASSERT_NE(nullptr, point);
            // Points fill from the left: with one point only the first slot shows its point, with
            // three all of them do.
            EXPECT_EQ(i < points, point->isVisible()) << points << " points, slot " << i;
        }
    }
    // Any other value leaves them as they were.
    StaticVars::s_userPacket->battle_point = 7;
    layer->refreshStatus();
    EXPECT_TRUE(harness.find("100020/100023")->isVisible());
    // One battle point every 900 s.
    StaticVars::s_userPacket->battle_time = 901;
    // The tick takes 901 to 900 seconds, one full span still missing, so the user has 3 - 1 = 2
    // points and the text reads 15 minutes.
    layer->battle_timer(1.0f);
    EXPECT_EQ(2, StaticVars::s_userPacket->battle_point);
    EXPECT_EQ("00:15", labelText(harness.find("100020/100025")));
}

TEST_F(CommonLayerTest, ALayerWithoutBarsHasNoBarTags) {
    BarLayer* layer = run({});
    for (int tag : {100010, 100011, 100012, 100013, 100014, 100020, 100021, 100022, 100024, 100025, 100030,
                    100032, 100033, 100034, 100040, 100042, 100043, 100044}) {
        EXPECT_EQ(nullptr, harness.find(std::to_string(tag))) << tag;
    }
    size_t before = layer->getRoot()->getChildrenCount();
    // Refreshing without any bar must neither fail on the missing parts nor create new ones; the
    // child count before and after shows the latter.
    layer->refreshStatus();
    EXPECT_EQ(before, static_cast<size_t>(layer->getRoot()->getChildrenCount()));
}

TEST_F(CommonLayerTest, TheMoneyPanelsAndTheirPlusButtonsOpenTheShopOnTheirTab) {
    BarLayer* layer = run({.status = true});
    // Each plus button lies on its panel. A tap on it must open the shop once, so four taps give
    // four entries: tab 2 for coins and tab 3 for cash.
    harness.tap(harness.find("100030/100033"));
    harness.tap(harness.find("100040/100043"));
    harness.tap(harness.find("100030"));
    harness.tap(harness.find("100040"));
    EXPECT_EQ((std::vector<int>{2, 3, 2, 3}), layer->shopTabs);
}

TEST_F(CommonLayerTest, AViewIsCentredInTheRootWhateverTheWindowShape) {
    for (Size window :
         {Size(960, 640), Size(1136, 640), Size(1024, 768), Size(768, 1024), Size(1080, 1920)}) {
        SCOPED_TRACE(testing::Message() << window.width << "x" << window.height);
        // Set before the layer is made, so that its root is laid out for this window.
        harness.setWindowSize(window);
        BarLayer* layer = run({});
        CommonView* view = CommonView::create();
        layer->addChild(view, 1001);
        // Adding to the layer really adds to its root, so the view is placed in design points and
        // scaled with the root.
        EXPECT_EQ(layer->getRoot(), view->getParent());
        const Size root = layer->getRoot()->getContentSize();
        EXPECT_EQ(Vec2(root.width / 2, root.height / 2), view->getPosition());
        // The centre in window points, which checks position and scale together; the position
        // above is in root points only.
        Vec2 centre = SceneHarness::centreOf(view);
        EXPECT_NEAR(window.width / 2, centre.x, 0.01);
        EXPECT_NEAR(window.height / 2, centre.y, 0.01);
        // The view covers the whole window.
        EXPECT_NEAR(window.width, view->getContentSize().width * layer->getRoot()->getScale(), 0.5);
    }
}

TEST_F(CommonLayerTest, EncipheredSettingsRoundTripAndAreNotStoredInTheClear) {
    auto dir =
        std::filesystem::temp_directory_path() / ("commonlayer-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    FileUtils::getInstance()->setWritablePath(dir.string());
    // Drops the settings object already loaded, so the next use opens a store under the new
    // folder.
    UserDefault::destroyInstance();

    CommonLayer::setUserDefaultString("name", "Kestrel Rider");
    CommonLayer::setUserDefaultBool("flag", true);
    CommonLayer::setUserDefaultBool("off", false);
    CommonLayer::setUserDefaultInt("count", -42);
    CommonLayer::setUserDefaultFloat("ratio", 0.25f);
    // Read past CommonLayer's deciphering, to see the text as it is stored.
    std::string stored = UserDefault::getInstance()->getStringForKey("name");
    EXPECT_NE(std::string::npos, stored.find_first_of("0123456789ABCDEF"));
    EXPECT_EQ(std::string::npos, stored.find("Kestrel"));

    // Forces the values to be read back from the file; otherwise they could come from memory and
    // the round trip would prove nothing.
    UserDefault::destroyInstance();
    EXPECT_EQ("Kestrel Rider", CommonLayer::getUserDefaultString("name"));
    EXPECT_TRUE(CommonLayer::getUserDefaultBool("flag"));
    EXPECT_FALSE(CommonLayer::getUserDefaultBool("off"));
    // A key that was never stored reads as false and causes no error.
    EXPECT_FALSE(CommonLayer::getUserDefaultBool("never written"));
    EXPECT_EQ(-42, CommonLayer::getUserDefaultInt("count"));
    EXPECT_FLOAT_EQ(0.25f, CommonLayer::getUserDefaultFloat("ratio"));
    // The settings object goes before its folder, so that later tests do not keep using a store
    // whose file is gone.
    UserDefault::destroyInstance();
    std::filesystem::remove_all(dir);
}

TEST_F(CommonLayerTest, AListInTheScaledRootFollowsTheFingerInDesignPoints) {
    harness.setWindowSize(Size(1080, 1920));
    BarLayer* layer = run({});
    const float scale = layer->getCommonUtil().scale;
    // 1080 / 640 = 1.6875, so 10 design points are 16.875 window points. With a scale of 1 a
    // mix-up of the two units would go unnoticed.
    ASSERT_FLOAT_EQ(1.6875f, scale);
    // The list is told the scale of its parent so that it can turn finger distances into its own
    // points.
    LxScrollView* list = LxScrollView::create(scale, Size(400, 600));
    // Twenty rows of 100 make 2000 points in a 600-point view, so the expected 55 is far from the
    // end of the list.
    for (int i = 0; i < 20; ++i) {
        Node* row = Node::create();
        row->setContentSize(Size(400, 100));
        list->addChildNode(row);
    }
    const Size root = layer->getRoot()->getContentSize();
    list->setPosition(root.width / 2, root.height / 2);
    layer->getRoot()->addChild(list);
    harness.frame();
    // Four moves of 10 design points over a second: the content follows to 40, then a slow release
    // (speed 10 * 500 / 1000 = 5) carries it 15 points further.
    ASSERT_TRUE(harness.drag(list, Vec2(0, 40 * scale), 4, 1.0f));
    // Leaves time for the glide after the release: 40 dragged plus 15 carried on gives 55.
    harness.advance(0.3f);
    EXPECT_NEAR(55, list->getOffset().y, 1e-3);
}

TEST_F(CommonLayerTest, SceneChangesFadeThroughWhiteInHalfASecond) {
    // A first scene has to be running for the fade to start from.
    run({});
    Scene* next = Scene::create();
    CommonLayer::replaceFadeScene(next);
    // Halfway through the half second the new scene is not yet the running one; at 0.25 + 0.35 =
    // 0.6 s the fade is over.
    harness.advance(0.25f);
    EXPECT_NE(next, harness.runningScene());
    harness.advance(0.35f);
    EXPECT_EQ(next, harness.runningScene());
    // A null scene is ignored: after the time of a full fade the current scene is still running.
    CommonLayer::replaceFadeScene(nullptr);
    harness.advance(0.6f);
    EXPECT_EQ(next, harness.runningScene());
}
