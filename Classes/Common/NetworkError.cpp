#include "Classes/Common/NetworkError.h"

#include "Classes/Protocol/NoticePackets.h"

bool isResponseSuccess(const PacketMap* packets) {
    const ResultPacket* result = packetAt<ResultPacket>(packets, "RESULT_PACKET");
    return result && result->status == 0;
}
