// The reference server at scale, through its real HTTP layer on loopback, with orvanta-server processes:
// 200 players walking missions at once, each over its kept connection, for 60 s (--seconds N for a quick
// run), on each backend, then two server processes on one PostgreSQL database with the clients spread
// over both, beside one process in the same run: the loads walk by turns in windows of about 5 s, so a
// busy moment of the machine falls on all of them. Each run must end with no errors and no update lost:
// every player's stored random-stream counter equals the answers that drew from it.
// Targets: no errors and none lost everywhere; two processes at least 1.6x the steps/s of one.
// The PostgreSQL runs need ORVANTA_BENCH_PG, a libpq connection string of a database the bench may add
// schemas to (they are dropped afterwards); without it only SQLite runs.
// On one machine every process shares the same cores, so once one server process and PostgreSQL fill them
// a second server process has nothing left to add. --server-cores N stands each server process on a
// machine of its own: process p runs on the p-th N cores of those the bench may use, and the bench's own
// clients on the cores after them (start PostgreSQL on cores of its own too, e.g. with taskset).
#include <curl/curl.h>
#include <libpq-fe.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/server/MissionWalk.h"
#include "bench/server/StoredDraws.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Settings {
    int clients = 200;
    int seconds = 60;
    int dbConnections = 32;
    int serverCores = 0;   // cores of each server process's own, or 0 to share the machine
    std::string postgres;  // the cluster, or empty
};

// The cores this process may run on, in order.
std::vector<int> allowedCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cores;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return cores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) cores.push_back(c);
    return cores;
}

bool runOnCores(pid_t pid, const std::vector<int>& cores) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cores) CPU_SET(c, &set);
    return !cores.empty() && sched_setaffinity(pid, sizeof set, &set) == 0;
}

// Where each server process and the bench's clients run; every list empty when they share the machine.
struct CoreLayout {
    std::vector<int> server[2];
    std::vector<int> clients;
};

CoreLayout layCores(int serverCores) {
    CoreLayout layout;
    const std::vector<int> cores = allowedCores();
    const size_t each = static_cast<size_t>(serverCores);
    if (serverCores <= 0 || cores.size() < 2 * each + 1) return layout;
    for (size_t p = 0; p < 2; ++p)
        layout.server[p].assign(cores.begin() + static_cast<long>(p * each),
                                cores.begin() + static_cast<long>((p + 1) * each));
    layout.clients.assign(cores.begin() + static_cast<long>(2 * each), cores.end());
    return layout;
}

std::string coreList(const std::vector<int>& cores) {
    std::string text;
    for (int c : cores) text += (text.empty() ? "" : ",") + std::to_string(c);
    return text;
}

