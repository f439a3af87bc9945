#pragma once

#include <functional>

#include "Classes/Protocol/Endpoints.h"
#include "Classes/Protocol/RequestEnvelope.h"

class CommonLayer;

// The user reload every scene runs on entering and on return to the foreground. The energy tick stops,
// "%s/user/reload" goes out with the player's id, and a good answer (the envelope has already replaced
// the user packet and card list and re-armed the energy notification) refreshes the bars, starts the tick
// again and hands over to the scene. Scenes fill in only what differs.
struct UserReload {
    Endpoint endpoint = Endpoint::kUserReload;       // the world map sends kUserReloadFromWorldMap
    bool energyTick = true;                          // false for scenes without the energy countdown
    std::function<void()> refreshBars;               // default: the layer's refreshStatus()
    std::function<void(const Response&)> onSuccess;  // after the bars and the tick
    std::function<void()> onFailure;  // default: "Warning" / "Network Error" whose OK does nothing
};

// Sends the reload for the layer unless the shop or a modal sequence is showing (StaticVars::
// s_isShowShop); true when a request went out.
bool requestUserReload(CommonLayer* layer, UserReload reload = {});
