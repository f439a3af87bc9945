/*
 * Checks that sprite sheets and pictures written to disk on the spot come back from the shared
 * caches with the right geometry and texture. A test writes a PNG and a plist, loads the plist
 * through SpriteFrameCache, then looks frames up by name; the frames lead on to the texture behind
 * them. Both caches are singletons, so the tests that expect counts of zero need them empty at the
 * start. The corner test at the end uses neither files nor caches and builds its texture straight
 * from an SDL surface.
 */
#include <gtest/gtest.h>

#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/media/MediaFixture.h"

using namespace engine;

namespace {

// Both fragments are pasted in as they are, without escaping, so callers must pass complete key
// and value pairs of well-formed XML.
std::string plist(const std::string& frames, const std::string& metadata) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
           "version=\"1.0\"><dict>\n<key>frames</key><dict>" +
           frames + "</dict>\n<key>metadata</key><dict>" + metadata + "</dict></dict></plist>\n";
}

// The size in `frame` is that of the upright picture. With `rotated` set, hero.png is 10x6 here
// but takes up 6 across and 10 down in the texture: x 2..8, y 4..14. That still fits the 32x16
// sheet and stays clear of coin.png at x 20..28.
const std::string kFormat2Frames =
    "<key>hero.png</key><dict>"
    "<key>frame</key><string>{{2,4},{10,6}}</string>"
    "<key>offset</key><string>{1,-2}</string>"
    "<key>rotated</key><true/>"
    "<key>sourceColorRect</key><string>{{1,0},{10,6}}</string>"
    "<key>sourceSize</key><string>{12,10}</string></dict>"
    "<key>coin.png</key><dict>"
    "<key>frame</key><string>{{20,0},{8,8}}</string>"
    "<key>offset</key><string>{0,0}</string>"
    "<key>rotated</key><false/>"
    "<key>sourceSize</key><string>{8,8}</string></dict>";

// The same two frames under the format 3 keys. coin.png leaves out its offset and both sprite
// sizes, so the 8x8 original size the test expects can only come from `textureRect`. The alias
// gives hero.png a second name, which the removal test relies on.
const std::string kFormat3Frames =
    "<key>hero.png</key><dict>"
    "<key>aliases</key><array><string>hero_alias.png</string></array>"
    "<key>spriteOffset</key><string>{1,-2}</string>"
    "<key>spriteSize</key><string>{10,6}</string>"
    "<key>spriteSourceSize</key><string>{12,10}</string>"
    "<key>textureRect</key><string>{{2,4},{10,6}}</string>"
    "<key>textureRotated</key><true/></dict>"
    "<key>coin.png</key><dict>"
    "<key>textureRect</key><string>{{20,0},{8,8}}</string>"
    "<key>textureRotated</key><false/></dict>";

// Format 0 spells out each number under its own key and has no rotation entry, hence `heroRotated`
// is false for it. `originalHeight` is -10 on purpose: the test expects 12x10, so the sign has to
// be dropped. coin.png has no original size and must fall back to its own 8x8.
const std::string kFormat0Frames =
    "<key>hero.png</key><dict>"
    "<key>x</key><integer>2</integer><key>y</key><integer>4</integer>"
    "<key>width</key><integer>10</integer><key>height</key><integer>6</integer>"
    "<key>offsetX</key><real>1</real><key>offsetY</key><real>-2</real>"
    "<key>originalWidth</key><integer>12</integer><key>originalHeight</key><integer>-10</integer></dict>"
    "<key>coin.png</key><dict>"
    "<key>x</key><integer>20</integer><key>y</key><integer>0</integer>"
    "<key>width</key><integer>8</integer><key>height</key><integer>8</integer></dict>";

struct SheetCase {
    // Becomes the last part of the test name, so GoogleTest needs it unique and made of letters,
    // digits and underscores only.
    const char* label;
    std::string frames;
    std::string metadata;
    // The one expectation that differs between formats; all other values are the same, which shows
    // that each format is read into the same frame.
    bool heroRotated;
};

