/*
 * Holds the steps that request handlers share: finding and saving players, building decks,
 * creating and drawing cards, and writing the user and card packets. Handlers change a loaded user
 * in memory and then save it, which also stamps the time. Decks are built from stored cards and go
 * on to a battle simulation or into an answer; cards whose kind is not in the catalogue are left
 * out on the way.
 */
#include "server/handlers/Context.h"

#include <algorithm>

#include "server/game/JsonOut.h"
#include "server/game/Rules.h"
#include "server/http/Envelope.h"

namespace server {

// Text that is not a number reads as 0, the same as a sent 0. The index must be below the number
// of values.
int Fields::number(size_t i) const {
    return parseInt(values[i]).value_or(0);
}

// Bots are stored as users too, but count as unknown here, so they cannot be the acting player.
// Opponents are looked up through the store instead.
std::optional<User> playerById(Context& ctx, int userId) {
    std::optional<User> user = ctx.store.userById(userId);
    if (!user || user->bot) return std::nullopt;
    return user;
}

void touch(Context& ctx, User& user) {
    user.updatedAt = ctx.now;
}

bool saveUser(Context& ctx, User& user) {
    touch(ctx, user);
    return ctx.store.saveUser(user);
}

Rng rngFor(Context& ctx, User& user) {
    // Uses the present counter and then moves it on. The user must be saved afterwards, or the
    // next request repeats the same draws.
    return Rng::forRequest(ctx.seed, user.id, user.rngCounter++);
}

packets::UserExtras userExtras(Context& ctx, const User& user) {
    packets::UserExtras x;
    x.now = ctx.now;
    x.newsCount = ctx.store.newsCount(user.id);
    // A mission that is not in the catalogue leaves both types at their defaults.
    if (const MissionInfo* m = ctx.catalogue.mission(user.availableMission)) {
        x.missionType = m->type;
        x.missionSubType = m->subType;
    }
    return x;
}

void writeUser(Context& ctx, JsonOut& out, const User& user) {
    packets::user(out, user, userExtras(ctx, user));
}

packets::CardRef cardRef(Context& ctx, const Card& card) {
    return {card, ctx.catalogue.kind(card.dragonId)};
}

std::vector<packets::CardRef> cardRefs(Context& ctx, const std::vector<Card>& cards) {
    std::vector<packets::CardRef> out;
    for (const Card& c : cards) {
        packets::CardRef ref = cardRef(ctx, c);
        if (ref.kind) out.push_back(ref);  // a kind dropped from the catalogue is not shown
    }
    return out;
}

void writeCards(Context& ctx, JsonOut& out, int userId, const std::set<int>& levelled) {
    std::vector<Card> cards = ctx.store.cardsOf(userId);
    // Set anew for each card from the given ids, whatever the stored flag says.
    for (Card& c : cards) c.isLevelup = levelled.count(c.id) > 0;
    packets::dragonList(out, "dragon_packet", cardRefs(ctx, cards));
}

std::vector<Card> deckOf(Context& ctx, int userId) {
    std::vector<Card> deck;
    for (const Card& c : ctx.store.cardsOf(userId))
        if (c.slotNum >= 1 && c.slotNum <= 5 && ctx.catalogue.kind(c.dragonId)) deck.push_back(c);
    // Callers rely on slot order; fight, for example, numbers the opponent's cards by their index
    // here.
    std::stable_sort(deck.begin(), deck.end(),
                     [](const Card& a, const Card& b) { return a.slotNum < b.slotNum; });
    return deck;
}

BattleSide battleSide(Context& ctx, int owner, const std::vector<Card>& deck) {
    BattleSide side;
    side.owner = owner;
    for (const Card& c : deck) {
        const CardKind* kind = ctx.catalogue.kind(c.dragonId);
        if (!kind) continue;
        Fighter f;
        // Slots count from 1 and places from 0.
        f.place = c.slotNum - 1;
        f.kind = *kind;
        f.stats = rules::cardStats(*kind, c);
        f.skillChance = rules::skillChance(*kind, c);
        f.skillLevel = c.skillLevel;
        side.fighters.push_back(f);
    }
    return side;
}

Card dealCard(Context& ctx, int userId, const CardKind& kind) {
    Card card = rules::newCard(kind, userId);
    // The new id is put into the returned card, so the caller can refer to the stored one.
    card.id = ctx.store.insertCard(card);
    return card;
}

std::string identifier(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

const CardKind* drawKind(Context& ctx, Rng& rng, int rank) {
    // Steps down until a rank has kinds: asked for rank 4 with 4 and 3 empty, it draws from rank
    // 2. A rank of 9 starts at 5.
    for (int r = std::clamp(rank, 1, 5); r >= 1; --r) {
        const auto& kinds = ctx.catalogue.kindsOfRank(r);
        if (!kinds.empty())
            return kinds[static_cast<size_t>(rng.range(0, static_cast<int>(kinds.size()) - 1))];
    }
    // Last resort when no rank from the asked one down has a kind: the catalogue's first, whatever
    // its rank. Null means the catalogue is empty.
    return ctx.catalogue.kinds().empty() ? nullptr : &ctx.catalogue.kinds().front();
}

}  // namespace server
