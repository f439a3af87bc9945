/*
 * Turns two card lists into the setup that log rows are resolved against. Each list is laid out by
 * place first, then every place yields a real flag and a strength. The place arrays only point at
 * the packets and do not retain them.
 */
#include "Classes/Battle/BattleSides.h"

#include "Classes/Protocol/DragonPacket.h"

namespace battle {

Places cardsByPlace(const engine::Vector<DragonPacket*>& cards) {
    Places places{};
    for (DragonPacket* card : cards) {
        const int slot = card ? card->slot_num : 0;
        // A null card was given slot 0, so this range test drops it before it can index the array.
        if (slot < 1 || slot > kPlaces || places[static_cast<size_t>(slot - 1)]) continue;
        places[static_cast<size_t>(slot - 1)] = card;
    }
    return places;
}

double fullStrength(const DragonPacket* card) {
    if (!card || card->dragon_id == 0) return 0;
    return (card->origin_strength + card->increase_strength) * card->enhance_ratio;
}

SideSetup sideOf(int owner, const Places& places) {
    SideSetup side;
    side.owner = owner;
    for (size_t place = 0; place < places.size(); ++place) {
        // A packet with dragon_id 0 occupies its place but counts as empty.
        side.real[place] = places[place] && places[place]->dragon_id != 0;
        side.strength[place] = fullStrength(places[place]);
    }
    return side;
}

BattleSetup setupOf(int userId, const engine::Vector<DragonPacket*>& deck, int opponentId,
                    const engine::Vector<DragonPacket*>& opponents) {
    BattleSetup setup;
    setup.player = sideOf(userId, cardsByPlace(deck));
    setup.opponent = sideOf(opponentId, cardsByPlace(opponents));
    return setup;
}

}  // namespace battle
