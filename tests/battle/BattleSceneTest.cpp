/*
 * Plays whole battles through the scene and checks what a player would see and hear. Each test
 * that opens a scene first puts a deck, and with one exception a battle answer, into StaticVars,
 * since the scene is opened on that data. It then advances the game clock by amounts measured from
 * the fixture's openingSeconds and reads cards, bars, labels, draw orders and recorded sounds.
 * Tests that need only the outcome call replayToResult, which runs until the scene reports its
 * result. Exact times matter in the others, because they look at a row while it is still playing.
 */
#include <cmath>

#include "Classes/Battle/BattleChoreography.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/battle/BattleStage.h"

using namespace engine;
using battle::Side;

namespace {

// How many children of the node (and their children) show the frame.
int countFrames(Node* node, const std::string& frame) {
    // A missing card counts as showing nothing, so the test fails on the number instead of
    // crashing.
    if (!node) return 0;
    int count = 0;
    SpriteFrame* wanted = SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    for (Node* child : node->getChildren()) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        if (sprite && sprite->isFrameDisplayed(wanted)) ++count;
        // The recursion goes into every child, sprite or not, so a frame nested under a plain node
        // is found too. The node passed in is not itself compared, only what hangs below it.
        count += countFrames(child, frame);
    }
    return count;
}

// Returns -1 when there is no card or no bar, which keeps a missing bar apart from one that stands
// at 0.
float barOf(CardSprite* card) {
    return card && card->getHpBar() ? card->getHpBar()->getPercentage() : -1;
}

class BattleSceneTest : public BattleTest {};

// The opponents are listed with slot 5 before slot 2, so list order and slot order disagree. A
// scene that matched cards by their position in the list would fail on the slots here and on the
// percentages at the end.
TEST_F(BattleSceneTest, AnOpponentInSlotsTwoAndFiveHasPlaceholdersBetweenAndIsDealtAroundTheMiddle) {
    setDeck({{1, 100}, {3, 100}});
    // Places count from 0 and slots from 1, so target place 4 is slot 5 and actor place 2 is the
    // player's card in slot 3.
    setBattle({{5, 40}, {2, 80}}, {mine(0, 0, 4, 20, 20), mine(0, 2, 1, 20, 60)});
    BattleScene* scene = open(3);
    ASSERT_NE(nullptr, scene);
    const Size& view = scene->getBattleView()->getContentSize();
    // Places 0, 2 and 3 are slots 1, 3 and 4, which the opponent leaves empty. They still have a
    // card object, with dragon_id 0 and no parent node.
    for (int place : {0, 2, 3}) {
        CardSprite* placeholder = scene->getCard(Side::kOpponent, place);
        ASSERT_NE(nullptr, placeholder) << place;
        EXPECT_EQ(0, placeholder->getPacket()->dragon_id) << place;
        EXPECT_EQ(nullptr, placeholder->getParent()) << "placeholders are never shown";
    }
    CardSprite* second = scene->getCard(Side::kOpponent, 1);
    CardSprite* fifth = scene->getCard(Side::kOpponent, 4);
    ASSERT_NE(nullptr, second);
    ASSERT_NE(nullptr, fifth);
    EXPECT_EQ(2, second->getPacket()->slot_num);
    EXPECT_EQ(5, fifth->getPacket()->slot_num);
    EXPECT_FLOAT_EQ(135, fifth->getContentSize().width * fifth->getScale());
    EXPECT_GT(fifth->getPositionX(), view.width) << "waits beyond the right edge";

    // Two cards on the larger side make an opening of 1.7 + 0.6 = 2.3 s, so this stops at 2.25 s,
    // when the cards stand in place but no row has started. Their centres lie 155 apart, 77.5 on
    // either side of the middle, which leaves 20 between cards 135 wide.
    harness.advance(openingSeconds(2) - 0.05f);
    EXPECT_FLOAT_EQ(view.width / 2 - 77.5f, second->getPositionX());
    EXPECT_FLOAT_EQ(view.width / 2 + 77.5f, fifth->getPositionX());
    EXPECT_FLOAT_EQ(view.height - 170, fifth->getPositionY());
    EXPECT_FLOAT_EQ(120, scene->getCard(Side::kPlayer, 2)->getPositionY());
    EXPECT_FALSE(scene->isStepping());

    ASSERT_TRUE(replayToResult());
    // The rows leave 20 hit points to slot 5 and 60 to slot 2, so the bars show 20 / 40 = 50% and
    // 60 / 80 = 75%.
    EXPECT_NEAR(50, barOf(fifth), 0.01) << "20 of slot 5's own 40";
    EXPECT_NEAR(75, barOf(second), 0.01) << "60 of slot 2's own 80";
}

