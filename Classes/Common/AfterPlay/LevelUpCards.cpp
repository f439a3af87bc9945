/*
 * Collects the slotted cards of the current list that are marked as levelled up and pairs them
 * with the cards at the same positions in the origin list. Both containers grow together, so one
 * index names the same card in each.
 */
#include "Classes/Common/AfterPlay/LevelUpCards.h"

#include "Classes/Protocol/DragonPacket.h"
#include "Classes/Protocol/ListPackets.h"

void LevelUpCards::clear() {
    _after.clear();
    _before.clear();
}

void LevelUpCards::rebuild(const DragonListPacket* current, const DragonListPacket* origin) {
    clear();
    if (!current) return;
    const size_t originCount = origin ? origin->list.size() : 0;
    for (size_t i = 0; i < current->list.size(); ++i) {
        DragonPacket* card = current->list.at(i);
        if (card->slot_num == 0 || card->is_levelup == 0) continue;
        _after.pushBack(card->clone());
        // A null is stored too when the origin list is shorter, which keeps the indexes aligned.
        _before.emplace_back(i < originCount ? origin->list.at(i) : nullptr);
    }
}

DragonPacket* LevelUpCards::after(size_t index) const {
    return index < _after.size() ? _after.at(index) : nullptr;
}

DragonPacket* LevelUpCards::before(size_t index) const {
    return index < _before.size() ? _before[index].get() : nullptr;
}

bool LevelUpCards::levelRose(size_t index) const {
    const DragonPacket* now = after(index);
    const DragonPacket* then = before(index);
    return now && (!then || then->level < now->level);
}
