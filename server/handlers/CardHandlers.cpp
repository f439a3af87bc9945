/*
 * Changes the cards a player owns by combining, evolving, enhancing, restoring and selling them.
 * Each handler loads the player, looks cards up by owner and id, and checks the amount sent by the
 * client against its own rules or tables. The operations on a base card keep its old state beside
 * the changed copy and end in one shared answer that saves the player and writes both states.
 * Selling has no base card and writes its own answer. Potions are taken from the user's items:
 * index 0 for combining, 1 for evolving and 2 for enhancing.
 */
#include <algorithm>

#include "server/game/JsonOut.h"
#include "server/game/Rules.h"
#include "server/handlers/Endpoints.h"
#include "server/http/Envelope.h"

namespace server::handlers {

namespace {

constexpr int kCombineSlots = 5;  // the base, then four ingredients
const char* const kLastDeckCard = "You must have at least one card!";

// The answer every card operation gives: the player, the cards, the base before and after.
Outcome answerOperation(Context& ctx, User& user, const Card& before, const Card& after, JsonOut& out) {
    // The changed card must be in the store before this is called: writeCards reads the cards back
    // from there, while the player and the two dragons written here come from memory.
    if (!saveUser(ctx, user)) return Outcome::fail("Cannot save the player");
    writeUser(ctx, out, user);
    writeCards(ctx, out, user.id);
    packets::dragon(out, "origin_dragon", cardRef(ctx, before));
    packets::dragon(out, "current_dragon", cardRef(ctx, after));
    return Outcome::ok();
}

// The slot list "base::ing1::ing2::ing3::ing4::" with empty places; nullopt when a place is not a number.
std::optional<std::vector<int>> parseSlots(const std::string& text) {
    // An empty place becomes 0 so the others keep their position: "7::::9::::::" gives 7, 0, 9, 0,
    // 0.
    std::vector<std::string> parts = splitFields(text);
    std::vector<int> slots;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].empty()) {
            // The closing "::" can leave an empty part beyond the fifth place, which is ignored; a
            // number there is refused.
            if (i < kCombineSlots) slots.push_back(0);
            continue;
        }
        std::optional<int> id = parseInt(parts[i]);
        // An id of 0 is refused because 0 marks an empty place in the result.
        if (!id || *id <= 0 || i >= kCombineSlots) return std::nullopt;
        slots.push_back(*id);
    }
    // Short texts are padded to five places, so callers can read the base at index 0 without
    // checking the size.
    slots.resize(kCombineSlots, 0);
    return slots;
}

// "[12,15]" into its ids; nullopt for anything else.
std::optional<std::vector<int>> parseIdList(const std::string& text) {
    // The shortest list is one digit in brackets, so "[]" is refused.
    if (text.size() < 3 || text.front() != '[' || text.back() != ']') return std::nullopt;
    std::vector<int> ids;
    std::string inner = text.substr(1, text.size() - 2);
    size_t start = 0;
    // For "12,15" the pieces start at 0 and 3, and start then becomes 6, past the length of 5,
    // which ends the loop. The <= makes the empty piece after a trailing comma get looked at too.
    while (start <= inner.size()) {
        size_t comma = inner.find(',', start);
        if (comma == std::string::npos) comma = inner.size();
        std::optional<int> id = parseInt(inner.substr(start, comma - start));
        if (!id || *id <= 0) return std::nullopt;
        ids.push_back(*id);
        start = comma + 1;
    }
    return ids;
}

// Works on its own copy, since sorting brings equal ids together but loses the caller's order.
// Without this check one card could be counted twice in an operation.
bool distinct(std::vector<int> ids) {
    std::sort(ids.begin(), ids.end());
    return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
}

}  // namespace

