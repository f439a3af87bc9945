#pragma once

#include <chrono>
#include <cstddef>

namespace server {

// How long and how much one client may take. A request must arrive whole within its deadline however
// slowly its bytes trickle in, so a slow or idle client cannot hold a worker others need.
struct ConnectionLimits {
    std::chrono::milliseconds requestDeadline{10000};  // from a request's first byte to its last
    std::chrono::milliseconds keepAliveIdle{2000};     // a kept connection waits this long for the next
    std::chrono::milliseconds writeTimeout{5000};      // a client that stops reading its answer
    size_t keepAliveRequests = 1000;
    size_t maxRequestBytes = 80 * 1024;  // request line, headers and body together
    int listenBacklog = 1024;
};

}  // namespace server
