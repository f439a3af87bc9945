// Raw bytes through the server's own HTTP layer: each input is everything one client sends on one
// connection (request lines, headers, chunked or counted bodies, several requests kept alive), then the
// client stops sending and reads. The server must finish the connection within its deadlines, and what
// it writes back is HTTP.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/server/ServerSession.h"

namespace {

using std::chrono::milliseconds;

// Short limits keep a stalled input cheap; the loop is the same.
constexpr milliseconds kRequestDeadline{500};
// Far beyond every deadline of the server: a connection still open then is a hang.
constexpr int kHangMs = 5000;

server::GameServer& runningServer() {
    static server::GameServer* gameServer = [] {
        auto* s = new server::GameServer;
        server::ServerOptions options;
        options.dbPath = ":memory:";
        options.seed = 1;
        options.clock = [] { return int64_t{1800000000}; };
        options.limits.requestDeadline = kRequestDeadline;
        options.limits.keepAliveIdle = milliseconds(200);
        options.limits.writeTimeout = milliseconds(1000);
        std::string error;
        if (!s->start(options, &error)) std::abort();
        return s;
    }();
    return *gameServer;
}

int connectTo(int port) {
    int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0) std::abort();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
    return sock;
}

// Sends what the server takes; a server that closed early (a refused request) ends the sending.
void sendAll(int sock, const uint8_t* data, size_t size) {
    size_t sent = 0;
    while (sent < size) {
        ssize_t n = ::send(sock, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

std::string readUntilClosed(int sock) {
    std::string reply;
    char buffer[8192];
    for (;;) {
        pollfd p{sock, POLLIN, 0};
        int ready = ::poll(&p, 1, kHangMs);
        if (ready == 0) std::abort();  // the server holds a finished client's connection open
        if (ready < 0) continue;
        ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
        if (n <= 0) return reply;
        reply.append(buffer, static_cast<size_t>(n));
    }
}

// Closing with a reset leaves no TIME_WAIT behind, so thousands of connections a second do not run the
// loopback out of ports.
void closeAtOnce(int sock) {
    linger now{1, 0};
    ::setsockopt(sock, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    ::close(sock);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    server::GameServer& gameServer = runningServer();
    int sock = connectTo(gameServer.port());
    sendAll(sock, data, size);
    ::shutdown(sock, SHUT_WR);
    std::string reply = readUntilClosed(sock);
    closeAtOnce(sock);
    if (!reply.empty() && reply.compare(0, 9, "HTTP/1.1 ") != 0) std::abort();
    return 0;
}
