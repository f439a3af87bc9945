#pragma once

#include <string>
#include <vector>

#include "server/GameServer.h"

namespace server {

// What the orvanta-server command line asks for: the options, help, or the argument it cannot read.
struct CommandLine {
    ServerOptions options;
    bool help = false;
    std::string error;  // empty when every argument was read
};

CommandLine parseCommandLine(const std::vector<std::string>& args);
std::string commandLineUsage();

}  // namespace server
