#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

// What a handler sees of one request: the endpoint ("user/reload", "promotion/setUserGame"), the form
// field, and the payload deciphered and split at "::" (plain fields as sent).
struct StubRequest {
    std::string path;
    std::string endpoint;
    std::string field;
    std::string value;
    bool enciphered = false;
    std::string payload;
    std::vector<std::string> fields;
};

struct StubReply {
    int status = 200;
    std::string body;
};

// A stand-in game and promotion server on 127.0.0.1 with one handler per endpoint. The game server lives
// under "/OrvantaTCG/", the promotion server under "/promo/". Endpoints without a handler answer 404.
class StubServer {
public:
    using Handler = std::function<StubReply(const StubRequest&)>;

    StubServer();
    ~StubServer();
    StubServer(const StubServer&) = delete;
    StubServer& operator=(const StubServer&) = delete;

    // Binds a free loopback port and serves on a thread of its own; false when no port could be bound.
    bool start();
    void stop();
    int port() const { return _port; }
    // The bases a client is configured with; the game base gets "/OrvantaTCG" appended by the client.
    std::string gameServerBase() const;
    std::string promotionServerBase() const;

    void on(const std::string& endpoint, Handler handler);
    // Always the same JSON answer with status 200.
    void reply(const std::string& endpoint, const std::string& json);
    void replyStatus(const std::string& endpoint, int status, const std::string& body = "");

    std::vector<StubRequest> requests() const;
    std::vector<StubRequest> requestsTo(const std::string& endpoint) const;
    size_t count(const std::string& endpoint) const;
    void clearRequests();

    // Splits the form body and deciphers an enciphered value; public so tests can check bodies they built.
    static StubRequest decode(const std::string& path, const std::string& body);

private:
    StubReply dispatch(const StubRequest& request);

    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    int _port = 0;
    mutable std::mutex _mutex;
    std::map<std::string, Handler> _handlers;
    std::vector<StubRequest> _requests;
};