// Walks four pairs of mode and spot. Modes 3 and 1 expect a numbered background and no level on
// the opponent's card; modes 0 and -2 expect battle_bg.jpg and a level there. The boss title is
// expected for the row with spot 5.
TEST_F(BattleSceneTest, TheBackgroundTitleAndLabelsFollowTheModeAndTheSpot) {
    struct Case {
        int mode;
        int spot;
        const char* background;
        const char* title;
        bool opponentLevel;
    };
    const Case cases[] = {
        {3, 1, "f_03_00.jpg", "battle_title.png", false},
        {1, 5, "f_01_00.jpg", "boss_battle_title.png", false},
        {0, 0, "battle_bg.jpg", "battle_title.png", true},
        {-2, 0, "battle_bg.jpg", "battle_title.png", true},
    };
    for (const Case& c : cases) {
        setDeck({{1}});
        // setBattle returns the packet held in StaticVars, so the spot can still be changed here,
        // as long as it happens before the scene opens.
        setBattle({{1}}, {})->spot_type = c.spot;
        BattleScene* scene = open(c.mode);
        ASSERT_NE(nullptr, scene);
        auto* background =
            dynamic_cast<Sprite*>(scene->getBattleView()->getChildByTag(BattleScene::kTagBackground));
        ASSERT_NE(nullptr, background) << c.mode;
        // The texture's path may carry folders in front, so the file name is searched for within
        // it.
        EXPECT_NE(std::string::npos, background->getTexture()->getPath().find(c.background)) << c.mode;
        EXPECT_EQ(c.opponentLevel, scene->getCard(Side::kOpponent, 0)->getLevelLabel() != nullptr) << c.mode;
        EXPECT_NE(nullptr, scene->getCard(Side::kPlayer, 0)->getLevelLabel());
        EXPECT_EQ(nullptr, scene->getCard(Side::kPlayer, 0)->getRatioLabel());
        // With one card a side the opening lasts 2.0 s; at 1.9 s the title is expected to be up
        // and centred.
        harness.advance(openingSeconds(1) - 0.1f);
        auto* title = dynamic_cast<Sprite*>(scene->getBattleView()->getChildByTag(BattleScene::kTagTitle));
        ASSERT_NE(nullptr, title) << c.mode;
        EXPECT_TRUE(title->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName(c.title)));
        EXPECT_FLOAT_EQ(scene->getBattleView()->getContentSize().width / 2, title->getPositionX());
        drainRequests();
    }
}

// Follows two rows along the clock. The first starts one frame after the 2.0 s opening and has hit
// 0.15 s later; by 0.65 s it has ended and the cursor shows the second row taken.
TEST_F(BattleSceneTest, EachRowPlaysWhenTheOneBeforeHasEndedAndTheResultFollowsTheLastRow) {
    setDeck({{1, 100}});
    setBattle({{1, 100}}, {mine(0, 0, 0, 12.9, 60), theirs(0, 0, 0, 30, 70)});
    BattleScene* scene = open(2);
    harness.advance(openingSeconds(1) + 1 / 60.0f);
    EXPECT_EQ(1u, scene->getReplay().cursor()) << "the first row plays on the first step";
    EXPECT_FALSE(scene->isStepping());
    CardSprite* mineCard = scene->getCard(Side::kPlayer, 0);
    CardSprite* theirCard = scene->getCard(Side::kOpponent, 0);
    // The attacker is raised to draw order 6 while its row plays and is back at 5 once the next
    // one runs, which the later check confirms.
    EXPECT_EQ(6, mineCard->getLocalZOrder());
    harness.advance(0.15f);
    ASSERT_NE(nullptr, harness.findLabel("-12")) << "12.9 is shown truncated";
    EXPECT_EQ(1, soundsPlayed("sound/attack.mp3"));
    harness.advance(0.5f);
    EXPECT_EQ(5, mineCard->getLocalZOrder());
    EXPECT_EQ(2u, scene->getReplay().cursor());
    ASSERT_TRUE(replayToResult());
    // The bars follow the hit points written in the rows, 60 and 70 of 100, and are not worked out
    // from the amounts 12.9 and 30.
    EXPECT_NEAR(60, barOf(theirCard), 0.01);
    EXPECT_NEAR(70, barOf(mineCard), 0.01);
    // The banner is looked up slightly after the scene reports its result, and by then the title
    // has to be hidden.
    harness.advance(0.1f);
    EXPECT_NE(nullptr, scene->getBattleView()->getChildByTag(BattleScene::kTagBanner));
    EXPECT_FALSE(scene->getBattleView()->getChildByTag(BattleScene::kTagTitle)->isVisible());
}

