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

// The reference server on a free loopback port with its database in a temp folder and a clock tests move.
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
    std::string dbPath() const { return (folder_.path() / "game.db").string(); }
    Config clientConfig() const;
    server::GameServer& server() { return *server_; }
    int port() const { return server_->port(); }

private:
    TempFolder folder_;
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

// Every table of the database file as text, to prove that a refusal changed nothing.
std::string snapshot(const std::string& dbPath);
// Test set-up straight on the database file (for states a test cannot wait for, such as a high level).
// The integers are bound to the statement's "?" in order.
void execSql(const std::string& dbPath, const std::string& sql, std::initializer_list<long long> values = {});
long long queryInt(const std::string& dbPath, const std::string& sql,
                   std::initializer_list<long long> values = {});

// Clears the autorelease pool the parsed packets went into.
class ServerTest : public testing::Test {
protected:
    void TearDown() override;
};

}  // namespace servertest
