#pragma once

#include "Classes/Protocol/Endpoints.h"
#include "Classes/Protocol/RequestEnvelope.h"
#include "Classes/StaticVars.h"

class CommonLayer;
class CommonUtil;

// What every part of the lobby shares: the scene layer it draws on, shows its popups on and sends its
// requests from (the layer is each request's target, so it outlives the answer).
class LobbyPart {
protected:
    explicit LobbyPart(CommonLayer* layer) : _layer(layer) {}

    void send(Endpoint endpoint, const Payload& fields, ResponseHandler handler) const;
    const CommonUtil& util() const;
    static int userId() { return currentUserId(); }

    CommonLayer* _layer;
};

// The lobby bar switched on, built if it is not yet, and filled from the user packet.
void showLobbyBar(CommonLayer* layer);
