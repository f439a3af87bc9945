// Pictures from files: sized by their header, decoded when first drawn, refused before any decoding
// when the header claims more than a device should ever allocate, and let go when no scene shows them.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/TransitionFade.h"
#include "engine/render/PictureFile.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/media/MediaFixture.h"

using namespace engine;

namespace {

using Bytes = std::vector<unsigned char>;

const Color4B kBlack{0, 0, 0, 255};
const Color4B kRed{255, 0, 0, 255};

class PictureFileTest : public MediaTest {
protected:
    Bytes readFile(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void writeFile(const std::string& name, const Bytes& bytes) const {
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void writeJpeg(const std::string& name, int width, int height) const {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 255, 0, 0, 255));
        ASSERT_EQ(IMG_SaveJPG(surface, path(name).c_str(), 95), 0) << IMG_GetError();
        SDL_FreeSurface(surface);
    }
    // A small real PNG whose header is rewritten to claim another size.
    Bytes pngClaiming(unsigned width, unsigned height) {
        writeSolidPng("seed.png", 4, 4, kRed);
        Bytes bytes = readFile("seed.png");
        putBigEndian(bytes, 16, width);
        putBigEndian(bytes, 20, height);
        return bytes;
    }
    static void putBigEndian(Bytes& bytes, size_t at, unsigned value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (24 - 8 * i));
    }

    // Draws the picture over the whole offscreen frame and gives the colour in its middle.
    Color4B drawnCentre(SdlRenderer& renderer, Texture2D* picture) {
        QuadCommand quad;
        quad.texture = picture;
        quad.color = Color4B(255, 255, 255, 255);
        const float w = static_cast<float>(renderer.getWidth()), h = static_cast<float>(renderer.getHeight());
        quad.vertices[QuadCommand::kBottomLeft] = {Vec2(0, 0), {0, 1}};
        quad.vertices[QuadCommand::kBottomRight] = {Vec2(w, 0), {1, 1}};
        quad.vertices[QuadCommand::kTopRight] = {Vec2(w, h), {1, 0}};
        quad.vertices[QuadCommand::kTopLeft] = {Vec2(0, h), {0, 0}};
        renderer.beginFrame(kBlack);
        renderer.drawQuad(quad);
        renderer.endFrame();
        SDL_Surface* frame = renderer.readPixels();
        Color4B centre = pixelAt(frame, renderer.getWidth() / 2, renderer.getHeight() / 2);
        SDL_FreeSurface(frame);
        return centre;
    }
};

Bytes jpegWithFrameHeader(unsigned width, unsigned height) {
    Bytes bytes = {0xFF, 0xD8,                                                                // start
                   0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0,  // APP0
                   0xFF, 0xC0, 0x00, 0x11, 0x08};                                             // frame
    for (unsigned value : {height, width}) {
        bytes.push_back(static_cast<unsigned char>(value >> 8));
        bytes.push_back(static_cast<unsigned char>(value & 0xFF));
    }
    for (unsigned char rest : {3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1, 0xFF, 0xD9}) bytes.push_back(rest);
    return bytes;
}

