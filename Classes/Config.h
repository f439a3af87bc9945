#pragma once

#include <functional>
#include <string>
#include <vector>

// The game's settings: build settings, overridden by the environment (ORVANTA_SERVER, ...) and then by the
// command line (--server URL, ...). Read once at start-up; the cipher settings are never logged.
class Config {
public:
    std::string gameServerBase;  // scheme and host; requests go under gameServerUrl()
    std::string promoServerBase;
    std::string promotionId;  // 9 decimal digits
    std::string bundleId;
    std::string appVersion;
    std::string supportContact;
    std::string hostActivityClass;

    std::string gameServerUrl() const { return gameServerBase + "/OrvantaTCG"; }

    // Build settings, then the process environment; the cipher settings are handed to EncryptUtil.
    static Config& shared();
    static Config fromBuildSettings();

    using Lookup = std::function<const char*(const char* name)>;
    // Each returns the problems found; a rejected value leaves the setting as it was.
    std::vector<std::string> applyEnvironment(const Lookup& lookup);
    // Known options as "--name value" or "--name=value"; other arguments are left for the app.
    std::vector<std::string> parse(int argc, const char* const* argv);

    // Hands the cipher key and chain block to EncryptUtil; false when it refused them.
    bool applyCipher() const;
    bool hasCipherOverride() const { return _cipherOverridden; }

private:
    struct Setting;
    static const std::vector<Setting>& settings();
    // Stores a checked value; the problem text (naming where it came from), or "" when taken.
    std::string set(const Setting& setting, const std::string& value, const char* source);

    std::string _cipherKey;
    std::string _cipherChainBlock;
    bool _cipherOverridden = false;
};
