#pragma once

#include <array>
#include <vector>

#include "server/game/Catalogue.h"
#include "server/game/Rules.h"

namespace server {

class Rng;

// One row of a battle log: owner, actor, kind, target, amount, hp, covered, cover, cover amount, cover hp.
using BattleRow = std::array<double, 10>;

enum BattleKind {
    kPlainAttack = 0,
    kPowerAttack = 1,
    kSpeedAttack = 2,
    kStatChange = 3,
    kHeal = 4,
    kFire = 5
};
constexpr int kRaiseTarget = -1;
constexpr int kLowerTarget = -2;

// A card as it enters a battle; place is slot_num - 1.
struct Fighter {
    int place = 0;
    CardKind kind;
    rules::CardStats stats;
    double skillChance = 0.0;
    int skillLevel = 1;
};

struct BattleSide {
    int owner = 0;  // the user id, or 0 for monsters
    std::vector<Fighter> fighters;
};

struct BattleOutcome {
    std::vector<BattleRow> rows;
    bool playerWon = false;
};

// Fights the player's side against the opponent's; every random draw comes from rng.
BattleOutcome simulateBattle(const BattleSide& player, const BattleSide& opponent, Rng& rng);

}  // namespace server
