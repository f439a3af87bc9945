/*
 * Stands between an HTTP client and a game server it runs in-process, relaying requests on a
 * loopback port and breaking the ones that a rule names. An accept thread gives each connection
 * its own thread, which reads one request, counts it per endpoint, and either relays it or plays
 * the matching fault. Rules, counts, logs and the server pointer are shared under _mutex, the
 * socket and thread lists under _connectionsMutex. After an outage the server is started again by
 * the first request that comes once the outage is used up. Rules should be added before the
 * requests they count.
 */
#include "tests/app/FaultProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <cstring>

namespace apptest {

namespace {

// Both prefixes end in a slash, so what endpointOf leaves has no leading one and can be compared
// directly with FaultRule::endpoint.
constexpr const char* kGamePrefix = "/OrvantaTCG/";
constexpr const char* kPromoPrefix = "/promo/";
constexpr const char* kErrorPage =
    "<html><head><title>500 Internal Server Error</title></head><body>Internal Server Error</body></html>";
// Goes out with status 200, so the status alone does not tell the client that anything failed.
constexpr const char* kNotJsonPage =
    "<!DOCTYPE html><html><body><h1>Welcome</h1><p>Please sign in to use this network.</p></body></html>";

// Header names and the Expect value may come in any case. The cast to unsigned char matters
// because tolower is undefined for negative char values.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A single send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
// client that has left into a false return instead of a SIGPIPE that would end the test process.
bool sendAll(int socket, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

const char* statusText(int status) {
    return status == 200 ? "OK" : status == 500 ? "Internal Server Error" : "Status";
}

// The length is passed apart from the body so that kCutConnection can announce more bytes than it
// sends.
std::string head(int status, const std::string& contentType, size_t length) {
    return "HTTP/1.1 " + std::to_string(status) + " " + statusText(status) +
           "\r\nContent-Type: " + contentType + "\r\nContent-Length: " + std::to_string(length) +
           "\r\nConnection: close\r\n\r\n";
}

// Closes with a reset, as a peer that vanished does.
void resetConnection(int socket) {
    // Linger on with a time of zero takes effect at ::close, which serveConnection calls once
    // handle returns. The descriptor stays open here, so callers must not close it themselves.
    linger hard{1, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::shutdown(socket, SHUT_RDWR);
}

// The endpoint of a path: "/OrvantaTCG/play/do_mission" is "play/do_mission".
std::string endpointOf(const std::string& path) {
    for (const char* prefix : {kGamePrefix, kPromoPrefix}) {
        if (path.rfind(prefix, 0) == 0) return path.substr(std::strlen(prefix));
    }
    // A path under neither prefix only loses its first slash: "/a/b" becomes "a/b". Game and
    // promotion requests with the same remainder share one counter.
    return path.empty() ? path : path.substr(1);
}

}  // namespace

// The text becomes part of the lines in applied(), which the tests rebuild with this same
// function. A new fault needs a row here, or it is logged as "?".
const char* faultName(Fault fault) {
    struct Row {
        Fault fault;
        const char* name;
    };
    static constexpr Row kNames[] = {
        {Fault::kServerStopsAfterSaving, "server stops after saving"},
        {Fault::kServerDown, "server down"},
        {Fault::kStatus500, "500"},
        {Fault::kCutConnection, "connection cut in the body"},
        {Fault::kCutJson, "JSON cut in half"},
        {Fault::kNotJson, "not JSON"},
        {Fault::kEmptyBody, "empty body"},
        {Fault::kHang, "hang"},
        {Fault::kSlow, "slow"},
    };
    for (const Row& row : kNames) {
        if (row.fault == fault) return row.name;
    }
    return "?";
}

// path has its query removed and is what forward sends on; endpoint is derived from it and is the
// key for counts, rules and delivered answers.
struct FaultProxy::Request {
    std::string method;
    std::string path;
    std::string endpoint;
    std::string contentType;
    std::string body;
};

FaultProxy::FaultProxy(server::ServerOptions serverOptions) : _serverOptions(std::move(serverOptions)) {
    // Overrides whatever the caller set. forward asks the running server for its port on each
    // request, so a restart may come up on a different one.
    _serverOptions.port = 0;
    _serverOptions.workerThreads = 8;
}

FaultProxy::~FaultProxy() {
    stop();
}

// The server comes up before the listener, so a failed database or server start is reported before
// a client can connect.
bool FaultProxy::start(std::string* error) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!startServerLocked(error)) return false;
    }
    _listener = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is left at zero, so the system picks a free one and getsockname reads it back into
    // address. That number is what gameServerBase hands out.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(_listener, 64) != 0 ||
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (error) *error = std::string("the proxy cannot listen: ") + std::strerror(errno);
        return false;
    }
    _port = ntohs(address.sin_port);
    _acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void FaultProxy::stop() {
    // Makes a second call a no-op, so the destructor may follow an explicit stop(). The same flag
    // ends the polling loops.
    if (_stopping.exchange(true)) return;
    // Once the accept thread is gone no connection can be added, so _connections can be walked
    // below without its lock.
    if (_acceptThread.joinable()) _acceptThread.join();
    {
        std::lock_guard<std::mutex> lock(_connectionsMutex);
        // Wakes threads blocked on a client. The lock must be released before the joins, because
        // each connection thread takes it to remove its socket as it ends.
        for (int socket : _openSockets) ::shutdown(socket, SHUT_RDWR);
    }
    for (std::thread& connection : _connections) connection.join();
    if (_listener >= 0) ::close(_listener);
    std::lock_guard<std::mutex> lock(_mutex);
    // The server goes last, when no connection thread is left that could still be forwarding to
    // it.
    if (_server) _server->stop();
    _server.reset();
}

