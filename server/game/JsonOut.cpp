/*
 * Writes doubles as JSON text or numbers, putting 0 in place of NaN and infinity.
 */
#include "server/game/JsonOut.h"

#include <charconv>
#include <cmath>

namespace server {

std::string formatDouble(double value) {
    if (!std::isfinite(value)) return "0";
    char text[64];
    // to_chars adds no terminating null, so the returned end pointer sets the length.
    auto result = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, result.ptr);
}

void JsonOut::textDouble(const char* key, double value) {
    text(key, formatDouble(value));
}

void JsonOut::real(const char* key, double value) {
    name(key);
    writer_.Double(std::isfinite(value) ? value : 0.0);
}

// Below 9e15 whole doubles are exact and fit a long long.
void JsonOut::elementReal(double value) {
    // Whole numbers stay integers in the log ("12" rather than "12.0").
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9e15)
        writer_.Int64(static_cast<long long>(value));
    else
        writer_.Double(std::isfinite(value) ? value : 0.0);
}

}  // namespace server
