#pragma once

#include <cstddef>
#include <vector>

#include "Classes/Battle/BattleLog.h"

namespace battle {

// One step of the replay: the log is over, a heal or fire row was only collected for the group that
// follows, or an action is to be played.
struct ReplayStep {
    enum class Type { kFinished, kCollected, kPlay };
    Type type = Type::kFinished;
    const BattleAction* action = nullptr;
    int speedRun = 0;  // 1 on the first of a run of speed attacks by one owner: the one that flashes
    // For a heal or fire: every row of the group, the played one last.
    std::vector<BattleAction> group;
};

// The replay's cursor over the resolved log, the speed-run counter and the heal or fire group being
// collected. A row is played the step it is reached; heals and fires of one owner that follow each other
// are collected and played together by the last of them.
class ReplayStepper {
public:
    explicit ReplayStepper(BattleLog log = {});

    ReplayStep step();

    size_t cursor() const { return _cursor; }
    int speedRun() const { return _speedRun; }
    size_t pendingCount() const { return _pending.size(); }
    const BattleLog& log() const { return _log; }
    bool finished() const { return _cursor >= _log.actions.size(); }

private:
    bool nextContinuesGroup(const BattleAction& row) const;

    BattleLog _log;
    size_t _cursor = 0;
    int _speedRun = 0;
    std::vector<BattleAction> _pending;
};

}  // namespace battle
