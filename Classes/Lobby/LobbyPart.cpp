/*
 * Sends a lobby part's requests with its layer as the target, lends it the layer's utilities, and
 * switches the lobby bar on.
 */
#include "Classes/Lobby/LobbyPart.h"

#include "Classes/CommonLayer.h"
#include "Classes/StaticVars.h"

void LobbyPart::send(Endpoint endpoint, const Payload& fields, ResponseHandler handler) const {
    RequestEnvelope::send(endpoint, fields, _layer, std::move(handler));
}

const CommonUtil& LobbyPart::util() const {
    return _layer->getCommonUtil();
}

void showLobbyBar(CommonLayer* layer) {
    layer->isLobbyBar = true;
    layer->setStatusLobbyBar();
    layer->refreshStatus();
}
