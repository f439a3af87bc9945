#pragma once

#include <functional>
#include <string>

#include "Classes/Lobby/LobbyPart.h"
#include "engine/base/Vector.h"

class DragonPacket;

// The chain of popups after every mission check: the promotions, then the events with their store
// purchases, then the request for a store review. Holds off the lobby's reload while it runs
// (StaticVars::s_isShowShop). The event button shows the events alone.
class FirstPopups : private LobbyPart {
public:
    // `summon` shows the cards an event summon brings.
    using SummonStep = std::function<void(const engine::Vector<DragonPacket*>& cards)>;
    FirstPopups(CommonLayer* layer, SummonStep summon);

    void showFirstPopups();
    void showPromotion(int index);
    void showEvent(int index, bool fromButton);
    void onEventButton();

    // The answers of an event's store purchase: a summon, or anything else the event sells.
    void onResponseSummon(const std::string& answer);
    void onResponseEvent(const std::string& answer);

private:
    void onResponseCheckPromotion(const Response& response);
    void openPromotion(int index);
    void requestCheckEvent(bool fromButton);
    void onResponseCheckEvent(const Response& response, bool fromButton);
    void buyFromEvent(int eventIndex, int productIndex);
    void offerReview();

    SummonStep _summon;
    bool _promotionShown = false;
};
