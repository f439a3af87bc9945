#pragma once

#include <string>
#include <vector>

#include "Classes/Protocol/MissionPackets.h"
#include "Classes/Protocol/UserPacket.h"

// What a mission step, a battle or an arena win can hand out: coins and the eight items, each with its
// name, description and picture, and where the popup's bottom strip puts the two counts.
enum class RewardKind { kCoins, kItem1, kItem2, kItem3, kItem4, kItem5, kItem6, kItem7, kItem8 };

struct RewardRow {
    RewardKind kind;
    const char* name;
    const char* description;
    const char* picture;
    int DoMissionFields::*gain;  // the reward of a mission step or battle
    int UserFields::*total;      // the player's count after it
    // x of the bag, the count before, the arrow (negative: the strip's middle) and the count after
    float bagX, beforeX, arrowX, afterX;
};

// One item popup's texts; the counts are ready to show.
struct RewardEntry {
    const RewardRow* row = nullptr;
    std::string name;
    std::string description;
    std::string picture;
    std::string before;
    std::string after;
};

namespace RewardTable {

// The nine rows in popup order: coins, then items 1 to 8.
const std::vector<RewardRow>& rows();
const RewardRow& row(RewardKind kind);

// The entry of one reward: the count after is the player's total, the count before the total minus the
// reward; both with "," groups when scoreFormat is set, else as plain "%d".
RewardEntry entry(RewardKind kind, int gain, int total, bool scoreFormat);

// Every reward above 0 of a mission step, in table order, counted against the player's new totals. Coins
// come first (in score format) when withCoins is set; items are written plainly.
std::vector<RewardEntry> missionRewards(const DoMissionFields& step, const UserFields& user, bool withCoins);

}  // namespace RewardTable
