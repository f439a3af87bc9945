// orvanta-server: the reference game and promotion servers as a program of their own.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "server/GameServer.h"
#include "server/ServerCommandLine.h"

int main(int argc, char** argv) {
    server::CommandLine line = server::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (line.help) {
        std::fputs(server::commandLineUsage().c_str(), stdout);
        return 0;
    }
    if (!line.error.empty()) {
        std::fprintf(stderr, "%s\n%s", line.error.c_str(), server::commandLineUsage().c_str());
        return 2;
    }
    server::ServerOptions& options = line.options;

    // The cipher settings come from the environment only, so they never show in a process list.
    if (const char* key = std::getenv("ORVANTA_CIPHER_KEY")) options.cipherKey = key;
    if (const char* chain = std::getenv("ORVANTA_CIPHER_IV")) options.cipherChainBlock = chain;
    const char* postgres = std::getenv("ORVANTA_POSTGRES");
    if (postgres && options.postgresConnection.empty()) options.postgresConnection = postgres;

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
