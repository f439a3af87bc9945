// Keeps the manifest and the game's code in step: every asset name the code spells out must be in the
// manifest.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/assets/SourceScanner.h"
#include "tests/assets/TestPack.h"

namespace fs = std::filesystem;

TEST(SourceScanner, FindsLiteralsOutsideCommentsAndCharacters) {
    const std::string source = R"SRC(
auto a = "popup_1.png";  // "commented.png"
/* "blocked.png"
   still a comment */ auto b = 'x'; auto q = '"'; auto n = 1'000;
auto c = "loading_" "%d"
         ".png";
auto d = R"(raw "quoted".plist)";
auto e = "esc\"aped\\.fnt"; auto f = u8"prefixed.mp3";
)SRC";
    auto literals = scanStringLiterals(source);
    // Neither the two names in comments nor the quote character in '"' may open a literal, and the
    // separator in 1'000 must not start a character literal that swallows the text after it.
    ASSERT_EQ(literals.size(), 5u);
    EXPECT_EQ(literals[0].text, "popup_1.png");
    EXPECT_EQ(literals[0].line, 2);
    EXPECT_EQ(literals[1].text, "loading_%d.png");
    EXPECT_EQ(literals[1].line, 5);
    EXPECT_EQ(literals[2].text, "raw \"quoted\".plist");
    EXPECT_EQ(literals[2].line, 7);
    EXPECT_EQ(literals[3].text, "esc\"aped\\.fnt");
    EXPECT_EQ(literals[4].text, "prefixed.mp3");
    EXPECT_EQ(literals[4].line, 8);
}

TEST(SourceScanner, MatchesNamesFormatsAndFragments) {
    AssetNameMatcher matcher({"popup_1.png", "loading_1.png", "loading_8.png", "m_07.jpg", "1010_0.png",
                              "w_map_1.plist", "w_map_1.pvr.ccz", "fonts/ChunkFive_outline_25.fnt",
                              "sound/click.mp3"});
    struct Case {
        const char* literal;
        bool asset;
        bool covered;
    };
    const Case cases[] = {
        {"popup_1.png", true, true},
        {"popup_9.png", true, false},
        {"loading_%d.png", true, true},
        {"loading_%02d.png", true, false},  // no two-digit loading frame is listed
        {"m_%02d.jpg", true, true},
        {"m_%d.jpg", true, false},  // "m_07.jpg" needs the zero padding
        {"%d_0.png", true, true},
        {"_0.png", true, true},  // completed by the code from a card's picture base
        {"_5.png", true, false},
        {"w_map_%d.pvr.ccz", true, true},
        {"fonts/ChunkFive_outline_25.fnt", true, true},
        {"fonts/ChunkFive_outline_26.fnt", true, false},
        {"sound/CLICK.MP3", true, false},  // names are exact, extensions are recognised in any case
        {"%s/play/do_mission", false, false},
        {"Loading...", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AssetNameMatcher::isAssetLiteral(c.literal), c.asset) << c.literal;
        // For literals that are not asset names the covered column is not looked at, so its value
        // in those rows has no effect.
        if (c.asset) {
            EXPECT_EQ(matcher.covers(c.literal), c.covered) << c.literal;
        }
    }
}

TEST(SourceScan, EveryAssetNameInTheGameCodeIsInTheManifest) {
    AssetNameMatcher matcher(loadSourceManifest().assetNames());
    int scanned = 0;
    std::string missing;
    for (const char* room : {"Classes", "libs/LxLib", "bridge", "app"}) {
        fs::path dir = sourcePath(room);
        // A room that does not exist in the source tree is skipped, because the directory iterator
        // would throw on it.
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            auto extension = entry.path().extension().string();
            // The file check also keeps out a folder whose name happens to end like a source file.
            if (!entry.is_regular_file() ||
                (extension != ".cpp" && extension != ".h" && extension != ".hpp" && extension != ".cc")) {
                continue;
            }
            for (const auto& literal : scanStringLiterals(readTextFile(entry.path().string()))) {
                if (!AssetNameMatcher::isAssetLiteral(literal.text)) continue;
                ++scanned;
                if (!matcher.covers(literal.text)) {
                    // Misses are gathered instead of failing on the first one, so a single run
                    // reports each uncovered name with its path, relative to the source tree, and
                    // its line.
                    missing += "\n  " + fs::relative(entry.path(), sourcePath("")).string() + ":" +
                               std::to_string(literal.line) + ": \"" + literal.text + "\"";
                }
            }
        }
    }
    // Puts the number of checked literals into the test report, where a sudden drop shows that the
    // scan reaches less code.
    RecordProperty("asset_literals", scanned);
    EXPECT_TRUE(missing.empty()) << "asset names the code uses but assets/manifest does not list:" << missing;
}
