/*
 * Runs a real GameServer inside the test process and talks to it over loopback HTTP with the
 * game's own request builder and response parser. The fixture's constructor records the backend,
 * and each TestServer built after that takes it for its database. Starting the server hands it
 * that database, the config file, the seed, the limits and a clock that tests can move. The
 * database helpers go round the server and open a connection of their own for each call. A
 * TestServer must have been started before its port, its client config or a Client is used, since
 * these read the running server.
 */
#include "tests/server/ServerHarness.h"

#include <httplib.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/base/AutoreleasePool.h"
#include "server/db/PostgresDatabase.h"

namespace servertest {

namespace fs = std::filesystem;

// Name "promotion" in process 4711 gives "server-promotion-4711-0", and the next folder of that
// process ends in 1.
TempFolder::TempFolder(const std::string& name) {
    const char* root = std::getenv("ORVANTA_TEST_TMP");
    // Test cases run side by side as processes of their own: the process id keeps their folders apart.
    static std::atomic<int> counter{0};
    std::string unique = name + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    path_ = fs::path(root ? root : fs::temp_directory_path().string()) / ("server-" + unique);
    // Process ids are used again over time, so a run that was killed may have left a folder of the
    // same name.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The overload with an error code does not throw on a file system error, which matters in a
    // destructor.
    fs::remove_all(path_, ignored);
}

// The folder is declared before the database, so its path exists when the database is built, and
// the schema is dropped before the folder goes.
TestServer::TestServer(const std::string& name, uint64_t seed)
    : folder_(name), db_(backendUnderTest(), folder_.path()), seed_(seed) {
    writeConfig("{}");
}

TestServer::~TestServer() {
    // Stops the server before the members are destroyed, since it still uses the database, the
    // folder and the clock they hold.
    stop();
}

bool TestServer::start() {
    // Each start builds a new server on the same folder and database, so a restart keeps the
    // stored state.
    server_ = std::make_unique<server::GameServer>();
    server::ServerOptions options;
    // Port 0 lets the system pick a free port, so test processes running side by side do not
    // collide. A restart may therefore land on another port.
    options.port = 0;
    db_.configure(options);
    options.configPath = (folder_.path() / "config.json").string();
    options.seed = seed_;
    // The time is loaded at each call, so advance() reaches a running server. With the start value
    // of 1800000000, advance(60) makes the next call return 1800000060.
    options.clock = [this] { return now_.load(); };
    options.limits = limits_;
    std::string error;
    bool started = server_->start(options, &error);
    EXPECT_TRUE(started) << error;
    return started;
}

void TestServer::stop() {
    // The stopped server object is kept until the next start or the destructor. Before the first
    // start there is nothing to stop.
    if (server_) server_->stop();
}

bool TestServer::restart() {
    stop();
    return start();
}

void TestServer::writeConfig(const std::string& json) {
    fs::path path = folder_.path() / "config.json";
    fs::path temp = folder_.path() / "config.json.new";
    {
        // The inner scope closes the stream, so the text is written out before the file is
        // renamed.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << json;
    }
    // A rename within one folder replaces the file in one step, so a running server reads either
    // the old config or the new one, not half of it.
    fs::rename(temp, path);
}

Config TestServer::clientConfig() const {
    Config config = Config::fromBuildSettings();
    config.gameServerBase = server_->gameServerBase();
    config.promoServerBase = server_->promotionServerBase();
    return config;
}

int Answer::status() const {
    ResultPacket* result = get<ResultPacket>("RESULT_PACKET");
    // -100 marks an answer without a result packet, which keeps it apart from a refusal such as
    // status 1.
    return result ? result->status : -100;
}

std::string Answer::message() const {
    ResultPacket* result = get<ResultPacket>("RESULT_PACKET");
    return result ? result->message : std::string();
}

namespace {

Answer post(int port, const std::string& path, const std::string& body, int flags) {
    httplib::Client http("127.0.0.1", port);
    http.set_read_timeout(30, 0);
    Answer answer;
    auto res = http.Post(path.c_str(), body, "application/x-www-form-urlencoded");
    // With no response at all, such as a refused connection or a timeout, httpStatus stays 0, the
    // body empty and the packets null.
    if (!res) return answer;
    answer.httpStatus = res->status;
    answer.body = res->body;
    answer.packets.reset(ResponseParser::parse(flags, answer.body.c_str()));
    return answer;
}

}  // namespace

Answer Client::send(Endpoint endpoint, const Payload& fields, int flags) {
    const EndpointInfo* info = endpointInfo(endpoint);
    EXPECT_NE(info, nullptr);
    if (!info) return {};
    // Built anew for each request, because a restart can change the port.
    Config config = server_.clientConfig();
    std::optional<OutgoingRequest> request = RequestEnvelope::buildRequest(*info, fields, config);
    EXPECT_TRUE(request.has_value()) << info->path;
    if (!request) return {};
    std::string prefix = "http://127.0.0.1:" + std::to_string(server_.port());
    // rfind with position 0 only tests whether the URL starts with the prefix. The prefix is then
    // cut off, because the HTTP client already has host and port and takes just the path.
    EXPECT_EQ(request->url.rfind(prefix, 0), 0u) << request->url;
    // The handler's own flags, unless the test asks for more.
    int parseFlags = flags == -1 ? info->parseFlags : flags;
    // Here -1 stands for the endpoint's own flags, and a result of 0 is replaced by 0x1.
    return post(server_.port(), request->url.substr(prefix.size()), request->body,
                parseFlags == 0 ? 0x1 : parseFlags);
}

Answer Client::raw(const std::string& path, const std::string& body) {
    // This -1 goes straight to the parser, where it has every bit set, unlike the -1 of send().
    return post(server_.port(), path, body, -1);
}

// The order matters: the login yields the user id that the two later requests send. Without a user
// packet the result is 0 and those requests are left out.
int Client::newPlayer(const std::string& deviceId, const std::string& name) {
    Answer login =
        send(Endpoint::kLoginUser, {deviceId, "Desktop", "Linux6", "en", "com.kestrum.orvanta", "1.0.0", ""});
    EXPECT_EQ(login.status(), 0) << login.body;
    if (!login.user()) return 0;
    int userId = login.user()->user_id;
    Answer named = send(Endpoint::kCheckUserName, {userId, name});
    EXPECT_EQ(named.status(), 0) << named.body;
    Answer first = send(Endpoint::kCheckNewDragon, {userId});
    EXPECT_EQ(first.status(), 0) << first.body;
    return userId;
}

namespace {

// Set by the ServerTest constructor for each case. Code that builds a TestServer without that
// fixture gets SQLite.
server::Backend g_backend = server::Backend::kSqlite;

struct Db {
    explicit Db(const std::string& path) {
        // Opened without the create flag, so a missing file fails here instead of becoming a new,
        // empty database.
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK) << path;
        // The server may hold a lock on the same file, so a helper waits up to 10 seconds before
        // it gives up.
        sqlite3_busy_timeout(db, 10000);
    }
    ~Db() { sqlite3_close_v2(db); }
    sqlite3* db = nullptr;
};

// The caller must finalize the statement. SQLite counts its parameters from 1, so the first value
// goes to index 1.
sqlite3_stmt* prepare(sqlite3* db, const std::string& sql, std::initializer_list<long long> values) {
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK)
        << sql << sqlite3_errmsg(db);
    int index = 1;
    for (long long v : values) sqlite3_bind_int64(stmt, index++, v);
    return stmt;
}

