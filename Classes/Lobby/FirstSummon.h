#pragma once

#include "Classes/Lobby/LobbyPart.h"
#include "Classes/Lobby/SummonShow.h"

class CommonView;

// The summon shown over the lobby: a new player's first cards and the cards of an event summon. When
// the last new card is closed and the player still had no first card, the server is told
// ("%s/login/checkNewDragon") and the lobby bar appears.
class FirstSummon : private LobbyPart {
public:
    explicit FirstSummon(CommonLayer* layer);

    void start(const engine::Vector<DragonPacket*>& cards);
    void summonAnimation();
    void showDragonPopup(int index);
    void onResponseGetDragon(const Response& response);

    const engine::Vector<DragonPacket*>& getCards() const { return _show.getCards(); }

private:
    CommonView* view() const;
    void finish();
    void requestCheckNewDragon();

    SummonShow _show;
};
