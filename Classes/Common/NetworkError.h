#pragma once

#include "Classes/Protocol/ResponseParser.h"

// The outcome rule every response handler shares: success only for a packet map that holds a result
// packet whose status is 0. Anything else ends in the "Warning" / "Network Error" notice.
bool isResponseSuccess(const PacketMap* packets);

inline const char* const kNetworkErrorTitle = "Warning";
inline const char* const kNetworkErrorMessage = "Network Error";