// With no rows the first step already finds the end. The two looks at 1.95 s and 2.05 s lie on
// either side of the 2.0 s opening, so a banner that came early would fail as well. The win value
// of 0 selects lose.png.
TEST_F(BattleSceneTest, AnEmptyLogShowsTheResultOnTheFirstStep) {
    setDeck({{1}});
    setBattle({{1}}, {}, 0);
    BattleScene* scene = open(1);
    harness.advance(openingSeconds(1) - 0.05f);
    EXPECT_EQ(nullptr, scene->getBattleView()->getChildByTag(BattleScene::kTagBanner));
    harness.advance(0.1f);
    auto* banner = dynamic_cast<Sprite*>(scene->getBattleView()->getChildByTag(BattleScene::kTagBanner));
    ASSERT_NE(nullptr, banner);
    EXPECT_TRUE(banner->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName("lose.png")));
}

// Heals of one owner in a row are gathered one per frame and shown together by the last of them.
// The attack behind them proves that the replay waits for that shared animation.
TEST_F(BattleSceneTest, ThreeHealsMoveThreeBarsInOneAnimationBeforeTheAttack) {
    setDeck({{1, 100}, {2, 100}, {3, 100}});
    setBattle({{1, 100}}, {{kUser, kUser, 4, kUser + 0, 5, 90, 0, 0, 0, 0},
                           {kUser, kUser, 4, kUser + 1, 5, 80, 0, 0, 0, 0},
                           {kUser, kUser, 4, kUser + 2, 5, 70, 0, 0, 0, 0},
                           mine(0, 1, 0, 10, 90)});
    BattleScene* scene = open(1);
    ASSERT_TRUE(untilFirstStep());
    EXPECT_TRUE(scene->isStepping()) << "a collected heal keeps the stepping on";
    EXPECT_EQ(1u, scene->getReplay().cursor());
    // The second frame takes the second heal. The third heal is followed by a row of another kind,
    // so it closes the group, starts the animation and stops the stepping.
    harness.frame();
    EXPECT_EQ(2u, scene->getReplay().cursor());
    harness.frame();
    EXPECT_FALSE(scene->isStepping());
    EXPECT_EQ(3u, scene->getReplay().cursor());
    harness.advance(0.7f);
    // One sound for three "+5" labels shows that the group ran as a single animation, while the
    // silent attack shows that the fourth row has not begun.
    EXPECT_EQ(1, soundsPlayed("sound/use_heal.mp3"));
    EXPECT_NEAR(90, barOf(scene->getCard(Side::kPlayer, 0)), 0.01);
    EXPECT_NEAR(80, barOf(scene->getCard(Side::kPlayer, 1)), 0.01);
    EXPECT_NEAR(70, barOf(scene->getCard(Side::kPlayer, 2)), 0.01);
    EXPECT_EQ(3u, harness.labelsWithText("+5").size());
    EXPECT_EQ(0, soundsPlayed("sound/attack.mp3"));
    ASSERT_TRUE(replayToResult());
    EXPECT_EQ(1, soundsPlayed("sound/attack.mp3"));
}

// Three kind 2 rows of one owner form a run, ended by a plain attack. The times below are counted
// from the first row's start: no hit by 0.85 s, one by 1.05 s, and the second row taken by 1.25 s.
TEST_F(BattleSceneTest, OnlyTheFirstOfASpeedRunFlashesAndWaits) {
    setDeck({{1, 100}});
    setBattle({{1, 100}},
              {mine(2, 0, 0, 5, 95), mine(2, 0, 0, 5, 90), mine(2, 0, 0, 5, 85), mine(0, 0, 0, 5, 80)});
    BattleScene* scene = open(1);
    harness.advance(openingSeconds(1) + 1 / 60.0f);
    CardSprite* actor = scene->getCard(Side::kPlayer, 0);
    EXPECT_EQ(1, countFrames(actor, "speed_light.png"));
    EXPECT_EQ(1, soundsPlayed("sound/use_magic.mp3"));
    harness.advance(0.85f);
    EXPECT_EQ(0, soundsPlayed("sound/speed_attack.mp3")) << "the first waits 0.9 s";
    harness.advance(0.2f);
    EXPECT_EQ(1, soundsPlayed("sound/speed_attack.mp3"));
    harness.advance(0.2f);
    EXPECT_EQ(2u, scene->getReplay().cursor());
    // The second row starts moving at once: it hits within 0.1 s of its start.
    harness.advance(0.15f);
    EXPECT_EQ(2, soundsPlayed("sound/speed_attack.mp3"));
    ASSERT_TRUE(replayToResult());
    EXPECT_EQ(3, soundsPlayed("sound/speed_attack.mp3"));
    EXPECT_EQ(1, soundsPlayed("sound/use_magic.mp3")) << "one flash for the whole run";
}