Outcome combineCards(Context& ctx, const Fields& f, JsonOut& out) {
    std::optional<User> user = playerById(ctx, f.number(0));
    if (!user) return Outcome::fail("Unknown player");
    std::optional<std::vector<int>> slots = parseSlots(f.text(2));
    if (!slots || (*slots)[0] == 0) return Outcome::fail("No base card");
    std::vector<int> ids;
    // Closes up the empty places. The base stays at index 0 because its place was just found to be
    // filled, and the ingredients follow from index 1.
    for (int id : *slots)
        if (id) ids.push_back(id);
    if (ids.size() < 2 || !distinct(ids)) return Outcome::fail("Bad ingredients");

    std::optional<Card> base = ctx.store.cardOf(user->id, ids[0]);
    if (!base) return Outcome::fail("Not your card");
    const CardKind* baseKind = ctx.catalogue.kind(base->dragonId);
    if (!baseKind || base->skillLevel >= rules::kMaxSkillLevel)
        return Outcome::fail("Skill is at its top level");
    int potions = 0;
    int skillExp = 0;
    for (size_t i = 1; i < ids.size(); ++i) {
        std::optional<Card> ingredient = ctx.store.cardOf(user->id, ids[i]);
        const CardKind* kind = ingredient ? ctx.catalogue.kind(ingredient->dragonId) : nullptr;
        if (!kind) return Outcome::fail("Not your card");
        if (ingredient->slotNum != 0) return Outcome::fail("Cards in a slot cannot be used");
        // Each ingredient costs as many potions as its start rank, so ranks 2 and 3 together cost
        // 5. The base adds nothing to the price.
        potions += kind->startRank;
        // An ingredient's worth grows with its own skill level: at level 3 it gives three times
        // the growth factor of its start rank.
        skillExp += rules::growthFactor(kind->startRank) * ingredient->skillLevel;
        ctx.store.deleteCard(user->id, ingredient->id);
    }
    if (f.number(1) != potions) return Outcome::fail("Wrong potion count");
    if (user->items[0] < potions) return Outcome::fail("Not enough combine potions");
    user->items[0] -= potions;
    // A copy, because the answer also needs the base as it was before.
    Card after = *base;
    rules::addSkillExp(after, *baseKind, skillExp);
    ctx.store.saveCard(after);
    return answerOperation(ctx, *user, *base, after, out);
}

Outcome evolveCard(Context& ctx, const Fields& f, JsonOut& out) {
    std::optional<User> user = playerById(ctx, f.number(0));
    if (!user) return Outcome::fail("Unknown player");
    std::optional<Card> base = ctx.store.cardOf(user->id, f.number(2));
    std::optional<Card> ingredient = ctx.store.cardOf(user->id, f.number(3));
    // The two ids must differ, as the ingredient is deleted while the base is saved with a new
    // star.
    if (!base || !ingredient || base->id == ingredient->id) return Outcome::fail("Not your cards");
    const CardKind* baseKind = ctx.catalogue.kind(base->dragonId);
    const CardKind* kind = ctx.catalogue.kind(ingredient->dragonId);
    if (!baseKind || !kind || baseKind->family != kind->family)
        return Outcome::fail("Cards of different families");
    if (base->starCount >= baseKind->totalStarCount) return Outcome::fail("All stars are earned");
    // The game offers deck cards as evolve ingredients too (unlike combine and sell); such a card leaves its
    // slot with it, but never the last card of the deck, which the lobby keeps the player from emptying.
    if (ingredient->slotNum != 0 && deckOf(ctx, user->id).size() <= 1) return Outcome::refuse(kLastDeckCard);
    // Equal values pass; a base worth less than its ingredient is refused, so the more valuable
    // card is the one kept.
    if (rules::cardValue(*baseKind, *base) < rules::cardValue(*kind, *ingredient))
        return Outcome::fail("Base card's rank must be higher than ingredient card.");
    // The price depends on the ingredient alone: start rank 3 costs 6 potions, whatever the base
    // is.
    int potions = 2 * kind->startRank;
    if (f.number(1) != potions) return Outcome::fail("Wrong potion count");
    if (user->items[1] < potions) return Outcome::fail("Not enough evolve potions");
    user->items[1] -= potions;
    ctx.store.deleteCard(user->id, ingredient->id);
    Card after = *base;
    ++after.starCount;
    ctx.store.saveCard(after);
    return answerOperation(ctx, *user, *base, after, out);
}