std::string FaultProxy::gameServerBase() const {
    return "http://127.0.0.1:" + std::to_string(_port);
}

std::string FaultProxy::promotionServerBase() const {
    return gameServerBase() + "/promo";
}

// A rule stays in the list after use but meets one request at most, since an endpoint's count only
// rises.
void FaultProxy::add(FaultRule rule) {
    std::lock_guard<std::mutex> lock(_mutex);
    _rules.push_back(std::move(rule));
}

// The callback runs on a connection's thread, so it must guard its own data.
void FaultProxy::onFault(std::function<void(const FaultRule&)> callback) {
    std::lock_guard<std::mutex> lock(_mutex);
    _onFault = std::move(callback);
}

// Includes requests that were broken or reset, not just the answered ones.
int FaultProxy::count(const std::string& endpoint) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto found = _counts.find(endpoint);
    return found == _counts.end() ? 0 : found->second;
}

std::vector<std::string> FaultProxy::seen() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _seen;
}

std::vector<std::string> FaultProxy::applied() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _applied;
}

// Searches from the newest answer back. Only answers with status 200 that relay sent in full are
// there, so a cut or lost one is never returned; with none, the result is empty.
std::string FaultProxy::lastDelivered(const std::string& endpoint) const {
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto at = _delivered.rbegin(); at != _delivered.rend(); ++at) {
        if (at->first == endpoint) return at->second;
    }
    return "";
}

std::string FaultProxy::lastDeliveredHolding(const std::string& text) const {
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto at = _delivered.rbegin(); at != _delivered.rend(); ++at) {
        if (at->second.find(text) != std::string::npos) return at->second;
    }
    return "";
}

int FaultProxy::serverStarts() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _serverStarts;
}

// The caller holds _mutex. _server is replaced and the start counted only on success, so a failed
// start leaves both as they were. The options are the same each time, so a restart opens the same
// database path.
bool FaultProxy::startServerLocked(std::string* error) {
    auto fresh = std::make_unique<server::GameServer>();
    if (!fresh->start(_serverOptions, error)) return false;
    _server = std::move(fresh);
    ++_serverStarts;
    return true;
}

void FaultProxy::acceptLoop() {
    while (!_stopping) {
        pollfd waiting{_listener, POLLIN, 0};
        // The 50 ms limit lets the loop notice _stopping even when nobody connects.
        if (::poll(&waiting, 1, 50) <= 0) continue;
        int socket = ::accept(_listener, nullptr, nullptr);
        if (socket < 0) continue;
        int yes = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        std::lock_guard<std::mutex> lock(_connectionsMutex);
        _openSockets.push_back(socket);
        // Finished threads stay in _connections until stop() joins them.
        _connections.emplace_back([this, socket] { serveConnection(socket); });
    }
}

