#include "server/http/GuardedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace server {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Waits are cut in slices so a stopping server does not wait for its slowest client.
constexpr milliseconds kSlice{100};

// The socket as httplib reads and writes it, with a byte budget and a deadline per request.
class DeadlineStream : public httplib::Stream {
public:
    DeadlineStream(socket_t sock, const ConnectionLimits& limits, const GuardedServer& owner)
        : _sock(sock), _limits(limits), _owner(owner) {}

    void startRequest() {
        _deadline = Clock::now() + _limits.requestDeadline;
        _requestBytes = 0;
        _cutOff = false;
    }
    // The request ran out of time or bytes. httplib answers such a request with a 400 and would read
    // on, so the connection has to end here.
    bool cutOff() const { return _cutOff; }

    // True once the next request's first bytes are there within the keep-alive wait.
    bool awaitNextRequest() {
        return buffered() || waitFor(POLLIN, Clock::now() + _limits.keepAliveIdle, true);
    }

    bool is_readable() const override { return buffered() || waitFor(POLLIN, _deadline); }
    bool is_writable() const override { return waitFor(POLLOUT, Clock::now() + _limits.writeTimeout); }

    ssize_t read(char* ptr, size_t size) override {
        if (_requestBytes >= _limits.maxRequestBytes) return _cutOff = true, -1;
        if (!buffered()) {
            if (!waitFor(POLLIN, _deadline)) return _cutOff = true, -1;
            ssize_t got = ::recv(_sock, _buffer, sizeof _buffer, 0);
            if (got <= 0) return got == 0 ? 0 : -1;
            _begin = 0;
            _end = static_cast<size_t>(got);
        }
        size_t n = std::min({size, _end - _begin, _limits.maxRequestBytes - _requestBytes});
        std::memcpy(ptr, _buffer + _begin, n);
        _begin += n;
        _requestBytes += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        return ::send(_sock, ptr, size, MSG_NOSIGNAL);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        address(&getpeername, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address(&getsockname, ip, port); }
    socket_t socket() const override { return _sock; }

private:
    bool buffered() const { return _begin < _end; }

    // An idle wait (a kept connection between requests) also ends when the server stops.
    bool waitFor(short events, Clock::time_point until, bool idle = false) const {
        while (_owner.is_running() && !(idle && _owner.stopping())) {
            auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
            if (left.count() <= 0) return false;
            pollfd p{_sock, events, 0};
            int ready = ::poll(&p, 1, static_cast<int>(std::min(left, kSlice).count()));
            if (ready > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
            if (ready < 0 && errno != EINTR) return false;
        }
        return false;
    }

    using AddressOf = int (*)(int, sockaddr*, socklen_t*);
    void address(AddressOf of, std::string& ip, int& port) const {
        sockaddr_storage storage{};
        socklen_t length = sizeof storage;
        ip.clear();
        port = -1;
        if (of(_sock, reinterpret_cast<sockaddr*>(&storage), &length) != 0) return;
        char text[INET6_ADDRSTRLEN] = {};
        if (storage.ss_family == AF_INET) {
            auto* in = reinterpret_cast<sockaddr_in*>(&storage);
            inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
            port = ntohs(in->sin_port);
        } else if (storage.ss_family == AF_INET6) {
            auto* in = reinterpret_cast<sockaddr_in6*>(&storage);
            inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
            port = ntohs(in->sin6_port);
        }
        ip = text;
    }

    socket_t _sock;
    const ConnectionLimits& _limits;
    const GuardedServer& _owner;
    Clock::time_point _deadline = Clock::now();
    size_t _requestBytes = 0;
    bool _cutOff = false;
    char _buffer[4096];
    size_t _begin = 0;
    size_t _end = 0;
};

// A client cut off mid-body is still sending; closing at once would reset the connection and could
// destroy the answer before the client reads it. Stop writing, swallow a bounded amount, then close.
void lingerAndClose(socket_t sock) {
    constexpr size_t kDrainBytes = 256 * 1024;
    constexpr int kDrainWaitMs = 50;
    ::shutdown(sock, SHUT_WR);
    char sink[4096];
    size_t drained = 0;
    const Clock::time_point until = Clock::now() + milliseconds(500);
    while (drained < kDrainBytes && Clock::now() < until) {
        pollfd p{sock, POLLIN, 0};
        if (::poll(&p, 1, kDrainWaitMs) <= 0) break;
        ssize_t got = ::recv(sock, sink, sizeof sink, 0);
        if (got <= 0) break;
        drained += static_cast<size_t>(got);
    }
    ::close(sock);
}

}  // namespace

void GuardedServer::stop() {
    _stopping = true;
    httplib::Server::stop();
}

bool GuardedServer::widenBacklog() {
    return svr_sock_ != INVALID_SOCKET && ::listen(svr_sock_, _limits.listenBacklog) == 0;
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
    int on = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    DeadlineStream stream(sock, _limits, *this);
    bool ok = true;
    for (size_t served = 0; served < _limits.keepAliveRequests && is_running() && !_stopping; ++served) {
        if (served > 0 && !stream.awaitNextRequest()) break;
        stream.startRequest();
        bool closed = false;
        ok = process_request(stream, served + 1 == _limits.keepAliveRequests, closed, nullptr);
        if (!ok || closed || stream.cutOff()) break;
    }
    lingerAndClose(sock);
    return ok;
}

}  // namespace server
