#pragma once

#include <functional>

#include "Classes/Lobby/LobbyPart.h"

class CommonView;
class DeckSlots;
class NewsPacket;

// The news popup: the player's arena defeats, each with a Revenge button that starts the battle again,
// and the game's notices.
class LobbyNews : private LobbyPart {
public:
    LobbyNews(CommonLayer* layer, const DeckSlots& slots);

    // `onClose` runs after OK has closed the popup (at start-up: the mission check); also when the popup
    // cannot be shown.
    void showNewsPopup(std::function<void()> onClose);

private:
    void onResponseNews(CommonView* view, const Response& response);
    void addNewsRow(CommonView* view, NewsPacket* news);
    void requestRevenge(NewsPacket* news);
    void showBattlePointPopup();
    void requestFillBattle();
    void requestStartBattle(int opponentId);
    void onResponseStartBattle(const Response& response);

    const DeckSlots& _slots;
};