// Every file here claims a picture we must not decode; none reaches the decoder, each leaves one log line
// naming the file and why, and a sprite made from it is simply not made.
TEST_F(PictureFileTest, HeadersClaimingHugeOrNoPicturesAreRefusedBeforeDecoding) {
    const struct {
        const char* name;
        Bytes bytes;
        const char* why;
    } cases[] = {
        {"wide.png", pngClaiming(100000, 16), "pixels a side"},
        {"tall.png", pngClaiming(16, 8193), "pixels a side"},
        {"vast.png", pngClaiming(8192, 8192), "pixels"},
        {"giant.png", pngClaiming(0xFFFFFFFFu, 0xFFFFFFFFu), "pixels a side"},
        {"flat.png", pngClaiming(0, 16), "empty picture"},
        {"cut.png", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}, "header chunk"},
        {"huge.jpg", jpegWithFrameHeader(65535, 65535), "pixels a side"},
        {"many.jpg", jpegWithFrameHeader(6000, 6000), "pixels"},
        {"noframe.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xD9}, "frame header"},
        {"broken.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0xFF, 0xD9}, "damaged"},
        {"picture.gif", Bytes{'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0}, "neither"},
        {"empty.png", Bytes{}, "empty file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.name, c.bytes);
        _log.clear();
        EXPECT_EQ(TextureCache::getInstance()->addImage(c.name), nullptr);
        ASSERT_EQ(_log.size(), 1u);
        EXPECT_NE(_log[0].find(c.name), std::string::npos) << _log[0];
        EXPECT_NE(_log[0].find(c.why), std::string::npos) << _log[0];
        EXPECT_EQ(Sprite::create(c.name), nullptr);
        EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 0u);
    }
    // The largest pictures still taken: a whole side, and the whole pixel allowance.
    EXPECT_TRUE(PictureFile::readHeader(pngClaiming(8192, 2048)).usable());
    EXPECT_TRUE(PictureFile::readHeader(jpegWithFrameHeader(4096, 4096)).usable());
}

// PNG and JPEG are sized from the header alone, extra segments before a JPEG's frame header included,
// and decoded the first time they are drawn.
TEST_F(PictureFileTest, PicturesAreSizedAtLoadAndDecodedWhenFirstDrawn) {
    writeSolidPng("red.png", 12, 6, kRed);
    writeJpeg("red.jpg", 20, 10);
    // A comment and an application segment ahead of the frame header, as cameras write them.
    Bytes jpeg = readFile("red.jpg");
    const Bytes segments = {0xFF, 0xFE, 0x00, 0x06, 'n', 'o', 't', 'e', 0xFF, 0xE1, 0x00, 0x04, 'E', 'x'};
    jpeg.insert(jpeg.begin() + 2, segments.begin(), segments.end());
    writeFile("camera.jpg", jpeg);

    auto renderer = SdlRenderer::createOffscreen(40, 40);
    ASSERT_NE(renderer, nullptr);
    const struct {
        const char* name;
        int width, height;
    } cases[] = {{"red.png", 12, 6}, {"red.jpg", 20, 10}, {"camera.jpg", 20, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Texture2D* picture = TextureCache::getInstance()->addImage(c.name);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->getPixelsWide(), c.width);
        EXPECT_EQ(picture->getPixelsHigh(), c.height);
        EXPECT_FALSE(picture->hasSurface());
        Color4B centre = drawnCentre(*renderer, picture);
        EXPECT_GT(centre.r, 240);
        EXPECT_LT(centre.g, 16);
    }
    EXPECT_TRUE(_log.empty());
}

// A file whose header is fine but whose data is not: the sprite exists with the header's size, the
// picture draws blank, and the failure is logged once, not at every frame.
TEST_F(PictureFileTest, DamagedDataBehindAGoodHeaderDrawsBlankAndIsLoggedOnce) {
    writePng("damaged.png", 64, 64, [](int x, int y) { return Color4B(x * 4, y * 4, 0, 255); });
    Bytes png = readFile("damaged.png");
    png.resize(png.size() / 2);
    writeFile("damaged.png", png);
    writeJpeg("damaged.jpg", 64, 64);
    Bytes jpeg = readFile("damaged.jpg");
    jpeg.resize(jpeg.size() / 3);
    writeFile("damaged.jpg", jpeg);

    auto renderer = SdlRenderer::createOffscreen(40, 40);
    ASSERT_NE(renderer, nullptr);
    for (const char* name : {"damaged.png", "damaged.jpg"}) {
        SCOPED_TRACE(name);
        _log.clear();
        Sprite* sprite = Sprite::create(name);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getContentSize().width, 64.0f);
        for (int frame = 0; frame < 3; ++frame)
            EXPECT_EQ(drawnCentre(*renderer, sprite->getTexture()), kBlack);
        EXPECT_EQ(countLogLines("cannot decode"), 1) << (_log.empty() ? "" : _log[0]);
    }
}

// A sheet of two frames, "<prefix>left.png" and "<prefix>right.png", one per half of the picture.
std::string twoFrameSheet(const std::string& picture, const std::string& prefix) {
    auto frame = [&prefix](const char* name, int x) {
        return "<key>" + prefix + name + "</key><dict><key>frame</key><string>{{" + std::to_string(x) +
               ",0},{4,8}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
               "<key>sourceSize</key><string>{4,8}</string></dict>";
    };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
           "version=\"1.0\"><dict><key>frames</key><dict>" +
           frame("left.png", 0) + frame("right.png", 4) +
           "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>"
           "<string>" +
           picture + "</string></dict></dict></plist>\n";
}

// After a scene change the pictures only the scene gone showed let go of their pixels and their
// renderer's copy, sheets whose frames only the frame cache keeps included; those the new scene shows
// keep theirs; a picture let go draws again when shown.
TEST_F(PictureFileTest, ASceneChangeLetsThePicturesOfTheSceneGoneGo) {
    auto* director = Director::getInstance();
    director->reset();
    writeSolidPng("gone.png", 8, 8, kRed);
    writeSolidPng("kept.png", 8, 8, kRed);
    writeSolidPng("sheet.png", 8, 8, kRed);
    writeSolidPng("shown.png", 8, 8, kRed);
    writeText("sheet.plist", twoFrameSheet("sheet.png", ""));
    writeText("shown.plist", twoFrameSheet("shown.png", "shown"));
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("shown.plist"));
    Scene* first = Scene::create();
    Sprite* gone = Sprite::create("gone.png");
    Sprite* kept = Sprite::create("kept.png");
    Sprite* leftHalf = Sprite::createWithSpriteFrameName("left.png");
    Sprite* shownHalf = Sprite::createWithSpriteFrameName("shownleft.png");
    ASSERT_TRUE(gone && kept && leftHalf && shownHalf);
    Texture2D* gonePicture = gone->getTexture();
    Texture2D* keptPicture = kept->getTexture();
    Texture2D* sheet = leftHalf->getTexture();
    Texture2D* shownSheet = shownHalf->getTexture();
    for (Node* node : {static_cast<Node*>(gone), static_cast<Node*>(kept), static_cast<Node*>(leftHalf),
                       static_cast<Node*>(shownHalf)})
        first->addChild(node);
    director->runWithScene(first);
    director->advance(Director::kFrameSeconds);
    auto renderer = SdlRenderer::createOffscreen(40, 40);
    ASSERT_NE(renderer, nullptr);
    for (Texture2D* picture : {gonePicture, keptPicture, sheet, shownSheet}) {
        drawnCentre(*renderer, picture);
        picture->getSurface();  // as a backend without its own copy keeps it
        ASSERT_TRUE(picture->hasSurface());
        ASSERT_NE(picture->getBackendHandle(renderer.get()), nullptr);
    }

    // The next scene shows the kept picture and the other sheet's second frame.
    Scene* second = Scene::create();
    kept->retain();
    kept->removeFromParent();
    second->addChild(kept);
    kept->release();
    second->addChild(Sprite::createWithSpriteFrameName("shownright.png"));
    director->replaceScene(second);
    director->advance(Director::kFrameSeconds);
    for (Texture2D* picture : {gonePicture, sheet}) {
        EXPECT_FALSE(picture->hasSurface());
        EXPECT_EQ(picture->getBackendHandle(renderer.get()), nullptr);
    }
    for (Texture2D* picture : {keptPicture, shownSheet}) {
        EXPECT_TRUE(picture->hasSurface());
        EXPECT_NE(picture->getBackendHandle(renderer.get()), nullptr);
    }

    // Still in the caches under their names, with their sizes, and drawn again from their files.
    Texture2D* again = TextureCache::getInstance()->addImage("gone.png");
    EXPECT_EQ(again, gonePicture);
    EXPECT_EQ(again->getPixelsWide(), 8);
    EXPECT_EQ(drawnCentre(*renderer, again), kRed);
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("left.png")->getTexture(), sheet);
    EXPECT_EQ(drawnCentre(*renderer, sheet), kRed);
    director->reset();
}