std::string sqliteSnapshot(const std::string& dbPath) {
    Db db(dbPath);
    std::vector<std::string> tables;
    sqlite3_stmt* list =
        prepare(db.db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", {});
    while (sqlite3_step(list) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
    sqlite3_finalize(list);
    std::ostringstream out;
    for (const std::string& table : tables) {
        out << "[" << table << "]\n";
        // Table names come from the schema itself, not from outside input.
        sqlite3_stmt* rows = prepare(db.db, "SELECT * FROM \"" + table + "\" ORDER BY rowid", {});
        while (sqlite3_step(rows) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(rows); ++c) {
                const unsigned char* text = sqlite3_column_text(rows, c);
                out << (text ? reinterpret_cast<const char*>(text) : "NULL") << "|";
            }
            out << "\n";
        }
        sqlite3_finalize(rows);
    }
    return out.str();
}

// One connection to the PostgreSQL test cluster for one helper call.
class Pg {
public:
    explicit Pg(const std::string& connection) : conn_(PQconnectdb(connection.c_str())) {
        EXPECT_EQ(PQstatus(conn_), CONNECTION_OK) << PQerrorMessage(conn_);
        // Drops notices, such as those PostgreSQL sends when DROP SCHEMA CASCADE removes tables,
        // to keep them out of the test output.
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
    }
    ~Pg() { PQfinish(conn_); }
    Pg(const Pg&) = delete;
    Pg& operator=(const Pg&) = delete;

    // The rows of one statement, its "?" bound to the integers in order (or to the texts).
    std::vector<std::vector<std::string>> rows(const std::string& sql,
                                               std::initializer_list<long long> values,
                                               const std::vector<std::string>& texts = {}) {
        // Integers come first, then texts: values {5} and texts {"a"} fill the first and second
        // placeholder.
        std::vector<std::string> params;
        for (long long v : values) params.push_back(std::to_string(v));
        params.insert(params.end(), texts.begin(), texts.end());
        std::vector<const char*> pointers;
        // The pointers refer to the strings in params, so params must be complete first; a later
        // push_back could move them.
        for (const std::string& p : params) pointers.push_back(p.c_str());
        // PostgreSQL wants $1, $2 where SQLite takes "?", so this lets tests write one statement
        // for both.
        std::string numbered = server::numberPlaceholders(sql.c_str());
        PGresult* result = PQexecParams(conn_, numbered.c_str(), static_cast<int>(pointers.size()), nullptr,
                                        pointers.data(), nullptr, nullptr, 0);
        ExecStatusType status = PQresultStatus(result);
        EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            << sql << ": " << PQresultErrorMessage(result);
        std::vector<std::vector<std::string>> out;
        // A command that returns no rows, or one that failed, skips the loop and gives an empty
        // result.
        for (int r = 0; status == PGRES_TUPLES_OK && r < PQntuples(result); ++r) {
            std::vector<std::string> row;
            for (int c = 0; c < PQnfields(result); ++c)
                row.push_back(PQgetisnull(result, r, c) ? "NULL" : PQgetvalue(result, r, c));
            out.push_back(std::move(row));
        }
        // The cells have been copied into strings by now, since clearing the result frees their
        // memory.
        PQclear(result);
        return out;
    }

private:
    PGconn* conn_;
};

// Gives a name such as test_4711_0_52817. The random tail helps because the cluster can outlive a
// process whose id is used again. Letters, digits and underscores need no quoting in SQL.
std::string schemaName() {
    static std::atomic<int> counter{0};
    std::random_device random;
    return "test_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" +
           std::to_string(random() % 100000);
}

// The cluster's connection string with this schema first on the search path.
std::string withSearchPath(const std::string& connection, const std::string& schema) {
    if (connection.find("://") != std::string::npos)
        return connection + (connection.find('?') == std::string::npos ? "?" : "&") +
               "options=-csearch_path%3D" + schema;
    return connection + " options='-csearch_path=" + schema + "'";
}

}  // namespace

