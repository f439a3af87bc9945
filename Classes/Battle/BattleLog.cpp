/*
 * Resolves the number rows of a battle log against the two sides of a battle, giving actions that
 * name cards by place. The reading loop passes each row through the row check, keeps those that
 * resolve and counts the others. The check finds the acting side first, because the target side
 * and the places depend on it. No state outlives a call.
 */
#include "Classes/Battle/BattleLog.h"

#include <cmath>

namespace battle {

namespace {

// The order is the row's layout, and its ten names match kRowNumbers.
enum Column { kOwner, kActor, kKind, kTarget, kAmount, kHp, kCovered, kCover, kCoverAmount, kCoverHp };

constexpr double kRaiseTarget = -1;
constexpr double kLowerTarget = -2;

// The kinds the log names by number; every other number is a plain attack.
constexpr ActionKind kKinds[] = {ActionKind::kPlain,      ActionKind::kPower, ActionKind::kSpeed,
                                 ActionKind::kStatChange, ActionKind::kHeal,  ActionKind::kFire};

// Both bounds lie just outside int's range because the later casts truncate: 2147483647.9 still
// fits. NaN and infinities fail, since casting them would be undefined.
bool fitsInt(double value) {
    return std::isfinite(value) && value > -2147483649.0 && value < 2147483648.0;
}

// Only the whole numbers 1..5 name a skill: 4.5 is as plain an attack as 0.
ActionKind kindOf(double raw) {
    for (int named = 1; named <= 5; ++named)
        if (raw == named) return kKinds[named];
    return ActionKind::kPlain;
}

// The place of a unit on that side when a real card stands there, else -1.
int realPlace(double unit, const SideSetup& side) {
    const int place = placeOf(unit, side.owner);
    return side.isReal(place) ? place : -1;
}

}  // namespace

// The negated test also turns a NaN strength into 0. 150 of 200 gives 75; nothing is clamped here.
float hpPercent(double hp, double strength) {
    if (!(strength > 0)) return 0;
    return static_cast<float>(hp / strength * 100);
}

int placeOf(double unit, int owner) {
    // Unit numbers count up from the owner number: unit 1003 of owner 1000 is place 3, and 1005 is
    // outside.
    const double place = std::trunc(unit - owner);
    return place >= 0 && place < kPlaces ? static_cast<int>(place) : -1;
}

bool resolveRow(const std::vector<double>& row, const BattleSetup& setup, BattleAction& out) {
    if (row.size() < static_cast<size_t>(kRowNumbers)) return false;
    for (int i = 0; i < kRowNumbers; ++i)
        if (!fitsInt(row[i])) return false;

    BattleAction action;
    action.owner = row[kOwner];
    action.rawKind = static_cast<int>(row[kKind]);
    action.kind = kindOf(row[kKind]);
    // Any owner number but the player's counts as the opponent; the place lookup then rejects
    // units outside that side's range.
    action.actorSide = row[kOwner] == setup.player.owner ? Side::kPlayer : Side::kOpponent;
    action.targetSide = action.kind == ActionKind::kHeal ? action.actorSide : otherSide(action.actorSide);
    action.covered = row[kCovered] == 1;

    action.actor = realPlace(row[kActor], setup.side(action.actorSide));
    if (action.actor < 0) return false;

    const SideSetup& targets = setup.side(action.targetSide);
    // A covered stat change takes the other branch and needs a real target card, as an attack
    // does.
    if (action.kind == ActionKind::kStatChange && !action.covered) {
        if (row[kTarget] != kRaiseTarget && row[kTarget] != kLowerTarget) return false;
        action.raise = row[kTarget] == kRaiseTarget;
        action.target = -1;
    } else {
        action.target = realPlace(row[kTarget], targets);
        if (action.target < 0) return false;
        action.amount = static_cast<int>(row[kAmount]);
        action.percent = hpPercent(row[kHp], targets.strength[action.target]);
    }
    if (action.covered) {
        action.cover = realPlace(row[kCover], targets);
        if (action.cover < 0) return false;
        action.coverAmount = static_cast<int>(row[kCoverAmount]);
        action.coverPercent = hpPercent(row[kCoverHp], targets.strength[action.cover]);
    }
    // Written only after the last check, so a rejected row leaves the caller's action as it was.
    out = action;
    return true;
}

BattleLog BattleLog::read(const std::vector<std::vector<double>>& rows, const BattleSetup& setup) {
    BattleLog log;
    log.actions.reserve(rows.size());
    BattleAction action;
    for (const std::vector<double>& row : rows) {
        if (resolveRow(row, setup, action))
            log.actions.push_back(action);
        else
            ++log.skipped;
    }
    return log;
}

}  // namespace battle
