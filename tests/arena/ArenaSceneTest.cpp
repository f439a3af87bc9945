// The arena against the stub server: opponent rows and what a press does, the daily panel and the next
// win's reward, the battle-point popup and its refill, and answers that come twice or come broken.
#include "Classes/Arena/BattlePointPopup.h"
#include "Classes/Battle/BattleExits.h"
#include "Classes/DThumbSprite.h"
#include "Classes/Scenes/BattleScene.h"
#include "Classes/Shop/ShopView.h"
#include "engine/audio/recording/RecordingAudioEngine.h"
#include "engine/scene/Label.h"
#include "libs/LxLib/ui/LxButton.h"
#include "tests/arena/ArenaStage.h"
#include "tests/support/LayoutBoxes.h"

using namespace engine;

namespace {

// The length is checked first because the subtraction is unsigned and would wrap around for a text
// shorter than the tail.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Looks at direct children only and returns the first button, or null when the row has none. The
// row itself must not be null.
LxButton* rowButton(Node* row) {
    for (Node* child : row->getChildren())
        if (auto* button = dynamic_cast<LxButton*>(child)) return button;
    return nullptr;
}

// The names the rows of a list show, top first.
std::vector<std::string> rowNames(LxScrollView* list) {
    // A row's button carries both the player's name and a level text, so labels that start with
    // "Level " are left out. A test opponent whose name began that way would be missing from the
    // result. A null list gives an empty result, the same as a list without rows.
    std::vector<std::string> names;
    if (!list) return names;
    for (Node* row : list->getChildrenNode()) {
        LxButton* button = rowButton(row);
        if (!button) continue;
        for (Node* child : button->getChildren()) {
            auto* label = dynamic_cast<Label*>(child);
            if (label && label->getString().rfind("Level ", 0) != 0) names.push_back(label->getString());
        }
    }
    return names;
}

int thumbnailsIn(Node* row) {
    int count = 0;
    // A null row or a row without a button counts as 0, so the tests need no check of their own
    // before calling this.
    if (LxButton* button = row ? rowButton(row) : nullptr) {
        for (Node* child : button->getChildren())
            if (dynamic_cast<ThumbSprite*>(child)) ++count;
    }
    return count;
}

// Searches depth first, starting with the node itself, and returns null when there is no shop
// below it. The node must not be null.
ShopView* findShop(Node* node) {
    if (auto* shop = dynamic_cast<ShopView*>(node)) return shop;
    for (Node* child : node->getChildren())
        if (ShopView* shop = findShop(child)) return shop;
    return nullptr;
}

// The only icons rewardShown recognises; a reward drawn with another frame would not appear in its
// result.
const char* const kRewardFrames[] = {"c_mission_coin.png", "bronze_chip.png", "silver_chip.png",
                                     "gold_chip.png",      "c_potion_4.png",  "c_potion_5.png"};

}  // namespace

// The helpers find the panel through the current arena on each call and keep no pointers, so they
// can be used again after a new list answer or another arena has replaced what was shown.
class ArenaSceneTest : public ArenaTest {
protected:
    Node* dailyTexts() const {
        Node* panel = arena() ? arena()->getMainView()->getChildByTag(ArenaScene::kTagDailyPanel) : nullptr;
        return panel ? panel->getChildByTag(ArenaScene::kTagDailyTexts) : nullptr;
    }
    // The reward icons of the daily panel with the count written beside each, as "frame x count".
    std::vector<std::string> rewardShown() const {
        std::vector<std::string> shown;
        Node* texts = dailyTexts();
        if (!texts) return shown;
        auto* cache = SpriteFrameCache::getInstance();
        // Pairs icons with counts by the order of the children: a known reward icon is remembered
        // here and the next label is taken as its count. The coin icon followed by "100" gives
        // "c_mission_coin.png x 100". Labels met while nothing is pending, such as the title, are
        // skipped, and so are sprites outside kRewardFrames, such as the ribbon.
        std::string pending;
        for (Node* child : texts->getChildren()) {
            if (auto* sprite = dynamic_cast<Sprite*>(child)) {
                for (const char* frame : kRewardFrames)
                    if (sprite->getSpriteFrame() == cache->getSpriteFrameByName(frame)) pending = frame;
            } else if (auto* label = dynamic_cast<Label*>(child); label && !pending.empty()) {
                shown.push_back(pending + " x " + label->getString());
                // Without this, every later label would be paired with the same icon again.
                pending.clear();
            }
        }
        return shown;
    }
    // Gives null for a missing or empty list and for a first row without a button.
    LxButton* firstRow(LxScrollView* list) const {
        return list && !list->getChildrenNode().empty() ? rowButton(list->getChildrenNode().at(0)) : nullptr;
    }
};

