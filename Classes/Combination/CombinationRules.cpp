/*
 * Holds the card and potion rules of the combination pages as functions without state, which work
 * only on the cards, slots and table rows passed in. Card rules are looked up by tab, table rows
 * by rank and enhance count, and the remaining functions build the strings for requests and
 * labels. Rows handed out still belong to the table, so they may be used only as long as it lives.
 */
#include "Classes/Combination/CombinationRules.h"

#include "Classes/CommonUtil.h"
#include "Classes/Protocol/DragonPacket.h"
#include "Classes/Protocol/ListPackets.h"

namespace CombinationRules {

namespace {

constexpr int kMaxSkillLevel = 20;
constexpr int kMaxEnhanceCount = 10;

// One row per tab: what makes a card unusable there.
struct GreyRule {
    int tab;
    bool (*unusable)(const DragonPacket& card);
};
// The lambdas capture nothing, which is what lets them be stored as plain function pointers.
const GreyRule kGreyRules[] = {
    {kCombine, [](const DragonPacket& c) { return c.skill_level >= kMaxSkillLevel; }},
    {kEvolve, [](const DragonPacket& c) { return c.star_count == c.total_star_count; }},
    {kEnhance, [](const DragonPacket& c) { return c.enhance_count == kMaxEnhanceCount; }},
    {kSell, [](const DragonPacket& c) { return c.slot_num != 0; }},
};

// Exactly 100 %: a row of 99.99 % is still a gamble.
bool isCertain(const EnhancePacket& row) {
    return row.enhance_probability * 100 == 100;
}

}  // namespace

bool isChoosable(int tab, const DragonPacket& card) {
    for (const GreyRule& rule : kGreyRules)
        if (rule.tab == tab) return !rule.unusable(card);
    // A tab without a row greys out nothing.
    return true;
}

int combineCount(const std::vector<const DragonPacket*>& slots) {
    int count = 0;
    // Empty slots are null and are skipped: ranks 3, none and 2 behind the base give 5.
    for (size_t i = 1; i < slots.size(); ++i)
        if (slots[i]) count += slots[i]->start_rank;
    return count;
}

int evolveCount(const DragonPacket& ingredient) {
    return 2 * ingredient.start_rank;
}

std::string slotList(const std::vector<const DragonPacket*>& slots) {
    std::string out;
    // Runs over the fixed slot count, not the vector's size, so a short vector still yields five
    // separators: ids 100 and 201 alone give "100::201::::::::".
    for (size_t i = 0; i < kCombineSlots; ++i) {
        if (i < slots.size() && slots[i]) out += std::to_string(slots[i]->id);
        out += "::";
    }
    return out;
}

std::string saleList(const std::vector<int>& ids) {
    std::string out = "[";
    // The comma goes before every id but the first, and no ids give "[]".
    for (size_t i = 0; i < ids.size(); ++i) out += (i ? "," : "") + std::to_string(ids[i]);
    return out + "]";
}

bool sameFamily(const DragonPacket& a, const DragonPacket& b) {
    // Integer division drops the last digit: 120 and 129 both give 12, while 130 gives 13.
    return a.dragon_id / 10 == b.dragon_id / 10;
}

const EnhancePacket* enhanceRow(const EnhanceListPacket* table, int rank, int enhanceCount, int potions) {
    if (!table) return nullptr;
    for (const EnhancePacket* row : table->list) {
        if (row->rank == rank && row->enhance_count == enhanceCount && row->enhance_item_count == potions)
            return row;
    }
    return nullptr;
}

int certainPotions(const EnhanceListPacket* table, int rank, int enhanceCount) {
    if (!table) return 0;
    for (const EnhancePacket* row : table->list) {
        // Table order decides: the first certain row wins, even if a later one asks for fewer
        // potions.
        if (row->rank == rank && row->enhance_count == enhanceCount && isCertain(*row))
            return row->enhance_item_count;
    }
    return 0;
}

std::string probabilityText(const EnhancePacket& row) {
    return stringf("%2.1f%%", row.enhance_probability * 100);
}

std::string ratioText(const EnhancePacket& row) {
    return stringf("%2.2f", row.enhance_scale);
}

}  // namespace CombinationRules
