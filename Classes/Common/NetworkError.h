#pragma once

#include <functional>

#include "Classes/Protocol/ResponseParser.h"

class CommonLayer;
struct Response;

// The outcome rule every response handler shares: success only for a packet map that holds a result
// packet whose status is 0. Anything else ends in the "Warning" / "Network Error" notice.
bool isResponseSuccess(const PacketMap* packets);

// The common failure step of a handler: true on success; otherwise the layer shows the notice with the
// scene's callback on its button, nothing else changes, and false comes back.
bool acceptResponse(CommonLayer* layer, const Response& response, const std::function<void()>& onFailure);
