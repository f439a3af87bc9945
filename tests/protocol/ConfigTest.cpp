// Settings: build values, then the environment, then the command line; bad values are refused and named.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "Classes/CommonUtil.h"
#include "Classes/Config.h"
#include "libs/LxLib/crypto/EncryptUtil.h"

namespace {

// The lookup keeps a reference to the map and hands out pointers into its strings, so the map must
// outlive it and stay unchanged meanwhile; never pass a temporary. A missing name gives null and
// not "", because an empty value is set but refused, while an unset one is simply skipped.
Config::Lookup lookupIn(const std::map<std::string, std::string>& variables) {
    return [&variables](const char* name) -> const char* {
        auto it = variables.find(name);
        return it == variables.end() ? nullptr : it->second.c_str();
    };
}

TEST(Config, buildSettingsAreTheStartingPoint) {
    Config config = Config::fromBuildSettings();
    EXPECT_EQ(config.gameServerBase, ORVANTA_GAME_SERVER_BASE);
    EXPECT_EQ(config.gameServerUrl(), std::string(ORVANTA_GAME_SERVER_BASE) + "/OrvantaTCG");
    EXPECT_EQ(config.promoServerBase, ORVANTA_PROMO_SERVER_BASE);
    EXPECT_EQ(config.promotionId, ORVANTA_PROMOTION_ID);
    EXPECT_EQ(config.bundleId, ORVANTA_BUNDLE_ID);
    EXPECT_EQ(config.appVersion, ORVANTA_APP_VERSION);
    EXPECT_EQ(config.supportContact, ORVANTA_SUPPORT_CONTACT);
    EXPECT_FALSE(config.hasCipherOverride());
}

TEST(Config, environmentThenCommandLineOverride) {
    Config config = Config::fromBuildSettings();
    // The game server value ends in a slash and `gameServerUrl` adds its own, so the trailing one
    // has to be dropped for the URL below to have just one.
    std::map<std::string, std::string> variables = {{"ORVANTA_SERVER", "http://127.0.0.1:9001/"},
                                                    {"ORVANTA_PROMO_SERVER", "http://127.0.0.1:9002/promo"},
                                                    {"ORVANTA_PROMOTION_ID", "123456789"},
                                                    {"ORVANTA_BUNDLE_ID", "org.example.game"},
                                                    {"ORVANTA_APP_VERSION", "2.3.4"},
                                                    {"ORVANTA_SUPPORT_CONTACT", "help@example.org"}};
    EXPECT_TRUE(config.applyEnvironment(lookupIn(variables)).empty());
    EXPECT_EQ(config.gameServerUrl(), "http://127.0.0.1:9001/OrvantaTCG");
    EXPECT_EQ(config.promoServerBase, "http://127.0.0.1:9002/promo");
    EXPECT_EQ(config.promotionId, "123456789");
    EXPECT_EQ(config.bundleId, "org.example.game");
    EXPECT_EQ(config.appVersion, "2.3.4");
    EXPECT_EQ(config.supportContact, "help@example.org");

    // Covers both spellings, a value as the next argument and one after "=". `--assets` and
    // `--scale` are not settings of Config; they and their values must be passed over without
    // being reported.
    const char* argv[] = {"orvanta",
                          "--assets",
                          "pack",
                          "--server",
                          "http://127.0.0.1:7000",
                          "--promo-server=https://promo.example.org/p",
                          "--scale",
                          "2"};
    EXPECT_TRUE(config.parse(8, argv).empty());
    EXPECT_EQ(config.gameServerBase, "http://127.0.0.1:7000");
    EXPECT_EQ(config.promoServerBase, "https://promo.example.org/p");
    EXPECT_EQ(config.bundleId, "org.example.game");  // untouched by the command line
}

TEST(Config, badValuesAreRefusedNamedAndLeaveTheSettingAlone) {
    Config config = Config::fromBuildSettings();
    // A copy from before the bad input, so the checks hold whatever the build values are.
    Config before = config;
    // Three ways to be wrong: no http scheme, a letter among the digits, and a value that is set
    // but empty.
    std::map<std::string, std::string> variables = {{"ORVANTA_SERVER", "127.0.0.1:9001"},
                                                    {"ORVANTA_PROMOTION_ID", "12345678a"},
                                                    {"ORVANTA_BUNDLE_ID", ""}};
    std::vector<std::string> problems = config.applyEnvironment(lookupIn(variables));
    ASSERT_EQ(problems.size(), 3u);
    // The map sorts ORVANTA_BUNDLE_ID first, yet the server comes first here: problems follow the
    // order in which the settings are looked up.
    EXPECT_NE(problems[0].find("ORVANTA_SERVER"), std::string::npos);
    EXPECT_EQ(config.gameServerBase, before.gameServerBase);
    EXPECT_EQ(config.promotionId, before.promotionId);
    EXPECT_EQ(config.bundleId, before.bundleId);

    // The count of 4 ends right after `--promo-server`, so its value must be reported as missing
    // and not read past the end of the arguments.
    const char* argv[] = {"orvanta", "--server", "ftp://x", "--promo-server"};
    problems = config.parse(4, argv);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("ftp://x"), std::string::npos);
    EXPECT_EQ(problems[1], "--promo-server needs a value");
    EXPECT_EQ(config.gameServerBase, before.gameServerBase);
}

TEST(Config, cipherOverridesComeFromTheEnvironmentAndAreNeverEchoed) {
    Config config = Config::fromBuildSettings();
    // 12 characters, while the accepted key and IV below have 16 each.
    std::map<std::string, std::string> tooShort = {{"ORVANTA_CIPHER_KEY", "short-secret"}};
    std::vector<std::string> problems = config.applyEnvironment(lookupIn(tooShort));
    ASSERT_EQ(problems.size(), 1u);
    // Problems are meant to be shown, so this one may name the variable but must not contain the
    // secret.
    EXPECT_EQ(problems[0].find("short-secret"), std::string::npos);
    EXPECT_FALSE(config.hasCipherOverride());

    CommonUtil util;
    const std::string payload = "123";
    // Taken before `applyCipher`, which changes the cipher for the whole process and not just for
    // `config`.
    const std::string builtIn = util.encryptParams(payload);
    std::map<std::string, std::string> other = {{"ORVANTA_CIPHER_KEY", "0123456789abcdef"},
                                                {"ORVANTA_CIPHER_IV", "fedcba9876543210"}};
    EXPECT_TRUE(config.applyEnvironment(lookupIn(other)).empty());
    // Reading the environment only stores the override; encryption changes with `applyCipher`.
    EXPECT_TRUE(config.hasCipherOverride());
    ASSERT_TRUE(config.applyCipher());
    EXPECT_NE(util.encryptParams(payload), builtIn);
    EXPECT_EQ(EncryptUtil::base64_decode(EncryptUtil::Decrypt(util.encryptParams(payload))), payload);
    // Needed for more than the check below: the cipher is shared, so leaving the override in place
    // would break other tests in this process that expect the built-in one.
    ASSERT_TRUE(Config::fromBuildSettings().applyCipher());  // back to the built-in settings
    EXPECT_EQ(util.encryptParams(payload), builtIn);
}

}  // namespace
