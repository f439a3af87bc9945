// The orvanta program as a player's machine runs it: its own process, the embedded server, a fresh
// data folder, driven by a script.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/app/AppProcess.h"

namespace {

namespace fs = std::filesystem;

using apptest::AppRun;
using apptest::readFile;
using apptest::runApp;
using apptest::scratch;

// Gives the full path of a file in the scripts folder that the build passes in as
// ORVANTA_APP_SCRIPTS. The server's starting profile lives there too, so tests also call this for
// a JSON file that is not a script.
std::string script(const char* name) {
    return std::string(ORVANTA_APP_SCRIPTS) + "/" + name;
}

}  // namespace

// The run is judged from outside the process: by its exit status, by the pictures and JSON dumps
// under shots, and by what it leaves under data. The script's steps must therefore write every
// file name that is read back here.
TEST(AppEndToEnd, ANewPlayerNamesThemselvesSeesTheStoryAndReachesTheHub) {
    fs::path folder = scratch("new-player");
    AppRun run = runApp("--data-dir " + (folder / "data").string() + " --screenshots " +
                            (folder / "shots").string() + " --script " + script("new_player.txt"),
                        folder);
    // An ASSERT, because the checks below read files that a run stopped halfway may not have
    // written. The program's output is printed with the failure and names the step that stopped
    // it.
    ASSERT_EQ(run.status, 0) << run.output;
    // file_size throws when the file is missing, so a picture that was never written fails the
    // test here just as an empty one does.
    EXPECT_TRUE(fs::file_size(folder / "shots" / "name-popup.png") > 0);
    EXPECT_TRUE(fs::file_size(folder / "shots" / "lobby.png") > 0);
    // The dump shares its stem with the picture, lobby.json beside lobby.png. The search is plain
    // text, so the space after the colon has to match the way the dump is written.
    EXPECT_NE(readFile(folder / "shots" / "lobby.json").find("\"class\": \"LobbyScene\""), std::string::npos);
    // The story was seen on this device, and the device kept its identity for the next start.
    EXPECT_NE(readFile(folder / "data" / "UserDefault.xml").find("firsttime"), std::string::npos);
    EXPECT_FALSE(readFile(folder / "data" / "device_id").empty());
    EXPECT_TRUE(fs::exists(folder / "data" / "server" / "orvanta.db"));
}

// Needs no seed or server profile: the expected numbers follow from what a fresh player owns and
// what the script buys.
TEST(AppEndToEnd, TheFirstCardsReachTheSlotsAndAPotionIsBoughtInTheShop) {
    fs::path folder = scratch("lobby-shop");
    AppRun run = runApp("--data-dir " + (folder / "data").string() + " --screenshots " +
                            (folder / "shots").string() + " --script " + script("lobby_shop.txt"),
                        folder);
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* picture : {"new-card.png", "lobby.png", "card-list.png", "lobby-card-set.png",
                                "shop.png", "shop-bought.png", "settings.png"}) {
        // Asking exists first keeps file_size from throwing on a missing picture, so the loop goes
        // on and reports each bad picture by name.
        EXPECT_TRUE(fs::exists(folder / "shots" / picture) && fs::file_size(folder / "shots" / picture) > 0)
            << picture;
    }
    // Five combine potions joined the three a new player starts with.
    const std::string shop = readFile(folder / "shots" / "shop.json");
    // The closing quote makes this match a whole text: 3 + 5 gives "8", while "18" or "80" would
    // not be found.
    EXPECT_NE(shop.find("\"text\": \"8\""), std::string::npos);
    EXPECT_NE(shop.find("\"text\": \"2,000\""), std::string::npos);
    // What the game writes on these screens is its own text, never the name of a picture.
    const std::regex fileName("\"text\": \"[^\"]*\\.(png|jpg|plist|fnt|ttf|otf)\"");
    // std::pair deduces const char* for both literals whatever their lengths, which gives the
    // braced list the single element type it needs. Each dump is paired with a text that proves
    // the screen had really been drawn, as an empty dump would pass the file name check.
    for (auto [dump, ownText] : {std::pair{"lobby.json", "Journey"}, std::pair{"card-list.json", "NORMAL"},
                                 std::pair{"shop.json", "POTIONS"}}) {
        // The tree must stay a named string: the match result below keeps iterators into it and is
        // read again for the failure message.
        const std::string tree = readFile(folder / "shots" / dump);
        EXPECT_NE(tree.find(std::string("\"text\": \"") + ownText + "\""), std::string::npos) << dump;
        std::smatch found;
        // The pattern cannot cross a quote, so it looks inside one text value at a time. A text
        // ending in ".png" is caught, while a file name stored under another key is left alone.
        EXPECT_FALSE(std::regex_search(tree, found, fileName)) << dump << ": " << found.str();
    }
}

