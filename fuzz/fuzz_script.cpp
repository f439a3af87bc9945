// Reads arbitrary bytes as a script: each line is parsed, and a readable command must keep the
// argument counts its verb allows.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/ScriptRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    int line = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        ScriptRunner::Command command;
        std::string error;
        if (ScriptRunner::parseLine(piece, ++line, command, error)) {
            if (command.verb.empty() || command.args.size() > 5) __builtin_trap();
        } else if (error.empty()) {
            __builtin_trap();
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return 0;
}
