// The reference server through its real HTTP layer on loopback: 50 clients asking for "user/reload" as fast
// as they can for two seconds, each over one kept connection, and each with a new connection per request.
// Requests per second, the 99th percentile of the answer time and the failures come out as counters.
// Target: keep-alive at least as fast as reconnecting, p99 within a few milliseconds, no failures.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/server/BenchServer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kClients = 50;
constexpr auto kRunFor = std::chrono::seconds(2);

// The bench server, and its "user/reload" address on loopback.
struct Fixture : BenchServer {
    Fixture() : BenchServer("server-http") {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        url = gameServer.gameServerBase() + "/OrvantaTCG/user/reload";
    }
    std::string url;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

size_t keepBody(char* data, size_t size, size_t count, void* userdata) {
    static_cast<std::string*>(userdata)->append(data, size * count);
    return size * count;
}

struct ClientTally {
    std::vector<double> millis;
    int failures = 0;
};

void runClient(const Fixture& f, bool keepAlive, Clock::time_point end, ClientTally& tally) {
    CURL* curl = nullptr;
    std::string answer;
    while (Clock::now() < end) {
        if (!curl) curl = curl_easy_init();
        answer.clear();
        curl_easy_setopt(curl, CURLOPT_URL, f.url.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, f.body.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &keepBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
        const Clock::time_point start = Clock::now();
        const CURLcode code = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        tally.millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (code != CURLE_OK || status != 200 || answer.find("user_packet") == std::string::npos)
            ++tally.failures;
        if (!keepAlive) {
            curl_easy_cleanup(curl);
            curl = nullptr;
        }
    }
    if (curl) curl_easy_cleanup(curl);
}

void BM_ServerReloadOverHttp(benchmark::State& state) {
    const bool keepAlive = state.range(0) != 0;
    Fixture& f = fixture();
    std::vector<double> millis;
    int failures = 0;
    double seconds = 0;
    for (auto _ : state) {
        std::vector<ClientTally> tallies(kClients);
        std::vector<std::thread> clients;
        const Clock::time_point start = Clock::now();
        const Clock::time_point end = start + kRunFor;
        for (ClientTally& tally : tallies)
            clients.emplace_back([&, end] { runClient(f, keepAlive, end, tally); });
        for (std::thread& client : clients) client.join();
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        for (const ClientTally& tally : tallies) {
            millis.insert(millis.end(), tally.millis.begin(), tally.millis.end());
            failures += tally.failures;
        }
    }
    std::sort(millis.begin(), millis.end());
    state.counters["requests_per_s"] = static_cast<double>(millis.size()) / seconds;
    state.counters["p99_ms"] = millis.empty() ? 0 : millis[millis.size() * 99 / 100];
    state.counters["failures"] = failures;
}
BENCHMARK(BM_ServerReloadOverHttp)
    ->ArgName("keepalive")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
