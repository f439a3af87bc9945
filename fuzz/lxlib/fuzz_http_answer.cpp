// Whole HTTP answers through the game's HTTP client: a loopback server writes the input raw as its answer
// (status line, headers, counted, chunked or cut-off bodies) and closes, or keeps the connection open so
// the next input is the answer to a request on a connection the client kept. The client must end every
// transfer with either a 200 and its body or an empty body, never hang or read past what it got.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "libs/LxLib/network/LxHttpClient.h"

namespace {

// Seconds the client may take; every answer ends with the server closing, so a transfer hitting this is
// a hang (a redirect that leads back to the same answer is the one legitimate slow case).
constexpr int kTransferSeconds = 3;
// How long a kept connection waits for its next request before the server closes it after all.
constexpr int kKeptMilliseconds = 20;

// Answers each request with the current input: redirects and retries get the same bytes again. After
// the answer the connection is closed, or, when the input asks for it, kept for the client's next request.
class RawAnswerServer {
public:
    RawAnswerServer() {
        _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        ::setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(_listener, 64) != 0 ||
            ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        _port = ntohs(address.sin_port);
        std::thread([this] { serve(); }).detach();
    }

    int port() const { return _port; }
    void setAnswer(std::string answer, bool keep) {
        std::lock_guard<std::mutex> lock(_mutex);
        _answer = std::move(answer);
        _keep = keep;
    }

private:
    void serve() {
        int kept = -1;
        for (;;) {
            int client = kept;
            kept = -1;
            if (client >= 0) {
                pollfd p{client, POLLIN, 0};
                if (::poll(&p, 1, kKeptMilliseconds) <= 0 || !readRequest(client)) {
                    ::close(client);
                    continue;
                }
            } else {
                client = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (client < 0) continue;
                readRequest(client);
            }
            std::string answer;
            bool keep = false;
            {
                std::lock_guard<std::mutex> lock(_mutex);
                answer = _answer;
                keep = _keep;
            }
            size_t sent = 0;
            while (sent < answer.size()) {
                ssize_t n = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            if (keep && sent == answer.size()) {
                kept = client;
            } else {
                ::close(client);
            }
        }
    }

    // The whole request (head and counted body), so closing afterwards does not reset the connection.
    // False when the client closed or went quiet first.
    static bool readRequest(int client) {
        std::string request;
        char buffer[4096];
        size_t wanted = std::string::npos;
        while (request.size() < wanted) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) return false;
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            request.append(buffer, static_cast<size_t>(n));
            size_t headEnd = request.find("\r\n\r\n");
            if (headEnd != std::string::npos && wanted == std::string::npos) {
                size_t length = 0;
                size_t field = request.find("Content-Length: ");
                if (field != std::string::npos && field < headEnd)
                    length = std::strtoul(request.c_str() + field + 16, nullptr, 10);
                wanted = headEnd + 4 + length;
            }
        }
        return true;
    }

    int _listener = -1;
    int _port = 0;
    std::mutex _mutex;
    std::string _answer;
    bool _keep = false;
};

RawAnswerServer& answerServer() {
    static RawAnswerServer* server = [] {
        engine::setLogSink([](const std::string&) {});
        auto* s = new RawAnswerServer;
        // Whatever host a redirect names, the transfer comes back here: the fuzzer never leaves the machine.
        std::string proxy = "http://127.0.0.1:" + std::to_string(s->port());
        for (const char* name : {"http_proxy", "https_proxy", "ftp_proxy", "all_proxy", "ALL_PROXY"})
            setenv(name, proxy.c_str(), 1);
        unsetenv("no_proxy");
        unsetenv("NO_PROXY");
        return s;
    }();
    return *server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    RawAnswerServer& server = answerServer();
    // The first byte picks a form POST, as the game's requests are, or a GET, as picture downloads are, and
    // whether the server keeps the connection open after this answer.
    server.setAnswer(std::string(reinterpret_cast<const char*>(data + 1), size - 1), (data[0] & 2) != 0);
    std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/OrvantaTCG/user/reload";
    std::string post = data[0] % 2 == 0 ? "user_data=0A1B2C" : "";
    LxURLRequest* request = LxHttpClient::getInstance()->startSyncLoad(url, post, kTransferSeconds);
    const std::vector<char>& body = request->responseData;
    if (!body.empty()) {
        // A body is handed on only with a 200, and a text body ends in the zero the client adds.
        if (request->responseCode != 200 || body.back() != '\0' || request->responseSize != body.size())
            std::abort();
        if (request->getResponseString().size() >= body.size()) std::abort();
    }
    request->release();
    engine::AutoreleasePool::current().clear();
    return 0;
}