TEST_F(ArenaSceneTest, TheScreenPlaysItsMusicShowsTheNarrowBattleBarAndListsTheOpponents) {
    server.reply("tournament/get_arena_list",
                 listAnswer({{501, "Rival", {1032, 1032, 1032}}, {502, "Other"}}, {}, {}));
    ArenaScene* scene = open();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(endsWith(harness.audio()->currentMusic(), "sound/arena_bgm.mp3"));
    EXPECT_TRUE(scene->isBattleBar);
    EXPECT_FALSE(scene->isBattleBarWide);
    ASSERT_EQ(server.requestsTo("tournament/get_arena_list").size(), 1u);
    EXPECT_EQ(server.requestsTo("tournament/get_arena_list")[0].fields, std::vector<std::string>{"42"});
    EXPECT_EQ(rowNames(scene->getBattleList()), (std::vector<std::string>{"Rival", "Other"}));
    // Rival was given the same id three times, and each one must get its own thumbnail; repeated
    // ids are not merged.
    EXPECT_EQ(thumbnailsIn(scene->getBattleList()->getChildrenNode().at(0)), 3);
    EXPECT_NE(harness.findLabel("Level 12"), nullptr);
    // The battle tab shows; the revenge tab and its empty notice wait behind it.
    EXPECT_EQ(harness.findLabel(ArenaScene::kNoOpponents), nullptr);
    harness.tap(scene->getMainView()->getChildByTag(ArenaScene::kTagRevengeTab));
    Label* empty = harness.findLabel(ArenaScene::kNoOpponents);
    ASSERT_NE(empty, nullptr);
    // Checks the list itself and not just the notice, because both lists exist at once and the
    // tabs switch which of them is visible.
    EXPECT_FALSE(scene->getBattleList()->isVisible());
    // The notice stays inside its list, however wide the font draws it.
    EXPECT_LE(empty->getContentSize().width * empty->getScaleX(),
              scene->getRevengeList()->getContentSize().width);
}

TEST_F(ArenaSceneTest, APressWithoutBattlePointsOpensThePopupAndOtherwiseStartsTheBattleOrRevenge) {
    struct Case {
        int points;
        bool revengeTab;
        const char* endpoint;  // null: nothing may be sent
        bool revenge;
    };
    // With no points the press must stay on the screen and open the popup. With one point the tab
    // decides between the two endpoints.
    const Case cases[] = {
        {0, false, nullptr, false},
        {1, false, "tournament/start_battle", false},
        {1, true, "tournament/start_revenge", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + (c.revengeTab ? " revenge" : " battle"));
        // The server stub is shared by the cases, so requests left from an earlier one would spoil
        // the counts below.
        server.clearRequests();
        // The points go both into the stored user and into the list answer that follows, so the
        // two agree whichever of them the press goes by.
        setUser(c.points, 1);
        server.reply("tournament/get_arena_list",
                     listAnswer({{501, "Rival"}}, {{601, "Avenger"}}, {}, c.points));
        server.reply("tournament/start_battle", battleAnswer(true));
        server.reply("tournament/start_revenge", battleAnswer(true));
        ArenaScene* scene = open();
        ASSERT_NE(scene, nullptr);
        // The revenge rows do not take taps while the battle tab is in front, so the tab is
        // changed before one is pressed.
        if (c.revengeTab) scene->showRevengeTab();
        ASSERT_TRUE(harness.tap(firstRow(c.revengeTab ? scene->getRevengeList() : scene->getBattleList())));
        settle();
        // Gives an empty list when nothing was sent, so a missing request fails the comparison
        // below instead of indexing into an empty vector.
        const std::vector<std::string> sent = c.endpoint ? server.requestsTo(c.endpoint).empty()
                                                               ? std::vector<std::string>{}
                                                               : server.requestsTo(c.endpoint)[0].fields
                                                         : std::vector<std::string>{};
        if (!c.endpoint) {
            EXPECT_NE(scene->getChildByTag(ArenaScene::kTagBattlePopup), nullptr);
            EXPECT_NE(harness.findLabel(BattlePointPopup::kMessage), nullptr);
            // The two counts are added so that a battle started through either endpoint fails the
            // case.
            EXPECT_EQ(server.count("tournament/start_battle") + server.count("tournament/start_revenge"), 0u);
            continue;
        }
        // The request names the row that was pressed, 601 on the revenge tab and 501 on the battle
        // tab.
        EXPECT_EQ(sent, (std::vector<std::string>{"42", c.revenge ? "601" : "501"}));
        EXPECT_EQ(scene->isRevenge(), c.revenge);
        ASSERT_NE(StaticVars::s_domissionPacket, nullptr);
        // Both endpoints are stubbed with the same battleAnswer(true), so the packet names 501 in
        // the revenge case too, although the request named 601.
        EXPECT_EQ(StaticVars::s_domissionPacket->opponent_id, 501);
        const auto* effect = harness.audio()->last(RecordingAudioEngine::Kind::kPlayEffect);
        ASSERT_NE(effect, nullptr);
        EXPECT_TRUE(endsWith(effect->path, "sound/battle.mp3"));
        // Gives the change of scene time to finish, so that the running scene below is the
        // battle's own.
        harness.advance(1.0f);
        Scene* running = harness.runningScene();
        auto* battle = running && !running->getChildren().empty()
                           ? dynamic_cast<BattleScene*>(running->getChildren().at(0))
                           : nullptr;
        ASSERT_NE(battle, nullptr);
        EXPECT_EQ(battle->getMode(), c.revenge ? ArenaScene::kRevengeMode : ArenaScene::kBattleMode);
        settle();
    }
}