// The first position number after the first occurrence of the text, or NAN.
double firstPositionAfter(const std::string& json, const std::string& text) {
    size_t at = json.find(text);
    // NAN compares unequal to every number, so a node missing from the dump fails an EXPECT_EQ
    // instead of passing as position 0.
    if (at == std::string::npos) return NAN;
    // Searching on from the node's class relies on the dump writing a node's position after its
    // class. A node without a position would yield that of a later node.
    at = json.find("\"position\": [", at);
    if (at == std::string::npos) return NAN;
    // strtod stops at the first character that is not part of a number, so from "[-480, 12]" it
    // returns -480, the x value.
    return std::strtod(json.c_str() + at + std::string("\"position\": [").size(), nullptr);
}

// The script depends on the order of the mission's steps, so changing the seed or how the server
// lays out missions means revising journey.txt as well.
TEST(AppEndToEnd, AJourneyWalksAMissionAndResumeOpensItsArea) {
    fs::path folder = scratch("journey");
    // Seed 5 lays mission 1 out as coins, experience, coins, experience, a chest, a big chest, a battle.
    AppRun run = runApp("--seed 5 --data-dir " + (folder / "data").string() + " --screenshots " +
                            (folder / "shots").string() + " --script " + script("journey.txt"),
                        folder);
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* picture : {"world-map.png", "mission-map.png", "zone-popup.png", "field-map.png",
                                "card-levelup.png", "item-popup.png", "field-stopped.png",
                                "world-map-area2.png", "lobby-resume.png", "world-map-resume.png"}) {
        EXPECT_TRUE(fs::exists(folder / "shots" / picture) && fs::file_size(folder / "shots" / picture) > 0)
            << picture;
    }
    // The popups come and go during the run, so each is looked up in the dump taken at its own
    // moment and not in a final one.
    EXPECT_NE(readFile(folder / "shots" / "item-popup.json").find("\"text\": \"Item Received\""),
              std::string::npos);
    EXPECT_NE(readFile(folder / "shots" / "card-levelup.json").find("\"text\": \"LEVEL\""),
              std::string::npos);
    // After the swipe to area 2, "Resume" opens the map on the running mission's area: the first page.
    const std::string world = readFile(folder / "shots" / "world-map-resume.json");
    EXPECT_NE(world.find("\"class\": \"WorldMapScene\""), std::string::npos);
    // The list's x is 0 on its first page. A list still swiped to area 2 would have another x and
    // fail.
    EXPECT_EQ(0.0, firstPositionAfter(world, "\"class\": \"LxRankingList\""));
}

// Summoning and fighting need more than a new player has, so the server starts from a profile
// file, and the fixed seed keeps the run repeatable for the script.
TEST(AppEndToEnd, ChipsAndGemsSummonCardsAndTheArenaFightsUntilThePointsAreRefilled) {
    fs::path folder = scratch("summon-arena");
    AppRun run = runApp("--seed 7 --server-config " + script("starting-profile.json") + " --data-dir " +
                            (folder / "data").string() + " --screenshots " + (folder / "shots").string() +
                            " --script " + script("summon_arena.txt"),
                        folder);
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* picture :
         {"summon-offers.png", "summon-animation.png", "summon-card.png", "arena-battle.png",
          "arena-revenge.png", "arena-after-battle.png", "battle-point-popup.png", "arena-refilled.png"}) {
        EXPECT_TRUE(fs::exists(folder / "shots" / picture) && fs::file_size(folder / "shots" / picture) > 0)
            << picture;
    }
    // The summon and the arena as the script left them, the day at two wins in a row.
    const std::string summon = readFile(folder / "shots" / "summon.json");
    EXPECT_NE(summon.find("\"class\": \"SummonScene\""), std::string::npos);
    const std::string arena = readFile(folder / "shots" / "arena.json");
    EXPECT_NE(arena.find("\"class\": \"ArenaScene\""), std::string::npos);
    // The closing quote pins the streak to exactly 2, so "WIN STREAK : 20" would not match.
    EXPECT_NE(arena.find("\"text\": \"WIN STREAK : 2\""), std::string::npos);
}

// No dump is read here. That the confirmations and popups came in order rests on the script ending
// with status 0, and the pictures show that each stage was captured.
TEST(AppEndToEnd, ACombineAnEnhanceAndASaleGoThroughTheirConfirmationsAndPopups) {
    fs::path folder = scratch("combination");
    AppRun run = runApp("--seed 7 --server-config " + script("starting-profile.json") + " --data-dir " +
                            (folder / "data").string() + " --screenshots " + (folder / "shots").string() +
                            " --script " + script("combination.txt"),
                        folder);
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* picture :
         {"combine-page.png", "combine-chosen.png", "combine-banner.png", "combine-popup.png",
          "evolve-page.png", "enhance-page.png", "enhance-banner.png", "enhance-popup.png", "sell-page.png",
          "sold.png", "lobby-again.png"}) {
        EXPECT_TRUE(fs::exists(folder / "shots" / picture) && fs::file_size(folder / "shots" / picture) > 0)
            << picture;
    }
}

