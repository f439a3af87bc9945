/*
 * Both line-ups are rebuilt from the packets into two Side records, and the log rows are then
 * walked in order against them. Each accepted row writes its logged hit points back, so every
 * check rests on the rows before it. placeOf turns the unit numbers of a row into array places,
 * and allDown judges the final state against the reported result. Failures are recorded without
 * stopping, and a row that can't be resolved is skipped with the state untouched.
 */
#include "tests/server/BattleCheck.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "Classes/Protocol/Packets.h"

namespace servertest {

namespace {

// The two arrays share one index, the zero-based place. A null card marks an empty place, whose
// hit points are ignored.
struct Side {
    double owner = 0;
    std::array<DragonPacket*, 5> cards{};
    std::array<double, 5> hp{};
};

// The place of a unit number on a side, or -1 when it names no card there.
int placeOf(const Side& side, double unit) {
    // A unit number is the owner plus the place: for owner 10, unit 12 gives place 2. Unit 9.5
    // truncates to place 0, and only the floor comparison rejects it.
    double offset = unit - side.owner;
    int place = static_cast<int>(offset);  // truncation toward zero, as the client does
    if (offset != std::floor(offset) || place < 0 || place > 4 || !side.cards[place]) return -1;
    return place;
}

bool allDown(const Side& side) {
    for (int p = 0; p < 5; ++p)
        if (side.cards[p] && side.hp[p] > 0) return false;
    return true;
}

}  // namespace

size_t checkBattleLog(const DoMissionPacket& battle, int userId,
                      const std::vector<DragonPacket*>& playerCards) {
    Side sides[2];
    sides[0].owner = userId;
    sides[1].owner = battle.opponent_id;
    for (DragonPacket* card : playerCards) {
        // Slots 1 to 5 become places 0 to 4; a card in slot 0 takes no part in the fight.
        if (card->slot_num >= 1 && card->slot_num <= 5) {
            sides[0].cards[card->slot_num - 1] = card;
            sides[0].hp[card->slot_num - 1] = card->getCurrentSTR();
        }
    }
    for (size_t i = 0; i < battle.dragons.size(); ++i) {
        DragonPacket* card = battle.dragons.at(i);
        // The opponent's cards come in slot order without gaps, so the list index is the place.
        EXPECT_EQ(card->slot_num, static_cast<int>(i) + 1);
        EXPECT_GT(card->dragon_id, 0);
        if (i < 5) {
            sides[1].cards[i] = card;
            sides[1].hp[i] = card->getCurrentSTR();
        }
    }
    size_t index = 0;
    for (const std::vector<double>& row : battle.battle_log) {
        SCOPED_TRACE("row " + std::to_string(index++));
        // The size must be settled first, because the checks below index up to row[9].
        if (row.size() != 10) {
            ADD_FAILURE() << "a row of " << row.size() << " numbers";
            continue;
        }
        int acting = row[0] == userId ? 0 : 1;
        EXPECT_TRUE(row[0] == userId || row[0] == battle.opponent_id) << row[0];
        Side& own = sides[acting];
        Side& other = sides[1 - acting];
        int actor = placeOf(own, row[1]);
        if (actor < 0) {
            ADD_FAILURE() << "actor " << row[1] << " is no card";
            continue;
        }
        EXPECT_GT(own.hp[actor], 0) << "a fallen card acts";
        int kind = static_cast<int>(row[2]);
        // Here row[3] is a marker and not a unit number, so the row has to leave before the target
        // lookup.
        if (kind == 3) {
            EXPECT_TRUE(row[3] == -1 || row[3] == -2) << row[3];
            continue;
        }
        // Kind 4 heals, so its target is looked up on the acting side.
        Side& targetSide = kind == 4 ? own : other;
        int target = placeOf(targetSide, row[3]);
        if (target < 0) {
            ADD_FAILURE() << "target " << row[3] << " is no card";
            continue;
        }
        EXPECT_GE(row[4], 0);
        // The cover takes the damage instead of the target. With the cover at 120 and row[8] at
        // 50, row[9] must be 70, while row[5] repeats the target's unchanged hit points.
        if (row[6] == 1) {
            int cover = placeOf(targetSide, row[7]);
            if (cover < 0) {
                ADD_FAILURE() << "cover " << row[7] << " is no card";
                continue;
            }
            EXPECT_NE(cover, target);
            EXPECT_EQ(row[5], targetSide.hp[target]) << "a covered target keeps its hit points";
            EXPECT_EQ(row[9], targetSide.hp[cover] - row[8]);
            EXPECT_GE(row[9], 0);
            targetSide.hp[cover] = row[9];
            continue;
        }
        EXPECT_GT(targetSide.hp[target], 0) << "a fallen card is hit or healed";
        double expected = kind == 4 ? targetSide.hp[target] + row[4] : targetSide.hp[target] - row[4];
        EXPECT_EQ(row[5], expected) << "kind " << kind;
        EXPECT_GE(row[5], 0);
        if (kind == 4) {
            EXPECT_LE(row[5], targetSide.cards[target]->getCurrentSTR());
        }
        // Keeping the logged value rather than the expected one stops a single wrong row from
        // failing every later row on the same card.
        targetSide.hp[target] = row[5];
    }
    if (battle.battle_win == 1) {
        EXPECT_TRUE(allDown(sides[1])) << "a win leaves every opponent card at 0";
        EXPECT_FALSE(allDown(sides[0]));
    } else {
        EXPECT_TRUE(allDown(sides[0])) << "a loss leaves every player card at 0";
    }
    return battle.battle_log.size();
}

std::vector<DragonPacket*> listOf(DragonListPacket* cards) {
    std::vector<DragonPacket*> out;
    for (size_t i = 0; cards && i < cards->list.size(); ++i) out.push_back(cards->list.at(i));
    return out;
}

}  // namespace servertest