// One request a connection, answered with "Connection: close": a client quietly sends a request again on
// a fresh connection when a kept one dies before any answer, which would hide the very fault it was to meet.
void FaultProxy::serveConnection(int socket) {
    Request request;
    if (readRequest(socket, request)) handle(socket, request);
    ::close(socket);
    std::lock_guard<std::mutex> lock(_connectionsMutex);
    std::erase(_openSockets, socket);
}

bool FaultProxy::readRequest(int socket, Request& request) {
    std::string buffer;
    char chunk[8192];
    // Returns true once at least one more byte is in buffer, and false when the client closes, the
    // socket fails or the proxy is stopping.
    auto readMore = [&]() {
        while (!_stopping) {
            pollfd waiting{socket, POLLIN, 0};
            int ready = ::poll(&waiting, 1, 50);
            if (ready == 0) continue;
            if (ready < 0) return false;
            ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            buffer.append(chunk, static_cast<size_t>(n));
            return true;
        }
        return false;
    };
    size_t end;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
        if (!readMore()) return false;
    }
    std::string headers = buffer.substr(0, end);
    // What remains after the blank line is the start of the body, which may have arrived together
    // with the headers.
    buffer.erase(0, end + 4);
    size_t lineEnd = headers.find("\r\n");
    std::string requestLine = headers.substr(0, lineEnd);
    size_t space = requestLine.find(' ');
    request.method = requestLine.substr(0, space);
    // For "GET /a HTTP/1.1" the first space is at 3 and the next at 6, so two characters from 4
    // give "/a".
    request.path = requestLine.substr(space + 1, requestLine.find(' ', space + 1) - space - 1);
    request.path = request.path.substr(0, request.path.find('?'));
    request.endpoint = endpointOf(request.path);
    size_t length = 0;
    bool expectsContinue = false;
    // at stands on the line break before a header, hence the + 2. After the last header next is
    // npos, which ends the loop.
    for (size_t at = lineEnd; at != std::string::npos && at < headers.size();) {
        size_t next = headers.find("\r\n", at + 2);
        std::string line =
            headers.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
        at = next;
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = lower(line.substr(0, colon));
        std::string value = line.substr(line.find_first_not_of(' ', colon + 1));
        if (name == "content-length") length = std::stoul(value);
        if (name == "content-type") request.contentType = value;
        if (name == "expect" && lower(value) == "100-continue") expectsContinue = true;
    }
    // Such a client holds its body back until it gets this interim answer, so it must go out
    // before the body is awaited.
    if (expectsContinue) sendAll(socket, "HTTP/1.1 100 Continue\r\n\r\n");
    while (buffer.size() < length) {
        if (!readMore()) return false;
    }
    request.body = buffer.substr(0, length);
    return true;
}

// The caller holds _mutex. The pointer leads into _rules, which add() may reallocate, so handle
// copies the rule before unlocking.
const FaultRule* FaultProxy::ruleFor(const std::string& endpoint, int nth) const {
    for (const FaultRule& rule : _rules) {
        if (rule.endpoint == endpoint && rule.nth == nth) return &rule;
    }
    return nullptr;
}

