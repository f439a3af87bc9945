#pragma once

#include <string>
#include <vector>

class DragonPacket;
class EnhanceListPacket;
class EnhancePacket;

// What the combination pages decide on the client: which cards a page offers, how many potions a
// request asks for, and the slot and sale lists the requests carry. Every outcome is the server's.
namespace CombinationRules {

enum Tab { kCombine = 1, kEvolve = 2, kEnhance = 3, kSell = 4 };
constexpr int kCombineSlots = 5;  // the base, then four ingredients
constexpr int kMaxEnhancePotions = 10;
constexpr int kRestoreGems = 5;

// False for a card the page greys out: full skill (Combine), every star (Evolve), fully enhanced
// (Enhance), in a deck (Sell).
bool isChoosable(int tab, const DragonPacket& card);
// Potions of a combine: the sum of the ingredients' start ranks (slot 0 is the base and counts nothing).
int combineCount(const std::vector<const DragonPacket*>& slots);
// Potions of an evolve: twice the ingredient's start rank.
int evolveCount(const DragonPacket& ingredient);
// "100::201::::203::::": each of the five slots' card id (or nothing), each followed by "::".
std::string slotList(const std::vector<const DragonPacket*>& slots);
// "[12,15]": the ids in selection order.
std::string saleList(const std::vector<int>& ids);
// True when both cards are of one family (the ten kinds that share a picture).
bool sameFamily(const DragonPacket& a, const DragonPacket& b);

// The enhance table row for a card of the rank going to `enhanceCount` with `potions`; null when none.
const EnhancePacket* enhanceRow(const EnhanceListPacket* table, int rank, int enhanceCount, int potions);
// Potions of the first row that is certain (probability 100 %) for that rank and count; 0 without one.
int certainPotions(const EnhanceListPacket* table, int rank, int enhanceCount);
// "%2.1f%%" of the row's probability and "%2.2f" of its scale.
std::string probabilityText(const EnhancePacket& row);
std::string ratioText(const EnhancePacket& row);

}  // namespace CombinationRules
