// The server's config file and its data files as the server reads them at start: the first byte picks
// the file, the rest is its text, the other files are the real ones. A server that starts on them must
// answer every endpoint with a result; one that refuses to start says why.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/FuzzScratch.h"
#include "fuzz/server/ServerSession.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kDataFiles[] = {"cards.json", "missions.json", "enhance.json", "products.json",
                                      "arena_rewards.json"};
constexpr size_t kDataFileCount = sizeof kDataFiles / sizeof kDataFiles[0];

const fs::path& dataFolder() {
    static const fs::path folder = [] {
        fs::path own = fuzzing::scratchFolder() / "data";
        fs::create_directories(own);
        return own;
    }();
    return folder;
}

void restoreRealFiles() {
    for (const char* name : kDataFiles)
        fs::copy_file(fs::path(ORVANTA_SERVER_DATA_DIR) / name, dataFolder() / name,
                      fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(ORVANTA_SERVER_DATA_DIR) / "server-config.json", dataFolder() / "config.json",
                  fs::copy_options::overwrite_existing);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    restoreRealFiles();
    size_t pick = data[0] % (kDataFileCount + 1);
    fs::path file = dataFolder() / (pick == kDataFileCount ? "config.json" : kDataFiles[pick]);
    fuzzing::writeFile(file, data + 1, size - 1);

    server::GameServer gameServer;
    server::ServerOptions options;
    options.dbPath = ":memory:";
    options.dataDir = dataFolder().string();
    options.configPath = (dataFolder() / "config.json").string();
    options.seed = 1;
    options.workerThreads = 1;  // no request comes over the network
    options.clock = [] { return int64_t{1800000000}; };
    std::string error;
    if (!gameServer.start(options, &error)) {
        if (error.empty()) std::abort();  // a refusal always names its reason
        return 0;
    }
    fuzzing::playSession(gameServer);
    gameServer.stop();
    return 0;
}
