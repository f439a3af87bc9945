/*
 * Holds the summon offers as a table and decides whether the player may send one. An offer names a
 * purse, and a second table maps that purse to the user field holding its balance and to the
 * message for a shortage. check reads both tables and returns a verdict without changing the user.
 */
#include "Classes/Summon/SummonOffers.h"

#include "Classes/Protocol/UserPacket.h"

namespace SummonOffers {

namespace {

constexpr const char* kRareOrAbove = "Always able to obtain rare or above rank cards!";
constexpr float kChipScale = 0.3f;
constexpr float kCashScale = 0.4f;

// The cost text is what the list shows and the price is what check compares, so the two must
// change together.
constexpr Offer kOffers[] = {
    {"summon_5.png", "c_cash.png", "12", kCashScale, kRareOrAbove, 2, Purse::kGems, 12,
     Endpoint::kUpdateDragonBuild6},
    {"summon_4.png", "c_cash.png", "5", kCashScale, kRareOrAbove, 2, Purse::kGems, 5,
     Endpoint::kUpdateDragonBuild5},
    {"summon_3.png", "gold_chip.png", "1", kChipScale, "Able to obtain special or above rank cards!", 0,
     Purse::kGold, 1, Endpoint::kUpdateDragonBuild3},
    {"summon_2.png", "silver_chip.png", "1", kChipScale, "Able to obtain higher than normal rank cards!", 0,
     Purse::kSilver, 1, Endpoint::kUpdateDragonBuild2},
    {"summon_1.png", "bronze_chip.png", "1", kChipScale, "Able to obtain normal or above rank cards!", 0,
     Purse::kBronze, 1, Endpoint::kUpdateDragonBuild1},
};

struct PurseRow {
    Purse purse;
    // A pointer to the balance field, which lets one comparison in check serve all the purses.
    int UserFields::*held;
    const char* shortMessage;
};
constexpr PurseRow kPurses[] = {
    {Purse::kGems, &UserFields::cash, ""},
    {Purse::kBronze, &UserFields::item_4, "Not Enough of Bronze Chip."},
    {Purse::kSilver, &UserFields::item_5, "Not Enough of Silver Chip."},
    {Purse::kGold, &UserFields::item_6, "Not Enough of Gold Chip."},
};

const PurseRow& rowOf(Purse purse) {
    for (const PurseRow& row : kPurses)
        if (row.purse == purse) return row;
    return kPurses[0];
}

}  // namespace

std::span<const Offer> all() {
    return kOffers;
}

Verdict check(const Offer& offer, const UserPacket& user, int cardCount) {
    // With a limit of 50 and an extra room of 2, 47 cards pass (49) and 48 are refused (50).
    if (cardCount + offer.extraRoom >= user.card_limit) return Verdict::kCardsExceeded;
    if (user.*(rowOf(offer.purse).held) >= offer.price) return Verdict::kSend;
    // Gems get their own verdict, which is why their row carries no shortage message.
    return offer.purse == Purse::kGems ? Verdict::kNotEnoughGems : Verdict::kNotEnoughChips;
}

const char* shortOfChips(Purse purse) {
    return rowOf(purse).shortMessage;
}

}  // namespace SummonOffers
