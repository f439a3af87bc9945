#pragma once

#include <string>
#include <vector>

// The purchase receipts not yet confirmed by the game server, kept as one settings string:
// each receipt followed by ",", with every "&" inside a receipt written as ";amp;".
namespace PaylogCache {

std::string escape(const std::string& receipt);
std::string unescape(const std::string& stored);
std::string append(const std::string& list, const std::string& receipt);
std::string remove(const std::string& list, const std::string& receipt);
// The receipts of a list as they were saved (unescaped), in order.
std::vector<std::string> receipts(const std::string& list);

}  // namespace PaylogCache
