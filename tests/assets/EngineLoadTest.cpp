// The pack through the engine's own loaders: every sheet loads and every frame is found by name.
#include <gtest/gtest.h>

#include "AssetsDir.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/assets/TestPack.h"

// Loads each sheet of the manifest and compares the frames found with the sizes declared there,
// then checks that removing one sheet leaves the others in place.
TEST(EngineLoad, EverySheetLoadsWithAllItsFrames) {
    assetgen::Manifest manifest = loadSourceManifest();
    auto* files = engine::FileUtils::getInstance();
    files->setSearchPaths({ORVANTA_ASSETS_DIR});
    auto* frames = engine::SpriteFrameCache::getInstance();
    for (const auto& sheet : manifest.sheets) {
        ASSERT_TRUE(frames->addSpriteFramesWithFile(sheet.name)) << sheet.name;
        for (const auto& frame : sheet.frames) {
            engine::SpriteFrame* found = frames->getSpriteFrameByName(frame.name);
            ASSERT_NE(found, nullptr) << frame.name << " of " << sheet.name;
            EXPECT_EQ(found->getOriginalSize().width, frame.width) << frame.name;
            EXPECT_EQ(found->getOriginalSize().height, frame.height) << frame.name;
            // The rectangle on the sheet must be as wide as the full frame, so a frame trimmed in
            // width fails.
            EXPECT_EQ(found->getRect().size.width, frame.width) << frame.name;
        }
    }
    // An unknown name yields null, which is what gives the non-null checks above their meaning.
    EXPECT_EQ(frames->getSpriteFrameByName("no_such_frame.png"), nullptr);
    frames->removeSpriteFramesFromFile("m_map.plist");
    EXPECT_EQ(frames->getSpriteFrameByName("m_point.png"), nullptr);
    EXPECT_NE(frames->getSpriteFrameByName("popup_1.png"), nullptr);
    // These singletons outlive a test, so they are destroyed here to keep loaded sheets and the
    // search path from reaching the next one.
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::FileUtils::destroyInstance();
}

TEST(EngineLoad, EveryFontMakesLabels) {
    assetgen::Manifest manifest = loadSourceManifest();
    // Set again because the other test destroys FileUtils; neither test relies on running first.
    engine::FileUtils::getInstance()->setSearchPaths({ORVANTA_ASSETS_DIR});
    for (const auto& font : manifest.fonts) {
        engine::Label* one = engine::Label::createWithBMFont(font.name, "W");
        engine::Label* three = engine::Label::createWithBMFont(font.name, "WWW");
        ASSERT_NE(one, nullptr) << font.name;
        ASSERT_NE(three, nullptr) << font.name;
        EXPECT_GT(one->getContentSize().width, 0) << font.name;
        EXPECT_GT(one->getContentSize().height, font.size) << font.name;
        // Shows that the text is laid out letter by letter: if one W is 20 wide, three must exceed
        // 40. Asking for more than double rather than exactly triple leaves room for spacing.
        EXPECT_GT(three->getContentSize().width, 2 * one->getContentSize().width) << font.name;
    }
    for (const auto& font : manifest.trueTypeFonts) {
        engine::Label* label = engine::Label::createWithTTF("Skip", font.name, 30);
        ASSERT_NE(label, nullptr) << font.name;
        EXPECT_GT(label->getContentSize().width, 0) << font.name;
    }
    // Labels waiting in the pool are released first, while the texture cache still exists.
    engine::AutoreleasePool::current().clear();
    engine::TextureCache::destroyInstance();
    engine::FileUtils::destroyInstance();
}
