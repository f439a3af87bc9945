#pragma once

#include <array>
#include <cstddef>
#include <vector>

// The server's battle log read into actions the replay can play. Nothing here knows the engine, so the
// fuzz target and the benchmark run it as the scene does.
namespace battle {

constexpr int kPlaces = 5;
constexpr int kRowNumbers = 10;

enum class Side { kPlayer = 0, kOpponent = 1 };
inline Side otherSide(Side side) {
    return side == Side::kPlayer ? Side::kOpponent : Side::kPlayer;
}

// The log's kind number: 1..5 name a skill, anything else is a plain attack.
enum class ActionKind { kPlain, kPower, kSpeed, kStatChange, kHeal, kFire };

// What a side shows in its five places: its owner number, which places hold a card (the others hold an
// empty placeholder) and each card's full strength.
struct SideSetup {
    int owner = 0;
    std::array<bool, kPlaces> real{};
    std::array<double, kPlaces> strength{};
    bool isReal(int place) const { return place >= 0 && place < kPlaces && real[static_cast<size_t>(place)]; }
};

struct BattleSetup {
    SideSetup player;    // owner: the player's user_id
    SideSetup opponent;  // owner: the do-mission packet's opponent_id
    const SideSetup& side(Side which) const { return which == Side::kPlayer ? player : opponent; }
};

// One row resolved to places. The target side is the actor's own for a heal, the other one otherwise.
struct BattleAction {
    double owner = 0;  // the row's owner number as written, which groups heals, fires and speed runs
    int rawKind = 0;
    ActionKind kind = ActionKind::kPlain;
    Side actorSide = Side::kPlayer;
    Side targetSide = Side::kOpponent;
    int actor = 0;
    int target = -1;     // -1 for a stat change
    bool raise = false;  // stat change: raise the acting side (target -1) or lower the other (-2)
    int amount = 0;      // truncated toward zero, as the label shows it
    float percent = 0;   // the target's bar after the action
    bool covered = false;
    int cover = -1;
    int coverAmount = 0;
    float coverPercent = 0;
};

// Hit points as a share of the card's full strength, in percent; a card without strength shows empty.
float hpPercent(double hp, double strength);

// The place of a unit number on a side with that owner number, or -1 when it lies outside 0..4.
int placeOf(double unit, int owner);

// One row checked and resolved, or false when the replay has to skip it: fewer than ten numbers, a number
// an int cannot hold, a unit outside its side's five places or on an empty place, or a stat change aimed
// at neither -1 nor -2.
bool resolveRow(const std::vector<double>& row, const BattleSetup& setup, BattleAction& out);

// Every row of a log that resolves, in playing order.
struct BattleLog {
    std::vector<BattleAction> actions;
    size_t skipped = 0;

    static BattleLog read(const std::vector<std::vector<double>>& rows, const BattleSetup& setup);
};

}  // namespace battle
