#pragma once

// A loopback HTTP proxy in front of a real reference server that breaks chosen answers the way networks
// and servers break them: the server stopping mid-request, an error status, a body cut short, a body that
// is no JSON, an answer that never comes, an answer that comes late. The app under test talks to the
// proxy as its game and promotion server; everything else passes through untouched.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/GameServer.h"

namespace apptest {

enum class Fault {
    kServerStopsAfterSaving,  // the server handles the request and stops before its answer goes out
    kServerDown,              // the server is gone when the request comes: the connection is reset
    kStatus500,               // "500 Internal Server Error" with an error page
    kCutConnection,           // the server's answer, the connection closed halfway through its body
    kCutJson,                 // the server's answer cut in half but framed as whole
    kNotJson,                 // 200 with a page that is no JSON
    kEmptyBody,               // 200 with nothing in it
    kHang,                    // nothing is answered until the client gives up
    kSlow,                    // the server's answer, two seconds late
};
const char* faultName(Fault fault);

// The `nth` request (from 1) to `endpoint` ("play/do_mission", "user/reload", "promotion/setUserGame")
// meets the fault. A stopped or down server stays away for `downFor` requests in all, of any endpoint,
// and is then started again on the same database.
struct FaultRule {
    std::string endpoint;
    int nth = 1;
    Fault fault = Fault::kStatus500;
    int downFor = 1;
};

class FaultProxy {
public:
    static constexpr int kSlowMilliseconds = 2000;

    explicit FaultProxy(server::ServerOptions serverOptions);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    // Starts the server and listens on a free loopback port; false with a message.
    bool start(std::string* error);
    void stop();

    // The bases to give the app: "--server" and "--promo-server".
    std::string gameServerBase() const;
    std::string promotionServerBase() const;

    void add(FaultRule rule);
    // Runs on the proxy's thread as a fault is applied, before anything is answered.
    void onFault(std::function<void(const FaultRule&)> callback);

    // Requests that reached the proxy for the endpoint, whatever became of them.
    int count(const std::string& endpoint) const;
    // Every request, as "play/do_mission#2" lines, in order.
    std::vector<std::string> seen() const;
    // Every fault applied, as "play/do_mission#2 500" lines, in order.
    std::vector<std::string> applied() const;
    // The last answer body of the server that reached the client whole, for the endpoint.
    std::string lastDelivered(const std::string& endpoint) const;
    // The last whole answer of any endpoint that holds the text (a packet's key, "user_packet").
    std::string lastDeliveredHolding(const std::string& text) const;
    // How many times the server was started (1 without an outage).
    int serverStarts() const;

private:
    struct Request;
    struct Answer {
        int status = 0;  // 0: no answer from the server
        std::string contentType;
        std::string body;
    };

    void acceptLoop();
    void serveConnection(int socket);
    bool readRequest(int socket, Request& request);
    // Applies the rule or passes the request on; false when the answer did not go out whole.
    bool handle(int socket, const Request& request);
    // Passes the request to the server and its answer back whole; false when the connection is done.
    bool relay(int socket, const Request& request);
    Answer forward(const Request& request);
    bool startServerLocked(std::string* error);
    void delivered(const std::string& endpoint, const std::string& body);
    const FaultRule* ruleFor(const std::string& endpoint, int nth) const;
    void waitForClientToLeave(int socket);

    server::ServerOptions _serverOptions;
    mutable std::mutex _mutex;
    std::unique_ptr<server::GameServer> _server;
    int _serverStarts = 0;
    int _downLeft = 0;  // requests that still find the server gone
    std::vector<FaultRule> _rules;
    std::function<void(const FaultRule&)> _onFault;
    std::map<std::string, int> _counts;
    std::vector<std::string> _seen;
    std::vector<std::string> _applied;
    std::vector<std::pair<std::string, std::string>> _delivered;  // endpoint, body

    int _listener = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::thread _acceptThread;
    std::mutex _connectionsMutex;
    std::vector<std::thread> _connections;
    std::vector<int> _openSockets;
};

}  // namespace apptest
