#pragma once

#include <functional>
#include <string>

namespace engine {

// One plain text line per call (trailing line breaks of the text are folded into one),
// to standard error unless a sink is set. Safe from any thread.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(const std::string& text);

// Tests and the app can catch the lines; an empty function restores standard error.
using LogSink = std::function<void(const std::string& line)>;
void setLogSink(LogSink sink);

}  // namespace engine
