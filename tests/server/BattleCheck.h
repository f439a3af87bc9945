#pragma once

#include <cstddef>
#include <vector>

class DoMissionPacket;
class DragonListPacket;
class DragonPacket;

namespace servertest {

// Replays a battle log the way the client resolves it and checks that it is sound: ten numbers a row, every
// unit number names a real card on the right side, hit points add up from each card's strength, nobody
// acts after falling, and the last hit points agree with battle_win. Adds gtest failures; returns the
// number of rows checked.
size_t checkBattleLog(const DoMissionPacket& battle, int userId,
                      const std::vector<DragonPacket*>& playerCards);

// The cards of a list answer, in order; empty without one.
std::vector<DragonPacket*> listOf(DragonListPacket* cards);

}  // namespace servertest
