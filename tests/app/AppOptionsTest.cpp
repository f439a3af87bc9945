// The command line of orvanta: the asset switches pick the pack the game loads.
#include <gtest/gtest.h>

#include "AssetsDir.h"
#include "app/AppOptions.h"

TEST(AppOptions, TheLabelSwitchPicksTheLabelledPackAndAGivenPackStillWins) {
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
