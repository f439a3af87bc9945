/*
 * Works out the game's numbers: timed points, levels, card stats and values. Energy and battle
 * points are not stored as counts; User keeps the second at which each is full, and pointsAt and
 * spend translate between that time and points. Experience is a running total, and the add
 * functions raise the level by comparing it with the next level's start, so exp and level must
 * change together. The caller passes the time in, and calls for one request should share it.
 */
#include "server/game/Rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace server::rules {

namespace {

int pointsAt(int64_t fullAt, int64_t now, int maxPoints, int secondsPerPoint) {
    if (fullAt <= now) return maxPoints;
    // Rounds up, so a point counts only once fully regained: 301 seconds left at 300 each means 2
    // missing.
    int64_t missing = (fullAt - now + secondsPerPoint - 1) / secondsPerPoint;
    return std::max<int>(0, maxPoints - static_cast<int>(missing));
}

bool spend(int64_t& fullAt, int64_t now, int points, int maxPoints, int secondsPerPoint) {
    if (points < 0 || pointsAt(fullAt, now, maxPoints, secondsPerPoint) < points) return false;
    // Starting from the later time keeps the progress already made towards the next point, and
    // stops time spent at full from counting as credit. Spending 2 energy at full sets fullAt to
    // now + 600.
    fullAt = std::max(fullAt, now) + static_cast<int64_t>(points) * secondsPerPoint;
    return true;
}

// Slots open at levels 1, 5, 10, 30 and 70; card room grows at 10, 30, 60 and 90.
constexpr int kSlotLevels[] = {1, 5, 10, 30, 70};
constexpr int kCardRoomLevels[] = {10, 30, 60, 90};
constexpr int kBaseCardLimit = 30;
constexpr int kCardRoomStep = 10;
constexpr int kGrowth[] = {10, 13, 17, 24, 32};

}  // namespace

int energyPoint(const User& u, int64_t now) {
    return pointsAt(u.energyFullAt, now, kMaxEnergy, kEnergySeconds);
}
// Counts seconds until all energy is back, not until the next point.
int energyTime(const User& u, int64_t now) {
    return static_cast<int>(std::max<int64_t>(0, u.energyFullAt - now));
}
bool spendEnergy(User& u, int64_t now, int points) {
    return spend(u.energyFullAt, now, points, kMaxEnergy, kEnergySeconds);
}
void fillEnergy(User& u, int64_t now) {
    u.energyFullAt = now;
}

int battlePoint(const User& u, int64_t now) {
    return pointsAt(u.battleFullAt, now, kMaxBattlePoints, kBattleSeconds);
}
int battleTime(const User& u, int64_t now) {
    return static_cast<int>(std::max<int64_t>(0, u.battleFullAt - now));
}
bool spendBattlePoint(User& u, int64_t now) {
    return spend(u.battleFullAt, now, 1, kMaxBattlePoints, kBattleSeconds);
}
void fillBattlePoints(User& u, int64_t now) {
    u.battleFullAt = now;
}

int userLevelSpan(int level) {
    return 15 * level + 15;
}

int userLevelStart(int level) {
    int total = 0;
    for (int l = 1; l < level; ++l) total += userLevelSpan(l);
    return total;
}

bool addUserExp(User& u, int amount, int64_t now) {
    if (amount <= 0) return false;
    // As with cards, experience stops at the start of the top level, so the bar never runs past its end.
    u.exp = std::min(u.exp + amount, std::max(u.exp, userLevelStart(kMaxUserLevel)));
    bool levelled = false;
    // One gain can cross several levels: 80 experience takes a new player from level 1 to 3, which
    // starts at 75.
    while (u.level < kMaxUserLevel && u.exp >= userLevelStart(u.level + 1)) {
        ++u.level;
        levelled = true;
    }
    if (levelled) {
        fillEnergy(u, now);
        fillBattlePoints(u, now);
    }
    return levelled;
}

int slotSize(int level) {
    int slots = 0;
    for (int opening : kSlotLevels)
        if (level >= opening) ++slots;
    return std::max(1, slots);
}

int cardLimit(int level) {
    int limit = kBaseCardLimit;
    for (int opening : kCardRoomLevels)
        if (level >= opening) limit += kCardRoomStep;
    return limit;
}

int growthFactor(int startRank) {
    // The clamp keeps a rank outside 1 to 5 from indexing past the table.
    return kGrowth[std::clamp(startRank, 1, 5) - 1];
}

int levelStart(int level, int factor) {
    // One of two neighbouring numbers is even, so the halving is exact: level 3 with factor 13
    // starts at 39.
    return level * (level - 1) * factor / 2;
}

int cardMaxLevel(const CardKind& kind, const Card& card) {
    return kind.maxLevel + 5 * card.starCount;
}

namespace {

// Shared by card and skill levels: experience stops at the start of the top level.
bool grow(int& level, int& exp, int amount, int factor, int maxLevel) {
    // At the top level further experience is dropped. False does not mean nothing changed, since
    // experience can grow without reaching a level.
    if (amount <= 0 || level >= maxLevel) return false;
    exp = std::min(exp + amount, levelStart(maxLevel, factor));
    bool levelled = false;
    while (level < maxLevel && exp >= levelStart(level + 1, factor)) {
        ++level;
        levelled = true;
    }
    return levelled;
}

}  // namespace

bool addCardExp(Card& card, const CardKind& kind, int amount) {
    return grow(card.level, card.exp, amount, growthFactor(kind.startRank), cardMaxLevel(kind, card));
}

bool addSkillExp(Card& card, const CardKind& kind, int amount) {
    return grow(card.skillLevel, card.skillExp, amount, growthFactor(kind.startRank), kMaxSkillLevel);
}

CardStats cardStats(const CardKind& kind, const Card& card) {
    CardStats s;
    s.origin = kind.origin;
    for (int i = 0; i < kStatCount; ++i) {
        double byLevel = kind.growth[i] * (card.level - 1);
        double byStars = kind.origin[i] * 0.05 * card.starCount;
        // Rounds to two decimals. Growth 2 at level 4 gives 6, and origin 33 with one star gives
        // 1.65, so the increase is 7.65.
        s.increase[i] = std::round((byLevel + byStars) * 100.0) / 100.0;
    }
    s.ratio = card.enhanceRatio;
    return s;
}

int cardValue(const CardKind& kind, const Card& card) {
    // Value 50, rank 2, level 3, one star and three enhances give 50 + 20 + 12 + 15 = 97, with the
    // fraction dropped.
    return kind.value + (card.level - 1) * kind.startRank * 5 + card.starCount * kind.value / 4 +
           card.enhanceCount * kind.value / 10;
}

double skillChance(const CardKind& kind, const Card& card) {
    return std::min(0.9, kind.skillPer + 0.01 * (card.skillLevel - 1));
}

// The id and slot stay 0, so the caller must assign them where needed.
Card newCard(const CardKind& kind, int userId) {
    Card c;
    c.userId = userId;
    c.dragonId = kind.dragonId;
    return c;
}

std::string updateDate(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // Uses UTC, so the text does not depend on the machine's time zone.
    gmtime_r(&t, &tm);
    char text[96];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

std::string userCode(int userId) {
    char text[48];
    // Pads to seven digits, so 42 becomes ORV-0000042; longer ids are not cut.
    std::snprintf(text, sizeof(text), "ORV-%07d", userId);
    return text;
}

int arenaDay(int64_t now) {
    // With Unix seconds the day changes at midnight UTC.
    return static_cast<int>(now / 86400);
}

}  // namespace server::rules
