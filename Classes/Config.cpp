/*
 * Builds the settings in layers and checks each override before it is stored. One table ties a
 * setting to its option, variable, member and check; applyEnvironment and parse both walk it and
 * store through set, so a value meets the same rule whichever way it comes. The shared instance
 * takes the build values, then the environment, then hands over the cipher settings; parse is a
 * separate call on top.
 */
#include "Classes/Config.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "BuildSettings.h"
#include "libs/LxLib/crypto/EncryptUtil.h"

namespace {

bool isServerBase(const std::string& value) {
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test.
    return value.rfind("http://", 0) == 0 || value.rfind("https://", 0) == 0;
}

bool isNineDigits(const std::string& value) {
    // The unsigned char parameter matters: isdigit is undefined for the negative values a plain
    // char may hold.
    return value.size() == 9 &&
           std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool isSixteenBytes(const std::string& value) {
    return value.size() == 16;
}

bool isNotEmpty(const std::string& value) {
    return !value.empty();
}

// "http://host:8080/" and "http://host:8080" name the same base.
std::string withoutTrailingSlashes(std::string value) {
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    return value;
}

}  // namespace

// One row of the override table. The pointer to member lets the same static table serve any Config
// object. A field without a row, such as hostActivityClass, keeps its build value.
struct Config::Setting {
    const char* option;       // command-line name, or null for settings only the environment may give
    const char* environment;  // variable name
    std::string Config::*member;
    bool (*isValid)(const std::string& value);
    const char* expected;  // what a valid value looks like, for the problem text
    bool secret;
};

const std::vector<Config::Setting>& Config::settings() {
    static const std::vector<Setting> table = {
        {"--server", "ORVANTA_SERVER", &Config::gameServerBase, isServerBase, "an http:// or https:// base",
         false},
        {"--promo-server", "ORVANTA_PROMO_SERVER", &Config::promoServerBase, isServerBase,
         "an http:// or https:// base", false},
        {"--promotion-id", "ORVANTA_PROMOTION_ID", &Config::promotionId, isNineDigits, "9 digits", false},
        {"--bundle-id", "ORVANTA_BUNDLE_ID", &Config::bundleId, isNotEmpty, "a name", false},
        {"--app-version", "ORVANTA_APP_VERSION", &Config::appVersion, isNotEmpty, "a version", false},
        {"--support-contact", "ORVANTA_SUPPORT_CONTACT", &Config::supportContact, isNotEmpty, "a contact",
         false},
        {nullptr, "ORVANTA_CIPHER_KEY", &Config::_cipherKey, isSixteenBytes, "16 bytes", true},
        {nullptr, "ORVANTA_CIPHER_IV", &Config::_cipherChainBlock, isSixteenBytes, "16 bytes", true},
    };
    return table;
}

Config Config::fromBuildSettings() {
    Config config;
    // gameServerUrl() appends a path that begins with "/", so a slash left here would be doubled.
    config.gameServerBase = withoutTrailingSlashes(ORVANTA_GAME_SERVER_BASE);
    config.promoServerBase = withoutTrailingSlashes(ORVANTA_PROMO_SERVER_BASE);
    config.promotionId = ORVANTA_PROMOTION_ID;
    config.bundleId = ORVANTA_BUNDLE_ID;
    config.appVersion = ORVANTA_APP_VERSION;
    config.supportContact = ORVANTA_SUPPORT_CONTACT;
    config.hostActivityClass = ORVANTA_HOST_ACTIVITY_CLASS;
    // Assigned directly rather than through set, so build values do not count as a cipher
    // override.
    config._cipherKey = ORVANTA_CIPHER_KEY;
    config._cipherChainBlock = ORVANTA_CIPHER_IV;
    return config;
}

Config& Config::shared() {
    // The static is initialised once, even with several threads calling, and is never deleted, so
    // the reference stays valid through shutdown.
    static Config* config = [] {
        auto* loaded = new Config(fromBuildSettings());
        loaded->applyEnvironment([](const char* name) { return std::getenv(name); });
        // Has to follow the environment, which may have replaced the key or the chain block.
        loaded->applyCipher();
        return loaded;
    }();
    return *config;
}

// Secret values never appear in a problem text.
std::string Config::set(const Setting& setting, const std::string& value, const char* source) {
    if (!setting.isValid(value)) {
        return std::string(source) + " needs " + setting.expected +
               (setting.secret ? std::string() : ", not \"" + value + "\"");
    }
    this->*setting.member = setting.isValid == isServerBase ? withoutTrailingSlashes(value) : value;
    if (setting.secret) _cipherOverridden = true;
    return {};
}

std::vector<std::string> Config::applyEnvironment(const Lookup& lookup) {
    std::vector<std::string> problems;
    for (const Setting& setting : settings()) {
        const char* value = lookup(setting.environment);
        // Null means the variable is unset and the setting stays; a variable set to nothing still
        // goes to the check.
        if (!value) continue;
        if (std::string problem = set(setting, value, setting.environment); !problem.empty())
            problems.push_back(problem);
    }
    return problems;
}

std::vector<std::string> Config::parse(int argc, const char* const* argv) {
    std::vector<std::string> problems;
    // argv[0] is the program's name, so reading starts at 1.
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i] ? argv[i] : "";
        for (const Setting& setting : settings()) {
            if (!setting.option) continue;
            std::string option = setting.option;
            std::string value;
            if (argument == option) {
                if (i + 1 >= argc || !argv[i + 1]) {
                    problems.push_back(option + " needs a value");
                    break;
                }
                // Moving i on keeps the value from being read as an option itself. It is taken
                // whatever it looks like: in "--server --bundle-id" the second word is the server
                // value, and the check rejects it.
                value = argv[++i];
            } else if (argument.rfind(option + "=", 0) == 0) {
                // The "=" is part of the match, so "--serverX" is not taken for "--server"; any
                // later "=" stays in the value.
                value = argument.substr(option.size() + 1);
            } else {
                continue;
            }
            if (std::string problem = set(setting, value, setting.option); !problem.empty())
                problems.push_back(problem);
            // One argument sets at most one setting. When an option is repeated, the last valid
            // value wins.
            break;
        }
    }
    return problems;
}

bool Config::applyCipher() const {
    return EncryptUtil::setCipherSettings(_cipherKey, _cipherChainBlock);
}
