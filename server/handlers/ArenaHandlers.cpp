/*
 * Serves the arena: it lists opponents, runs ordinary and revenge battles, and adds entries to a
 * player's revenge list. Both kinds of battle go through one function that checks the two players,
 * spends a battle point, simulates, applies the rewards and saves before writing the answer. The
 * daily record, looked up by arena day, carries the win streak from fight to fight, and the streak
 * selects the reward that the list shows and a win pays. When too few candidates are near the
 * player's level, generated opponents are stored as users and the search is repeated.
 */
#include <algorithm>

#include "server/game/JsonOut.h"
#include "server/game/Rules.h"
#include "server/handlers/Endpoints.h"

namespace server::handlers {

namespace {

constexpr int kListSize = 5;
// Levels searched on either side of the player, with the lower end held at the arena's entry
// level.
constexpr int kLevelWindow = 5;
constexpr int kWinExp = 10;
constexpr int kLoseExp = 3;
constexpr int kRevengeBonusCoins = 300;
// Picked by the bot's number modulo 12. The number is also part of the name, so repeated words
// still give different names: 25 gives "Brightclaw 25".
constexpr const char* kBotNames[] = {"Ashwing",   "Brightclaw", "Cinderjaw", "Duskfang",
                                     "Emberlord", "Frostbite",  "Galehorn",  "Hollowscale",
                                     "Ironhide",  "Jadewing",   "Kestrel",   "Longtooth"};

std::vector<packets::CardRef> deckRefs(Context& ctx, int userId) {
    return cardRefs(ctx, deckOf(ctx, userId));
}

// Generated opponents fill the list while there are few players at a level.
void addBots(Context& ctx, int level, int count) {
    for (int i = 0; i < count; ++i) {
        // The counter both numbers the bot and selects its random sequence, with 0 in the place
        // where rngFor passes a user id, as the bot has none yet.
        int64_t number = ctx.store.nextCounter("bot");
        Rng rng = Rng::forRequest(ctx.seed, 0, number);
        User bot;
        bot.bot = true;
        bot.name = std::string(kBotNames[number % (sizeof(kBotNames) / sizeof(kBotNames[0]))]) + " " +
                   std::to_string(number);
        // An offset of at most 3 stays inside kLevelWindow, so the repeated search in getArenaList
        // can find the bot. The clamp lifts a level that falls below the arena's entry level.
        bot.level = std::clamp(level + rng.range(-3, 3), rules::kArenaLevel, rules::kMaxUserLevel);
        // Level and experience are stored separately, so the experience is set to the start of the
        // chosen level to keep them in agreement.
        bot.exp = rules::userLevelStart(bot.level);
        bot.gotFirstDragon = 1;
        bot.updatedAt = ctx.now;
        // The cards below need this id as their owner. An id of 0 counts as failure and ends the
        // run, leaving the bots made so far in the store.
        bot.id = ctx.store.createUser(bot);
        if (bot.id == 0) return;
        // Integer division: level 30 gives 1 + 30 / 15 = 3 cards, or fewer if slotSize is smaller,
        // drawn at rank 1 + 30 / 20 = 2. Each card then gets level 1 + 30 / 2 = 16, up to its
        // kind's maximum.
        int cards = std::min(rules::slotSize(bot.level), 1 + bot.level / 15);
        int rank = std::clamp(1 + bot.level / 20, 1, 5);
        for (int slot = 1; slot <= cards; ++slot) {
            const CardKind* kind = drawKind(ctx, rng, rank);
            if (!kind) return;
            Card card = rules::newCard(*kind, bot.id);
            card.level = std::min(kind->maxLevel, 1 + bot.level / 2);
            card.exp = rules::levelStart(card.level, rules::growthFactor(kind->startRank));
            card.slotNum = slot;
            ctx.store.insertCard(card);
        }
    }
}

// The reward the next win counts towards, and the streak that completes it.
const ArenaReward& rewardTarget(Context& ctx, int streak, int* targetStreak) {
    // The first row above the streak wins, so the rows must be in ascending order and there must
    // be at least one. With rows at 3 and 5, a streak of 2 aims at 3 and a streak of 3 aims at 5.
    const std::vector<ArenaReward>& rewards = ctx.catalogue.arenaRewards();
    for (const ArenaReward& r : rewards) {
        if (r.winStreak > streak) {
            *targetStreak = r.winStreak;
            return r;
        }
    }
    *targetStreak = streak + 1;  // past the last row every win completes it again
    return rewards.back();
}

// The user here is a copy in memory: the battle point, rewards and experience last only through
// saveUser near the end. The checks before the battle point is spent therefore cost the player
// nothing.
Outcome fight(Context& ctx, const Fields& f, JsonOut& out, bool revenge) {
    std::optional<User> user = playerById(ctx, f.number(0));
    if (!user) return Outcome::fail("Unknown player");
    if (user->level < rules::kArenaLevel) return Outcome::fail("You can Enter from level 10");
    // Looked up straight in the store, because playerById turns away bots and the arena list
    // offers them as opponents.
    std::optional<User> opponent = ctx.store.userById(f.number(1));
    if (!opponent || opponent->id == user->id) return Outcome::fail("Unknown opponent");
    if (revenge && !ctx.store.inRevengeList(user->id, opponent->id))
        return Outcome::fail("Not on your black list");
    std::vector<Card> deck = deckOf(ctx, user->id);
    std::vector<Card> opponentDeck = deckOf(ctx, opponent->id);
    // The client finds an opponent's card by its place in the list, so the deck is closed up: places 1..n.
    for (size_t i = 0; i < opponentDeck.size(); ++i) opponentDeck[i].slotNum = static_cast<int>(i) + 1;
    if (deck.empty()) return Outcome::refuse("Please Set with Play Cards in slots");
    if (opponentDeck.empty()) return Outcome::fail("The opponent has no cards");
    if (!rules::spendBattlePoint(*user, ctx.now)) return Outcome::fail("Not enough battle points");

    // This also advances the user's rngCounter, which is stored with the user below, so the next
    // request draws another sequence.
    Rng rng = rngFor(ctx, *user);
    BattleOutcome battle =
        simulateBattle(battleSide(ctx, user->id, deck), battleSide(ctx, opponent->id, opponentDeck), rng);
    ArenaDaily daily = ctx.store.dailyOf(user->id, rules::arenaDay(ctx.now));
    int targetStreak = 0;
    // Chosen from the streak before this battle. At streak 2 with a row at 3, a win raises the
    // streak to 3 and completes that row.
    ArenaReward reward = rewardTarget(ctx, daily.winStreak, &targetStreak);

    packets::DoMission result;
    result.spotType = 1;
    // The renumbered deck, the same one the simulation used: cards from slots 2 and 4 became 1 and
    // 2, so the client's list agrees with the places in the battle log.
    result.dragons = cardRefs(ctx, opponentDeck);
    result.battleLog = std::move(battle.rows);
    result.battleWin = battle.playerWon ? 1 : 0;
    result.opponentId = opponent->id;
    if (battle.playerWon) {
        ++daily.win;
        ++daily.winStreak;
        ++user->winCount;
        // The reward's coins are paid for each win, its gems and items only when the win reaches
        // the target streak.
        result.coins = reward.coins;
        if (daily.winStreak >= targetStreak) {
            user->cash += reward.gems;
            for (int i = 0; i < 8; ++i) {
                user->items[i] += reward.items[i];
                result.items[i] = reward.items[i];
            }
        }
        if (revenge) {
            // A won revenge uses up the entry; a lost one leaves it for another try.
            ctx.store.removeRevenge(user->id, opponent->id);
            result.coins += kRevengeBonusCoins;
        }
        // Added after the revenge bonus, so the player's total and the coins reported in the
        // result agree.
        user->coins += result.coins;
        result.exp = kWinExp;
        if (!opponent->bot) {
            NewsItem item{0,          opponent->id, user->id,
                          user->name, user->level,  "You were beaten in the arena."};
            ctx.store.addNews(item);
        }
    } else {
        ++daily.lose;
        // One loss sends the player back to the start of the reward table for the rest of the
        // arena day.
        daily.winStreak = 0;
        ++user->loseCount;
        result.exp = kLoseExp;
    }
    result.isLevelup = rules::addUserExp(*user, result.exp, ctx.now) ? 1 : 0;
    ctx.store.recordArenaBattle(user->id, opponent->id, battle.playerWon ? user->id : opponent->id, ctx.now);
    // Saving comes before writing because writeUser shows the user in memory, and the client
    // should not be shown a result that was not stored.
    if (!ctx.store.saveDaily(daily) || !saveUser(ctx, *user)) return Outcome::fail("Cannot save the battle");
    writeUser(ctx, out, *user);
    writeCards(ctx, out, user->id);
    packets::doMission(out, result);
    packets::arenaDaily(out, daily);
    // The reward popup takes the coins credited from the player's total, so a won revenge's bonus goes with
    // them.
    ArenaReward credited = reward;
    if (battle.playerWon) credited.coins = result.coins;
    packets::arenaReward(out, credited, targetStreak);
    return Outcome::ok();
}

}  // namespace

Outcome getArenaList(Context& ctx, const Fields& f, JsonOut& out) {
    std::optional<User> user = playerById(ctx, f.number(0));
    if (!user) return Outcome::fail("Unknown player");
    if (user->level < rules::kArenaLevel) return Outcome::fail("You can Enter from level 10");
    int low = std::max(rules::kArenaLevel, user->level - kLevelWindow);
    int high = user->level + kLevelWindow;
    std::vector<User> found = ctx.store.arenaCandidates(user->id, low, high, kListSize);
    if (static_cast<int>(found.size()) < kListSize) {
        addBots(ctx, user->level, kListSize - static_cast<int>(found.size()));
        // Searched again instead of appending the new bots, so they pass the same selection as
        // other candidates. The list can still be short if bots could not be stored.
        found = ctx.store.arenaCandidates(user->id, low, high, kListSize);
    }
    std::vector<packets::Opponent> opponents;
    for (const User& u : found) opponents.push_back({u, deckRefs(ctx, u.id)});
    std::vector<packets::Opponent> revengers;
    // An entry whose user is no longer in the store is passed over.
    for (int id : ctx.store.revengeList(user->id))
        if (std::optional<User> u = ctx.store.userById(id)) revengers.push_back({*u, deckRefs(ctx, id)});

    ArenaDaily daily = ctx.store.dailyOf(user->id, rules::arenaDay(ctx.now));
    int targetStreak = 0;
    const ArenaReward& reward = rewardTarget(ctx, daily.winStreak, &targetStreak);
    writeUser(ctx, out, *user);
    writeCards(ctx, out, user->id);
    packets::arenaList(out, "arena_packet", opponents);
    packets::arenaList(out, "revenge_packet", revengers);
    packets::arenaDaily(out, daily);
    packets::arenaReward(out, reward, targetStreak);
    return Outcome::ok();
}

Outcome startBattle(Context& ctx, const Fields& f, JsonOut& out) {
    return fight(ctx, f, out, false);
}

Outcome startRevenge(Context& ctx, const Fields& f, JsonOut& out) {
    return fight(ctx, f, out, true);
}

// An entry needs a recorded loss to that opponent, can stand on the list once, and must fit under
// kRevengeLimit. The entry made here is what startRevenge later asks for and a won revenge
// removes.
Outcome addUserRevenge(Context& ctx, const Fields& f, JsonOut& out) {
    std::optional<User> user = playerById(ctx, f.number(0));
    if (!user) return Outcome::fail("Unknown player");
    int opponentId = f.number(1);
    if (opponentId == user->id || !ctx.store.userById(opponentId)) return Outcome::fail("Unknown opponent");
    if (!ctx.store.lostTo(user->id, opponentId)) return Outcome::fail("You have not lost to this player");
    if (ctx.store.inRevengeList(user->id, opponentId)) return Outcome::refuse("Already on your black list.");
    if (static_cast<int>(ctx.store.revengeList(user->id).size()) >= rules::kRevengeLimit)
        return Outcome::refuse("Your black list is full.");
    if (!ctx.store.addRevenge(user->id, opponentId)) return Outcome::fail("Cannot add to the black list");
    writeUser(ctx, out, *user);
    return Outcome::ok();
}

}  // namespace server::handlers
