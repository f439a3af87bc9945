#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/game/Model.h"

namespace server {

class Database;

// Every read and write of game state; each call is a few bound statements inside the request's transaction.
class Store {
public:
    explicit Store(Database& db) : db_(db) {}

    std::optional<User> userById(int id);
    std::optional<User> userByDevice(const std::string& deviceId);
    int createUser(const User& user);  // returns the new id, 0 on failure
    bool saveUser(const User& user);
    bool nameTaken(const std::string& name, int exceptUserId);
    std::vector<User> arenaCandidates(int exceptUserId, int minLevel, int maxLevel, int limit);

    std::vector<Card> cardsOf(int userId);
    std::optional<Card> cardOf(int userId, int cardId);
    int insertCard(const Card& card);
    bool saveCard(const Card& card);
    bool deleteCard(int userId, int cardId);

    std::optional<RunningMission> missionOf(int userId);
    bool saveMission(const RunningMission& mission);
    bool deleteMission(int userId);
    bool recordClear(int userId, int missionId);

    std::vector<NewsItem> newsOf(int userId);
    int newsCount(int userId);  // the news the player has not opened yet
    bool markNewsSeen(int userId);
    bool addNews(const NewsItem& item);
    bool deliverNotice(int userId, const std::string& key, const std::string& comment);
    bool deleteNews(int userId, int newsId);  // false when the item is not the user's

    ArenaDaily dailyOf(int userId, int day);  // a fresh record (id 0) when none is stored yet
    bool saveDaily(ArenaDaily& daily);
    std::vector<int> revengeList(int userId);
    bool inRevengeList(int userId, int opponentId);
    bool addRevenge(int userId, int opponentId);
    bool removeRevenge(int userId, int opponentId);
    bool recordArenaBattle(int attackerId, int defenderId, int winnerId, int64_t now);
    bool lostTo(int userId, int opponentId);

    struct Receipt {
        int userId = 0;
        std::string productId;
    };
    std::optional<Receipt> receipt(const std::string& receiptId);
    bool addReceipt(const std::string& receiptId, int userId, const std::string& productId, int64_t now);

    bool rewardClaimed(int userId, const std::string& rewardId);
    bool claimReward(int userId, const std::string& rewardId);

    bool saveDevice(const std::string& deviceId, const std::string& bundle, const std::string& language,
                    const std::string& version, const std::string& token);
    bool setBadgeCount(const std::string& deviceId, int count);

    bool addInstall(const std::string& deviceId, const std::string& gameId);
    bool installed(const std::string& deviceId, const std::string& gameId);
    bool addClick(const std::string& deviceId, const std::string& targetGameId,
                  const std::string& sourceGameId);
    // Clicks from the source game whose target the device has installed since and that paid nothing yet.
    std::vector<std::string> unrewardedInstalls(const std::string& deviceId, const std::string& sourceGameId);
    bool markRewarded(const std::string& deviceId, const std::string& targetGameId,
                      const std::string& sourceGameId);

    int64_t nextCounter(const std::string& name);

private:
    Database& db_;
};

}  // namespace server
