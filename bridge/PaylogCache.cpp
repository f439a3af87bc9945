#include "bridge/PaylogCache.h"

namespace PaylogCache {

namespace {
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}
}  // namespace

std::string escape(const std::string& receipt) {
    return replaceAll(receipt, "&", ";amp;");
}

std::string unescape(const std::string& stored) {
    return replaceAll(stored, ";amp;", "&");
}

std::string append(const std::string& list, const std::string& receipt) {
    return list + escape(receipt) + ",";
}

std::string remove(const std::string& list, const std::string& receipt) {
    // Whole entries only: an occurrence counts when it starts the list or follows a comma, so
    // removing "c" never eats the tail of "abc".
    const std::string entry = escape(receipt) + ",";
    std::string result = list;
    size_t at = 0;
    while ((at = result.find(entry, at)) != std::string::npos) {
        if (at == 0 || result[at - 1] == ',') {
            result.erase(at, entry.size());
        } else {
            ++at;
        }
    }
    return result;
}

std::vector<std::string> receipts(const std::string& list) {
    std::vector<std::string> result;
    size_t start = 0;
    while (start < list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) break;  // an unterminated tail is not a saved receipt
        if (comma > start) result.push_back(unescape(list.substr(start, comma - start)));
        start = comma + 1;
    }
    return result;
}

}  // namespace PaylogCache
