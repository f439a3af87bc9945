// An old or damaged database file opened by the server: the bytes are the SQLite file. The server either
// refuses to start with a reason or migrates it and answers every endpoint with a result.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/FuzzScratch.h"
#include "fuzz/server/ServerSession.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    const fs::path db = fuzzing::scratchFolder() / "game.db";
    std::error_code ignored;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) fs::remove(db.string() + suffix, ignored);
    fuzzing::writeFile(db, data, size);

    server::GameServer gameServer;
    server::ServerOptions options;
    options.dbPath = db.string();
    options.seed = 1;
    options.workerThreads = 1;  // no request comes over the network
    options.clock = [] { return int64_t{1800000000}; };
    std::string error;
    if (!gameServer.start(options, &error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    fuzzing::playSession(gameServer);
    gameServer.stop();
    return 0;
}
