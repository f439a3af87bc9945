// The reference server against clients that do not play fair: huge or chunked bodies, long forms, and
// connections that trickle their headers in to hold a worker.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/ServerHarness.h"

using namespace servertest;
using namespace std::chrono_literals;

namespace {

// A plain TCP connection to the server, for requests the game's client would never send.
class RawConnection {
public:
    explicit RawConnection(int port) {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        _connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { ::close(_fd); }

    bool connected() const { return _connected; }
    bool send(const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = ::send(_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    // Everything until the server closes, or what came within the wait.
    std::string readAll(std::chrono::milliseconds wait) {
        std::string text;
        auto until = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char buffer[4096];
            ssize_t n = ::recv(_fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                _closedByServer = true;
                break;
            }
            text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }
    bool closedByServer() const { return _closedByServer; }

private:
    int _fd = -1;
    bool _connected = false;
    bool _closedByServer = false;
};

std::string postHead(const std::string& path, const std::string& extraHeaders) {
    return "POST " + path +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
           extraHeaders + "\r\n";
}

std::string chunk(const std::string& data) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return size + data + "\r\n";
}

}  // namespace

class ServerGuardTest : public ServerTest {};

// A chunked body longer than any payload is cut off while it streams in: the client gets a refusal it
// can show, and the server never holds the rest.
TEST_P(ServerGuardTest, aChunkedBodyPastTheLimitIsRefusedWhileItStreams) {
    TestServer server("guard-chunked");
    ASSERT_TRUE(server.start());
    RawConnection connection(server.port());
    ASSERT_TRUE(connection.connected());
    std::thread sender([&connection] {
        if (!connection.send(postHead("/OrvantaTCG/user/reload", "Transfer-Encoding: chunked\r\n"))) return;
        const std::string piece = chunk("user_data=" + std::string(16 * 1024 - 10, 'A'));
        for (int i = 0; i < 40 && connection.send(piece); ++i) {
        }
    });
    std::string answer = connection.readAll(5s);
    sender.join();
    EXPECT_NE(answer.find("HTTP/1.1 200"), std::string::npos) << answer.substr(0, 200);
    EXPECT_NE(answer.find("Request too large"), std::string::npos) << answer.substr(0, 400);
    EXPECT_TRUE(connection.closedByServer());

    // The server goes on serving the game.
    Client client(server);
    int user = client.newPlayer("guard-device", "Guard");
    EXPECT_EQ(client.send(Endpoint::kUserReload, {user}).status(), 0);
}

// Form bodies between the library's own 8 KiB form limit and our 64 KiB are read like any other, and a
// longer one gets a refusal packet rather than an empty 413 the game could only call a network error.
TEST_P(ServerGuardTest, longFormBodiesGetResultPacketsUpToTheLimitAndARefusalBeyond) {
    TestServer server("guard-long");
    ASSERT_TRUE(server.start());
    Client client(server);
    struct Case {
        size_t bodyBytes;
        const char* message;
    };
    const Case cases[] = {
        {20 * 1024, "Malformed request"},
        {64 * 1024 + 1, "Request too large"},
    };
    for (const Case& c : cases) {
        Answer answer =
            client.raw("/OrvantaTCG/user/reload", "user_data=" + std::string(c.bodyBytes - 10, 'A'));
        EXPECT_EQ(answer.httpStatus, 200) << c.bodyBytes;
        EXPECT_NE(answer.status(), 0) << c.bodyBytes;
        EXPECT_EQ(answer.message(), c.message) << c.bodyBytes;
    }
}

// More trickling clients than the server has workers: each is dropped at its request deadline, and a
// player's request sent meanwhile is answered.
TEST_P(ServerGuardTest, slowClientsAreDroppedAtTheirDeadlineAndCannotStarveOthers) {
    TestServer server("guard-slow");
    server::ConnectionLimits limits;
    limits.requestDeadline = 1s;
    server.setLimits(limits);
    ASSERT_TRUE(server.start());
    Client client(server);
    int user = client.newPlayer("slow-device", "Slow");

    constexpr int kSlowClients = 80;
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < kSlowClients; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server.port()));
        ASSERT_TRUE(slow.back()->connected());
        slow.back()->send("POST /OrvantaTCG/user/reload HTTP/1.1\r\n");
    }
    std::atomic<bool> trickling{true};
    std::thread trickle([&] {
        while (trickling) {
            for (auto& connection : slow) connection->send("X-Slow: 1\r\n");
            std::this_thread::sleep_for(300ms);
        }
    });
    Answer answer = client.send(Endpoint::kUserReload, {user});
    EXPECT_EQ(answer.status(), 0);
    int dropped = 0;
    for (auto& connection : slow) {
        connection->readAll(4s);
        dropped += connection->closedByServer() ? 1 : 0;
    }
    trickling = false;
    trickle.join();
    EXPECT_EQ(dropped, kSlowClients);
}

// Stopping the server must not wait for kept connections to run out their idle time, or closing the game
// with its embedded server would hang for as long as the client keeps its connection.
TEST_P(ServerGuardTest, stoppingEndsKeptConnectionsThatWaitForTheirNextRequest) {
    TestServer server("guard-stop");
    server::ConnectionLimits limits;
    limits.keepAliveIdle = 120s;
    server.setLimits(limits);
    ASSERT_TRUE(server.start());
    RawConnection kept(server.port());
    ASSERT_TRUE(kept.connected());
    ASSERT_TRUE(kept.send("GET /nothing-here HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    const std::string answer = kept.readAll(500ms);
    EXPECT_NE(answer.find("HTTP/1.1 404"), std::string::npos) << answer;
    EXPECT_FALSE(kept.closedByServer());  // kept open for the next request

    const auto before = std::chrono::steady_clock::now();
    server.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 60s);
    kept.readAll(1s);
    EXPECT_TRUE(kept.closedByServer());
}

SERVER_TEST_ON_EVERY_BACKEND(ServerGuardTest);
