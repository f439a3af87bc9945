#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "server/GameServer.h"
#include "server/http/Envelope.h"

// A reference server with one named player holding the three first cards, on a database file of its own,
// and the form of that player's "user/reload".
struct BenchServer {
    explicit BenchServer(const std::string& tag) {
        folder = std::filesystem::temp_directory_path() / ("bench-" + tag + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        server::ServerOptions options;
        options.dbPath = (folder / "bench.db").string();
        options.seed = 1;
        std::string error;
        if (!gameServer.start(options, &error)) std::abort();
        gameServer.answer(
            "/OrvantaTCG/login/loginUser",
            "loginInfo=" + server::encipherPayload("bench::m::o::en::com.kestrum.orvanta::1.0.0::"));
        gameServer.answer("/OrvantaTCG/login/checkUserName",
                          "user_info=" + server::encipherPayload("1::Bencher"));
        body = "user_data=" + server::encipherPayload("1");
    }
    ~BenchServer() {
        gameServer.stop();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
    server::GameServer gameServer;
    std::string body;
};
