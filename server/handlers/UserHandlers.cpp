/*
 * Answers requests about a player's own account: reloading it, news, card slots, potions, store
 * receipts and refills. A handler loads the player by the first field and fails if there is none,
 * checks the other fields, and changes its own copy of the user, which must be saved for the
 * change to last. Cards, news and receipts go to the store directly instead. Answers are written
 * after the saves, except the news list, which is written before it is marked as seen.
 */
#include "server/game/JsonOut.h"
#include "server/game/Rules.h"
#include "server/handlers/Endpoints.h"
#include "server/handlers/Summon.h"

namespace server::handlers {

Outcome reload(Context& ctx, const Fields& f, JsonOut& out) {
    std::optional<User> user = playerById(ctx, f.number(0));
    if (!user) return Outcome::fail("Unknown player");
    writeUser(ctx, out, *user);
    writeCards(ctx, out, user->id);
    return Outcome::ok();
}

Outcome getUserNews(Context& ctx, const Fields& f, JsonOut& out) {
    std::optional<User> user = playerById(ctx, f.number(0));
    if (!user) return Outcome::fail("Unknown player");
    packets::news(out, ctx.store.newsOf(user->id));
    // Opened news stays in the list but no longer opens the news popup at the next lobby visit.
    if (!ctx.store.markNewsSeen(user->id)) return Outcome::fail("Cannot save the news");
    return Outcome::ok();
}

Outcome deleteUserNews(Context& ctx, const Fields& f, JsonOut& out) {
    std::optional<User> user = playerById(ctx, f.number(0));
    if (!user) return Outcome::fail("Unknown player");
    if (!ctx.store.deleteNews(user->id, f.number(1))) return Outcome::fail("No such news");
    writeUser(ctx, out, *user);
    writeCards(ctx, out, user->id);
    return Outcome::ok();
}

Outcome updateUserReview(Context& ctx, const Fields& f, JsonOut&) {
    std::optional<User> user = playerById(ctx, f.number(0));
    if (!user) return Outcome::fail("Unknown player");
    // A repeated request sets the same 1 again and succeeds too. No user data goes into the
    // answer.
    user->review = 1;
    return saveUser(ctx, *user) ? Outcome::ok() : Outcome::fail("Cannot save the player");
}

// Puts the card whose id is in field 1 into the slot in field 2, where 0 takes it out. A card
// already there gets the moved card's old slot, so a move from slot 1 to an occupied slot 3 sends
// the other card to 1.
Outcome updateDragonSlot(Context& ctx, const Fields& f, JsonOut& out) {
    std::optional<User> user = playerById(ctx, f.number(0));
    if (!user) return Outcome::fail("Unknown player");
    int slot = f.number(2);
    if (slot < 0 || slot > rules::slotSize(user->level)) return Outcome::fail("That slot is not open");
    std::vector<Card> cards = ctx.store.cardsOf(user->id);
    Card* card = nullptr;
    Card* occupant = nullptr;
    int placed = 0;
    // card and occupant point into this vector, so it must not grow or be reordered until both
    // cards are saved.
    for (Card& c : cards) {
        if (c.id == f.number(1)) card = &c;
        if (c.slotNum > 0) ++placed;
    }
    if (!card) return Outcome::fail("Not your card");
    // Leaving out the card itself lets it be put into the slot it already holds without becoming
    // its own occupant.
    for (Card& c : cards)
        if (slot > 0 && c.slotNum == slot && &c != card) occupant = &c;
    // placed includes the card being taken out, so a count of 1 means it is the last one in a
    // slot.
    if (slot == 0 && card->slotNum > 0 && placed < 2)
        return Outcome::fail("At least one card must stay in a slot");
    if (occupant) {
        // Must run before card->slotNum is overwritten below, as it needs the old slot. If the
        // card came from slot 0, the occupant is taken out.
        occupant->slotNum = card->slotNum;  // the two cards change places
        ctx.store.saveCard(*occupant);
    }
    card->slotNum = slot;
    ctx.store.saveCard(*card);
    writeCards(ctx, out, user->id);
    return Outcome::ok();
}

Outcome buyItems(Context& ctx, const Fields& f, JsonOut& out) {
    std::optional<User> user = playerById(ctx, f.number(0));
    if (!user) return Outcome::fail("Unknown player");
    const PotionProduct* product = ctx.catalogue.potion(f.text(1));
    if (!product) return Outcome::fail("Unknown product");
    int& purse = product->paidWithCash ? user->cash : user->coins;
    if (purse < product->price)
        return Outcome::fail(product->paidWithCash ? "Not Enough Gems" : "Not Enough Coins");
    purse -= product->price;
    // Item numbers start at 1: a product for item 7 adds to items[6], the potion that fillEnergy
    // spends.
    user->items[product->item - 1] += product->amount;
    if (!saveUser(ctx, *user)) return Outcome::fail("Cannot save the player");
    writeUser(ctx, out, *user);
    return Outcome::ok();
}

Outcome verifyReceipt(Context& ctx, const Fields& f, JsonOut& out) {
    std::optional<User> user = playerById(ctx, f.number(0));
    if (!user) return Outcome::fail("Unknown player");
    const std::string& productId = f.text(1);
    const std::string& receiptId = f.text(2);
    if (receiptId.empty()) return Outcome::fail("Empty receipt");
    if (std::optional<Store::Receipt> seen = ctx.store.receipt(receiptId)) {
        // Credited before: confirm again so the device can drop it from its cache, but credit nothing.
        if (seen->userId != user->id || seen->productId != productId)
            return Outcome::fail("Receipt mismatch");
        writeUser(ctx, out, *user);
        writeCards(ctx, out, user->id);
        return Outcome::ok();
    }
    const StoreProduct* product = ctx.catalogue.storeProduct(productId);
    if (!product) return Outcome::fail("Unknown product");
    std::vector<Card> dealt;
    // A product may name a summon offer, whose cards are dealt here without the offer's price or
    // amount check. An empty name means the product brings no cards.
    if (!product->summon.empty()) {
        const SummonOffer* offer = summonOffer(product->summon);
        if (!offer) return Outcome::fail("Unknown summon offer");
        // A refusal here comes before the receipt is recorded, so the same receipt can be sent
        // again once the player has sold cards.
        if (!roomFor(ctx, *user, offer->cards))
            return Outcome::refuse("Cards exceeded.\nPlease sell your cards.");
        dealt = dealSummon(ctx, *user, *offer);
    }
    user->coins += product->coins;
    user->cash += product->cash;
    for (int i = 0; i < 8; ++i) user->items[i] += product->items[i];
    // The || stops at a failed addReceipt, so the credit is not saved for a receipt that was not
    // recorded.
    if (!ctx.store.addReceipt(receiptId, user->id, productId, ctx.now) || !saveUser(ctx, *user))
        return Outcome::fail("Cannot credit the receipt");
    writeUser(ctx, out, *user);
    writeCards(ctx, out, user->id);
    if (!product->summon.empty()) packets::dragonList(out, "build_packet", cardRefs(ctx, dealt));
    return Outcome::ok();
}

Outcome fillEnergy(Context& ctx, const Fields& f, JsonOut& out) {
    std::optional<User> user = playerById(ctx, f.number(0));
    if (!user) return Outcome::fail("Unknown player");
    if (f.number(1) != rules::kMaxEnergy) return Outcome::fail("Bad refill amount");
    if (user->items[6] <= 0) return Outcome::fail("No energy potion");
    // Checked before the potion is taken, so a player whose energy is full at ctx.now keeps it.
    if (rules::energyPoint(*user, ctx.now) >= rules::kMaxEnergy) return Outcome::fail("Energy is full");
    --user->items[6];
    rules::fillEnergy(*user, ctx.now);
    if (!saveUser(ctx, *user)) return Outcome::fail("Cannot save the player");
    writeUser(ctx, out, *user);
    return Outcome::ok();
}

// Takes the same steps as fillEnergy with item 8, in items[7], as the potion: the field must equal
// the maximum, a potion must be left and the points must be below the maximum. A failed check
// returns before the user is changed.
Outcome fillBattle(Context& ctx, const Fields& f, JsonOut& out) {
    std::optional<User> user = playerById(ctx, f.number(0));
    if (!user) return Outcome::fail("Unknown player");
    if (f.number(1) != rules::kMaxBattlePoints) return Outcome::fail("Bad refill amount");
    if (user->items[7] <= 0) return Outcome::fail("No battle potion");
    if (rules::battlePoint(*user, ctx.now) >= rules::kMaxBattlePoints)
        return Outcome::fail("Battle points are full");
    --user->items[7];
    rules::fillBattlePoints(*user, ctx.now);
    if (!saveUser(ctx, *user)) return Outcome::fail("Cannot save the player");
    writeUser(ctx, out, *user);
    return Outcome::ok();
}

}  // namespace server::handlers
