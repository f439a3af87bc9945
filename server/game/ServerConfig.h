#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace server {

struct EventInfo {
    int id = 0;
    std::string eventType;
    int eventCount = 0;
    int openProbability = 0;
    std::string picture;
    std::vector<std::string> productIds;
    std::vector<std::pair<double, double>> buttonPositions;
    std::vector<std::string> buttonNames;
};

struct PromotionInfo {
    std::string picture;
    int openProbability = 0;
    std::string url;
    std::string promotionGameId;
};

struct PromotedGame {
    std::string gameId;
    std::string title;
    std::string iconUrl;
    std::string downloadUrl;
    std::string rewardDescription;
    std::string urlScheme;
};

// Cards dealt beside the first three once a new player's name is accepted: a kind, or any kind of a rank.
struct ExtraCards {
    int dragonId = 0;  // 0: drawn by rank
    int rank = 1;
    int count = 1;
};

// What a new player starts with. The built-in values are the game's own; a config file can give testers
// and demos a richer start.
struct StartingProfile {
    int level = 1;
    int exp = 0;  // experience within the level
    int coins = 3000;
    int gems = 10;
    std::array<int, 8> items = {3, 2, 3, 3, 1, 0, 2, 2};  // item_1 .. item_8: potions and chips
    std::vector<ExtraCards> extraCards;
};

struct NoticeInfo {
    std::string id;
    std::string comment;
};

// The switches of the server config file: what the loading scene and the lobby are offered.
struct ServerConfig {
    bool maintenance = false;
    std::string maintenanceNotice;

    bool update = false;
    std::string updateVersion;
    bool forceUpdate = false;
    std::string updateNotice;
    std::string updateUrl;

    std::vector<EventInfo> events;
    std::vector<PromotionInfo> promotions;

    bool loginReward = false;
    std::string loginRewardId;
    std::string loginRewardDescription;
    int loginRewardCoins = 0;
    int loginRewardGems = 0;

    int promotionRewardCoins = 0;
    int promotionRewardGems = 0;
    std::vector<PromotedGame> promotionGames;

    bool review = false;
    int reviewForOpen = 0;
    std::string reviewNotice;
    std::string reviewUrl;

    std::vector<NoticeInfo> notices;

    StartingProfile startingProfile;

    // Parses the config text; false (config unchanged) when it is not a JSON object.
    bool parse(const std::string& text);
};

// The config file, read again whenever it changes on disk so a running server can be switched.
class ConfigSource {
public:
    // An empty path means the built-in defaults (everything off).
    bool open(const std::string& path, std::string* error);
    std::shared_ptr<const ServerConfig> current();

private:
    std::mutex mutex_;
    std::string path_;
    long long stamp_ = -1;
    std::shared_ptr<const ServerConfig> config_ = std::make_shared<ServerConfig>();
};

}  // namespace server
