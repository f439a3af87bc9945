#pragma once

#include <span>

#include "Classes/Protocol/Endpoints.h"

class UserPacket;

// The five summon offers in the order the list shows them, and the checks made before one is sent.
namespace SummonOffers {

enum class Purse { kGems, kBronze, kSilver, kGold };

struct Offer {
    const char* picture;
    const char* costIcon;
    const char* costText;
    float costIconScale;
    const char* description;
    int extraRoom;  // the card count plus this must stay below the limit (gem offers bring several cards)
    Purse purse;
    int price;  // the purse must hold at least this
    Endpoint endpoint;
};

enum class Verdict { kSend, kCardsExceeded, kNotEnoughChips, kNotEnoughGems };

std::span<const Offer> all();
// Room first, then the purse.
Verdict check(const Offer& offer, const UserPacket& user, int cardCount);
// "Not Enough of Bronze Chip." and its kin; empty for gems.
const char* shortOfChips(Purse purse);

constexpr const char* kCardsExceeded = "Cards exceeded.\nPlease sell your cards.";
constexpr const char* kNotEnoughGems = "Not Enough Gems.\nDo you want tot buy gems?";

}  // namespace SummonOffers
