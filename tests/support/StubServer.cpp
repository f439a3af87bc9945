/*
 * Answers HTTP requests on a loopback port so that tests can script the replies and inspect what a
 * client sent. A GET or POST is decoded into a StubRequest, appended to the log and passed to the
 * handler registered for its endpoint. The accept loop has its own thread and handlers run on the
 * library's side, so the handler map and the log are shared with the test thread under _mutex. The
 * base URLs carry a usable port once start() has returned true; handlers may be set before or
 * after that.
 */
#include "tests/support/StubServer.h"

#include <httplib.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <vector>

#include "libs/LxLib/crypto/Base64Encoder.h"
#include "libs/LxLib/crypto/EncryptUtil.h"

namespace {

const char* const kGamePrefix = "/OrvantaTCG/";
const char* const kPromotionPrefix = "/promo/";

// "/OrvantaTCG/user/reload" gives "user/reload"; a path with neither prefix loses just its leading
// slash, so "/other" gives "other".
std::string endpointOf(const std::string& path) {
    for (const char* prefix : {kGamePrefix, kPromotionPrefix}) {
        std::string p = prefix;
        if (path.compare(0, p.size(), p) == 0) return path.substr(p.size());
    }
    return path.empty() || path[0] != '/' ? path : path.substr(1);
}

// Judges by shape alone: a non-empty run of upper-case hex digits in multiples of 32, that is
// whole 16-byte blocks. A single lower-case letter makes the value plain.
bool isCipherText(const std::string& value) {
    if (value.size() < 32 || value.size() % 32 != 0) return false;
    for (char c : value) {
        // isdigit is undefined for negative values, hence the cast where char is signed.
        if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'A' || c > 'F')) return false;
    }
    return true;
}

// Decoded Base64 is shorter than its text, so the buffer has room; building the string from the
// count n keeps any zero bytes.
std::string decodeBase64(const std::string& text) {
    std::vector<unsigned char> out(text.size() + 4);
    size_t n = Base64Encoder::base64_decode(text.c_str(), out.data(), out.size());
    return std::string(reinterpret_cast<const char*>(out.data()), n);
}

// Keeps empty fields: "a::" gives "a" and "", and an empty payload gives one empty field, so the
// result has at least one entry.
std::vector<std::string> splitFields(const std::string& payload) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t cut = payload.find("::", start);
        if (cut == std::string::npos) break;
        fields.push_back(payload.substr(start, cut - start));
        start = cut + 2;
    }
    fields.push_back(payload.substr(start));
    return fields;
}

}  // namespace

StubServer::StubServer() = default;

StubServer::~StubServer() {
    // A std::thread destroyed while still joinable ends the process, so the loop is joined here.
    stop();
}

StubRequest StubServer::decode(const std::string& path, const std::string& body) {
    StubRequest request;
    request.path = path;
    request.endpoint = endpointOf(path);
    // Only the first "=" separates, so later ones stay in the value. A body without one is all
    // value and has an empty field name.
    size_t eq = body.find('=');
    request.field = eq == std::string::npos ? std::string() : body.substr(0, eq);
    request.value = eq == std::string::npos ? body : body.substr(eq + 1);
    request.enciphered = isCipherText(request.value);
    // Decrypting yields Base64 text, which still has to be decoded to get the payload.
    request.payload = request.enciphered ? decodeBase64(EncryptUtil::Decrypt(request.value)) : request.value;
    request.fields = splitFields(request.payload);
    return request;
}

bool StubServer::start() {
    if (_server) return true;
    _server = std::make_unique<httplib::Server>();
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        StubReply reply = dispatch(decode(req.path, req.body));
        res.status = reply.status;
        res.set_content(reply.body, "application/json");
    };
    _server->Post(R"(/.*)", handle);
    _server->Get(R"(/.*)", handle);
    _port = _server->bind_to_any_port("127.0.0.1");
    if (_port <= 0) {
        // With _server null again, stop() does nothing and a later start() tries afresh.
        _server.reset();
        return false;
    }
    // Shared ownership keeps the flag alive for the thread after start() has returned.
    auto loopEnded = std::make_shared<std::atomic<bool>>(false);
    _thread = std::thread([this, loopEnded] {
        _server->listen_after_bind();
        *loopEnded = true;
    });
    // The socket listens from the bind on, so clients may connect before the loop accepts. But the
    // library's stop() only ends a loop that has begun: a stop() before that leaves the loop waiting in
    // accept for good, so the start waits for it to run (or to end at once).
    while (!_server->is_running() && !*loopEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void StubServer::stop() {
    if (!_server) return;
    _server->stop();
    // The thread uses _server until its loop returns, so the join must come before the reset.
    if (_thread.joinable()) _thread.join();
    _server.reset();
}

std::string StubServer::gameServerBase() const {
    return "http://127.0.0.1:" + std::to_string(_port);
}

std::string StubServer::promotionServerBase() const {
    return "http://127.0.0.1:" + std::to_string(_port) + "/promo";
}

// Registering an endpoint again replaces its earlier handler.
void StubServer::on(const std::string& endpoint, Handler handler) {
    std::lock_guard<std::mutex> lock(_mutex);
    _handlers[endpoint] = std::move(handler);
}

void StubServer::reply(const std::string& endpoint, const std::string& json) {
    on(endpoint, [json](const StubRequest&) { return StubReply{200, json}; });
}

void StubServer::replyStatus(const std::string& endpoint, int status, const std::string& body) {
    on(endpoint, [status, body](const StubRequest&) { return StubReply{status, body}; });
}

StubReply StubServer::dispatch(const StubRequest& request) {
    Handler handler;
    {
        // The handler is copied out and called after the lock is released, so it may itself call
        // on() or requests(); the mutex is not recursive.
        std::lock_guard<std::mutex> lock(_mutex);
        // Logged before the lookup, so requests answered with 404 are recorded too.
        _requests.push_back(request);
        auto it = _handlers.find(request.endpoint);
        if (it != _handlers.end()) handler = it->second;
    }
    if (!handler) return {404, ""};
    return handler(request);
}

std::vector<StubRequest> StubServer::requests() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

std::vector<StubRequest> StubServer::requestsTo(const std::string& endpoint) const {
    std::vector<StubRequest> matching;
    // requests() takes the lock and returns a copy; locking here as well would deadlock.
    for (const auto& request : requests()) {
        if (request.endpoint == endpoint) matching.push_back(request);
    }
    return matching;
}

size_t StubServer::count(const std::string& endpoint) const {
    return requestsTo(endpoint).size();
}

void StubServer::clearRequests() {
    std::lock_guard<std::mutex> lock(_mutex);
    _requests.clear();
}