// The row aims at opponent place 0 with amount 0, and its last four numbers send the hit to place
// 1: 25 points, leaving 150. The cover's bar therefore ends at 150 / 200 = 75%, and the target's
// stays at 100%.
TEST_F(BattleSceneTest, ACoveredPowerAttackHitsTheCoverWhichEndsWhereItStarted) {
    setDeck({{1, 100}});
    setBattle({{1, 100}, {2, 200}}, {{kUser, kUser, 1, kOpponent, 0, 100, 1, kOpponent + 1, 25, 150}});
    BattleScene* scene = open(1);
    harness.advance(openingSeconds(2) - 0.05f);
    CardSprite* target = scene->getCard(Side::kOpponent, 0);
    CardSprite* cover = scene->getCard(Side::kOpponent, 1);
    // The homes are copied before the first row moves anything; read later, they could hold
    // positions from the middle of the scene.
    const Vec2 targetHome = target->getPosition();
    const Vec2 coverHome = cover->getPosition();
    ASSERT_TRUE(untilFirstStep());
    // During a covered hit the draw orders are staggered: attacker 7, cover 6 and target 5.
    EXPECT_EQ(7, scene->getCard(Side::kPlayer, 0)->getLocalZOrder());
    EXPECT_EQ(6, cover->getLocalZOrder());
    EXPECT_EQ(5, target->getLocalZOrder());
    harness.advance(0.15f);
    EXPECT_EQ(targetHome, cover->getPosition()) << "the cover stands in front of the target";
    EXPECT_EQ(0, soundsPlayed("sound/use_power.mp3"))
        << "a covered hit plays the cover's scene, not the power";
    ASSERT_TRUE(replayToResult());
    EXPECT_EQ(coverHome, cover->getPosition());
    EXPECT_EQ(targetHome, target->getPosition());
    EXPECT_EQ(5, cover->getLocalZOrder());
    EXPECT_NEAR(75, barOf(cover), 0.01);
    EXPECT_NEAR(100, barOf(target), 0.01);
    EXPECT_NE(nullptr, harness.findLabel("-25"));
}

// Target -1 raises the actor's own side and -2 lowers the other one. Skill 306 on the first card
// gives the label "ATK", and slots 1, 2 and 4 leave two placeholders that must get no effect.
TEST_F(BattleSceneTest, ARaiseReachesOnlyTheRealCardsAndTheLowerTheOtherSide) {
    setDeck({{1, 100, 306}, {2}, {4}});
    setBattle({{1}, {3}}, {{kUser, kUser, 3, -1, 5, 0, 0, 0, 0, 0}, {kUser, kUser, 3, -2, 5, 0, 0, 0, 0, 0}});
    BattleScene* scene = open(1);
    // The opening is timed by the larger side, here the player's three cards: 1.7 + 0.9 = 2.6 s.
    harness.advance(openingSeconds(3) + 1 / 60.0f);
    harness.advance(0.75f);
    int veils = 0;
    for (int place = 0; place < 5; ++place)
        veils += countFrames(scene->getCard(Side::kPlayer, place), "up_stats.png");
    EXPECT_EQ(3, veils) << "two of the five places are empty";
    EXPECT_EQ(3u, harness.labelsWithText("ATK").size());
    EXPECT_EQ(1 + 3, soundsPlayed("sound/use_magic.mp3")) << "the start and each raised card of the player";
    ASSERT_TRUE(replayToResult());
    EXPECT_EQ(1, soundsPlayed("sound/down_buff.mp3"));
    // Placeholders have no bar and are passed over, so barOf cannot give its -1 for them.
    for (int place = 0; place < 5; ++place)
        if (CardSprite* card = scene->getCard(Side::kPlayer, place); card->getHpBar()) {
            EXPECT_NEAR(100, barOf(card), 0.01) << "a stat change moves no bar";
        }
}

