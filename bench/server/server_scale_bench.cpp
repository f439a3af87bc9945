// The reference server at scale, through its real HTTP layer on loopback, with orvanta-server processes:
// 200 players walking missions at once, each over its kept connection, for 60 s (--seconds N for a quick
// run), on each backend, then two server processes on one PostgreSQL database with the clients spread
// over both, beside one process in the same run. Each run must end with no errors and no update lost:
// every player's stored random-stream counter equals the answers that drew from it.
// Targets: no errors and none lost everywhere; two processes at least 1.6x the steps/s of one.
// The PostgreSQL runs need ORVANTA_BENCH_PG, a libpq connection string of a database the bench may add
// schemas to (they are dropped afterwards); without it only SQLite runs.
#include <curl/curl.h>
#include <libpq-fe.h>
#include <signal.h>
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
    std::string postgres;  // the cluster, or empty
};

// One orvanta-server process, stopped with SIGTERM when it goes.
class ServerProcess {
public:
    ServerProcess(const std::vector<std::string>& args, const std::string& postgres) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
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

// One run: the given number of server processes on one database, the clients spread over them.
RunResult runLoad(const Settings& settings, server::StorageOptions storage, int processes,
                  const fs::path& folder) {
    RunResult result;
    std::vector<std::string> args = {"--port",           "0",
                                     "--config",         (folder / "config.json").string(),
                                     "--workers",        std::to_string(settings.clients + 16),
                                     "--db-connections", std::to_string(settings.dbConnections)};
    if (storage.backend == server::Backend::kPostgres) {
        args.insert(args.end(), {"--storage", "postgresql"});
    } else {
        args.insert(args.end(), {"--db", storage.sqlitePath});
    }
    std::vector<std::unique_ptr<ServerProcess>> servers;
    for (int p = 0; p < processes; ++p) {
        std::vector<std::string> own = args;
        own.insert(own.end(), {"--seed", std::to_string(p + 1)});
        servers.push_back(std::make_unique<ServerProcess>(own, storage.postgresConnection));
        if (!servers.back()->up()) {
            std::fprintf(stderr, "a server process did not start\n");
            return result;
        }
    }
    std::vector<int> users(static_cast<size_t>(settings.clients));
    std::vector<std::thread> makers;
    for (int c = 0; c < settings.clients; ++c)
        makers.emplace_back([&, c] {
            const std::string& base = servers[static_cast<size_t>(c % processes)]->base();
            users[static_cast<size_t>(c)] =
                makeWalker(base, "scale-" + std::to_string(c), "Scale " + std::to_string(c));
        });
    for (std::thread& t : makers) t.join();
    std::vector<WalkTally> tallies(static_cast<size_t>(settings.clients));
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::seconds(settings.seconds);
    std::vector<std::thread> clients;
    for (int c = 0; c < settings.clients; ++c)
        clients.emplace_back([&, c] {
            size_t i = static_cast<size_t>(c);
            walkMissions(servers[i % static_cast<size_t>(processes)]->base(), users[i], end, tallies[i]);
        });
    for (std::thread& t : clients) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    servers.clear();
    result.walk = summarize(tallies, seconds);
    for (int user : users)
        if (user == 0) ++result.walk.errors;
    result.lost = lostUpdates(storage, users, tallies);
    return result;
}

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
    }
    if (const char* pg = std::getenv("ORVANTA_BENCH_PG")) s.postgres = pg;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const Settings settings = readSettings(argc, argv);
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
    bool ok = true;

    server::StorageOptions sqlite;
    sqlite.sqlitePath = (folder / "scale.db").string();
    RunResult onSqlite = runLoad(settings, sqlite, 1, folder);
    report("SQLite, one process", onSqlite);
    ok = ok && clean(onSqlite);

    if (settings.postgres.empty()) {
        std::printf("PostgreSQL runs skipped: set ORVANTA_BENCH_PG to a libpq connection string\n");
    } else {
        server::StorageOptions pg;
        pg.backend = server::Backend::kPostgres;
        RunResult one;
        RunResult two;
        {
            BenchSchema schema(settings.postgres, "bench_scale_one_" + std::to_string(getpid()));
            pg.postgresConnection = schema.connection();
            one = runLoad(settings, pg, 1, folder);
        }
        report("PostgreSQL, one process", one);
        {
            BenchSchema schema(settings.postgres, "bench_scale_two_" + std::to_string(getpid()));
            pg.postgresConnection = schema.connection();
            two = runLoad(settings, pg, 2, folder);
        }
        report("PostgreSQL, two processes on one database", two);
        const double ratio =
            one.walk.stepsPerSecond > 0 ? two.walk.stepsPerSecond / one.walk.stepsPerSecond : 0;
        std::printf("two processes against one: %.2fx (goal: >= 1.6x, no errors, none lost)\n", ratio);
        ok = ok && clean(one) && clean(two) && ratio >= 1.6;
    }
    fs::remove_all(folder);
    if (getloadavg(load, 3) < 0) load[0] = -1;
    std::printf("load average at the end %.2f; %s\n", load[0], ok ? "every goal met" : "a goal was missed");
    return ok ? 0 : 1;
}
