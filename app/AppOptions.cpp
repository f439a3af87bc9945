/*
 * Turns command line arguments into AppOptions and prints the usage text, both from one table of
 * options. The parser finds an argument's row by name, fetches a value if the row wants one, and
 * calls the row's apply function, which writes the field or returns an error message. The first
 * error ends parsing with no options returned.
 */
#include "app/AppOptions.h"

#include <cstdlib>

#include "AssetsDir.h"

namespace {

// Sets one option from its value; an error message when the value does not fit, else null.
using ApplyOption = const char* (*)(AppOptions& options, const std::string& value);

struct OptionRow {
    const char* name;
    const char* value;  // null for a switch
    const char* help;
    ApplyOption apply;
};

// The field is a template parameter, so each instantiation is a plain function that fits
// ApplyOption and can stand in the table.
template <std::string AppOptions::*field>
const char* setText(AppOptions& o, const std::string& value) {
    o.*field = value;
    return nullptr;
}

template <bool AppOptions::*field>
const char* turnOn(AppOptions& o, const std::string&) {
    o.*field = true;
    return nullptr;
}

const char* setHeadless(AppOptions& o, const std::string&) {
    // headlessGiven is set along with the mode, so an explicit request can be told from a value
    // set elsewhere.
    o.headless = o.headlessGiven = true;
    return nullptr;
}

const char* useLabelledAssets(AppOptions& o, const std::string&) {
    o.assetsDir = ORVANTA_LABELLED_ASSETS_DIR;
    return nullptr;
}

const char* setSize(AppOptions& o, const std::string& text) {
    const char* wrong = "--size wants WxH, e.g. 960x640";
    size_t x = text.find('x');
    if (x == std::string::npos) return wrong;
    char* end = nullptr;
    long w = std::strtol(text.c_str(), &end, 10);
    // The width must end exactly at the x: "960x640" stops at index 3 and passes, "96 0x640" does
    // not.
    if (end != text.c_str() + x) return wrong;
    long h = std::strtol(text.c_str() + x + 1, &end, 10);
    // A missing number parses as 0, so "x640" and "960x" fail the lower bound, while "960x640x2"
    // fails because text is left over. The upper bound also makes the casts to int fit.
    if (*end != '\0' || w < 64 || h < 64 || w > 16384 || h > 16384) return wrong;
    o.width = static_cast<int>(w);
    o.height = static_cast<int>(h);
    return nullptr;
}

const char* setSeed(AppOptions& o, const std::string& value) {
    char* end = nullptr;
    unsigned long long seed = std::strtoull(value.c_str(), &end, 10);
    // strtoull accepts "-1" and wraps it to a huge number, hence the test for a minus. An empty
    // value needs its own test because it too leaves end at the terminator.
    if (value.empty() || *end != '\0' || value[0] == '-') return "--seed wants a whole number";
    o.seed = seed;
    return nullptr;
}

const char* setTimeScale(AppOptions& o, const std::string& value) {
    char* end = nullptr;
    float scale = std::strtof(value.c_str(), &end);
    // Written as !(scale > 0) so that "nan", which strtof accepts, is refused as well; "inf" fails
    // the upper bound.
    if (value.empty() || *end != '\0' || !(scale > 0) || scale > 1000)
        return "--time-scale wants a number above 0";
    o.timeScale = scale;
    return nullptr;
}

// A new option needs only a row here. A null value tells the parser not to consume the next
// argument, and usage lists the rows in this order.
constexpr OptionRow kOptions[] = {
    {"--server", "URL", "game server base (default: start the embedded reference server)",
     setText<&AppOptions::serverUrl>},
    {"--promo-server", "URL", "promotion server base (default: the embedded one)",
     setText<&AppOptions::promoServerUrl>},
    {"--assets", "DIR", "asset pack folder (default: the placeholder pack the build generated)",
     setText<&AppOptions::assetsDir>},
    {"--asset-labels", nullptr,
     "use the labelled placeholder pack, file names on the pictures (target assets_labelled)",
     useLabelledAssets},
    {"--data-dir", "DIR", "writable folder for settings, downloads and the embedded server's database",
     setText<&AppOptions::dataDir>},
    {"--size", "WxH", "window size in pixels (default 960x640)", setSize},
    {"--headless", nullptr, "render offscreen, no window", setHeadless},
    {"--time-scale", "X", "run the game clock X times faster (scripts)", setTimeScale},
    {"--seed", "N", "seed of the embedded server, so every random outcome repeats", setSeed},
    {"--server-config", "FILE", "config file of the embedded server (switches, starting profile)",
     setText<&AppOptions::serverConfig>},
    {"--script", "FILE", "run the script of commands in FILE, then exit", setText<&AppOptions::scriptFile>},
    {"--autoplay", nullptr, "play the built-in plan through every scene, write a gallery",
     turnOn<&AppOptions::autoplay>},
    {"--screenshots", "DIR", "folder for screenshots taken by scripts and autoplay",
     setText<&AppOptions::screenshotsDir>},
    {"--help", nullptr, "show this help", turnOn<&AppOptions::help>},
};

const OptionRow* findOption(const std::string& name) {
    for (const OptionRow& row : kOptions) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

}  // namespace

std::string AppOptions::usage() {
    std::string text = "usage: orvanta [options]\n";
    for (const OptionRow& row : kOptions) {
        std::string left = std::string("  ") + row.name + (row.value ? std::string(" ") + row.value : "");
        // Pads the left column to 26 characters: "  --server URL" is 14 long and gets 12 spaces.
        // Longer entries get one space, since the unsigned subtraction would wrap.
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
        // Splits at the first equals sign, so a URL value may contain more of them. The value has
        // to be taken before name is cut short.
        if (inlineValue) value = name.substr(equals + 1), name = name.substr(0, equals);
        const OptionRow* row = findOption(name);
        if (!row) return {std::nullopt, "unknown option " + args[i]};
        if (row->value && !inlineValue) {
            if (i + 1 >= args.size()) return {std::nullopt, name + " wants " + row->value};
            // Advancing i here keeps the loop from reading the value as an option name.
            value = args[++i];
        }
        // Rows apply in argument order, so the later of --assets and --asset-labels decides the
        // folder.
        if (const char* error = row->apply(options, value)) return {std::nullopt, error};
    }
    return {options, ""};
}