TEST_F(ArenaSceneTest, TheNextWinRewardShowsStreakItemsOnlyWhenTheNextWinCompletesTheStreak) {
    struct Case {
        const char* name;
        DailyAndReward reward;
        std::vector<std::string> shown;
    };
    // The base case: a streak of 2 becomes 3 with the next win, which equals rewardStreak, so the
    // chip and the potion are shown beside the coins. The cases below are copies that change only
    // what they are about.
    DailyAndReward completes;
    completes.dailyStreak = 2;
    completes.rewardStreak = 3;
    completes.bronze = 1;
    completes.battlePotions = 2;
    DailyAndReward farOff = completes;
    // The next win makes 3 while the items need 4, so only the coins remain although the item
    // counts are still set.
    farOff.rewardStreak = 4;
    DailyAndReward silver = completes;
    // With bronze at 0 and both silver and gold set, only the silver chip is expected: one kind of
    // chip is shown, and silver goes before gold.
    silver.bronze = 0;
    silver.silver = 2;
    silver.gold = 5;
    DailyAndReward energyFirst = completes;
    // The 2 battle potions are still set, so seeing only the energy potion shows that it takes the
    // single potion place.
    energyFirst.energyPotions = 1;
    DailyAndReward noRecord = completes;
    // Without the day's record there is no streak to complete, so the items stay away even though
    // their counts are set, and the win and streak lines are missing as well.
    noRecord.withDaily = false;
    const Case cases[] = {
        {"completes", completes, {"c_mission_coin.png x 100", "bronze_chip.png x 1", "c_potion_5.png x 2"}},
        {"far off", farOff, {"c_mission_coin.png x 100"}},
        {"silver", silver, {"c_mission_coin.png x 100", "silver_chip.png x 2", "c_potion_5.png x 2"}},
        {"energy first",
         energyFirst,
         {"c_mission_coin.png x 100", "bronze_chip.png x 1", "c_potion_4.png x 1"}},
        {"no record", noRecord, {"c_mission_coin.png x 100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.reply("tournament/get_arena_list", listAnswer({{501, "Rival"}}, {}, c.reward));
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(rewardShown(), c.shown);
        EXPECT_NE(harness.findLabel("NEXT WIN REWARD"), nullptr);
        // Compares presence with withDaily, so the line has to appear when there is a record and
        // must also be absent when there is none.
        EXPECT_EQ(harness.findLabel("WIN : 3") != nullptr, c.reward.withDaily);
        EXPECT_EQ(harness.findLabel("WIN STREAK : 2") != nullptr, c.reward.withDaily);
    }
}

// The day's record and the next reward, all shown at once with large numbers, stay on the panel without a
// text running into another or into a reward icon; the title stays on its ribbon.
TEST_F(ArenaSceneTest, TheDailyPanelKeepsEveryTextOnItAndApart) {
    DailyAndReward full;
    full.dailyStreak = 2;
    full.rewardStreak = 3;
    // A six-digit count makes a wide label, which is what would push texts into each other.
    full.coins = 100000;
    full.bronze = 12;
    full.battlePotions = 30;
    server.reply("tournament/get_arena_list", listAnswer({{501, "Rival"}}, {}, full));
    ArenaScene* scene = open();
    ASSERT_NE(scene, nullptr);
    Node* texts = dailyTexts();
    ASSERT_NE(texts, nullptr);
    std::vector<Label*> labels;
    std::vector<Sprite*> pictures;
    for (Node* child : texts->getChildren()) {
        if (auto* label = dynamic_cast<Label*>(child)) labels.push_back(label);
        if (auto* picture = dynamic_cast<Sprite*>(child)) pictures.push_back(picture);
    }
    ASSERT_EQ(labels.size(), 8u) << "title, win, lose, streak, reward line and three counts";
    ASSERT_EQ(pictures.size(), 4u) << "the ribbon and three reward icons";
    // Relies on the ribbon being the first sprite added to the texts node; if an icon came before
    // it, the title would be measured against the wrong picture.
    Sprite* ribbon = pictures.front();
    constexpr float kLineLeading = 5;  // a label's line reaches this far beyond its letters
    // World boxes are compared throughout, so positions and scales set on different parents do not
    // matter.
    const Rect panel = layout::worldBox(texts->getParent());
    for (Label* label : labels) {
        EXPECT_TRUE(layout::inside(layout::worldBox(label), panel)) << layout::describe(label);
        for (Label* other : labels) {
            if (other != label) {
                EXPECT_FALSE(layout::overlap(layout::worldBox(label), layout::worldBox(other)))
                    << layout::describe(label) << " over " << layout::describe(other);
            }
        }
        // The title is meant to lie on the ribbon, so it is checked for being inside it and then
        // skips the loop below, where touching any picture is a failure.
        if (label->getString() == "DAILY RESULT") {
            EXPECT_TRUE(layout::inside(layout::worldBox(label), layout::worldBox(ribbon), kLineLeading))
                << layout::describe(label);
            continue;
        }
        for (Sprite* picture : pictures)
            EXPECT_FALSE(layout::overlap(layout::worldBox(label), layout::worldBox(picture)))
                << layout::describe(label) << " over " << layout::describe(picture);
    }
}

TEST_F(ArenaSceneTest, TheBattlePotionRefillsTheBarOrWithoutOneOffersTheShopOnPotions) {
    // Without potions: YES asks to buy, and its YES opens the shop on the potions tab.
    setUser(0, 0);
    // No points, so the press opens the popup, and no potions, so its YES cannot refill.
    server.reply("tournament/get_arena_list", listAnswer({{501, "Rival"}}, {}, {}, 0, 0));
    ArenaScene* scene = open();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(harness.tap(firstRow(scene->getBattleList())));
    harness.advance(0.5f);
    ASSERT_NE(harness.findLabel("x 0"), nullptr);
    ASSERT_TRUE(harness.tapText("YES"));
    // The battle popup has to be gone by the time the question about buying is up, so the next YES
    // can only belong to the question.
    EXPECT_EQ(scene->getChildByTag(ArenaScene::kTagBattlePopup), nullptr);
    EXPECT_EQ(popupText(), "Warning/Not enough of potion.\nDo you want to buy potions now?");
    EXPECT_EQ(harness.topPopup()->getAlignment(), TextHAlignment::LEFT);
    ASSERT_TRUE(harness.pressPopupButton("YES"));
    ShopView* shop = findShop(scene);
    ASSERT_NE(shop, nullptr);
    // The potions tab is number 1, not the tab a shop would show as its first.
    EXPECT_EQ(shop->getTab(), 1);
    // Being led to the shop must not have sent a refill request as well.
    EXPECT_EQ(server.count("play/fill_battle"), 0u);
}

TEST_F(ArenaSceneTest, WithABattlePotionYesRefillsThePointsOnTheBar) {
    setUser(0, 2);
    server.reply("tournament/get_arena_list", listAnswer({{501, "Rival"}}, {}, {}, 0));
    // The answer brings the user back with 3 points and 1 potion left of the 2.
    server.reply("play/fill_battle", userAnswer(3, 1).str());
    ArenaScene* scene = open();
    ASSERT_NE(scene, nullptr);
    // The path is made of the two tags, the panel and the third point on it. The node is fetched
    // before the refill and checked again after it, so the bar has to change the visibility of
    // this same node and not build a new one.
    Node* third = harness.find(std::to_string(CommonLayer::kTagEnergyPanel) + "/" +
                               std::to_string(CommonLayer::kTagBattlePoint3));
    ASSERT_NE(third, nullptr);
    EXPECT_FALSE(third->isVisible());
    ASSERT_TRUE(harness.tap(firstRow(scene->getBattleList())));
    harness.advance(0.5f);
    ASSERT_TRUE(harness.tapText("YES"));
    settle();
    ASSERT_EQ(server.requestsTo("play/fill_battle").size(), 1u);
    EXPECT_EQ(server.requestsTo("play/fill_battle")[0].fields, (std::vector<std::string>{"42", "3"}));
    // The stored user has to take over the answer, not only the bar on screen.
    EXPECT_EQ(StaticVars::s_userPacket->battle_point, 3);
    EXPECT_TRUE(third->isVisible());
    EXPECT_EQ(harness.popups().size(), 0u);
}

TEST_F(ArenaSceneTest, OnTheBattleTabATapOverAHiddenRevengeRowStartsNoRevenge) {
    // The battle list is left empty on purpose, so no battle row lies over the hidden revenge row
    // and takes the tap itself.
    server.reply("tournament/get_arena_list", listAnswer({}, {{601, "Avenger"}}, {}));
    server.reply("tournament/start_revenge", battleAnswer(true));
    ArenaScene* scene = open();
    ASSERT_NE(scene, nullptr);
    LxButton* hidden = firstRow(scene->getRevengeList());
    ASSERT_NE(hidden, nullptr);
    // Taps by point and not by node, so the touch goes to whatever the screen has at that place.
    const Vec2 where = SceneHarness::centreOf(hidden);
    harness.tap(where);
    settle();
    EXPECT_EQ(server.count("tournament/start_revenge"), 0u);
    // The same point on the revenge tab is the row.
    scene->showRevengeTab();
    harness.tap(where);
    settle();
    // The same point now reaches the row, which shows that the count of 0 above came from the row
    // being hidden and not from a tap that missed.
    EXPECT_EQ(server.count("tournament/start_revenge"), 1u);
}

TEST_F(ArenaSceneTest, ASecondListAnswerReplacesTheRowsTextsAndRewardAndBringsTheEmptyNoticeBack) {
    DailyAndReward reward;
    reward.bronze = 1;
    server.reply("tournament/get_arena_list",
                 listAnswer({{501, "Rival"}, {502, "Other"}}, {{601, "Avenger"}}, reward));
    ArenaScene* scene = open();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(rowNames(scene->getRevengeList()), std::vector<std::string>{"Avenger"});
    scene->showRevengeTab();
    EXPECT_EQ(harness.findLabel(ArenaScene::kNoOpponents), nullptr);

    // Back from the background: the same battle list, and the revenge done meanwhile.
    server.reply("tournament/get_arena_list", listAnswer({{501, "Rival"}, {502, "Other"}}, {}, reward));
    // Asks for the list again on the same scene, so everything the first answer built is still
    // there when the second one arrives.
    scene->reload();
    settle();
    EXPECT_EQ(rowNames(scene->getBattleList()), (std::vector<std::string>{"Rival", "Other"}));
    EXPECT_TRUE(rowNames(scene->getRevengeList()).empty());
    // Counts the labels instead of just finding one, here and below, so that texts from the first
    // answer left lying under the new ones are noticed. The battle list has rows, so the single
    // notice is the revenge list's.
    EXPECT_EQ(harness.labelsWithText(ArenaScene::kNoOpponents).size(), 1u);
    EXPECT_EQ(harness.labelsWithText("NEXT WIN REWARD").size(), 1u);
    EXPECT_EQ(harness.labelsWithText("DAILY RESULT").size(), 1u);
    EXPECT_EQ(harness.labelsWithText("WIN : 3").size(), 1u);
    EXPECT_EQ(rewardShown(), (std::vector<std::string>{"c_mission_coin.png x 100", "bronze_chip.png x 1"}));
    // One request from opening the arena and one from reload.
    EXPECT_EQ(server.count("tournament/get_arena_list"), 2u);
}

TEST_F(ArenaSceneTest, AStartAnswerWithoutItsOwnBattleIsBrokenAndNeverReplaysTheLastOne) {
    // Plants a battle from before, with an opponent no answer here uses, so that a replay of it
    // could be told apart.
    DoMissionPacket* earlier = DoMissionPacket::create();
    earlier->opponent_id = 999;
    StaticVars::replace(StaticVars::s_domissionPacket, static_cast<const DoMissionPacket*>(earlier));
    // An answer that arrives properly but carries no battle of its own.
    server.reply("tournament/start_battle", battleAnswer(false));
    ArenaScene* scene = open();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(harness.tap(firstRow(scene->getBattleList())));
    settle();
    EXPECT_EQ(server.count("tournament/start_battle"), 1u);
    EXPECT_EQ(popupText(), "Warning/Network Error");
    // The earlier packet is still in place, so its mere presence must not count as a battle to
    // start.
    EXPECT_EQ(StaticVars::s_domissionPacket->opponent_id, 999);
    // The same second in which a good answer has brought up the battle scene in the test above;
    // here the arena must still be the one that was opened.
    harness.advance(1.0f);
    EXPECT_EQ(arena(), scene);
    // OK asks for the list again.
    ASSERT_TRUE(harness.pressPopupButton("OK"));
    settle();
    EXPECT_EQ(server.count("tournament/get_arena_list"), 2u);
}

TEST_F(ArenaSceneTest, AListFailureOffersTheListAgainAndChangesNothing) {
    server.replyStatus("tournament/get_arena_list", 500);
    ArenaScene* scene = open();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(popupText(), "Warning/Network Error");
    EXPECT_TRUE(rowNames(scene->getBattleList()).empty());
    // A failed list must leave the points the user had before the request.
    EXPECT_EQ(StaticVars::s_userPacket->battle_point, 2);
    // The stub is changed to a good answer before OK is pressed, because the press sends the next
    // request.
    server.reply("tournament/get_arena_list", listAnswer({{501, "Rival"}}, {}, {}));
    ASSERT_TRUE(harness.pressPopupButton("OK"));
    settle();
    EXPECT_EQ(rowNames(scene->getBattleList()), std::vector<std::string>{"Rival"});
}

TEST_F(ArenaSceneTest, TheArenaThatReplacesOneAfterAFailedRefillStillShowsItsThumbnails) {
    // No points but one potion, so YES on the popup sends the refill, which the stub then fails
    // with status 500.
    setUser(0, 1);
    server.reply("tournament/get_arena_list", listAnswer({{501, "Rival", {1032, 1032}}}, {}, {}, 0));
    server.replyStatus("play/fill_battle", 500);
    ArenaScene* first = open();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(thumbnailsIn(first->getBattleList()->getChildrenNode().at(0)), 2);
    ASSERT_TRUE(harness.tap(firstRow(first->getBattleList())));
    harness.advance(0.5f);
    ASSERT_TRUE(harness.tapText("YES"));
    settle();
    EXPECT_EQ(popupText(), "Warning/Network Error");
    EXPECT_EQ(harness.topPopup()->getAlignment(), TextHAlignment::LEFT);
    ASSERT_TRUE(harness.pressPopupButton("OK"));
    // Lets the new arena take the place of the old one, and the settle after it lets its list
    // answer come in.
    harness.advance(1.0f);
    settle();
    ArenaScene* second = arena();
    ASSERT_NE(second, nullptr);
    // Here first serves only as an address to compare with; its scene has been replaced and must
    // not be used any more.
    ASSERT_NE(second, first);
    // Rows built after the first arena has gone, as on a return from the background.
    second->reload();
    settle();
    ASSERT_EQ(second->getBattleList()->getChildrenNode().size(), 1u);
    // The reload built this row anew, so its two thumbnails depend on pictures that must still be
    // available after the first arena has gone.
    EXPECT_EQ(thumbnailsIn(second->getBattleList()->getChildrenNode().at(0)), 2);
}

TEST_F(ArenaSceneTest, BattlesAgainstPlayersLeadBackToTheArena) {
    // Each pair is a mode and whether the battle was won. Zero and the negative modes lead to the
    // arena; mode 0 is tried both ways, so the result does not decide.
    const std::pair<int, bool> pvp[] = {{0, true}, {0, false}, {-1, true}, {-2, false}};
    for (const auto& [mode, won] : pvp) {
        SCOPED_TRACE(mode);
        Scene* next = battleExitScene(mode, won);
        ASSERT_NE(next, nullptr);
        ASSERT_FALSE(next->getChildren().empty());
        EXPECT_NE(dynamic_cast<ArenaScene*>(next->getChildren().at(0)), nullptr);
    }
    // The counterpart with a positive mode: a won mission must lead to some scene, but not to the
    // arena.
    Scene* mission = battleExitScene(3, true);
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(dynamic_cast<ArenaScene*>(mission->getChildren().at(0)), nullptr);
}