bool FaultProxy::handle(int socket, const Request& request) {
    std::optional<FaultRule> rule;
    std::function<void(const FaultRule&)> onFault;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        int nth = ++_counts[request.endpoint];
        _seen.push_back(request.endpoint + "#" + std::to_string(nth));
        // An outage counts requests to any endpoint. They still raise their endpoint's count, but
        // rules are not looked up for them and the callback is not called.
        if (_downLeft > 0) {
            --_downLeft;
            _applied.push_back(request.endpoint + "#" + std::to_string(nth) + " " +
                               faultName(Fault::kServerDown));
            resetConnection(socket);
            return false;
        }
        // The outage is over, so this request brings the server back and is then treated normally.
        // If the start fails, the next request tries again.
        if (!_server && !startServerLocked(nullptr)) {
            resetConnection(socket);
            return false;
        }
        if (const FaultRule* found = ruleFor(request.endpoint, nth)) {
            rule = *found;
            onFault = _onFault;
            _applied.push_back(request.endpoint + "#" + std::to_string(nth) + " " + faultName(found->fault));
        }
    }
    // Called without _mutex, so the callback may use the proxy's own methods, and before the fault
    // is played, while the client is still waiting.
    if (rule && onFault) onFault(*rule);
    if (!rule) return relay(socket, request);
    auto stopServer = [this, &rule] {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_server) _server->stop();
        _server.reset();
        // The faulty request is itself the first of the outage. With downFor 3, it is reset,
        // _downLeft becomes 2, the next two requests are reset and the one after them restarts the
        // server.
        _downLeft = rule->downFor - 1;
    };
    switch (rule->fault) {
        case Fault::kServerStopsAfterSaving:
            // The answer is dropped on purpose: the server has handled the request, but the client
            // never learns of it.
            forward(request);
            stopServer();
            resetConnection(socket);
            return false;
        case Fault::kServerDown:
            stopServer();
            resetConnection(socket);
            return false;
        case Fault::kStatus500:
            return sendAll(socket, head(500, "text/html", std::strlen(kErrorPage)) + kErrorPage);
        case Fault::kNotJson:
            return sendAll(socket, head(200, "text/html", std::strlen(kNotJsonPage)) + kNotJsonPage);
        case Fault::kEmptyBody:
            return sendAll(socket, head(200, "application/json", 0));
        case Fault::kCutConnection: {
            // The head announces the full length but half the body follows: of 100 bytes, 50
            // arrive before the connection breaks, so the transfer itself fails.
            Answer answer = forward(request);
            sendAll(socket, head(answer.status, answer.contentType, answer.body.size()) +
                                answer.body.substr(0, answer.body.size() / 2));
            resetConnection(socket);
            return false;
        }
        case Fault::kCutJson: {
            Answer answer = forward(request);
            // Here the length matches the half, so 50 of 100 bytes make a complete HTTP answer and
            // only parsing the JSON can fail.
            std::string half = answer.body.substr(0, answer.body.size() / 2);
            return sendAll(socket, head(answer.status, answer.contentType, half.size()) + half);
        }
        case Fault::kHang:
            waitForClientToLeave(socket);
            return false;
        case Fault::kSlow: {
            // Sleeps in short slices so that stop() does not have to wait out the whole delay.
            for (int waited = 0; waited < kSlowMilliseconds && !_stopping; waited += 50)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return relay(socket, request);
        }
    }
    return false;
}

bool FaultProxy::relay(int socket, const Request& request) {
    Answer answer = forward(request);
    // Status 0 is how forward reports that no answer came; the client then gets a reset rather
    // than an invented status.
    if (answer.status == 0) return resetConnection(socket), false;
    if (!sendAll(socket, head(answer.status, answer.contentType, answer.body.size()) + answer.body))
        return false;
    if (answer.status == 200) delivered(request.endpoint, answer.body);
    return true;
}

FaultProxy::Answer FaultProxy::forward(const Request& request) {
    int port;
    {
        // The lock covers only the port lookup. Held through the request, it would block every
        // other connection in handle until the server answered.
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_server) return {};
        port = _server->port();
    }
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30, 0);
    // Any method but GET goes out as a POST. Of the client's headers only the content type is
    // passed on.
    httplib::Result result = request.method == "GET" ? client.Get(request.path)
                                                     : client.Post(request.path, request.body,
                                                                   request.contentType.empty()
                                                                       ? "application/x-www-form-urlencoded"
                                                                       : request.contentType);
    if (!result) return {};
    Answer answer;
    answer.status = result->status;
    answer.contentType = result->get_header_value("Content-Type");
    if (answer.contentType.empty()) answer.contentType = "application/json";
    answer.body = result->body;
    return answer;
}

void FaultProxy::delivered(const std::string& endpoint, const std::string& body) {
    std::lock_guard<std::mutex> lock(_mutex);
    _delivered.emplace_back(endpoint, body);
}

// Holds the request unanswered; the client's time-out ends it by closing its side.
void FaultProxy::waitForClientToLeave(int socket) {
    char sink[1024];
    while (!_stopping) {
        pollfd waiting{socket, POLLIN, 0};
        int ready = ::poll(&waiting, 1, 50);
        if (ready < 0) return;
        // Bytes that still arrive are read and thrown away; a result of zero or less means the
        // client has closed or the socket failed.
        if (ready > 0 && ::recv(socket, sink, sizeof sink, 0) <= 0) return;
    }
}

}  // namespace apptest