class SheetLoading : public MediaTest, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(SheetLoading, FramesCarryTheirGeometryAndMissingNamesGiveNull) {
    const SheetCase& c = GetParam();
    // The picture must be on disk before the sheet is loaded, because loading a sheet also loads
    // its texture and fails without it.
    writeSolidPng("sheet.png", 32, 16, {10, 20, 30, 255});
    writeText("sheet.plist", plist(c.frames, c.metadata));

    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheet.plist"));

    SpriteFrame* hero = cache->getSpriteFrameByName("hero.png");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->getRect(), Rect(2, 4, 10, 6));
    EXPECT_EQ(hero->isRotated(), c.heroRotated);
    EXPECT_EQ(hero->getOffset(), Vec2(1, -2));
    EXPECT_EQ(hero->getOriginalSize(), Size(12, 10));
    ASSERT_NE(hero->getTexture(), nullptr);
    EXPECT_EQ(hero->getTexture()->getPixelsWide(), 32);
    // This is where the texture lookup is proven. Format 2 names sheet.png directly, format 3
    // names a sheet.pvr.ccz that is never written, and format 0 names nothing, so the path has to
    // be derived from sheet.plist. All three must end at sheet.png.
    EXPECT_EQ(hero->getTexture()->getPath(), path("sheet.png"));

    SpriteFrame* coin = cache->getSpriteFrameByName("coin.png");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->getRect(), Rect(20, 0, 8, 8));
    EXPECT_EQ(coin->getOriginalSize(), Size(8, 8));
    // Compares pointers, not contents: frames of one sheet share a single texture.
    EXPECT_EQ(coin->getTexture(), hero->getTexture());

    EXPECT_EQ(cache->getSpriteFrameByName("nothing.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName(""), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SheetLoading,
    ::testing::Values(
        SheetCase{"format2", kFormat2Frames,
                  "<key>format</key><integer>2</integer><key>textureFileName</key><string>sheet.png</string>",
                  true},
        SheetCase{"format3_pvr_falls_back_to_png", kFormat3Frames,
                  "<key>format</key><integer>3</integer>"
                  "<key>realTextureFileName</key><string>sheet.pvr.ccz</string>"
                  "<key>textureFileName</key><string>sheet.pvr.ccz</string>",
                  true},
        SheetCase{"format0_texture_from_sheet_name", kFormat0Frames, "<key>format</key><integer>0</integer>",
                  false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(MediaTest, SheetFramesGoAwayWithTheirFileAndOthersStay) {
    writeSolidPng("a.png", 32, 16, {255, 0, 0, 255});
    writeSolidPng("b.png", 32, 16, {0, 0, 255, 255});
    writeText("a.plist", plist(kFormat3Frames,
                               "<key>format</key><integer>3</integer>"
                               "<key>textureFileName</key><string>a.png</string>"));
    // other.png carries nothing but its `frame`, so this also shows that rotation, offset and
    // source size may be absent.
    writeText("b.plist", plist("<key>other.png</key><dict><key>frame</key><string>{{0,0},{4,4}}</string>"
                               "</dict>",
                               "<key>format</key><integer>2</integer>"
                               "<key>textureFileName</key><string>b.png</string>"));
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("a.plist"));
    ASSERT_TRUE(cache->addSpriteFramesWithFile("b.plist"));
    EXPECT_NE(cache->getSpriteFrameByName("hero_alias.png"), nullptr);
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("a.plist"));

    // Removal goes by sheet: hero.png, its alias and the loaded mark of a.plist all have to go,
    // while other.png from b.plist stays. A leftover mark could make the second load below a
    // no-op.
    cache->removeSpriteFramesFromFile("a.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("hero.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("hero_alias.png"), nullptr);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("a.plist"));
    EXPECT_NE(cache->getSpriteFrameByName("other.png"), nullptr);

    // A sheet loaded again after removal comes back whole.
    ASSERT_TRUE(cache->addSpriteFramesWithFile("a.plist"));
    EXPECT_NE(cache->getSpriteFrameByName("hero.png"), nullptr);
}

TEST_F(MediaTest, BrokenSheetsAndPicturesAreLoggedAndGiveNothing) {
    writeText("garbage.plist", "<plist><dict><key>frames</key>");
    writeText("notapng.png", "definitely not a picture");
    // The frames themselves are valid. The load must fail only because neither gone.png nor a
    // lonely.png beside the sheet exists.
    writeText("lonely.plist", plist(kFormat2Frames, "<key>textureFileName</key><string>gone.png</string>"));
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    TextureCache* textures = TextureCache::getInstance();

    EXPECT_FALSE(cache->addSpriteFramesWithFile("missing.plist"));
    EXPECT_FALSE(cache->addSpriteFramesWithFile("garbage.plist"));
    EXPECT_FALSE(cache->addSpriteFramesWithFile("lonely.plist"));
    // lonely.plist describes two readable frames, so a count of zero shows that a sheet without
    // its texture adds none of them.
    EXPECT_EQ(cache->getSpriteFrameCount(), 0u);
    EXPECT_EQ(textures->addImage("missing.png"), nullptr);
    EXPECT_EQ(textures->addImage("notapng.png"), nullptr);
    EXPECT_EQ(textures->getTextureCount(), 0u);

    // Each failure is reported once, under the name of the file that caused it. For lonely.plist
    // that is the picture gone.png.
    EXPECT_EQ(countLogLines("missing.plist"), 1);
    EXPECT_EQ(countLogLines("garbage.plist"), 1);
    EXPECT_EQ(countLogLines("gone.png"), 1);
    EXPECT_EQ(countLogLines("missing.png"), 1);
    EXPECT_EQ(countLogLines("notapng.png"), 1);
}

TEST_F(MediaTest, TextureCacheSharesOneTexturePerFileUntilRemoved) {
    writeSolidPng("tile.png", 3, 2, {1, 2, 3, 255});
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* first = cache->addImage("tile.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getContentSize(), Size(3, 2));
    EXPECT_EQ(cache->addImage("tile.png"), first);
    EXPECT_EQ(cache->getTextureForKey("tile.png"), first);
    // The relative name and the full path must lead to the same entry, otherwise one file could be
    // loaded twice.
    EXPECT_EQ(cache->getTextureForKey(path("tile.png")), first);
    // (2, 1) is the last pixel of the 3x2 picture, so a wrong width or row length would show up
    // here.
    EXPECT_EQ(pixelAt(first->getSurface(), 2, 1), Color4B(1, 2, 3, 255));

    cache->removeTextureForKey("tile.png");
    EXPECT_EQ(cache->getTextureForKey("tile.png"), nullptr);
    Texture2D* second = cache->addImage("tile.png");
    // Only checked for null: a new texture may land at the address of the removed one, so
    // comparing it with `first` would prove nothing.
    EXPECT_NE(second, nullptr);
    cache->removeAllTextures();
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST(SpriteFrameCorners, RotatedFramesReadTheirPictureTurnedBack) {
    struct Case {
        bool rotated;
        // Texture positions in pixels with y growing downwards, which is why the upright bottom
        // corners have y 10 and the top ones y 4.
        Vec2 bl, br, tl, tr;
    };
    // Rect (2,4) 10x6: upright it spans x 2..12, y 4..10; rotated it covers 6x10 in the texture.
    const Case cases[] = {
        {false, {2, 10}, {12, 10}, {2, 4}, {12, 4}},
        {true, {2, 4}, {2, 14}, {8, 4}, {8, 14}},
    };
    // 16x16 is enough for both cases; the rotated one reaches furthest down, to y 14.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
    Texture2D* texture = Texture2D::createWithSurface(surface, "corners");
    ASSERT_NE(texture, nullptr);
    for (const Case& c : cases) {
        // The rect stays 10x6 in both cases; the swap of width and height is left to
        // `getTextureCorners`.
        SpriteFrame* frame =
            SpriteFrame::createWithTexture(texture, Rect(2, 4, 10, 6), c.rotated, Vec2::ZERO, Size(10, 6));
        Vec2 bl, br, tl, tr;
        frame->getTextureCorners(bl, br, tl, tr);
        EXPECT_EQ(bl, c.bl) << c.rotated;
        EXPECT_EQ(br, c.br) << c.rotated;
        EXPECT_EQ(tl, c.tl) << c.rotated;
        EXPECT_EQ(tr, c.tr) << c.rotated;
    }
}

}  // namespace
