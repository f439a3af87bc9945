#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Vector.h"

class DragonListPacket;
class DragonPacket;

// The deck cards that gained a level in the last answer, each beside the card as it was before: the card at
// the same list position of the origin list, or none when that list is shorter (then it shows no gain).
class LevelUpCards {
public:
    // Deck cards (slot_num not 0) whose is_levelup is set, in list order; the list is rebuilt each time.
    void rebuild(const DragonListPacket* current, const DragonListPacket* origin);
    void clear();

    size_t size() const { return _after.size(); }
    bool empty() const { return _after.empty(); }
    DragonPacket* after(size_t index) const;
    // Null when the origin list has no card at that position.
    DragonPacket* before(size_t index) const;
    // Whether the card's level is above the one it had before (a card without a before counts as risen).
    bool levelRose(size_t index) const;

private:
    engine::Vector<DragonPacket*> _after;
    std::vector<engine::RefPtr<DragonPacket>> _before;
};
