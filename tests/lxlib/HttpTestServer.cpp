/*
 * Provides two loopback servers for the client tests and a way to get a port with no listener.
 * HttpTestServer puts fixed routes on an httplib server; its handlers share counters, files and
 * the stop flag with the test thread under one mutex, and a condition variable wakes the handlers
 * that are held. DroppingServer works on raw sockets instead, to choose exactly when a connection
 * is closed. Both are reachable once constructed, and both stop and join their thread on
 * destruction.
 */
#include "tests/lxlib/HttpTestServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace {
constexpr auto kPairPatience = std::chrono::seconds(10);
// A stop is noticed after at most about this long, since the flag is checked between polls.
constexpr int kStopCheckMilliseconds = 20;

// Waits until the socket can be read or the flag is set; false when stopped.
bool waitReadable(int fd, const std::atomic<bool>& stopping) {
    while (!stopping) {
        pollfd p{fd, POLLIN, 0};
        // A closed or failed socket counts as readable too, and the following recv reports it. A
        // timeout or an interrupted poll goes round again.
        if (::poll(&p, 1, kStopCheckMilliseconds) > 0) {
            return true;
        }
    }
    return false;
}

// One request, head and counted body; an empty method when the peer closed or the server stops first.
struct RawRequest {
    std::string method;
    std::string body;
};

RawRequest readRawRequest(int fd, const std::atomic<bool>& stopping) {
    std::string data;
    char buffer[4096];
    // The largest possible value keeps the loop reading until the end of the head is found and the
    // true length is known.
    size_t wanted = std::string::npos;
    size_t bodyStart = 0;
    while (data.size() < wanted) {
        if (!waitReadable(fd, stopping)) {
            return {};
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // Zero means the peer closed, a negative value an error; a half-read request is thrown
        // away in both cases.
        if (n <= 0) {
            return {};
        }
        data.append(buffer, static_cast<size_t>(n));
        const size_t headEnd = data.find("\r\n\r\n");
        if (headEnd != std::string::npos && wanted == std::string::npos) {
            size_t length = 0;
            const size_t field = data.find("Content-Length: ");
            // A match beyond the head is body text and doesn't count. The 16 skipped characters
            // are the field name, colon and space.
            if (field != std::string::npos && field < headEnd) {
                length = std::strtoul(data.c_str() + field + 16, nullptr, 10);
            }
            // Skips the four bytes of the blank line. With headEnd at 100 and a length of 5, the
            // body starts at 104 and reading stops at 109 bytes.
            bodyStart = headEnd + 4;
            wanted = bodyStart + length;
        }
    }
    // The method is whatever precedes the first space, so "POST /kept" gives "POST".
    return {data.substr(0, data.find(' ')), data.substr(bodyStart)};
}
}  // namespace

