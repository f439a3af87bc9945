// Sheets shared by scenes: one use count per sheet, the last use unloads frames and texture.
#include <gtest/gtest.h>

#include "Classes/Common/SheetUses.h"
#include "engine/base/RefPtr.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/support/SceneHarness.h"

using namespace engine;

namespace {

const char* const kThumbs = "dragon_thumb1.plist";
const char* const kThumbFrame = "1010_2.png";

class SheetUsesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SceneHarness::loadCommonSheets()); }
    static bool loaded(const char* sheet) {
        return SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(sheet);
    }
    SceneHarness harness;
};

TEST_F(SheetUsesTest, aSheetStaysWhileAnyHolderShowsItAndGoesWithTheLast) {
    ASSERT_FALSE(loaded(kThumbs));
    auto first = std::make_unique<SheetHold>(std::vector<std::string>{kThumbs, "e_com.plist"});
    ASSERT_TRUE(first->allLoaded());
    Texture2D* texture = SpriteFrameCache::getInstance()->getTextureOfSheet(kThumbs);
    ASSERT_NE(texture, nullptr);
    // A thumbnail on screen, as the combination list shows it.
    RefPtr<Sprite> shown = Sprite::createWithSpriteFrameName(kThumbFrame);
    ASSERT_NE(shown.get(), nullptr);

    // The next scene takes its use before the old one gives its own back (a scene reopening itself).
    auto second = std::make_unique<SheetHold>(std::vector<std::string>{kThumbs});
    EXPECT_EQ(SheetUses::useCount(kThumbs), 2);
    first->release();
    first->release();  // the back button and then the destructor: one use given back
    first.reset();
    EXPECT_EQ(SheetUses::useCount(kThumbs), 1);
    EXPECT_TRUE(loaded(kThumbs));
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName(kThumbFrame), nullptr);
    EXPECT_FALSE(loaded("e_com.plist"));

    size_t textures = TextureCache::getInstance()->getTextureCount();
    second.reset();
    EXPECT_EQ(SheetUses::useCount(kThumbs), 0);
    EXPECT_FALSE(loaded(kThumbs));
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName(kThumbFrame), nullptr);
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), textures - 1);
    // The sprite still showing keeps its own frame and texture until it goes.
    EXPECT_EQ(shown->getSpriteFrame()->getTexture(), texture);
}

TEST_F(SheetUsesTest, startUpSheetsAndMissingSheetsAreNeverUnloadedByUses) {
    ASSERT_TRUE(loaded("common.plist"));
    {
        SheetHold hold({"common.plist", "no_such_sheet.plist"});
        EXPECT_FALSE(hold.allLoaded());
        EXPECT_EQ(SheetUses::useCount("common.plist"), 1);
        EXPECT_EQ(SheetUses::useCount("no_such_sheet.plist"), 0);
    }
    EXPECT_TRUE(loaded("common.plist"));
    SheetUses::unuse("common.plist");  // a use nobody took changes nothing
    EXPECT_TRUE(loaded("common.plist"));

    // A cache emptied behind the counts is filled again by the next use.
    SheetHold hold({kThumbs});
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kThumbs);
    SheetHold again({kThumbs});
    EXPECT_TRUE(loaded(kThumbs));
    EXPECT_EQ(SheetUses::useCount(kThumbs), 2);
}

}  // namespace
