#include "Classes/Lobby/LobbyPart.h"

#include "Classes/CommonLayer.h"
#include "Classes/Protocol/UserPacket.h"
#include "Classes/StaticVars.h"

void LobbyPart::send(Endpoint endpoint, const Payload& fields, ResponseHandler handler) const {
    RequestEnvelope::send(endpoint, fields, _layer, std::move(handler));
}

const CommonUtil& LobbyPart::util() const {
    return _layer->getCommonUtil();
}

int currentUserId() {
    return StaticVars::s_userPacket ? StaticVars::s_userPacket->user_id : 0;
}

void showLobbyBar(CommonLayer* layer) {
    layer->isLobbyBar = true;
    layer->setStatusLobbyBar();
    layer->refreshStatus();
}
