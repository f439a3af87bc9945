#pragma once

#include <regex>
#include <set>
#include <string>
#include <vector>

// A string literal of a C++ source, with adjacent literals joined ("a" "b" is "ab") and escapes decoded.
struct StringLiteral {
    std::string text;
    int line = 0;
};

// Every string literal outside comments and character literals, raw strings included.
std::vector<StringLiteral> scanStringLiterals(const std::string& source);

// Decides which literals name assets and whether the manifest covers them.
class AssetNameMatcher {
public:
    explicit AssetNameMatcher(std::set<std::string> names) : _names(std::move(names)) {}

    // A literal names an asset when it ends in an asset extension (".png", ".plist", ".mp3", ".pvr.ccz" ...).
    static bool isAssetLiteral(const std::string& text);
    // Exact names must be listed; a format string ("loading_%d.png") must match at least one listed name; a
    // fragment that the code completes ("_0.png", ".plist") must end at least one listed name.
    bool covers(const std::string& text) const;

private:
    static std::regex patternFor(const std::string& format);

    std::set<std::string> _names;
};
