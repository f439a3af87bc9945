// orvanta-server: the reference game and promotion servers as a program of their own.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "server/GameServer.h"

namespace {

void usage() {
    std::printf(
        "usage: orvanta-server [--host HOST] [--port N] [--promo-port N] [--db FILE] [--config FILE]\n"
        "                      [--data DIR] [--seed N]\n"
        "  --host HOST       address to listen on (127.0.0.1)\n"
        "  --port N          port of the game server; 0 picks a free one (0)\n"
        "  --promo-port N    also serve the promotion endpoints at /promotion/ on this port\n"
        "  --db FILE         SQLite database, created on first start (orvanta.db)\n"
        "  --config FILE     server config: maintenance, update notice, events, promotions, rewards\n"
        "  --data DIR        folder with cards.json and the other data files\n"
        "  --seed N          makes every random outcome repeatable\n"
        "environment: ORVANTA_CIPHER_KEY and ORVANTA_CIPHER_IV replace the payload cipher settings\n");
}

bool parseNumber(const char* text, long long min, long long max, long long* out) {
    char* end = nullptr;
    long long value = std::strtoll(text, &end, 10);
    if (!text[0] || *end || value < min || value > max) return false;
    *out = value;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    server::ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "missing value for %s\n", arg.c_str());
            return 2;
        }
        const char* value = argv[++i];
        long long number = 0;
        if (arg == "--host") {
            options.host = value;
        } else if (arg == "--port" && parseNumber(value, 0, 65535, &number)) {
            options.port = static_cast<int>(number);
        } else if (arg == "--promo-port" && parseNumber(value, 0, 65535, &number)) {
            options.promotionPort = static_cast<int>(number);
        } else if (arg == "--db") {
            options.dbPath = value;
        } else if (arg == "--config") {
            options.configPath = value;
        } else if (arg == "--data") {
            options.dataDir = value;
        } else if (arg == "--seed" && parseNumber(value, 0, INT64_MAX, &number)) {
            options.seed = static_cast<uint64_t>(number);
        } else {
            std::fprintf(stderr, "bad option %s %s\n", arg.c_str(), value);
            usage();
            return 2;
        }
    }

    // The cipher settings come from the environment only, so they never show in a process list.
    if (const char* key = std::getenv("ORVANTA_CIPHER_KEY")) options.cipherKey = key;
    if (const char* chain = std::getenv("ORVANTA_CIPHER_IV")) options.cipherChainBlock = chain;

    // Signals are taken by sigwait below, not by the server's threads.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    server::GameServer gameServer;
    std::string error;
    if (!gameServer.start(options, &error)) {
        std::fprintf(stderr, "orvanta-server: %s\n", error.c_str());
        return 1;
    }
    std::printf("listening on %s:%d\n", gameServer.host().c_str(), gameServer.port());
    if (gameServer.promotionPort() > 0)
        std::printf("promotion server on %s:%d\n", gameServer.host().c_str(), gameServer.promotionPort());
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    gameServer.stop();
    return 0;
}
