// One small GET on loopback: the game's client (worker thread, kept connection, answer handed to the
// engine thread) against a raw libcurl handle reusing its connection, and against a new handle and
// connection per request, which is what the client paid before it kept its connections.
// Target: the client's synchronous load within 1.5x of the reused raw handle run on a worker thread per
// request; the asynchronous load adds the turn of engine frames until the answer is delivered.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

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

void BM_ClientSyncLoad(benchmark::State& state) {
    const std::string& url = loopback().url;
    LxHttpClient* client = LxHttpClient::getInstance();
    for (auto _ : state) {
        LxURLRequest* request = client->startSyncLoad(url, "");
        if (request->responseSize != 2049) state.SkipWithError("wrong answer");
        request->release();
    }
}
BENCHMARK(BM_ClientSyncLoad)->UseRealTime();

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

// The same kept handle, each request on a worker of its own as the client runs it: what is left once the
// connection is kept is the thread start, which a loaded machine makes dear.
void BM_RawCurlReusedHandleOnNewThread(benchmark::State& state) {
    const std::string& url = loopback().url;
    LxHttpClient::getInstance();
    CURL* curl = curl_easy_init();
    std::string body;
    for (auto _ : state) {
        std::thread([&] { getOnce(curl, url, body); }).join();
        if (body.size() != 2048) state.SkipWithError("wrong answer");
    }
    curl_easy_cleanup(curl);
}
BENCHMARK(BM_RawCurlReusedHandleOnNewThread)->UseRealTime();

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