Outcome enhanceCard(Context& ctx, const Fields& f, JsonOut& out) {
    std::optional<User> user = playerById(ctx, f.number(0));
    if (!user) return Outcome::fail("Unknown player");
    std::optional<Card> base = ctx.store.cardOf(user->id, f.number(2));
    const CardKind* kind = base ? ctx.catalogue.kind(base->dragonId) : nullptr;
    if (!kind) return Outcome::fail("Not your card");
    if (base->enhanceCount >= rules::kMaxEnhanceCount) return Outcome::fail("Fully enhanced");
    int potions = f.number(1);
    // The row is found by start rank, the next level and the potions offered, so the count sent by
    // the client helps select the odds, and a count with no row is refused.
    const EnhanceRow* row = ctx.catalogue.enhanceRow(kind->startRank, base->enhanceCount + 1, potions);
    if (!row) return Outcome::fail("Wrong potion count");
    if (user->items[2] < potions) return Outcome::fail("Not enough enhance potions");
    // Spent before the roll, so a failed attempt costs the same as a successful one.
    user->items[2] -= potions;
    Rng rng = rngFor(ctx, *user);
    Card after = *base;
    if (rng.chance(row->probability)) {
        after.enhanceCount = row->enhanceCount;
        // Equal counts mean there is nothing to restore, so a success also gives up the chance to
        // undo an earlier failure.
        after.lastEnhanceCount = after.enhanceCount;
        after.enhanceRatio = row->scale;
    } else {
        // A failure breaks one level of enhancement; a restore can bring it back.
        after.lastEnhanceCount = base->enhanceCount;
        // From level 4 this leaves count 3 and last count 4. At level 0 both stay 0, and
        // restoreCard finds nothing to bring back.
        after.enhanceCount = std::max(0, base->enhanceCount - 1);
        // Looked up for the lowered level, as row->scale belongs to the level that was not
        // reached.
        after.enhanceRatio = ctx.catalogue.enhanceScale(kind->startRank, after.enhanceCount);
    }
    ctx.store.saveCard(after);
    return answerOperation(ctx, *user, *base, after, out);
}

Outcome restoreCard(Context& ctx, const Fields& f, JsonOut& out) {
    std::optional<User> user = playerById(ctx, f.number(0));
    if (!user) return Outcome::fail("Unknown player");
    if (f.number(1) != rules::kRestorePrice) return Outcome::fail("Wrong price");
    std::optional<Card> base = ctx.store.cardOf(user->id, f.number(2));
    const CardKind* kind = base ? ctx.catalogue.kind(base->dragonId) : nullptr;
    if (!kind) return Outcome::fail("Not your card");
    // The last count is above the present one only after a failure, and just the latest failure is
    // remembered: two in a row from level 4 leave count 2 and last count 3, so a restore returns
    // to 3.
    if (base->lastEnhanceCount <= base->enhanceCount) return Outcome::fail("Nothing to restore");
    // The user's cash field holds the gems.
    if (user->cash < rules::kRestorePrice) return Outcome::fail("Not Enough Gems");
    user->cash -= rules::kRestorePrice;
    Card after = *base;
    // This makes the two counts equal, so a second restore is refused until another enhancement
    // fails.
    after.enhanceCount = base->lastEnhanceCount;
    after.enhanceRatio = ctx.catalogue.enhanceScale(kind->startRank, after.enhanceCount);
    ctx.store.saveCard(after);
    return answerOperation(ctx, *user, *base, after, out);
}

Outcome sellCards(Context& ctx, const Fields& f, JsonOut& out) {
    std::optional<User> user = playerById(ctx, f.number(0));
    if (!user) return Outcome::fail("Unknown player");
    std::optional<std::vector<int>> ids = parseIdList(f.text(2));
    if (!ids || !distinct(*ids)) return Outcome::fail("Bad card list");
    int total = 0;
    for (int id : *ids) {
        std::optional<Card> card = ctx.store.cardOf(user->id, id);
        const CardKind* kind = card ? ctx.catalogue.kind(card->dragonId) : nullptr;
        if (!kind) return Outcome::fail("Not your card");
        // Cards in a slot are refused outright, so selling cannot empty the deck and needs no
        // last-card check like the one in evolveCard.
        if (card->slotNum != 0) return Outcome::fail("Cards in a slot cannot be sold");
        // The price is worked out from the stored card and its kind; the client's own figure
        // serves only for comparison.
        total += rules::cardValue(*kind, *card);
        ctx.store.deleteCard(user->id, id);
    }
    if (total != f.number(1)) return Outcome::fail("Wrong sale value");
    user->coins += total;
    if (!saveUser(ctx, *user)) return Outcome::fail("Cannot save the player");
    writeUser(ctx, out, *user);
    // Reads the store again, so the sold cards are already gone from the list sent back.
    writeCards(ctx, out, user->id);
    return Outcome::ok();
}

}  // namespace server::handlers
