// Any body sent to any endpoint of the reference server gets exactly one JSON answer holding a result.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/server/ServerSession.h"

namespace {

// The server is started once, on an in-memory database, and serves all later inputs, so what one
// input stores is still there for the next. The fixed seed and clock keep random draws and time
// from varying between runs.
server::GameServer* startServer() {
    static server::GameServer gameServer;
    server::ServerOptions options;
    options.dbPath = ":memory:";
    options.seed = 1;
    options.clock = [] { return int64_t{1800000000}; };
    std::string error;
    if (!gameServer.start(options, &error)) std::abort();
    return &gameServer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static server::GameServer* gameServer = startServer();
    if (size < 2) return 0;
    const auto& table = server::endpoints();
    const server::Endpoint& endpoint = table[data[0] % table.size()];
    std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    std::string body;
    // The second byte picks the form: 3 gives an enciphered field, 4 the same field in plain text,
    // 5 the raw bytes with no field name, so both decoding and form parsing meet bad input.
    switch (data[1] % 3) {
        case 0:
            body = std::string(endpoint.field) + "=" + server::encipherPayload(text);
            break;
        case 1:
            body = std::string(endpoint.field) + "=" + text;
            break;
        default:
            body = text;
            break;
    }
    fuzzing::checkAnswer(gameServer->answer(fuzzing::sitePrefix(endpoint) + endpoint.path, body));
    return 0;
}
