#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

// A real HTTP server on 127.0.0.1 at a free port, with the routes the client tests need:
//   /text "hello world", /empty, /error (500 with a body), /echo (method, content type and body),
//   /redirect (to /text), /loop (to itself), /hang (answers only when released or
//   stopped), /pair/N (answers once two pair requests are inside at the same time), and any path registered
//   with serve().
class HttpTestServer {
public:
    HttpTestServer();
    ~HttpTestServer();

    std::string url(const std::string& path) const;
    int port() const { return _port; }

    void serve(const std::string& path, const std::string& body);
    // Requests held in /hang right now.
    int hanging() const;
    // Requests /loop has answered.
    int loopHits() const;
    // True when the two /pair requests were inside the server at the same time.
    bool pairMet() const;
    // TCP connections that have carried at least one request so far.
    size_t connections() const;

private:
    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    int _port = 0;

    mutable std::mutex _mutex;
    std::condition_variable _changed;
    bool _stopping = false;
    int _hanging = 0;
    int _pairsInside = 0;
    int _loopHits = 0;
    bool _pairMet = false;
    std::map<std::string, std::string> _files;
    std::set<int> _clientPorts;
};

// A bare HTTP/1.1 server on 127.0.0.1 that answers every request with "method|body" and keep-alive headers
// and then drops the connection without saying so: right after the answer, or once the next request has
// arrived on it (that request gets no answer), as a server does whose keep-alive limit ran out.
class DroppingServer {
public:
    enum class Drop { kAfterAnswer, kOnNextRequest };
    explicit DroppingServer(Drop drop);
    ~DroppingServer();

    std::string url(const std::string& path) const;
    // Connections accepted so far.
    int accepted() const;

private:
    void serve();
    bool answer(int client);

    Drop _drop;
    int _listener = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::atomic<int> _accepted{0};
    std::thread _thread;
};

// A port on 127.0.0.1 where nothing listens.
int closedPort();
