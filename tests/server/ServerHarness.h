#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "Classes/Config.h"
#include "Classes/Protocol/Endpoints.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Protocol/RequestEnvelope.h"
#include "Classes/Protocol/ResponseParser.h"
#include "server/GameServer.h"

namespace server {
// Test names and messages name the backend.
inline void PrintTo(Backend backend, std::ostream* out) {
    *out << (backend == Backend::kPostgres ? "postgresql" : "sqlite");
}
}  // namespace server

namespace servertest {

// A folder of its own under the test scratch area, removed afterwards.
class TempFolder {
public:
    explicit TempFolder(const std::string& name);
    ~TempFolder();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Where a test server keeps its state: a SQLite file in the test's folder, or a schema of its own in the
// PostgreSQL test cluster that ORVANTA_TEST_PG names (a libpq connection string), dropped afterwards.
// Set-up and checks go straight to it, for states a test cannot wait for (such as a high level); the
// integers are bound to the statement's "?" in order.
class TestDatabase {
public:
    TestDatabase(server::Backend backend, const std::filesystem::path& folder);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    server::Backend backend() const { return backend_; }
    const std::string& sqlitePath() const { return sqlitePath_; }
    // The server options that point at this database.
    void configure(server::ServerOptions& options) const;

    void exec(const std::string& sql, std::initializer_list<long long> values = {}) const;
    long long queryInt(const std::string& sql, std::initializer_list<long long> values = {}) const;
    // Every table as text, to prove that a refusal changed nothing.
    std::string snapshot() const;
    int schemaVersion() const;
    void setSchemaVersion(int version) const;

private:
    server::Backend backend_;
    std::string sqlitePath_;
    std::string postgresConnection_;  // with the search path of this test's schema
    std::string schema_;
};

// The backend the running test is parameterized with.
server::Backend backendUnderTest();
// ORVANTA_TEST_PG, or empty when no PostgreSQL test cluster is given.
std::string postgresTestCluster();

// The reference server on a free loopback port with its database of its own and a clock tests move.
class TestServer {
public:
    explicit TestServer(const std::string& name, uint64_t seed = 42);
    ~TestServer();

    bool start();
    void stop();
    bool restart();
    void advance(int64_t seconds) { now_ += seconds; }
    // Taken by the next start.
    void setLimits(const server::ConnectionLimits& limits) { limits_ = limits; }
    int64_t now() const { return now_; }

    // Replaces the config file; the running server picks it up on its next request.
    void writeConfig(const std::string& json);
    const TestDatabase& db() const { return db_; }
    // The SQLite file, for tests outside the server suites that read it themselves.
    const std::string& dbPath() const { return db_.sqlitePath(); }
    Config clientConfig() const;
    server::GameServer& server() { return *server_; }
    int port() const { return server_->port(); }

private:
    TempFolder folder_;
    TestDatabase db_;
    uint64_t seed_;
    server::ConnectionLimits limits_;
    std::atomic<int64_t> now_{1800000000};
    std::unique_ptr<server::GameServer> server_;
};

// One answer, parsed by the client's ResponseParser with the flags the client's handler uses.
struct Answer {
    int httpStatus = 0;
    std::string body;
    std::unique_ptr<PacketMap> packets;

    int status() const;  // the result packet's status, or -100 without one
    std::string message() const;
    template <class Packet>
    Packet* get(const std::string& key) const {
        return packetAt<Packet>(packets.get(), key);
    }
    UserPacket* user() const { return get<UserPacket>("USER_PACKET"); }
    DragonListPacket* cards() const { return get<DragonListPacket>("DRAGONLIST_PACKET"); }
};

// Talks to the server the way the game does: the client's envelope builds the request, its parser reads
// the answer.
class Client {
public:
    explicit Client(TestServer& server) : server_(server) {}

    Answer send(Endpoint endpoint, const Payload& fields, int flags = -1);
    // A hand-made body posted to a path below the server, parsed with every flag.
    Answer raw(const std::string& path, const std::string& body);

    // A named player with the first cards and got_first_dragon set; returns the user id.
    int newPlayer(const std::string& deviceId, const std::string& name);

private:
    TestServer& server_;
};

inline std::string snapshot(const TestDatabase& db) {
    return db.snapshot();
}
inline void execSql(const TestDatabase& db, const std::string& sql,
                    std::initializer_list<long long> values = {}) {
    db.exec(sql, values);
}
inline long long queryInt(const TestDatabase& db, const std::string& sql,
                          std::initializer_list<long long> values = {}) {
    return db.queryInt(sql, values);
}

// Every server test runs on each backend: SQLite always, PostgreSQL when ORVANTA_TEST_PG names a test
// cluster (skipped otherwise). A fixture's own SetUp calls this one first and stops when it skipped.
// TearDown clears the autorelease pool the parsed packets went into.
class ServerTest : public testing::TestWithParam<server::Backend> {
protected:
    ServerTest();
    void SetUp() override;
    void TearDown() override;
};

std::string backendName(const testing::TestParamInfo<server::Backend>& info);

}  // namespace servertest

// Runs every case of a ServerTest fixture on both backends: "Fixture.case/sqlite", "Fixture.case/postgresql".
#define SERVER_TEST_ON_EVERY_BACKEND(fixture)                                                       \
    INSTANTIATE_TEST_SUITE_P(, fixture,                                                             \
                             testing::Values(server::Backend::kSqlite, server::Backend::kPostgres), \
                             servertest::backendName)
