#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/db/StorageOptions.h"
#include "server/http/ConnectionLimits.h"

namespace server {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;                       // 0 picks a free port
    std::string dbPath = "orvanta.db";  // the SQLite file
    // Where game state lives: the SQLite file, or a PostgreSQL database that several servers may share.
    Backend backend = Backend::kSqlite;
    std::string postgresConnection;  // a libpq connection string; never logged
    int dbConnections = 16;          // database connections kept open at most
    std::string configPath;          // empty: every switch of the config file off
    std::string dataDir;             // empty: the data/ folder of the source tree
    std::optional<uint64_t> seed;    // unset: a fresh seed per start
    // A second listener with the promotion endpoints at "/promotion/..."; -1 none, 0 a free port.
    int promotionPort = -1;
    // The payload cipher's key and initial chain block, 16 bytes each; empty keeps the build settings.
    // Never logged. They apply to the whole process, which an embedding client shares anyway.
    std::string cipherKey;
    std::string cipherChainBlock;
    // Seconds since the epoch; empty uses the system clock (tests pass a clock they can move).
    std::function<int64_t()> clock;
    // Deadlines and sizes one client may take, on both listeners.
    ConnectionLimits limits;
    // Connections served at once per listener; a kept connection holds its worker while it idles, so the
    // default serves many kept clients. Tools that start a server per run take fewer.
    int workerThreads = 64;
};

// The reference game server and promotion server. The game endpoints live under "/OrvantaTCG/", the
// promotion endpoints under "/promo/promotion/" on the same port (and at "/promotion/" on promotionPort).
class GameServer {
public:
    GameServer();
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Opens the database and the data, binds and returns once connections are accepted; false with a message.
    bool start(const ServerOptions& options, std::string* error);
    void stop();
    bool running() const;

    // Answers one request as its route would, without HTTP ("/OrvantaTCG/user/reload", form body); an
    // unknown path gives an empty text. For tools and fuzzing; needs a started server.
    std::string answer(const std::string& path, const std::string& body);

    const std::string& host() const;
    int port() const;
    int promotionPort() const;  // 0 without a second listener
    // The bases the client is configured with: "http://HOST:PORT" (the client appends "/OrvantaTCG")
    // and "http://HOST:PORT/promo" (the client appends "/promotion/...").
    std::string gameServerBase() const;
    std::string promotionServerBase() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace server
