#pragma once

#include <httplib.h>

#include <atomic>

#include "server/http/ConnectionLimits.h"

namespace server {

// The HTTP server of the game and promotion sites: cpp-httplib's request handling over a connection
// loop of our own, which adds the limits of ConnectionLimits, TCP_NODELAY (answers are small and must
// not wait for a delayed ACK) and a listen queue longer than the library's five.
class GuardedServer : public httplib::Server {
public:
    explicit GuardedServer(ConnectionLimits limits = {}) : _limits(limits) {}

    void setLimits(const ConnectionLimits& limits) { _limits = limits; }
    const ConnectionLimits& limits() const { return _limits; }
    // Call after binding: the kernel takes the new queue length for the socket already listening.
    bool widenBacklog();

    // Stops listening; kept connections waiting for their next request end at once, while answers being
    // read or written finish. (httplib counts itself running until its workers are joined.)
    void stop();
    bool stopping() const { return _stopping; }

private:
    bool process_and_close_socket(socket_t sock) override;

    ConnectionLimits _limits;
    std::atomic<bool> _stopping{false};
};

}  // namespace server
