/*
 * Judges a server answer by its result packet and sends a failed one to the layer's error notice.
 */
#include "Classes/Common/NetworkError.h"

#include "Classes/CommonLayer.h"
#include "Classes/Protocol/NoticePackets.h"
#include "Classes/Protocol/RequestEnvelope.h"

bool isResponseSuccess(const PacketMap* packets) {
    const ResultPacket* result = packetAt<ResultPacket>(packets, "RESULT_PACKET");
    return result && result->status == 0;
}

bool acceptResponse(CommonLayer* layer, const Response& response, const std::function<void()>& onFailure) {
    if (response.success) return true;
    // Without a layer the notice and onFailure are skipped, yet false still comes back.
    if (layer) layer->showNetworkError(onFailure);
    return false;
}