server::Backend backendUnderTest() {
    return g_backend;
}

std::string postgresTestCluster() {
    const char* cluster = std::getenv("ORVANTA_TEST_PG");
    return cluster ? cluster : "";
}

TestDatabase::TestDatabase(server::Backend backend, const fs::path& folder)
    : backend_(backend), sqlitePath_((folder / "game.db").string()) {
    // The fixture's members are built before SetUp can skip the case, so a missing cluster must do
    // no harm here. schema_ then stays empty, which tells the destructor that there is nothing to
    // drop.
    if (backend_ != server::Backend::kPostgres || postgresTestCluster().empty()) return;
    schema_ = schemaName();
    postgresConnection_ = withSearchPath(postgresTestCluster(), schema_);
    Pg(postgresTestCluster()).rows("CREATE SCHEMA " + schema_, {});  // a name of our own making
}

TestDatabase::~TestDatabase() {
    if (!schema_.empty()) Pg(postgresTestCluster()).rows("DROP SCHEMA " + schema_ + " CASCADE", {});
}

void TestDatabase::configure(server::ServerOptions& options) const {
    options.backend = backend_;
    options.dbPath = sqlitePath_;
    options.postgresConnection = postgresConnection_;
}

void TestDatabase::exec(const std::string& sql, std::initializer_list<long long> values) const {
    if (backend_ == server::Backend::kPostgres) {
        Pg(postgresConnection_).rows(sql, values);
        return;
    }
    Db db(sqlitePath_);
    sqlite3_stmt* stmt = prepare(db.db, sql, values);
    // SQLITE_DONE means the statement ran to its end without giving a row, so a SELECT that finds
    // something fails here.
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sql << sqlite3_errmsg(db.db);
    sqlite3_finalize(stmt);
}

