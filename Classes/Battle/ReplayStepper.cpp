#include "Classes/Battle/ReplayStepper.h"

#include <utility>

namespace battle {

ReplayStepper::ReplayStepper(BattleLog log) : _log(std::move(log)) {}

bool ReplayStepper::nextContinuesGroup(const BattleAction& row) const {
    if (_cursor + 1 >= _log.actions.size()) return false;
    const BattleAction& next = _log.actions[_cursor + 1];
    return next.owner == row.owner && next.kind == row.kind;
}

ReplayStep ReplayStepper::step() {
    ReplayStep out;
    if (finished()) return out;
    const BattleAction& row = _log.actions[_cursor];
    const bool hasNext = _cursor + 1 < _log.actions.size();
    switch (row.kind) {
        case ActionKind::kSpeed:
            // The last row of the log keeps the count of the row before it.
            if (hasNext) {
                const BattleAction& next = _log.actions[_cursor + 1];
                _speedRun = next.owner == row.owner && next.kind == ActionKind::kSpeed ? _speedRun + 1 : 0;
            }
            break;
        case ActionKind::kHeal:
        case ActionKind::kFire:
            _speedRun = 0;
            _pending.push_back(row);
            if (nextContinuesGroup(row)) {
                ++_cursor;
                out.type = ReplayStep::Type::kCollected;
                return out;
            }
            break;
        default:
            _speedRun = 0;
            break;
    }
    out.type = ReplayStep::Type::kPlay;
    out.action = &row;
    out.speedRun = _speedRun;
    // The group goes with the action that shows it, so no row is ever shown twice.
    out.group = std::move(_pending);
    _pending.clear();
    ++_cursor;
    return out;
}

}  // namespace battle
