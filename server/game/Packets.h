#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "server/game/Battle.h"
#include "server/game/Catalogue.h"
#include "server/game/Model.h"
#include "server/game/ServerConfig.h"

namespace server {

class JsonOut;

// The one place where each packet kind gets its JSON shape. Value types follow the client's reading rules:
// fields it reads from strings are written as strings, fields it reads as numbers as numbers.
namespace packets {

// A card together with its kind, as the writers need both.
struct CardRef {
    Card card;
    const CardKind* kind = nullptr;
};

// What the user packet shows beyond the stored row.
struct UserExtras {
    int64_t now = 0;
    int newsCount = 0;
    int missionType = 1;
    int missionSubType = 1;
};

struct DoMission {
    int spotType = 0;
    std::vector<CardRef> dragons;
    std::vector<BattleRow> battleLog;
    int battleWin = 0;
    int opponentId = 0;
    int exp = 0;
    int coins = 0;
    std::array<int, 8> items{};
    int missionFinish = 0;
    int isLevelup = 0;
};

struct Opponent {
    User user;
    std::vector<CardRef> deck;
};

void result(JsonOut& out, int status, const std::string& title, const std::string& message);
void user(JsonOut& out, const User& user, const UserExtras& extras);
// "dragon_packet" (with is_levelup) or "build_packet".
void dragonList(JsonOut& out, const char* key, const std::vector<CardRef>& cards);
// "origin_dragon" / "current_dragon".
void dragon(JsonOut& out, const char* key, const CardRef& card);
void mission(JsonOut& out, const RunningMission& running, const MissionInfo& info, int lastMission);
void baseMissions(JsonOut& out, const std::vector<const MissionInfo*>& missions);
void doMission(JsonOut& out, const DoMission& step);
void arenaList(JsonOut& out, const char* key, const std::vector<Opponent>& opponents);
void arenaDaily(JsonOut& out, const ArenaDaily& daily);
void arenaReward(JsonOut& out, const ArenaReward& reward, int winStreak);
void enhanceTable(JsonOut& out, const std::vector<EnhanceRow>& rows);
void maintenance(JsonOut& out, const std::string& notice);
void update(JsonOut& out, const ServerConfig& config);
void review(JsonOut& out, const ServerConfig& config);
void events(JsonOut& out, const std::vector<EventInfo>& events);
void promotions(JsonOut& out, const std::vector<PromotionInfo>& promotions);
void reward(JsonOut& out, bool hasReward, const std::string& description);
void games(JsonOut& out, const std::vector<PromotedGame>& games, const std::vector<bool>& installed);
void news(JsonOut& out, const std::vector<NewsItem>& items);

}  // namespace packets
}  // namespace server
