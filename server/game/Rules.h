#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "server/game/Catalogue.h"
#include "server/game/Model.h"

namespace server {

// The numbers of the game (server/README.md explains them).
namespace rules {

constexpr int kMaxEnergy = 30;
constexpr int kEnergySeconds = 300;
constexpr int kMaxBattlePoints = 3;
constexpr int kBattleSeconds = 900;
constexpr int kMaxUserLevel = 99;
constexpr int kMaxSkillLevel = 20;
constexpr int kMaxEnhanceCount = 10;
constexpr int kRevengeLimit = 10;
constexpr int kRestorePrice = 5;
constexpr int kNameMaxCharacters = 12;
constexpr int kArenaLevel = 10;
constexpr int kStepEnergy = 1;

int energyPoint(const User& user, int64_t now);
int energyTime(const User& user, int64_t now);
bool spendEnergy(User& user, int64_t now, int points);
void fillEnergy(User& user, int64_t now);
int battlePoint(const User& user, int64_t now);
int battleTime(const User& user, int64_t now);
bool spendBattlePoint(User& user, int64_t now);
void fillBattlePoints(User& user, int64_t now);

// Experience a player needs within a level, and the total at which a level starts.
int userLevelSpan(int level);
int userLevelStart(int level);
// Adds experience; returns true when the player levelled up (energy and battle points refill then).
bool addUserExp(User& user, int amount, int64_t now);
int slotSize(int level);
int cardLimit(int level);

// Card growth by start rank: 10, 13, 17, 24, 32.
int growthFactor(int startRank);
// Total experience at which a card (or skill) level starts: L (L - 1) F / 2.
int levelStart(int level, int factor);
int cardMaxLevel(const CardKind& kind, const Card& card);
bool addCardExp(Card& card, const CardKind& kind, int amount);
bool addSkillExp(Card& card, const CardKind& kind, int amount);

// The stats a card has now, as the client computes them from the packet.
struct CardStats {
    std::array<int, kStatCount> origin{};
    std::array<double, kStatCount> increase{};
    double ratio = 1.0;
    int current(Stat s) const { return static_cast<int>((origin[s] + increase[s]) * ratio); }
};
CardStats cardStats(const CardKind& kind, const Card& card);
int cardValue(const CardKind& kind, const Card& card);
double skillChance(const CardKind& kind, const Card& card);

Card newCard(const CardKind& kind, int userId);
std::string updateDate(int64_t seconds);
std::string userCode(int userId);
int arenaDay(int64_t now);

}  // namespace rules
}  // namespace server
