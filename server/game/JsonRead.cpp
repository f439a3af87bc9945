/*
 * Loads a whole file into memory and parses it, accepting only a document whose root is an object.
 */
#include "server/game/JsonRead.h"

#include <fstream>
#include <sstream>

namespace server::json {

bool readFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    *out = buffer.str();
    // An empty file also counts as read; parseFile then rejects it as a parse error.
    return true;
}

bool parseFile(const std::string& path, rapidjson::Document* doc, std::string* error) {
    std::string text;
    if (!readFile(path, &text)) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    doc->Parse(text.c_str(), text.size());
    if (doc->HasParseError() || !doc->IsObject()) {
        if (error) *error = "not a JSON object: " + path;
        return false;
    }
    return true;
}

}  // namespace server::json