// The label depends on both the code and the direction: even codes from 302 to 308 name a raise,
// odd ones from 301 to 307 a lower. Code 302 with a lower, or an unlisted code such as 999, gives
// an empty text.
TEST_F(BattleSceneTest, StatLabelsComeFromTheActorsFirstSkill) {
    const struct {
        int skill1;
        bool raise;
        const char* text;
    } cases[] = {{302, true, "SPD"},  {304, true, "DEF"},  {306, true, "ATK"},  {308, true, "INT"},
                 {301, false, "SPD"}, {303, false, "DEF"}, {305, false, "ATK"}, {307, false, "INT"},
                 {302, false, ""},    {999, true, ""}};
    for (const auto& c : cases) EXPECT_EQ(battle::statLabelText(c.skill1, c.raise), c.text) << c.skill1;
}

// Unit numbers are the owner's number plus the place, so with opponent 0 the target is simply unit
// 2, the card in slot 3. Its bar ends at 25 / 50 = 50%. The skipped count of 0 proves that owner 0
// is accepted as a real side.
TEST_F(BattleSceneTest, AMissionBattleWithOpponentZeroUsesUnitsZeroToFour) {
    setDeck({{1, 100}});
    setBattle({{1, 50}, {3, 50}}, {mine(0, 0, 2, 10, 25, 0), theirs(0, 2, 0, 10, 40, 0)}, 1, 0);
    BattleScene* scene = open(1);
    ASSERT_TRUE(replayToResult());
    EXPECT_EQ(0u, scene->getReplay().log().skipped);
    EXPECT_NEAR(50, barOf(scene->getCard(Side::kOpponent, 2)), 0.01);
    EXPECT_NEAR(40, barOf(scene->getCard(Side::kPlayer, 0)), 0.01);
}

// Bad rows must not stall the battle: the result, its banner and the chain after it still have to
// come. Each side has one card in place 0, so place 3 is a placeholder and place 7 lies outside
// the row.
TEST_F(BattleSceneTest, MalformedLogsEndInTheBannerOfTheResult) {
    LogRow shortRow = mine(0, 0, 0, 5, 50);
    shortRow.resize(4);
    const struct {
        const char* name;
        std::vector<LogRow> rows;
    } cases[] = {
        {"a place of 7", {mine(0, 0, 7, 5, 50)}},
        {"a row aimed at a placeholder", {mine(0, 0, 3, 5, 50)}},
        {"an amount of 1e300", {mine(0, 0, 0, 1e300, 50)}},
        {"a short row", {shortRow}},
        {"a bad last row of a heal group",
         {{kUser, kUser, 4, kUser, 5, 90, 0, 0, 0, 0}, {kUser, kUser, 4, kUser + 7, 5, 90, 0, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        setDeck({{1}});
        setBattle({{1}}, c.rows, 1);
        BattleScene* scene = open(1);
        ASSERT_TRUE(replayToResult()) << c.name;
        harness.advance(0.1f);
        EXPECT_NE(nullptr, scene->getBattleView()->getChildByTag(BattleScene::kTagBanner)) << c.name;
        // The chain starts some time after the banner. Leaving the scene counts as success too,
        // since it may already have led on by now.
        harness.advance(2.5f);
        EXPECT_TRUE(chainStartedOrLeft()) << c.name;
        drainRequests();
        harness.advance(1.0f);
    }
}

// Without a battle packet the scene must still open, with no rows to play, and treat the battle as
// lost.
TEST_F(BattleSceneTest, AMissingBattleAnswerEndsInTheLossBannerAndTheChain) {
    setDeck({{1}});
    StaticVars::clear(StaticVars::s_domissionPacket);
    BattleScene* scene = open(1);
    ASSERT_NE(nullptr, scene);
    ASSERT_TRUE(replayToResult());
    harness.advance(0.1f);
    auto* banner = dynamic_cast<Sprite*>(scene->getBattleView()->getChildByTag(BattleScene::kTagBanner));
    ASSERT_NE(nullptr, banner);
    EXPECT_TRUE(banner->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName("lose.png")));
    harness.advance(2.5f);
    EXPECT_TRUE(chainStartedOrLeft());
}

}  // namespace
