// One small GET on loopback: the game's client (its transfer thread, a kept connection, the answer handed
// back to the caller) against a raw libcurl handle reusing its connection on the calling thread, and against
// a new handle and connection per request, which is what the client paid before it kept its connections.
// BM_ClientAgainstRawReusedHandle runs the two turn about in one loop and prints both times and their ratio.
// Target: the client's synchronous load within 1.5x of the reused raw handle; the asynchronous load adds
// the turn of engine frames until the answer is delivered.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/core/Director.h"
#include "libs/LxLib/network/LxHttpClient.h"

namespace {

struct LoopbackServer {
    LoopbackServer() {
        server.Get("/reload", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(2048, 'x'), "text/plain");
        });
        server.set_keep_alive_max_count(1000000);
        server.set_tcp_nodelay(true);  // answers leave without waiting on a delayed acknowledgement
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        url = "http://127.0.0.1:" + std::to_string(port) + "/reload";
    }
    ~LoopbackServer() {
        server.stop();
        thread.join();
    }
    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::string url;
};

LoopbackServer& loopback() {
    static LoopbackServer s;
    return s;
}

size_t keepBody(char* data, size_t size, size_t count, void* userdata) {
    static_cast<std::string*>(userdata)->append(data, size * count);
    return size * count;
}

void getOnce(CURL* curl, const std::string& url, std::string& body) {
    body.clear();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &keepBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_perform(curl);
}

bool clientLoadsOnce(LxHttpClient* client, const std::string& url) {
    LxURLRequest* request = client->startSyncLoad(url, "");
    const bool answered = request->responseSize == 2049;
    request->release();
    return answered;
}

void BM_ClientSyncLoad(benchmark::State& state) {
    const std::string& url = loopback().url;
    LxHttpClient* client = LxHttpClient::getInstance();
    for (auto _ : state) {
        if (!clientLoadsOnce(client, url)) state.SkipWithError("wrong answer");
    }
}
BENCHMARK(BM_ClientSyncLoad)->UseRealTime();

// The client's synchronous load and the raw kept handle one after the other in every iteration, so load
// from the rest of the machine falls on both alike.
void BM_ClientAgainstRawReusedHandle(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const std::string& url = loopback().url;
    LxHttpClient* client = LxHttpClient::getInstance();
    CURL* curl = curl_easy_init();
    std::string body;
    Clock::duration clientTime{}, rawTime{};
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool answered = clientLoadsOnce(client, url);
        const auto between = Clock::now();
        getOnce(curl, url, body);
        rawTime += Clock::now() - between;
        clientTime += between - start;
        if (!answered || body.size() != 2048) state.SkipWithError("wrong answer");
    }
    curl_easy_cleanup(curl);
    const double iterations = static_cast<double>(state.iterations());
    const double clientMicroseconds =
        std::chrono::duration<double, std::micro>(clientTime).count() / iterations;
    const double rawMicroseconds = std::chrono::duration<double, std::micro>(rawTime).count() / iterations;
    state.counters["client_us"] = clientMicroseconds;
    state.counters["raw_us"] = rawMicroseconds;
    state.counters["ratio"] = clientMicroseconds / rawMicroseconds;
}
BENCHMARK(BM_ClientAgainstRawReusedHandle)->UseRealTime();
void BM_ClientAsyncLoad(benchmark::State& state) {
    const std::string& url = loopback().url;
    LxHttpClient* client = LxHttpClient::getInstance();
    engine::Director* director = engine::Director::getInstance();
    for (auto _ : state) {
        bool done = false;
        client->startAsyncLoad([&done](LxURLRequest*) { done = true; }, url, "", nullptr, 30);
        while (!done) {
            director->mainLoop(engine::Director::kFrameSeconds);
        }
    }
}
BENCHMARK(BM_ClientAsyncLoad)->UseRealTime();

void BM_RawCurlReusedHandle(benchmark::State& state) {
    const std::string& url = loopback().url;
    LxHttpClient::getInstance();  // libcurl's global start
    CURL* curl = curl_easy_init();
    std::string body;
    for (auto _ : state) {
        getOnce(curl, url, body);
        if (body.size() != 2048) state.SkipWithError("wrong answer");
    }
    curl_easy_cleanup(curl);
}
BENCHMARK(BM_RawCurlReusedHandle)->UseRealTime();

// A new handle on a new thread per request: the client before it kept its connections.
void BM_RawCurlNewHandleAndThread(benchmark::State& state) {
    const std::string& url = loopback().url;
    LxHttpClient::getInstance();
    std::string body;
    for (auto _ : state) {
        std::thread([&] {
            CURL* curl = curl_easy_init();
            getOnce(curl, url, body);
            curl_easy_cleanup(curl);
        }).join();
        if (body.size() != 2048) state.SkipWithError("wrong answer");
    }
}
BENCHMARK(BM_RawCurlNewHandleAndThread)->UseRealTime();

}  // namespace