// Half-way through a fade the scene going out is no longer drawn: its pictures let their pixels go at
// once, before the scene coming in is drawn, except those the new scene shows too.
TEST_F(PictureFileTest, HalfWayThroughAFadeOnlyTheComingScenesPicturesStay) {
    auto* director = Director::getInstance();
    director->reset();
    for (const char* name : {"old.png", "both.png", "new.png"}) writeSolidPng(name, 8, 8, kRed);
    Scene* going = Scene::create();
    RefPtr<Scene> coming(Scene::create());
    Sprite* old = Sprite::create("old.png");
    Sprite* both = Sprite::create("both.png");
    ASSERT_TRUE(old && both);
    going->addChild(old);
    going->addChild(both);
    coming->addChild(Sprite::create("both.png"));
    coming->addChild(Sprite::create("new.png"));
    director->runWithScene(going);
    director->advance(Director::kFrameSeconds);
    auto renderer = SdlRenderer::createOffscreen(40, 40);
    ASSERT_NE(renderer, nullptr);
    for (Sprite* sprite : {old, both}) drawnCentre(*renderer, sprite->getTexture());

    director->replaceScene(TransitionFade::create(1.0f, coming.get(), Color3B::BLACK));
    director->advance(0.3f);
    EXPECT_NE(old->getTexture()->getBackendHandle(renderer.get()), nullptr);
    director->advance(0.3f);
    EXPECT_EQ(old->getTexture()->getBackendHandle(renderer.get()), nullptr);
    EXPECT_NE(both->getTexture()->getBackendHandle(renderer.get()), nullptr);
    EXPECT_EQ(drawnCentre(*renderer, old->getTexture()), kRed);
    director->reset();
}

}  // namespace
