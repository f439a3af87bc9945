/*
 * Reads a whole file in binary mode, so its bytes arrive unchanged; *out stays untouched when
 * opening fails.
 */
#include "libs/GameData/JsonRead.h"

#include <fstream>
#include <sstream>

namespace gamedata::json {

bool readFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    *out = buffer.str();
    return true;
}

}  // namespace gamedata::json
