// The reference server through its real HTTP layer on loopback: 50 clients asking for "user/reload" as fast
// as they can for two seconds, each over one kept connection, and each with a new connection per request.
// Requests per second, the 99th percentile of the answer time and the failures come out as counters.
// Target: keep-alive at least as fast as reconnecting, p99 within a few milliseconds, no failures.
// Then 50 players walking missions, each over its kept connection, for five seconds.
// Target: at least 3,000 steps/s, p99 at most 60 ms, no errors, and no update lost (every player's stored
// random-stream counter equals the answers that drew from it).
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
#include "bench/server/MissionWalk.h"
#include "bench/server/StoredDraws.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kClients = 50;
constexpr auto kRunFor = std::chrono::seconds(2);

// The bench server, and its "user/reload" address on loopback.
struct Fixture : BenchServer {
    // The base class has started the server by the time this body runs. libcurl's global setup is
    // done here, before any client thread exists, because leaving it to the first curl_easy_init
    // could have several threads run it at once.
    Fixture() : BenchServer("server-http") {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        url = gameServer.gameServerBase() + "/OrvantaTCG/user/reload";
    }
    std::string url;
};

// One server stays up for both the kept and the reconnecting run, so they are measured against the
// same database.
Fixture& fixture() {
    static Fixture f;
    return f;
}

size_t keepBody(char* data, size_t size, size_t count, void* userdata) {
    static_cast<std::string*>(userdata)->append(data, size * count);
    return size * count;
}

// Each client thread fills its own tally, so no lock is needed; the benchmark reads them after
// joining the threads.
struct ClientTally {
    std::vector<double> millis;
    int failures = 0;
};

void runClient(const Fixture& f, bool keepAlive, Clock::time_point end, ClientTally& tally) {
    CURL* curl = nullptr;
    std::string answer;
    // The end time is checked only between requests, so one begun just before it still runs to its
    // answer or its 30 second timeout.
    while (Clock::now() < end) {
        // With keepAlive this makes one handle for the whole run, and libcurl reuses its
        // connection. Without it, the handle was cleaned up after the previous request, so each
        // request connects anew.
        if (!curl) curl = curl_easy_init();
        answer.clear();
        curl_easy_setopt(curl, CURLOPT_URL, f.url.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, f.body.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &keepBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
        // The clock starts after the handle is made and set up, so the time covers the transfer,
        // including connecting where a new connection is needed.
        const Clock::time_point start = Clock::now();
        const CURLcode code = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        tally.millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // A 200 answer without a user_packet is a failure too, so an error reported inside a
        // normal HTTP answer is not taken for success. Failed requests keep their times in the
        // tally.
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
        // Sized before the threads start: each thread holds a reference to its element, which
        // growing the vector would invalidate.
        std::vector<ClientTally> tallies(kClients);
        std::vector<std::thread> clients;
        const Clock::time_point start = Clock::now();
        const Clock::time_point end = start + kRunFor;
        for (ClientTally& tally : tallies)
            clients.emplace_back([&, end] { runClient(f, keepAlive, end, tally); });
        for (std::thread& client : clients) client.join();
        // Measured after the last join instead of assuming two seconds, because requests still
        // open at the end time make the run longer.
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        for (const ClientTally& tally : tallies) {
            millis.insert(millis.end(), tally.millis.begin(), tally.millis.end());
            failures += tally.failures;
        }
    }
    std::sort(millis.begin(), millis.end());
    // The times gather over all iterations but seconds holds only the last one's; the two agree
    // because the benchmark is registered with a single iteration.
    state.counters["requests_per_s"] = static_cast<double>(millis.size()) / seconds;
    // The times are sorted by now, so with 1000 requests this picks element 990.
    state.counters["p99_ms"] = millis.empty() ? 0 : millis[millis.size() * 99 / 100];
    state.counters["failures"] = failures;
}
BENCHMARK(BM_ServerReloadOverHttp)
    ->ArgName("keepalive")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

constexpr auto kWalkFor = std::chrono::seconds(5);

void BM_ServerMissionStepsOverHttp(benchmark::State& state) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench-steps-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    {
        // The block closes the file before the server starts, so the whole text is on disk when
        // its path is handed over.
        std::FILE* config = std::fopen((folder / "config.json").c_str(), "w");
        std::fputs(walkerConfig().c_str(), config);
        std::fclose(config);
    }
    server::ServerOptions options;
    options.dbPath = (folder / "steps.db").string();
    options.configPath = (folder / "config.json").string();
    options.seed = 1;
    server::GameServer gameServer;
    std::string error;
    if (!gameServer.start(options, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string base = gameServer.gameServerBase();
    std::vector<int> users;
    // Players are made one after another before the clock starts, so logins are not part of the
    // step rate. users[i] and tallies[i] belong to the same walker, and lostUpdates relies on that
    // pairing.
    for (int i = 0; i < kClients; ++i)
        users.push_back(makeWalker(base, "walker-" + std::to_string(i), "Walker " + std::to_string(i)));
    std::vector<WalkTally> tallies(kClients);
    double seconds = 0;
    for (auto _ : state) {
        std::vector<std::thread> clients;
        const Clock::time_point start = Clock::now();
        // c is captured by value because the loop changes it while threads are starting; the rest
        // is captured by reference and outlives the threads, which are joined below.
        for (int c = 0; c < kClients; ++c)
            clients.emplace_back([&, c] { walkMissions(base, users[c], start + kWalkFor, tallies[c]); });
        for (std::thread& client : clients) client.join();
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    // The server is stopped before its database is opened for the count, and the folder is removed
    // only after the counters have been read.
    gameServer.stop();
    server::StorageOptions stored;
    stored.sqlitePath = options.dbPath;
    const long lost = lostUpdates(stored, users, tallies);
    std::filesystem::remove_all(folder);

    WalkSummary sum = summarize(tallies, seconds);
    state.counters["steps_per_s"] = sum.stepsPerSecond;
    state.counters["p99_ms"] = sum.p99Millis;
    state.counters["errors"] = static_cast<double>(sum.errors);
    state.counters["lost_updates"] = static_cast<double>(lost);
    // The first error's text is introduced only when there are errors; otherwise both strings are
    // empty and the line runs straight on.
    std::printf(
        "mission steps, %d kept clients: %.0f steps/s, p99 %.1f ms, %ld errors%s%s, %ld lost updates "
        "(goal: >= 3000 steps/s, p99 <= 60 ms, no errors, none lost)\n",
        kClients, sum.stepsPerSecond, sum.p99Millis, sum.errors, sum.errors ? ", first: " : "",
        sum.firstError.c_str(), lost);
}
BENCHMARK(BM_ServerMissionStepsOverHttp)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
