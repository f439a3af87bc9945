#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace server {

// A player (or a generated arena opponent) as the database keeps it.
struct User {
    int id = 0;
    std::string deviceId;
    std::string name;
    std::string bundleId;
    bool bot = false;
    int level = 1;
    int exp = 0;
    int coins = 0;
    int cash = 0;
    std::array<int, 8> items{};  // item_1 .. item_8
    int availableMission = 1;
    int winCount = 0;
    int loseCount = 0;
    int gotFirstDragon = 0;
    int review = 0;
    int64_t energyFullAt = 0;  // energy is full from this second on
    int64_t battleFullAt = 0;  // battle points are full from this second on
    int64_t updatedAt = 0;
    int64_t rngCounter = 0;
};

// One card a player owns; everything else about it comes from its kind in the catalogue.
struct Card {
    int id = 0;
    int userId = 0;
    int dragonId = 0;
    int exp = 0;
    int level = 1;
    int starCount = 0;
    int skillExp = 0;
    int skillLevel = 1;
    int enhanceCount = 0;
    int lastEnhanceCount = 0;  // the count before the last failed enhance; restore brings it back
    double enhanceRatio = 1.0;
    int slotNum = 0;
    bool isLevelup = false;  // not stored: set while answering the request that levelled it up
};

// The mission a player is walking.
struct RunningMission {
    int userId = 0;
    int missionId = 0;
    int currentStep = 0;
    int gotExp = 0;
    int gotCoins = 0;
    int gotChest = 0;
    int isClear = 0;
    std::vector<int> path;  // spot type of every step
};

struct NewsItem {
    int id = 0;
    int userId = 0;
    int opponentId = 0;
    std::string opponentName;
    int opponentLevel = 0;
    std::string comment;
};

struct ArenaDaily {
    int id = 0;
    int userId = 0;
    int day = 0;
    int win = 0;
    int lose = 0;
    int winStreak = 0;
};

}  // namespace server
