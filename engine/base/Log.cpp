/*
 * Formats messages and passes each as one line to the sink, or to standard error while none is
 * set. One mutex guards both the sink and the writing, so calls from several threads take turns.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {

namespace {
std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}
LogSink& logSink() {
    static LogSink sink;
    return sink;
}
}  // namespace

void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(logMutex());
    logSink() = std::move(sink);
}

void logLine(const std::string& text) {
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // Held while the sink runs, and the mutex is not recursive, so a sink must not log or set a
    // sink itself.
    std::lock_guard<std::mutex> lock(logMutex());
    if (logSink()) {
        logSink()(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // vsnprintf uses up the list it reads, so the measuring pass gets a copy and the writing pass
    // the original.
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (needed > 0) {
        // One extra char for the terminator: "%d" with 42 needs 2, the buffer has 3, and the text
        // takes 2.
        std::vector<char> buffer(static_cast<size_t>(needed) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<size_t>(needed));
    }
    va_end(args);
    logLine(text);
}

}  // namespace engine