TEST(AppEndToEnd, AMissionBattleIsWatchedThroughItsBannerAndPopupsBackToTheFieldMap) {
    fs::path folder = scratch("battle");
    // Seed 5 ends mission 1 in a battle that the player's card wins, gaining a level on the way.
    AppRun run = runApp("--seed 5 --data-dir " + (folder / "data").string() + " --screenshots " +
                            (folder / "shots").string() + " --script " + script("battle.txt"),
                        folder);
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* picture :
         {"battle-deal.png", "battle-hit.png", "battle-banner.png", "battle-player-levelup.png",
          "battle-card-levelup.png", "battle-item.png", "battle-field-map.png"}) {
        EXPECT_TRUE(fs::exists(folder / "shots" / picture) && fs::file_size(folder / "shots" / picture) > 0)
            << picture;
    }
    EXPECT_NE(readFile(folder / "shots" / "battle-deal.json").find("\"class\": \"BattleScene\""),
              std::string::npos);
    // The hit's number rises off the card it struck.
    EXPECT_NE(readFile(folder / "shots" / "battle-hit.json").find("\"text\": \"-"), std::string::npos);
    // The banner (tag 103 in the battle view) has faded in completely.
    const std::string banner = readFile(folder / "shots" / "battle-banner.json");
    // The comma belongs to the search: without it, tag 1030 would match as well.
    const size_t at = banner.find("\"tag\": 103,");
    // Has to stop the test, since substr throws when it is given npos as its start.
    ASSERT_NE(at, std::string::npos);
    // Cuts the text from the tag up to the next "class" key, so that the opacity found below is
    // the banner's and not that of another node. This relies on the dump writing opacity between
    // tag and class. With no later "class" the cut runs to the end of the dump.
    const std::string bannerNode = banner.substr(at, banner.find("\"class\"", at) - at);
    EXPECT_NE(bannerNode.find("\"opacity\": 255"), std::string::npos) << bannerNode;
    EXPECT_NE(readFile(folder / "shots" / "battle-card-levelup.json").find("\"text\": \"LEVEL\""),
              std::string::npos);
    EXPECT_NE(readFile(folder / "shots" / "battle-item.json").find("\"text\": \"Item Received\""),
              std::string::npos);
    EXPECT_NE(readFile(folder / "shots" / "battle-field-map.json").find("\"class\": \"FieldMapScene\""),
              std::string::npos);
}

// A failed script step exits with 1, apart from the 2 for bad options, and the message carries the
// line number and the step's name. Adding a line at the top of broken.txt would change the
// expected 2.
TEST(AppEndToEnd, AFailingStepEndsTheRunWithItsLine) {
    fs::path folder = scratch("broken");
    AppRun run =
        runApp("--data-dir " + (folder / "data").string() + " --script " + script("broken.txt"), folder);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("script failed at line 2: expect-text"), std::string::npos) << run.output;
}

TEST(AppEndToEnd, AHeadlessRunPrintsNoAudioDeviceNoise) {
    fs::path folder = scratch("quiet");
    // The prefix removes SDL_AUDIODRIVER from the program's environment, so a driver chosen by the
    // test's surroundings cannot be what keeps the run quiet. The broken script serves here
    // because it ends early.
    AppRun run = runApp("--data-dir " + (folder / "data").string() + " --script " + script("broken.txt"),
                        folder, "env -u SDL_AUDIODRIVER ");
    // Status 1 shows that the program got as far as running the script, so the missing messages
    // below are not just those of a run refused for its options.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output.find("ALSA"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("no audio device"), std::string::npos) << run.output;
}

// Bad values end the run with status 2 and a message saying what the option wants: "huge" is not
// of the form WxH, and -3 is refused for its sign although it is an integer. Asking for help
// counts as success.
TEST(AppEndToEnd, BadOptionsAndHelp) {
    fs::path folder = scratch("options");
    AppRun bad = runApp("--size huge", folder);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("--size wants WxH"), std::string::npos) << bad.output;
    AppRun badSeed = runApp("--seed -3", folder);
    EXPECT_EQ(badSeed.status, 2);
    EXPECT_NE(badSeed.output.find("--seed wants a whole number"), std::string::npos) << badSeed.output;
    AppRun help = runApp("--help", folder);
    EXPECT_EQ(help.status, 0);
    for (const char* option :
         {"--server", "--promo-server", "--assets", "--asset-labels", "--data-dir", "--size", "--headless",
          "--time-scale", "--seed", "--server-config", "--script", "--autoplay", "--screenshots"}) {
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    }
}