long long TestDatabase::queryInt(const std::string& sql, std::initializer_list<long long> values) const {
    if (backend_ == server::Backend::kPostgres) {
        auto rows = Pg(postgresConnection_).rows(sql, values);
        // Only the first column of the first row counts; -1 stands for no row or a NULL.
        return rows.empty() || rows[0].empty() || rows[0][0] == "NULL" ? -1 : std::stoll(rows[0][0]);
    }
    Db db(sqlitePath_);
    sqlite3_stmt* stmt = prepare(db.db, sql, values);
    long long value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    return value;
}

std::string TestDatabase::snapshot() const {
    if (backend_ != server::Backend::kPostgres) return sqliteSnapshot(sqlitePath_);
    Pg pg(postgresConnection_);
    std::ostringstream out;
    // The cluster is shared, so only tables of this test's schema are listed. Its name is bound as
    // text.
    auto tables =
        pg.rows("SELECT table_name FROM information_schema.tables WHERE table_schema = ? ORDER BY table_name",
                {}, {schema_});
    for (const auto& table : tables) {
        out << "[" << table[0] << "]\n";
        // Rows in the order of their text: the same rows give the same snapshot.
        for (const auto& row : pg.rows("SELECT * FROM \"" + table[0] + "\" AS t ORDER BY t::text", {})) {
            for (const std::string& cell : row) out << cell << "|";
            out << "\n";
        }
    }
    return out.str();
}

// SQLite keeps the number in the database file's own user_version field; on PostgreSQL it is read
// from a table.
int TestDatabase::schemaVersion() const {
    if (backend_ == server::Backend::kPostgres)
        return static_cast<int>(queryInt("SELECT version FROM schema_version"));
    return static_cast<int>(queryInt("PRAGMA user_version"));
}

void TestDatabase::setSchemaVersion(int version) const {
    if (backend_ == server::Backend::kPostgres)
        exec("UPDATE schema_version SET version = ?", {version});
    else
        exec("PRAGMA user_version = " + std::to_string(version));
}

ServerTest::ServerTest() {
    // Done in the constructor, not in SetUp, because a derived fixture's members, such as a
    // TestServer, are built between the two and already read the backend.
    g_backend = GetParam();
}

void ServerTest::SetUp() {
    if (GetParam() == server::Backend::kPostgres && postgresTestCluster().empty())
        GTEST_SKIP() << "PostgreSQL case skipped: set ORVANTA_TEST_PG to the connection string of a test "
                        "cluster (scripts/dev.sh test starts one)";
}

// GoogleTest allows only letters, digits and underscores in these names.
std::string backendName(const testing::TestParamInfo<server::Backend>& info) {
    return info.param == server::Backend::kPostgres ? "postgresql" : "sqlite";
}

void ServerTest::TearDown() {
    // Runs after the test body and before the fixture's members are destroyed, so objects in the
    // pool last for the whole body and do not pile up from case to case.
    engine::AutoreleasePool::current().clear();
}

}  // namespace servertest