HttpTestServer::HttpTestServer() : _server(std::make_unique<httplib::Server>()) {
    auto& s = *_server;
    s.Get("/text", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("hello world", "text/plain");
    });
    s.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
    s.Get("/error", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("server exploded", "text/plain");
    });
    // One handler for both methods. A GET without content type or body comes back as "GET||".
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.method + "|" + req.get_header_value("Content-Type") + "|" + req.body,
                        "text/plain");
    };
    s.Get("/echo", echo);
    s.Post("/echo", echo);
    s.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text"); });
    s.Get("/loop", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(_mutex);
        ++_loopHits;
        res.set_redirect("/loop");
    });
    s.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
        std::unique_lock<std::mutex> lock(_mutex);
        ++_hanging;
        _changed.notify_all();
        // Waiting gives up the mutex, so other handlers and the test can go on. The handler
        // doesn't notice a client that leaves, so it stays counted until the server stops.
        _changed.wait(lock, [this] { return _stopping; });
        --_hanging;
        res.set_content("late", "text/plain");
    });
    s.Get(R"(/pair/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
        std::unique_lock<std::mutex> lock(_mutex);
        ++_pairsInside;
        _changed.notify_all();
        // A stop ends the wait early, so destruction isn't held up for the full patience.
        if (_changed.wait_for(lock, kPairPatience, [this] { return _pairsInside >= 2 || _stopping; }) &&
            _pairsInside >= 2) {
            _pairMet = true;
        }
        res.set_content("pair-" + req.matches[1].str(), "text/plain");
    });
    // httplib takes the first route that matches, so this catch-all has to be registered last or
    // it would answer for the fixed paths.
    s.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(_mutex);
        auto file = _files.find(req.path);
        if (file == _files.end()) {
            res.status = 404;
            res.set_content("missing", "text/plain");
            return;
        }
        res.set_content(file->second, "application/octet-stream");
    });
    // Every connection comes from its own client port on loopback, so the ports seen count connections.
    s.set_logger([this](const httplib::Request& req, const httplib::Response&) {
        std::lock_guard<std::mutex> lock(_mutex);
        _clientPorts.insert(req.remote_port);
    });
    // High enough that the server doesn't end a kept connection by itself after a few requests,
    // which would spoil the connection counts.
    s.set_keep_alive_max_count(1000);
    s.set_tcp_nodelay(true);      // answers on a kept connection leave without waiting on a delayed ack
    s.set_keep_alive_timeout(1);  // a stopping server waits this long for kept connections
    // Bound before the thread starts, so the port is known when the constructor returns.
    _port = s.bind_to_any_port("127.0.0.1");
    _thread = std::thread([this] { _server->listen_after_bind(); });
}

HttpTestServer::~HttpTestServer() {
    {
        // Set under the mutex, so a handler that has just checked the flag and is about to sleep
        // can't miss the wake-up. Held handlers must be freed before the join, because the
        // listening call waits for its workers.
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    _server->stop();
    _thread.join();
}

std::string HttpTestServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + path;
}

void HttpTestServer::serve(const std::string& path, const std::string& body) {
    // Tests add files while the server is running; a second body for the same path replaces the
    // first.
    std::lock_guard<std::mutex> lock(_mutex);
    _files[path] = body;
}

int HttpTestServer::hanging() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _hanging;
}

int HttpTestServer::loopHits() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _loopHits;
}

bool HttpTestServer::pairMet() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _pairMet;
}

size_t HttpTestServer::connections() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _clientPorts.size();
}

DroppingServer::DroppingServer(Drop drop) : _drop(drop) {
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address leaves the port at 0, so the system picks a free one, and getsockname
    // reads it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(_listener, 16) != 0 ||
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::abort();
    }
    _port = ntohs(address.sin_port);
    _thread = std::thread([this] { serve(); });
}

DroppingServer::~DroppingServer() {
    // The flag ends the loop in serve; the listener is closed only after the join, since the
    // thread polls it until then.
    _stopping = true;
    _thread.join();
    ::close(_listener);
}

std::string DroppingServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + path;
}

int DroppingServer::accepted() const {
    return _accepted;
}

// One connection at a time: the client under test sends its requests one after another.
void DroppingServer::serve() {
    while (waitReadable(_listener, _stopping)) {
        const int client = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        ++_accepted;
        // Here the connection stays open until one more request has been read in full, and is then
        // closed without a reply. With the other setting it closes right after the answer.
        if (answer(client) && _drop == Drop::kOnNextRequest) {
            readRawRequest(client, _stopping);
        }
        ::close(client);
    }
}

bool DroppingServer::answer(int client) {
    const RawRequest request = readRawRequest(client, _stopping);
    if (request.method.empty()) {
        return false;
    }
    const std::string body = request.method + "|" + request.body;
    // The header promises a kept connection, which gives the client reason to send its next
    // request on it.
    const std::string reply =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: keep-alive\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    // MSG_NOSIGNAL turns a write to a closed peer into an error; otherwise SIGPIPE would end the
    // test process.
    return ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(reply.size());
}

// Lets the system choose a free loopback port, reads its number back and gives the port up, for
// tests that need a connection to fail without any HTTP status.
int closedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);  // bound but never listening, and now released
    return ntohs(address.sin_port);
}
