/*
 * Deals cards for six fixed offers, each a row of one table. An endpoint names its row to a shared
 * routine, which checks the player, the amount sent, the room and the purse, takes the price,
 * deals the cards and saves the player before it writes the answer. Lookup, room check and dealing
 * stand outside that routine, so the receipt handler can deal an offer's cards without taking
 * chips or gems for them.
 */
#include "server/game/JsonOut.h"
#include "server/game/Rules.h"
#include "server/handlers/Endpoints.h"
#include "server/handlers/Summon.h"

namespace server {

namespace {

const SummonOffer kOffers[] = {
    {"build1", 1, 4, 1, 1, {70, 25, 5, 0, 0}, {70, 25, 5, 0, 0}, "Not Enough of Bronze Chip."},
    {"build2", 1, 5, 1, 1, {0, 75, 20, 5, 0}, {0, 75, 20, 5, 0}, "Not Enough of Silver Chip."},
    {"build3", 1, 6, 1, 1, {0, 60, 30, 8, 2}, {0, 60, 30, 8, 2}, "Not Enough of Gold Chip."},
    {"build4", 10, 0, 10, 2, {0, 0, 70, 25, 5}, {0, 0, 70, 25, 5}, "Not Enough Gems."},
    {"build5", 5, 0, 5, 3, {0, 0, 80, 17, 3}, {70, 25, 5, 0, 0}, "Not Enough Gems."},
    {"build6", 12, 0, 12, 3, {0, 0, 60, 30, 10}, {0, 0, 60, 30, 10}, "Not Enough Gems."},
};

// Takes the weights off a roll one by one until it is at or below 0. With {70, 25, 5, 0, 0} a roll
// of 71 leaves 1 after rank 1 and -24 after rank 2, so the answer is 2. The loop passes over a
// rank of weight 0, since the roll is still above 0 at its turn.
int drawRank(Rng& rng, const std::array<int, 5>& odds) {
    int total = 0;
    for (int w : odds) total += w;
    int roll = rng.range(1, std::max(1, total));
    for (int r = 0; r < 5; ++r) {
        roll -= odds[r];
        if (roll <= 0) return r + 1;
    }
    return 1;
}

Outcome summon(Context& ctx, const Fields& f, JsonOut& out, const char* name) {
    // Dereferenced without a check because the six endpoints pass names that stand in kOffers; a
    // new endpoint needs its row there first.
    const SummonOffer& offer = *summonOffer(name);
    std::optional<User> user = playerById(ctx, f.number(0));
    if (!user) return Outcome::fail("Unknown player");
    if (f.number(1) != offer.payloadAmount) return Outcome::fail("Bad summon amount");
    if (!roomFor(ctx, *user, offer.cards)) return Outcome::refuse("Cards exceeded.\nPlease sell your cards.");
    // Items are numbered from 1, so build1's chip, item 4, lies in items[3]. The reference lets
    // the subtraction below reach the user.
    int& purse = offer.item ? user->items[offer.item - 1] : user->cash;
    if (purse < offer.price) return Outcome::refuse(offer.shortMessage);
    purse -= offer.price;
    std::vector<Card> dealt = dealSummon(ctx, *user, offer);
    // An empty deal skips the save, so the price taken from this copy of the user is not stored.
    if (dealt.empty() || !saveUser(ctx, *user)) return Outcome::fail("Cannot deal the cards");
    writeUser(ctx, out, *user);
    writeCards(ctx, out, user->id);
    packets::dragonList(out, "build_packet", cardRefs(ctx, dealt));
    return Outcome::ok();
}

}  // namespace

const SummonOffer* summonOffer(const std::string& name) {
    for (const SummonOffer& offer : kOffers)
        if (name == offer.name) return &offer;
    return nullptr;
}

bool roomFor(Context& ctx, const User& user, int cards) {
    return static_cast<int>(ctx.store.cardsOf(user.id).size()) + cards <= rules::cardLimit(user.level);
}

std::vector<Card> dealSummon(Context& ctx, User& user, const SummonOffer& offer) {
    Rng rng = rngFor(ctx, user);
    std::vector<Card> dealt;
    for (int i = 0; i < offer.cards; ++i) {
        const CardKind* kind = drawKind(ctx, rng, drawRank(rng, i == 0 ? offer.firstOdds : offer.otherOdds));
        if (!kind) return {};
        dealt.push_back(dealCard(ctx, user.id, *kind));
    }
    return dealt;
}

namespace handlers {
Outcome summon1(Context& c, const Fields& f, JsonOut& o) {
    return summon(c, f, o, "build1");
}
Outcome summon2(Context& c, const Fields& f, JsonOut& o) {
    return summon(c, f, o, "build2");
}
Outcome summon3(Context& c, const Fields& f, JsonOut& o) {
    return summon(c, f, o, "build3");
}
Outcome summon4(Context& c, const Fields& f, JsonOut& o) {
    return summon(c, f, o, "build4");
}
Outcome summon5(Context& c, const Fields& f, JsonOut& o) {
    return summon(c, f, o, "build5");
}
Outcome summon6(Context& c, const Fields& f, JsonOut& o) {
    return summon(c, f, o, "build6");
}
}  // namespace handlers

}  // namespace server
