#pragma once

// Catches the engine's log lines while it lives, from any thread, for tests that look for named lines.
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Log.h"

class LogCapture {
public:
    LogCapture() {
        engine::setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(_mutex);
            _lines.push_back(line);
        });
    }
    ~LogCapture() { engine::setLogSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Lines that hold the text anywhere.
    int count(const std::string& text) const {
        return countIf([&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    // Lines that start with the text.
    int countStarting(const std::string& prefix) const {
        return countIf([&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }

private:
    template <class Match>
    int countIf(Match match) const {
        std::lock_guard<std::mutex> lock(_mutex);
        int n = 0;
        for (const auto& line : _lines) n += match(line) ? 1 : 0;
        return n;
    }

    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
};
