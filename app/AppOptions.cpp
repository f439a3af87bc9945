#include "app/AppOptions.h"

#include <cstdlib>

#include "AssetsDir.h"

namespace {

struct OptionRow {
    const char* name;
    const char* value;  // null for a switch
    const char* help;
};

constexpr OptionRow kOptions[] = {
    {"--server", "URL", "game server base (default: start the embedded reference server)"},
    {"--promo-server", "URL", "promotion server base (default: the embedded one)"},
    {"--assets", "DIR", "asset pack folder (default: the placeholder pack the build generated)"},
    {"--asset-labels", nullptr,
     "use the labelled placeholder pack, file names on the pictures (target assets_labelled)"},
    {"--data-dir", "DIR", "writable folder for settings, downloads and the embedded server's database"},
    {"--size", "WxH", "window size in pixels (default 960x640)"},
    {"--headless", nullptr, "render offscreen, no window"},
    {"--time-scale", "X", "run the game clock X times faster (scripts)"},
    {"--seed", "N", "seed of the embedded server, so every random outcome repeats"},
    {"--server-config", "FILE", "config file of the embedded server (switches, starting profile)"},
    {"--script", "FILE", "run the script of commands in FILE, then exit"},
    {"--autoplay", nullptr, "play as far as the game goes by itself"},
    {"--screenshots", "DIR", "folder for screenshots taken by scripts and autoplay"},
    {"--help", nullptr, "show this help"},
};

bool parseSize(const std::string& text, int& width, int& height) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    char* end = nullptr;
    long w = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + x) return false;
    long h = std::strtol(text.c_str() + x + 1, &end, 10);
    if (*end != '\0' || w < 64 || h < 64 || w > 16384 || h > 16384) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool apply(AppOptions& o, const std::string& name, const std::string& value, std::string& error) {
    if (name == "--server")
        o.serverUrl = value;
    else if (name == "--promo-server")
        o.promoServerUrl = value;
    else if (name == "--assets")
        o.assetsDir = value;
    else if (name == "--asset-labels")
        o.assetsDir = ORVANTA_LABELLED_ASSETS_DIR;
    else if (name == "--data-dir")
        o.dataDir = value;
    else if (name == "--script")
        o.scriptFile = value;
    else if (name == "--server-config")
        o.serverConfig = value;
    else if (name == "--screenshots")
        o.screenshotsDir = value;
    else if (name == "--headless")
        o.headless = o.headlessGiven = true;
    else if (name == "--autoplay")
        o.autoplay = true;
    else if (name == "--help")
        o.help = true;
    else if (name == "--size") {
        if (!parseSize(value, o.width, o.height)) return error = "--size wants WxH, e.g. 960x640", false;
    } else if (name == "--seed") {
        char* end = nullptr;
        unsigned long long seed = std::strtoull(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || value[0] == '-')
            return error = "--seed wants a whole number", false;
        o.seed = seed;
    } else if (name == "--time-scale") {
        char* end = nullptr;
        o.timeScale = std::strtof(value.c_str(), &end);
        if (*end != '\0' || !(o.timeScale > 0) || o.timeScale > 1000) {
            return error = "--time-scale wants a number above 0", false;
        }
    }
    return true;
}

}  // namespace

std::string AppOptions::usage() {
    std::string text = "usage: orvanta [options]\n";
    for (const OptionRow& row : kOptions) {
        std::string left = std::string("  ") + row.name + (row.value ? std::string(" ") + row.value : "");
        text += left + std::string(left.size() < 26 ? 26 - left.size() : 1, ' ') + row.help + "\n";
    }
    return text;
}

ParsedOptions parseAppOptions(const std::vector<std::string>& args) {
    AppOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        size_t equals = name.find('=');
        bool inlineValue = equals != std::string::npos;
        if (inlineValue) value = name.substr(equals + 1), name = name.substr(0, equals);
        const OptionRow* row = nullptr;
        for (const OptionRow& candidate : kOptions) {
            if (name == candidate.name) row = &candidate;
        }
        if (!row) return {std::nullopt, "unknown option " + args[i]};
        if (row->value && !inlineValue) {
            if (i + 1 >= args.size()) return {std::nullopt, name + " wants " + row->value};
            value = args[++i];
        }
        std::string error;
        if (!apply(options, name, value, error)) return {std::nullopt, error};
    }
    return {options, ""};
}
