// The orvanta command line: every option lands in its field, values may follow or be joined with "=",
// and a bad argument is refused with a message naming it instead of starting with a guess.
#include <gtest/gtest.h>

#include "AssetsDir.h"
#include "app/AppOptions.h"

namespace {

// Feeds argument lists straight to parseAppOptions, without a program name in front, and checks
// the two halves of what comes back: an options value that is present on success, and an error
// text that explains a refusal. The tests go from a full command line and an empty one to bad
// arguments, the usage text and the choice of the assets folder. They share no state, so each
// builds the lists it needs. A Refusal pairs one bad list with the exact message expected for it.
struct Refusal {
    std::vector<std::string> args;
    const char* message;
};

}  // namespace

TEST(AppOptionsParsing, EveryOptionLandsInItsField) {
    ParsedOptions parsed = parseAppOptions({"--server",
                                            "http://127.0.0.1:9000/",
                                            "--promo-server=http://p/",
                                            "--assets",
                                            "pack",
                                            "--data-dir",
                                            "data",
                                            "--size",
                                            "1280x720",
                                            "--headless",
                                            "--time-scale",
                                            "4",
                                            "--seed=42",
                                            "--server-config",
                                            "config.json",
                                            "--script",
                                            "play.txt",
                                            "--autoplay",
                                            "--screenshots",
                                            "shots"});
    // Has to stop the test on failure, because the next line dereferences the optional; the
    // parser's own message then says what it disliked.
    ASSERT_TRUE(parsed.options) << parsed.error;
    const AppOptions& o = *parsed.options;
    EXPECT_EQ(o.serverUrl, "http://127.0.0.1:9000/");
    EXPECT_EQ(o.promoServerUrl, "http://p/");
    EXPECT_EQ(o.assetsDir, "pack");
    EXPECT_EQ(o.dataDir, "data");
    EXPECT_EQ(o.width, 1280);
    EXPECT_EQ(o.height, 720);
    EXPECT_TRUE(o.headless);
    // Records that the flag was on the command line, apart from the value of headless itself; the
    // empty list below leaves it false.
    EXPECT_TRUE(o.headlessGiven);
    EXPECT_FLOAT_EQ(o.timeScale, 4.0f);
    // The seed is an optional, so "not given" stays distinct from every number, 0 included.
    EXPECT_EQ(o.seed, std::optional<uint64_t>(42));
    EXPECT_EQ(o.serverConfig, "config.json");
    EXPECT_EQ(o.scriptFile, "play.txt");
    EXPECT_TRUE(o.autoplay);
    EXPECT_EQ(o.screenshotsDir, "shots");
    EXPECT_FALSE(o.help);

    ParsedOptions none = parseAppOptions({});
    ASSERT_TRUE(none.options);
    EXPECT_EQ(none.options->width, 960);
    EXPECT_FALSE(none.options->headlessGiven);
    EXPECT_FALSE(none.options->seed);
    EXPECT_TRUE(parseAppOptions({"--help"}).options->help);
}

TEST(AppOptionsParsing, ABadArgumentIsRefusedByName) {
    // The rows probe different edges: a missing value, a single number for a size, 10x10 that has
    // the right shape but is still refused, text left over after a valid size, a sign, an empty
    // value after "=", and a zero scale.
    const Refusal cases[] = {
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"--script"}, "--script wants FILE"},
        {{"--size", "960"}, "--size wants WxH, e.g. 960x640"},
        {{"--size=10x10"}, "--size wants WxH, e.g. 960x640"},
        {{"--size", "960x640px"}, "--size wants WxH, e.g. 960x640"},
        {{"--seed", "-3"}, "--seed wants a whole number"},
        {{"--seed="}, "--seed wants a whole number"},
        {{"--time-scale", "0"}, "--time-scale wants a number above 0"},
        {{"--time-scale", "fast"}, "--time-scale wants a number above 0"},
    };
    for (const Refusal& c : cases) {
        ParsedOptions parsed = parseAppOptions(c.args);
        EXPECT_FALSE(parsed.options) << c.args[0];
        // The whole text is compared, so rewording a message in the parser means changing its row
        // here.
        EXPECT_EQ(parsed.error, c.message) << c.args[0];
    }
}

TEST(AppOptionsParsing, TheHelpListsEveryOptionOnce) {
    std::string usage = AppOptions::usage();
    // The space after "--server" keeps it from also matching "--server-config", which would count
    // as a second listing.
    for (const char* name :
         {"--server ", "--promo-server", "--assets", "--data-dir", "--size", "--headless", "--time-scale",
          "--seed", "--server-config", "--script", "--autoplay", "--screenshots", "--help"}) {
        size_t at = usage.find(std::string("  ") + name);
        EXPECT_NE(at, std::string::npos) << name;
        // If the name was not found, at + 1 wraps round to 0 and the search simply fails again, so
        // a missing option gives one failure and not two.
        EXPECT_EQ(usage.find(std::string("  ") + name, at + 1), std::string::npos) << name;
    }
}

TEST(AppOptionsParsing, TheLabelSwitchPicksTheLabelledPackAndAGivenPackStillWins) {
    ParsedOptions labelled = parseAppOptions({"--asset-labels"});
    ASSERT_TRUE(labelled.options) << labelled.error;
    EXPECT_EQ(labelled.options->assetsDir, ORVANTA_LABELLED_ASSETS_DIR);
    ParsedOptions given = parseAppOptions({"--asset-labels", "--assets", "/packs/real"});
    ASSERT_TRUE(given.options) << given.error;
    EXPECT_EQ(given.options->assetsDir, "/packs/real");
    ParsedOptions plain = parseAppOptions({});
    ASSERT_TRUE(plain.options);
    EXPECT_TRUE(plain.options->assetsDir.empty());
}
