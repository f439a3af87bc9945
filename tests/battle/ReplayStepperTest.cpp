/*
 * Checks the replay's logic without a scene or a clock. Rows of ten numbers are written by hand
 * and read by BattleLog::read against a setup of both sides, which turns them into actions and
 * counts the rows it skips. The BattleLog tests look at those actions directly. The ReplayStepper
 * tests pass the log on to a stepper and compare the sequence of its steps, written as short
 * strings by trace.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Battle/BattleLog.h"
#include "Classes/Battle/ReplayStepper.h"

using namespace battle;

namespace {

// These are owner numbers and also the base of the unit numbers: a unit is its owner plus its
// place, so the sides use 42 to 46 and 1000 to 1004 and cannot be confused.
constexpr int kUser = 42;
constexpr int kOpponent = 1000;

// A side whose places hold cards of these strengths; 0 is an empty place.
SideSetup side(int owner, const std::array<double, kPlaces>& strengths) {
    SideSetup out;
    out.owner = owner;
    out.strength = strengths;
    // A place is real when its strength is above 0. The flag is stored separately, so a test can
    // clear it afterwards and leave the strength as it was.
    for (size_t place = 0; place < strengths.size(); ++place) out.real[place] = strengths[place] > 0;
    return out;
}

// Both sides with cards of strength 100 in every place unless a test empties some.
BattleSetup fullSides(int opponentOwner = kOpponent) {
    // Passing 0 as the opponent's owner gives the setup of a mission battle, whose units are 0 to
    // 4.
    BattleSetup setup;
    setup.player = side(kUser, {100, 100, 100, 100, 100});
    setup.opponent = side(opponentOwner, {100, 100, 100, 100, 100});
    return setup;
}

using Row = std::vector<double>;
// owner, actor, kind, target, amount, hp, covered, cover, cover amount, cover hp
Row mine(int kind, int actorPlace = 0, int targetPlace = 0, double amount = 10, double hp = 50) {
    return {
        kUser, double(kUser + actorPlace), double(kind), double(kOpponent + targetPlace), amount, hp, 0, 0, 0,
        0};
}
// The owner is fixed to kOpponent, so rows for a setup with another opponent number have to be
// written out by hand.
Row theirs(int kind, int actorPlace = 0, int targetPlace = 0, double amount = 10, double hp = 50) {
    return {kOpponent,
            double(kOpponent + actorPlace),
            double(kind),
            double(kUser + targetPlace),
            amount,
            hp,
            0,
            0,
            0,
            0};
}
// A heal is aimed at the actor's own side, so the target is counted from the same owner as the
// actor.
Row myHeal(int actorPlace, int targetPlace, double amount = 5, double hp = 80) {
    return {kUser, double(kUser + actorPlace), 4, double(kUser + targetPlace), amount, hp, 0, 0, 0, 0};
}
Row theirHeal(int actorPlace, int targetPlace) {
    return {kOpponent, double(kOpponent + actorPlace), 4, double(kOpponent + targetPlace), 5, 80, 0, 0, 0, 0};
}

// Changes the owner column alone and leaves the actor and target units as they were. The row is
// taken by value, so the caller's copy stays intact.
Row ownedBy(double owner, Row row) {
    row[0] = owner;
    return row;
}

// What the stepper did on each step until the end: "c" collected, "p<k>:<group size>:<speed run>", "end".
std::vector<std::string> trace(const std::vector<Row>& rows, const BattleSetup& setup = fullSides()) {
    ReplayStepper stepper(BattleLog::read(rows, setup));
    std::vector<std::string> out;
    // The limit turns a stepper that never reaches its end into the entry "stalled" and a failed
    // comparison, not a test that hangs. The logs here need far fewer than 100 steps.
    for (int guard = 0; guard < 100; ++guard) {
        ReplayStep step = stepper.step();
        if (step.type == ReplayStep::Type::kFinished) {
            out.push_back("end");
            return out;
        }
        if (step.type == ReplayStep::Type::kCollected) {
            out.push_back("c");
            continue;
        }
        // A played step must carry an action, which is read here without a check. The group size
        // is 0 for kinds that do not group, so a lone heal gives "p4:1:0" and a plain attack
        // "p0:0:0".
        out.push_back("p" + std::to_string(step.action->rawKind) + ":" + std::to_string(step.group.size()) +
                      ":" + std::to_string(step.speedRun));
    }
    out.push_back("stalled");
    return out;
}

using Trace = std::vector<std::string>;

// Two rules depend on the row that follows. A heal or fire is collected while the next row has the
// same owner and kind, and the last one plays the whole group. A speed row counts up while the
// next row is a speed row of the same owner, and drops to 0 when another row follows.
TEST(ReplayStepper, StepsEachLogAsItsRowsGroupAndRun) {
    struct Case {
        const char* name;
        std::vector<Row> rows;
        Trace expected;
    };
    // For three speed rows and a plain attack, the first two each see another speed row ahead and
    // give 1 and 2; the third sees the attack and gives 0. At the end of the log no row follows,
    // so the count stays: two speed rows alone give 1 and 1.
    const Case cases[] = {
        {"empty log: the result on the first step", {}, {"end"}},
        {"three heals then an attack: collect, collect, one group of three, the attack",
         {myHeal(0, 1), myHeal(0, 2), myHeal(0, 3), mine(0)},
         {"c", "c", "p4:3:0", "p0:0:0", "end"}},
        {"heals split by the other owner: two groups",
         {myHeal(0, 1), theirs(0), myHeal(0, 2)},
         {"p4:1:0", "p0:0:0", "p4:1:0", "end"}},
        {"owners 1000 and 1000.5 are two owners, though both act from the opponent's row",
         {theirHeal(0, 1), ownedBy(1000.5, theirHeal(0, 2))},
         {"p4:1:0", "p4:1:0", "end"}},
        {"heals of both owners in turn never merge",
         {myHeal(0, 1), theirHeal(0, 1)},
         {"p4:1:0", "p4:1:0", "end"}},
        {"fires of one owner: one group",
         {mine(5, 0, 0), mine(5, 0, 1), mine(5, 0, 2)},
         {"c", "c", "p5:3:0", "end"}},
        {"a heal then a fire of one owner are two groups",
         {myHeal(0, 1), mine(5)},
         {"p4:1:0", "p5:1:0", "end"}},
        {"a speed run of two: 1 then 0", {mine(2), mine(2), mine(0)}, {"p2:0:1", "p2:0:0", "p0:0:0", "end"}},
        {"a speed run of three: 1, 2, 0",
         {mine(2), mine(2), mine(2), mine(0)},
         {"p2:0:1", "p2:0:2", "p2:0:0", "p0:0:0", "end"}},
        {"a last speed row keeps the count before it", {mine(2), mine(2)}, {"p2:0:1", "p2:0:1", "end"}},
        {"speed rows of two owners are no run",
         {mine(2), theirs(2), mine(0)},
         {"p2:0:0", "p2:0:0", "p0:0:0", "end"}},
        {"a heal resets the run",
         {mine(2), mine(2), myHeal(0, 1), mine(2), mine(0)},
         {"p2:0:1", "p2:0:0", "p4:1:0", "p2:0:0", "p0:0:0", "end"}},
    };
    for (const Case& c : cases) EXPECT_EQ(trace(c.rows), c.expected) << c.name;
}

// A skipped row leaves no step at all, so a log made only of bad rows gives just "end". Where a
// good row follows, it must still play as if the bad one were not there.
TEST(ReplayStepper, SkipsEveryRowTheFormatDoesNotDefineAndStillReachesTheEnd) {
    BattleSetup setup = fullSides();
    setup.opponent.real[1] = false;  // a placeholder place
    Row shortRow = mine(0);
    // Nine numbers is one short of the ten a row needs, the nearest length that must be refused.
    shortRow.resize(9);
    Row placeSeven = mine(0, 0, 7);
    Row atPlaceholder = mine(0, 0, 1);
    Row hugeAmount = mine(0, 0, 0, 1e300);
    // Negative hit points are allowed as such; this value is refused for its size, which no 32-bit
    // int can hold.
    Row hugeHp = mine(0, 0, 0, 10, -1e12);
    Row statAtFive = mine(3);
    // The target of a stat change is a code, -1 or -2, and not a unit number, so 5 has no meaning
    // there.
    statAtFive[3] = 5;
    // Actor unit 42 + 9 = 51 lies past the player's last unit, 46.
    Row actorOutside = mine(0, 9, 0);
    Row negativePlace = mine(0, 0, -1);
    Row coverAtPlaceholder = mine(1);
    // Column 6 marks the hit as covered and column 7 names the covering unit, 1001. The target
    // itself is valid here; the row falls because place 1 is a placeholder.
    coverAtPlaceholder[6] = 1;
    coverAtPlaceholder[7] = kOpponent + 1;
    // Target 42 + 7 = 49 is no place. With this row gone, the second heal is followed by the
    // attack, so it closes the group with two members: "c", then "p4:2:0".
    Row badLastHeal = myHeal(0, 7);
    const struct {
        const char* name;
        std::vector<Row> rows;
        Trace expected;
    } cases[] = {
        {"fewer than ten numbers", {shortRow, mine(0)}, {"p0:0:0", "end"}},
        {"a place of 7", {placeSeven}, {"end"}},
        {"a row aimed at a placeholder", {atPlaceholder, mine(0)}, {"p0:0:0", "end"}},
        {"an amount of 1e300", {hugeAmount}, {"end"}},
        {"hit points below any int", {hugeHp}, {"end"}},
        {"a stat change aimed at 5", {statAtFive}, {"end"}},
        {"an actor outside the row", {actorOutside}, {"end"}},
        {"a negative place", {negativePlace}, {"end"}},
        {"a cover on a placeholder", {coverAtPlaceholder}, {"end"}},
        {"a bad last row of a heal group: the group is shown by its last good row",
         {myHeal(0, 1), myHeal(0, 2), badLastHeal, mine(0)},
         {"c", "p4:2:0", "p0:0:0", "end"}},
    };
    for (const auto& c : cases) EXPECT_EQ(trace(c.rows, setup), c.expected) << c.name;
}

// Uses uneven strengths and empty places, so that a percentage taken from the wrong card or side
// comes out different.
TEST(BattleLog, ResolvesUnitsToPlacesByTheOwnerAndHealsOnTheActorsSide) {
    BattleSetup setup = fullSides(0);  // a mission's monsters are owner 0: units 0..4
    setup.player = side(kUser, {100, 200, 0, 0, 0});
    setup.opponent = side(0, {0, 80, 0, 0, 40});
    const std::vector<Row> rows = {
        {kUser, kUser + 1, 0, 4, 12.9, 20, 0, 0, 0, 0},  // the player's place 1 hits monster 4
        {0, 4, 1, 43, 30, 150, 0, 0, 0, 0},              // monster 4 hits the player's place 1
        {0, 1, 4, 4, 10, 40, 0, 0, 0, 0},                // monster 1 heals monster 4
        {kUser, kUser, 3, -1, 5, 0, 0, 0, 0, 0},         // a raise
        {0, 4, 3, -2, 5, 0, 0, 0, 0, 0},                 // a lower
        {0, 4, 1, 42, 0, 100, 1, 43, 25, 175},           // place 1 covers place 0
    };
    BattleLog log = BattleLog::read(rows, setup);
    // No row may be skipped here, because the checks below use a row's position in the list as its
    // action's index.
    ASSERT_EQ(log.actions.size(), rows.size());
    EXPECT_EQ(log.skipped, 0u);

    // Unit 43 is 42 + 1, the player's place 1, and with owner 0 unit 4 is place 4. The amount 12.9
    // is cut to 12, and the bar is 20 / 40 = 50%.
    const BattleAction& hit = log.actions[0];
    EXPECT_EQ(hit.actorSide, Side::kPlayer);
    EXPECT_EQ(hit.targetSide, Side::kOpponent);
    EXPECT_EQ(hit.actor, 1);
    EXPECT_EQ(hit.target, 4);
    EXPECT_EQ(hit.amount, 12);
    EXPECT_FLOAT_EQ(hit.percent, 50);  // from place 4's own strength, not the list's second entry

    const BattleAction& back = log.actions[1];
    EXPECT_EQ(back.actorSide, Side::kOpponent);
    EXPECT_EQ(back.target, 1);
    // The player's place 1 has strength 200, so 150 hit points make 75%.
    EXPECT_FLOAT_EQ(back.percent, 75);
    EXPECT_EQ(back.kind, ActionKind::kPower);

    // Owner 0 acts, so unit 4 is looked up on the opponent's own side: 40 / 40 = 100%.
    const BattleAction& heal = log.actions[2];
    EXPECT_EQ(heal.targetSide, Side::kOpponent);
    EXPECT_EQ(heal.target, 4);
    EXPECT_FLOAT_EQ(heal.percent, 100);

    EXPECT_TRUE(log.actions[3].raise);
    // A stat change reaches a whole side, so its target stays -1 and must not be used as a place.
    EXPECT_EQ(log.actions[3].target, -1);
    EXPECT_FALSE(log.actions[4].raise);

    // Target and cover are resolved separately: unit 42 is place 0 and unit 43 is place 1, whose
    // bar becomes 175 / 200 = 87.5%.
    const BattleAction& covered = log.actions[5];
    EXPECT_TRUE(covered.covered);
    EXPECT_EQ(covered.target, 0);
    EXPECT_EQ(covered.cover, 1);
    EXPECT_EQ(covered.coverAmount, 25);
    EXPECT_FLOAT_EQ(covered.coverPercent, 87.5f);
}

// A kind must match exactly: 1.5 is not cut to 1, and 7 or -3 also count as plain. Hit points
// above the strength or below 0 are kept, so 150 and -20 of 100 give 150% and -20%.
TEST(BattleLog, KindsOutsideOneToFiveArePlainAttacksAndBarsMayLeaveTheirRange) {
    Row fractionalPower = mine(0);
    fractionalPower[2] = 1.5;
    // A heal's kind written as 4.5 is a plain attack, and a plain attack on the player's own row reaches
    // no one there.
    Row fractionalHeal = myHeal(0, 1);
    fractionalHeal[2] = 4.5;
    const std::vector<Row> rows = {mine(0),
                                   mine(7),
                                   mine(-3),
                                   fractionalPower,
                                   fractionalHeal,
                                   mine(0, 0, 0, 10, 150),
                                   mine(0, 0, 0, 10, -20)};
    BattleLog log = BattleLog::read(rows, fullSides());
    // Of the seven rows the fractional heal is dropped: as a plain attack its target 43 is counted
    // from 1000 and is no place there. The rows behind it move up, so the two bar checks read
    // actions 4 and 5.
    ASSERT_EQ(log.actions.size(), 6u);
    EXPECT_EQ(log.skipped, 1u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(log.actions[i].kind, ActionKind::kPlain) << i;
    EXPECT_FLOAT_EQ(log.actions[4].percent, 150);
    EXPECT_FLOAT_EQ(log.actions[5].percent, -20);
    EXPECT_FLOAT_EQ(hpPercent(100, 100), 100);
}

}  // namespace
