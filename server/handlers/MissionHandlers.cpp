/*
 * Runs missions step by step: opening one, walking its path, fighting on battle spots and closing
 * it when cleared. beginMission fixes the whole path at the start and stores it; doMission then
 * plays one step per request against that stored path, credits the gain and marks the mission
 * clear on its last step. A cleared mission stays stored until finishMission or nextMission
 * records it and opens the one after it. Gains go to the player at each step, so ending a mission
 * pays nothing more.
 */
#include <algorithm>

#include "server/game/JsonOut.h"
#include "server/game/Rules.h"
#include "server/handlers/Endpoints.h"

namespace server::handlers {

namespace {

// These numbers are stored in mission paths and sent to the client as the spot type, so
// renumbering them would change the meaning of missions already running.
enum Spot { kExpSpot = 0, kBattleSpot = 1, kCoinSpot = 2, kChestSpot = 3, kBigChestSpot = 4, kBossSpot = 5 };

// Weights of item1 .. item8 in chests and battle drops.
constexpr std::array<int, 8> kDropWeights = {20, 12, 15, 20, 8, 3, 12, 10};
// Applies to ordinary battles that were won; a boss always drops an item.
constexpr double kBattleDropChance = 0.3;
constexpr const char* kStaleProgress = "Your journey has moved on. Please continue from the lobby.";

bool isBattle(int spot) {
    return spot == kBattleSpot || spot == kBossSpot;
}

// Fills the path in order of priority, battles, coins, chests, then exp spots, and cuts off what
// does not fit. The boss counts as one of the battles and takes the last step. With 10 steps, a
// boss, 3 battles, 2 coin spots and 2 chests, the 9 free steps get 2 battles, 2 coin spots, 2
// chests and 3 exp spots.
std::vector<int> makePath(const MissionInfo& m, Rng& rng) {
    int free = m.stepCount - (m.boss ? 1 : 0);
    std::vector<int> spots;
    // Stops at the number of free steps, so generous counts in the catalogue cannot make the path
    // longer than the mission.
    auto add = [&](int spot, int count) {
        for (int i = 0; i < count && static_cast<int>(spots.size()) < free; ++i) spots.push_back(spot);
    };
    add(kBattleSpot, m.battleCount - (m.boss ? 1 : 0));
    add(kCoinSpot, m.coinCount);
    // Each chest is rolled separately; a 0 out of 0 to 2 makes it a big one.
    for (int i = 0; i < m.chestCount; ++i) add(rng.range(0, 2) == 0 ? kBigChestSpot : kChestSpot, 1);
    // Asks for more than can fit on purpose: add stops as soon as the free steps are full.
    add(kExpSpot, free);
    // A Fisher-Yates shuffle. It has to run before the boss is appended, or the boss could land in
    // the middle of the path.
    for (int i = static_cast<int>(spots.size()) - 1; i > 0; --i) std::swap(spots[i], spots[rng.range(0, i)]);
    if (m.boss) spots.push_back(kBossSpot);
    return spots;
}

// Returns an index from 0 to 7 for item1 to item8. The weights add up to 100, so each is a
// percentage. A roll of 35 falls to 15, then 3, then -12, and gives index 2, which is item3.
int drawItem(Rng& rng) {
    int total = 0;
    for (int w : kDropWeights) total += w;
    int roll = rng.range(1, total);
    for (int i = 0; i < 8; ++i) {
        roll -= kDropWeights[i];
        if (roll <= 0) return i;
    }
    return 0;
}

std::vector<Card> makeMonsters(Context& ctx, const MissionInfo& m, bool boss, Rng& rng) {
    // Monsters are weaker than cards of the same level, so a fresh deck can walk the first zones.
    int count = m.dragonCount;
    // Bosses are one rank higher from type 3 on, and no monster goes above rank 5.
    int rank = std::min(5, m.monsterRank + (boss && m.type >= 3 ? 1 : 0));
    // A boss of type 3 and subType 4 gets 0.4 + 0.06 + 0.10 + 0.1 = 0.66.
    double ratio = 0.4 + 0.02 * (m.subType - 1) + 0.05 * (m.type - 1) + (boss ? 0.1 : 0.0);
    std::vector<Card> monsters;
    for (int i = 0; i < count; ++i) {
        const CardKind* kind = drawKind(ctx, rng, rank);
        // Without a kind to draw, the list stays shorter than planned and may be empty.
        if (!kind) break;
        // Owner 0 stands for no player; these cards live in memory for one battle and are not
        // inserted into the store.
        Card c = rules::newCard(*kind, 0);
        c.level = std::min(kind->maxLevel, m.monsterLevel + (boss ? 3 : 0));
        // Exp is set to the start of the chosen level so that the two fields agree.
        c.exp = rules::levelStart(c.level, rules::growthFactor(kind->startRank));
        c.enhanceRatio = ratio;
        c.slotNum = i + 1;
        monsters.push_back(c);
    }
    return monsters;
}

// Opens the next mission only when the cleared one is the furthest open: with mission 7 available,
// clearing 5 changes nothing and clearing 7 opens 8. The last mission opens nothing. The user is
// changed in memory, so the caller must save it.
void clearMission(Context& ctx, User& user, const RunningMission& running) {
    ctx.store.recordClear(user.id, running.missionId);
    if (running.missionId == user.availableMission && running.missionId < ctx.catalogue.lastMissionId())
        user.availableMission = running.missionId + 1;
    ctx.store.deleteMission(user.id);
}

// Starts (or resumes) a mission; the mission packet is written on success.
Outcome beginMission(Context& ctx, User& user, int missionId, JsonOut& out) {
    const MissionInfo* info = ctx.catalogue.mission(missionId);
    // Every mission up to availableMission may be played, so earlier ones can be repeated.
    if (!info || missionId > user.availableMission) return Outcome::fail("That mission is not open");
    if (deckOf(ctx, user.id).empty()) return Outcome::refuse("Please Set with Play Cards in slots");
    std::optional<RunningMission> running = ctx.store.missionOf(user.id);
    // A player has one running mission at a time. Asking for the same one again resumes it with
    // its stored path and progress instead of drawing a new path.
    if (running && running->missionId != missionId) return Outcome::fail("Another mission is running");
    if (!running) {
        RunningMission fresh;
        fresh.userId = user.id;
        fresh.missionId = missionId;
        Rng rng = rngFor(ctx, user);
        fresh.path = makePath(*info, rng);
        if (!ctx.store.saveMission(fresh) || !saveUser(ctx, user))
            return Outcome::fail("Cannot start the mission");
        running = fresh;
    }
    packets::mission(out, *running, *info, ctx.catalogue.lastMissionId());
    return Outcome::ok();
}

// What one step pays; items holds a count for each of item1 to item8, in that order.
struct StepGain {
    int exp = 0;
    int coins = 0;
    std::array<int, 8> items{};
};

// Every spot pays exp, and battles replace the base amount with a multiple. With 10 exp per step
// and 25 coins per spot, a won battle pays 20 exp and 12 coins, as the half is rounded down, and a
// boss pays 30 exp and 50 coins.
StepGain gainOf(int spot, const MissionInfo& m, Rng& rng) {
    StepGain g;
    g.exp = m.expPerStep;
    switch (spot) {
        case kCoinSpot:
            g.coins = m.coinsPerSpot;
            break;
        case kChestSpot:
            ++g.items[drawItem(rng)];
            break;
        case kBigChestSpot:
            // Two independent draws, which may give the same item twice.
            ++g.items[drawItem(rng)];
            ++g.items[drawItem(rng)];
            break;
        case kBattleSpot:
            g.exp = m.expPerStep * 2;
            g.coins = m.coinsPerSpot / 2;
            if (rng.chance(kBattleDropChance)) ++g.items[drawItem(rng)];
            break;
        case kBossSpot:
            g.exp = m.expPerStep * 3;
            g.coins = m.coinsPerSpot * 2;
            ++g.items[drawItem(rng)];
            ++g.items[3 + rng.range(0, 2)];  // and a summon chip
            break;
        default:
            break;
    }
    return g;
}

}  // namespace

// Changes nothing. A player without a running mission gets a successful answer with no mission
// packet.
Outcome checkMission(Context& ctx, const Fields& f, JsonOut& out) {
    std::optional<User> user = playerById(ctx, f.number(0));
    if (!user) return Outcome::fail("Unknown player");
    if (std::optional<RunningMission> running = ctx.store.missionOf(user->id)) {
        if (const MissionInfo* info = ctx.catalogue.mission(running->missionId))
            packets::mission(out, *running, *info, ctx.catalogue.lastMissionId());
    }
    return Outcome::ok();
}

Outcome getMission(Context& ctx, const Fields& f, JsonOut& out) {
    // This payload carries an area number, not a player id, and areas count from 1.
    int area = f.number(0);
    if (area < 1 || area > ctx.catalogue.areaCount()) return Outcome::fail("No such area");
    packets::baseMissions(out, ctx.catalogue.missionsOfArea(area));
    return Outcome::ok();
}

Outcome startMission(Context& ctx, const Fields& f, JsonOut& out) {
    std::optional<User> user = playerById(ctx, f.number(0));
    if (!user) return Outcome::fail("Unknown player");
    return beginMission(ctx, *user, f.number(1), out);
}

Outcome giveupMission(Context& ctx, const Fields& f, JsonOut& out) {
    std::optional<User> user = playerById(ctx, f.number(0));
    if (!user) return Outcome::fail("Unknown player");
    std::optional<RunningMission> running = ctx.store.missionOf(user->id);
    // The client must name the mission that is really running, so an outdated request cannot drop
    // a different one.
    if (!running || running->missionId != f.number(1)) return Outcome::fail("That mission is not running");
    // Exp, coins and items from the steps already walked stay with the player, since doMission
    // credited them at once.
    if (!ctx.store.deleteMission(user->id) || !saveUser(ctx, *user)) return Outcome::fail("Cannot give up");
    writeUser(ctx, out, *user);
    return Outcome::ok();
}

Outcome doMission(Context& ctx, const Fields& f, JsonOut& out) {
    std::optional<User> user = playerById(ctx, f.number(0));
    if (!user) return Outcome::fail("Unknown player");
    if (f.number(2) != 0) return Outcome::fail("Malformed step");
    std::optional<RunningMission> running = ctx.store.missionOf(user->id);
    const MissionInfo* info = running ? ctx.catalogue.mission(running->missionId) : nullptr;
    if (running && !info) return Outcome::fail("That mission is gone");
    // A client whose progress is behind (an answer lost on the way, a mission ended elsewhere) would ask for
    // the same step again and again; a refusal sends it to the lobby, which reads the running mission anew.
    int step = f.number(3);
    // Only the step right after the stored one is accepted: at currentStep 4 that is step 5. A
    // repeated request therefore cannot be paid twice. The test for a running mission must come
    // first, because info is null without one.
    if (!running || running->missionId != f.number(1) || running->currentStep >= info->stepCount ||
        step != running->currentStep + 1)
        return Outcome::refuse(kStaleProgress);
    std::vector<Card> deck = deckOf(ctx, user->id);
    if (deck.empty()) return Outcome::refuse("Please Set with Play Cards in slots");
    // Energy is paid before the spot is played, so a lost battle costs it too; a failure further
    // down rolls it back.
    if (!rules::spendEnergy(*user, ctx.now, rules::kStepEnergy)) return Outcome::fail("Not enough energy");

    Rng rng = rngFor(ctx, *user);
    // Steps count from 1 and the path from 0. A step beyond the end of the stored path is treated
    // as an exp spot.
    int spot = step - 1 < static_cast<int>(running->path.size()) ? running->path[step - 1] : kExpSpot;
    packets::DoMission result;
    result.spotType = spot;
    // Spots without a battle count as won, so they take the same path to the gain.
    bool won = true;
    if (isBattle(spot)) {
        std::vector<Card> monsters = makeMonsters(ctx, *info, spot == kBossSpot, rng);
        BattleOutcome battle =
            simulateBattle(battleSide(ctx, user->id, deck), battleSide(ctx, 0, monsters), rng);
        result.dragons = cardRefs(ctx, monsters);
        result.battleLog = std::move(battle.rows);
        result.battleWin = battle.playerWon ? 1 : 0;
        result.opponentId = 0;
        won = battle.playerWon;
    }

    std::set<int> levelled;
    if (won) {
        StepGain gain = gainOf(spot, *info, rng);
        result.exp = gain.exp;
        result.coins = gain.coins;
        result.items = gain.items;
        running->currentStep = step;
        running->gotExp += gain.exp;
        running->gotCoins += gain.coins;
        if (spot == kChestSpot || spot == kBigChestSpot) ++running->gotChest;
        if (step == info->stepCount) {
            // This only marks the mission; finishMission or nextMission must still record the
            // clear and open the next one.
            running->isClear = 1;
            // The client plays a battle before it shows the clear; a battle on the last step finishes
            // afterwards.
            result.missionFinish = isBattle(spot) ? 0 : 1;
        }
        user->coins += gain.coins;
        for (int i = 0; i < 8; ++i) user->items[i] += gain.items[i];
        result.isLevelup = rules::addUserExp(*user, gain.exp, ctx.now) ? 1 : 0;
        // Each card in the deck receives the full exp of the step, not a share of it.
        for (Card& card : deck) {
            const CardKind* kind = ctx.catalogue.kind(card.dragonId);
            int before = card.exp;
            if (rules::addCardExp(card, *kind, gain.exp)) levelled.insert(card.id);
            // Cards whose exp did not move are not written back.
            if (card.exp != before) ctx.store.saveCard(card);
        }
        ctx.store.saveMission(*running);
    } else {
        ctx.store.deleteMission(user->id);  // a lost battle ends the mission
    }
    // Reached after a win and after a loss, so the energy spent is stored either way.
    if (!saveUser(ctx, *user)) return Outcome::fail("Cannot save the player");
    writeUser(ctx, out, *user);
    writeCards(ctx, out, user->id, levelled);
    // Written from the copy in memory, so it is sent even when a lost battle has just deleted the
    // stored mission.
    packets::mission(out, *running, *info, ctx.catalogue.lastMissionId());
    packets::doMission(out, result);
    return Outcome::ok();
}

Outcome finishMission(Context& ctx, const Fields& f, JsonOut& out) {
    std::optional<User> user = playerById(ctx, f.number(0));
    if (!user) return Outcome::fail("Unknown player");
    std::optional<RunningMission> running = ctx.store.missionOf(user->id);
    // The clear mark comes from doMission on the last step, so a mission cannot be finished early.
    if (!running || running->missionId != f.number(1) || !running->isClear)
        return Outcome::fail("That mission is not cleared");
    clearMission(ctx, *user, *running);
    if (!saveUser(ctx, *user)) return Outcome::fail("Cannot save the player");
    writeUser(ctx, out, *user);
    return Outcome::ok();
}

Outcome nextMission(Context& ctx, const Fields& f, JsonOut& out) {
    std::optional<User> user = playerById(ctx, f.number(0));
    if (!user) return Outcome::fail("Unknown player");
    std::optional<RunningMission> running = ctx.store.missionOf(user->id);
    if (!running || running->missionId != f.number(1) || !running->isClear)
        return Outcome::fail("That mission is not cleared");
    // Returns before clearMission, so the last mission stays stored and cleared, and finishMission
    // can still record it. The refusal carries the message for the player, and keepPackets lets
    // the user packet go out with it.
    if (running->missionId >= ctx.catalogue.lastMissionId()) {
        writeUser(ctx, out, *user);
        Outcome last = Outcome::refuse("You've completed all Areas!!", "Congratulation!!");
        last.keepPackets = true;
        return last;
    }
    // Must come before beginMission, which refuses while another mission is running or while the
    // next one is not open yet. If the new mission cannot start, the rollback restores the cleared
    // one.
    clearMission(ctx, *user, *running);
    Outcome started = beginMission(ctx, *user, running->missionId + 1, out);
    if (started.status != 0) return started;
    if (!saveUser(ctx, *user)) return Outcome::fail("Cannot save the player");
    writeUser(ctx, out, *user);
    return Outcome::ok();
}

}  // namespace server::handlers
