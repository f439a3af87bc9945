#pragma once

#include <array>
#include <string>
#include <vector>

#include "server/handlers/Context.h"

namespace server {

// One summon offer: what it costs, how many cards it deals and the odds of each start rank.
struct SummonOffer {
    const char* name;   // "build1" .. "build6"
    int payloadAmount;  // the second payload field the client sends for this offer
    int item;           // 4..6 for chips, 0 when paid with gems
    int price;
    int cards;
    std::array<int, 5> firstOdds;  // weights of ranks 1..5 for the first card
    std::array<int, 5> otherOdds;  // and for the others
    const char* shortMessage;
};

const SummonOffer* summonOffer(const std::string& name);
bool roomFor(Context& ctx, const User& user, int cards);
// Draws and stores the offer's cards (advancing the user's random stream; the caller saves the user).
std::vector<Card> dealSummon(Context& ctx, User& user, const SummonOffer& offer);

}  // namespace server