// One orvanta-server process, stopped with SIGTERM when it goes.
class ServerProcess {
public:
    ServerProcess(const std::vector<std::string>& args, const std::string& postgres,
                  const std::vector<int>& cores) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);  // no server outlives a bench that died
            if (!cores.empty() && !runOnCores(0, cores)) _exit(126);
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            if (!postgres.empty()) setenv("ORVANTA_POSTGRES", postgres.c_str(), 1);
            std::vector<std::string> all = {ORVANTA_SERVER_BINARY};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (std::string& arg : all) argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(ORVANTA_SERVER_BINARY, argv.data());
            _exit(127);
        }
        close(out[1]);
        FILE* stream = fdopen(out[0], "r");
        char line[128] = {};
        if (stream && fgets(line, sizeof line, stream))
            std::sscanf(line, "listening on 127.0.0.1:%d", &port_);
        if (stream) fclose(stream);
    }
    ~ServerProcess() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    bool up() const { return port_ > 0; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// A schema of its own in the PostgreSQL database for one run, dropped afterwards.
class BenchSchema {
public:
    BenchSchema(const std::string& cluster, const std::string& name) : cluster_(cluster), name_(name) {
        run("DROP SCHEMA IF EXISTS " + name_ + " CASCADE; CREATE SCHEMA " + name_);
    }
    ~BenchSchema() { run("DROP SCHEMA IF EXISTS " + name_ + " CASCADE"); }
    std::string connection() const { return cluster_ + " options='-csearch_path=" + name_ + "'"; }

private:
    void run(const std::string& sql) {
        PGconn* conn = PQconnectdb(cluster_.c_str());
        PQsetNoticeProcessor(
            conn, [](void*, const char*) {}, nullptr);
        PGresult* result = PQexec(conn, sql.c_str());  // names of our own making, no outside input
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            std::fprintf(stderr, "%s: %s", sql.c_str(), PQresultErrorMessage(result));
        PQclear(result);
        PQfinish(conn);
    }
    std::string cluster_;
    std::string name_;
};

struct RunResult {
    WalkSummary walk;
    long lost = -1;
};

// One load: the given number of server processes on one database, and a player for each client, spread
// over the processes. It walks in windows, so that loads take turns and share the machine's ups and downs.
class Load {
public:
    Load(const Settings& settings, server::StorageOptions storage, int processes, const fs::path& folder,
         const CoreLayout& cores)
        : settings_(settings), storage_(std::move(storage)), tallies_(static_cast<size_t>(settings.clients)) {
        std::vector<std::string> args = {"--port",           "0",
                                         "--config",         (folder / "config.json").string(),
                                         "--workers",        std::to_string(settings.clients + 16),
                                         "--db-connections", std::to_string(settings.dbConnections)};
        if (storage_.backend == server::Backend::kPostgres) {
            args.insert(args.end(), {"--storage", "postgresql"});
        } else {
            args.insert(args.end(), {"--db", storage_.sqlitePath});
        }
        for (int p = 0; p < processes; ++p) {
            std::vector<std::string> own = args;
            own.insert(own.end(), {"--seed", std::to_string(p + 1)});
            servers_.push_back(
                std::make_unique<ServerProcess>(own, storage_.postgresConnection, cores.server[p % 2]));
            if (!servers_.back()->up()) {
                std::fprintf(stderr, "a server process did not start\n");
                ++setupErrors_;
                return;
            }
        }
        users_.resize(static_cast<size_t>(settings.clients));
        std::vector<std::thread> makers;
        for (int c = 0; c < settings.clients; ++c)
            makers.emplace_back([this, c] {
                users_[static_cast<size_t>(c)] =
                    makeWalker(baseOf(c), "scale-" + std::to_string(c), "Scale " + std::to_string(c));
            });
        for (std::thread& t : makers) t.join();
        for (int user : users_)
            if (user == 0) ++setupErrors_;
    }

    void walk(std::chrono::milliseconds window) {
        if (setupErrors_) return;
        const Clock::time_point start = Clock::now();
        std::vector<std::thread> clients;
        for (int c = 0; c < settings_.clients; ++c)
            clients.emplace_back([this, c, end = start + window] {
                size_t i = static_cast<size_t>(c);
                walkMissions(baseOf(c), users_[i], end, tallies_[i]);
            });
        for (std::thread& t : clients) t.join();
        seconds_ += std::chrono::duration<double>(Clock::now() - start).count();
    }

    // Stops the servers and reads what the database kept.
    RunResult finish() {
        servers_.clear();
        RunResult result;
        result.walk = summarize(tallies_, seconds_);
        result.walk.errors += setupErrors_;
        result.lost = setupErrors_ ? -1 : lostUpdates(storage_, users_, tallies_);
        return result;
    }

private:
    std::string baseOf(int client) const {
        return servers_[static_cast<size_t>(client) % servers_.size()]->base();
    }

    Settings settings_;
    server::StorageOptions storage_;
    std::vector<std::unique_ptr<ServerProcess>> servers_;
    std::vector<int> users_;
    std::vector<WalkTally> tallies_;
    double seconds_ = 0;
    long setupErrors_ = 0;
};

void report(const char* what, const RunResult& r) {
    std::printf("%-44s %8.0f steps/s  p99 %6.1f ms  %ld errors  %ld lost updates%s%s\n", what,
                r.walk.stepsPerSecond, r.walk.p99Millis, r.walk.errors, r.lost,
                r.walk.firstError.empty() ? "" : "  first error: ", r.walk.firstError.c_str());
    std::fflush(stdout);
}

bool clean(const RunResult& r) {
    return r.walk.errors == 0 && r.lost == 0 && r.walk.steps > 0;
}

Settings readSettings(int argc, char** argv) {
    Settings s;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            s.seconds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--clients") == 0)
            s.clients = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--db-connections") == 0)
            s.dbConnections = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--server-cores") == 0)
            s.serverCores = std::max(0, std::atoi(argv[++i]));
    }
    if (const char* pg = std::getenv("ORVANTA_BENCH_PG")) s.postgres = pg;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const Settings settings = readSettings(argc, argv);
    const CoreLayout cores = layCores(settings.serverCores);
    if (settings.serverCores > 0 && cores.clients.empty()) {
        std::fprintf(stderr, "--server-cores %d: fewer than %d cores to run on\n", settings.serverCores,
                     2 * settings.serverCores + 1);
        return 2;
    }
    // Set before any thread starts, so every client thread stays off the servers' cores.
    if (!cores.clients.empty() && !runOnCores(0, cores.clients)) {
        std::fprintf(stderr, "cannot move the bench onto cores %s\n", coreList(cores.clients).c_str());
        return 2;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const fs::path folder = fs::temp_directory_path() / ("bench-scale-" + std::to_string(getpid()));
    fs::create_directories(folder);
    {
        std::FILE* config = std::fopen((folder / "config.json").c_str(), "w");
        std::fputs(walkerConfig().c_str(), config);
        std::fclose(config);
    }
    double load[3] = {};
    if (getloadavg(load, 3) < 0) load[0] = -1;
    std::printf(
        "%d clients walking missions for %d s each run, %d database connections per process "
        "(load average %.2f)\n",
        settings.clients, settings.seconds, settings.dbConnections, load[0]);
    if (cores.clients.empty())
        std::printf("every process shares the machine's cores\n");
    else
        std::printf("server processes on cores %s and %s, the clients on %s\n",
                    coreList(cores.server[0]).c_str(), coreList(cores.server[1]).c_str(),
                    coreList(cores.clients).c_str());
    bool ok = true;

    // Every load is laid out first, then they walk by turns in windows of a few seconds.
    std::vector<std::pair<std::string, std::unique_ptr<Load>>> loads;
    server::StorageOptions sqlite;
    sqlite.sqlitePath = (folder / "scale.db").string();
    loads.emplace_back("SQLite, one process", std::make_unique<Load>(settings, sqlite, 1, folder, cores));
    std::vector<std::unique_ptr<BenchSchema>> schemas;
    if (settings.postgres.empty()) {
        std::printf("PostgreSQL runs skipped: set ORVANTA_BENCH_PG to a libpq connection string\n");
    } else {
        for (int processes : {1, 2}) {
            schemas.push_back(std::make_unique<BenchSchema>(
                settings.postgres,
                "bench_scale_" + std::to_string(processes) + "_" + std::to_string(getpid())));
            server::StorageOptions pg;
            pg.backend = server::Backend::kPostgres;
            pg.postgresConnection = schemas.back()->connection();
            loads.emplace_back(
                processes == 1 ? "PostgreSQL, one process" : "PostgreSQL, two processes on one database",
                std::make_unique<Load>(settings, pg, processes, folder, cores));
        }
    }
    const int windows = std::max(1, settings.seconds / 5);
    const auto window = std::chrono::milliseconds(settings.seconds * 1000 / windows);
    for (int w = 0; w < windows; ++w)
        for (auto& [name, load] : loads) load->walk(window);
    std::vector<RunResult> results;
    for (auto& [name, load] : loads) {
        results.push_back(load->finish());
        report(name.c_str(), results.back());
        ok = ok && clean(results.back());
    }
    schemas.clear();
    if (results.size() == 3) {
        const double one = results[1].walk.stepsPerSecond;
        const double ratio = one > 0 ? results[2].walk.stepsPerSecond / one : 0;
        std::printf("two processes against one: %.2fx (goal: >= 1.6x, no errors, none lost)\n", ratio);
        ok = ok && ratio >= 1.6;
    }
    fs::remove_all(folder);
    if (getloadavg(load, 3) < 0) load[0] = -1;
    std::printf("load average at the end %.2f; %s\n", load[0], ok ? "every goal met" : "a goal was missed");
    return ok ? 0 : 1;
}
