#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/base/RefPtr.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "tests/media/MediaFixture.h"

using namespace engine;

namespace {

constexpr int kSize = 100;
const Color4B kBlack{0, 0, 0, 255};
const Color4B kRed{255, 0, 0, 255};
const Color4B kGreen{0, 255, 0, 255};
const Color4B kBlue{0, 0, 255, 255};
const Color4B kWhite{255, 255, 255, 255};

// A quad over the world rectangle, through the transform, with texture coordinates over the whole texture.
QuadCommand quadOver(const Rect& r, Color4B color, Texture2D* texture = nullptr,
                     const AffineTransform& t = AffineTransform::IDENTITY) {
    QuadCommand quad;
    quad.texture = texture;
    quad.color = color;
    quad.vertices[QuadCommand::kBottomLeft] = {t.apply(Vec2(r.getMinX(), r.getMinY())), {0, 1}};
    quad.vertices[QuadCommand::kBottomRight] = {t.apply(Vec2(r.getMaxX(), r.getMinY())), {1, 1}};
    quad.vertices[QuadCommand::kTopRight] = {t.apply(Vec2(r.getMaxX(), r.getMaxY())), {1, 0}};
    quad.vertices[QuadCommand::kTopLeft] = {t.apply(Vec2(r.getMinX(), r.getMaxY())), {0, 0}};
    return quad;
}

// Texture colours by quarter: top-left red, top-right green, bottom-left blue, bottom-right white.
Texture2D* quartersTexture() {
    constexpr int kSide = 32;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGBA32);
    const Color4B colours[4] = {kRed, kGreen, kBlue, kWhite};
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const Color4B& c = colours[(y * 2 / kSide) * 2 + x * 2 / kSide];
            auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    }
    Texture2D* texture = Texture2D::createWithSurface(s, "quarters");
    texture->setAliasTexParameters();
    return texture;
}

// The colour at a world point (y up).
Color4B worldPixel(SdlRenderer& renderer, int x, int y) {
    SDL_Surface* frame = renderer.readPixels();
    Color4B c = pixelAt(frame, x, renderer.getHeight() - 1 - y);
    SDL_FreeSurface(frame);
    return c;
}

struct PixelCase {
    int x, y;
    Color4B expected;
};

void expectPixels(SdlRenderer& renderer, std::initializer_list<PixelCase> cases) {
    SDL_Surface* frame = renderer.readPixels();
    ASSERT_NE(frame, nullptr);
    for (const PixelCase& c : cases) {
        Color4B got = pixelAt(frame, c.x, renderer.getHeight() - 1 - c.y);
        EXPECT_EQ(got, c.expected) << "at " << c.x << "," << c.y << " got " << int(got.r) << "," << int(got.g)
                                   << "," << int(got.b) << "," << int(got.a);
    }
    SDL_FreeSurface(frame);
}

TEST(SdlRenderer, NestedScissorClipsToTheOverlapAndTheOuterClipComesBack) {
    auto renderer = SdlRenderer::createOffscreen(kSize, kSize);
    ASSERT_NE(renderer, nullptr);
    const Rect whole(0, 0, kSize, kSize);
    const Rect outer(10, 10, 50, 50);
    const Rect inner(40, 40, 50, 50);
    renderer->beginFrame(kBlack);
    renderer->addCustomCommand(nullptr, [&] {
        renderer->setScissorEnabled(true);
        renderer->setScissorRect(outer);
    });
    renderer->drawQuad(quadOver(whole, kRed));
    bool wasOn = false;
    Rect saved;
    renderer->addCustomCommand(nullptr, [&] {
        wasOn = renderer->isScissorEnabled();
        saved = renderer->getScissorRect();
        renderer->setScissorRect(saved.intersection(inner));
    });
    renderer->drawQuad(quadOver(whole, kGreen));
    renderer->addCustomCommand(nullptr, [&] {
        renderer->setScissorEnabled(wasOn);
        renderer->setScissorRect(saved);
    });
    renderer->drawQuad(quadOver(Rect(0, 0, 30, 30), kBlue));
    renderer->addCustomCommand(nullptr, [&] { renderer->setScissorEnabled(false); });
    renderer->drawQuad(quadOver(Rect(90, 90, 10, 10), kWhite));
    renderer->endFrame();

    EXPECT_EQ(renderer->getScissorRect(), outer);
    EXPECT_FALSE(renderer->isScissorEnabled());
    expectPixels(*renderer, {{5, 5, kBlack},
                             {10, 10, kBlue},
                             {29, 29, kBlue},
                             {35, 35, kRed},
                             {39, 45, kRed},
                             {40, 40, kGreen},
                             {59, 59, kGreen},
                             {60, 60, kBlack},
                             {65, 45, kBlack},
                             {45, 65, kBlack},
                             {95, 95, kWhite}});
}

TEST(SdlRenderer, EmptyScissorDrawsNothingAndAFrameStartsUnclipped) {
    auto renderer = SdlRenderer::createOffscreen(kSize, kSize);
    ASSERT_NE(renderer, nullptr);
    renderer->beginFrame(kBlack);
    renderer->setScissorEnabled(true);
    renderer->setScissorRect(Rect(20, 20, 0, 10));
    renderer->drawQuad(quadOver(Rect(0, 0, kSize, kSize), kRed));
    renderer->endFrame();
    expectPixels(*renderer, {{20, 25, kBlack}, {50, 50, kBlack}});

    renderer->beginFrame(kBlack);
    renderer->drawQuad(quadOver(Rect(0, 0, kSize, kSize), kGreen));
    renderer->endFrame();
    expectPixels(*renderer, {{0, 0, kGreen}, {99, 99, kGreen}});
}

TEST(SdlRenderer, TexturedQuadsFollowTheTransformTintAndOpacity) {
    auto renderer = SdlRenderer::createOffscreen(kSize, kSize);
    ASSERT_NE(renderer, nullptr);
    Texture2D* texture = quartersTexture();
    // A 40x40 picture at (10,10), and the same turned 90 degrees clockwise about (70,70).
    AffineTransform turn = AffineTransform::translation(70, 70)
                               .concat(AffineTransform::rotation(90))
                               .concat(AffineTransform::translation(-70, -70));
    renderer->beginFrame(kBlack);
    renderer->drawQuad(quadOver(Rect(10, 10, 40, 40), kWhite, texture));
    renderer->drawQuad(quadOver(Rect(60, 60, 20, 20), kWhite, texture, turn));
    renderer->drawQuad(quadOver(Rect(0, 90, 10, 10), Color4B(255, 128, 0, 255), texture));
    renderer->drawQuad(quadOver(Rect(90, 0, 10, 10), Color4B(255, 255, 255, 128)));
    renderer->endFrame();

    expectPixels(*renderer, {// upright: red top-left, green top-right, blue bottom-left, white bottom-right
                             {15, 45, kRed},
                             {45, 45, kGreen},
                             {15, 15, kBlue},
                             {45, 15, kWhite},
                             // turned clockwise: the top-left quarter ends up top-right, and so on
                             {75, 75, kRed},
                             {75, 65, kGreen},
                             {65, 75, kBlue},
                             {65, 65, kWhite},
                             // the tint multiplies the texture's red quarter
                             {2, 98, Color4B(255, 0, 0, 255)},
                             {50, 55, kBlack}});
    Color4B half = worldPixel(*renderer, 95, 5);
    EXPECT_NEAR(half.r, 128, 2);
    EXPECT_EQ(half.g, half.r);
}

// Upright quads whose picture is turned or mirrored, as rotated and flipped sheet frames draw.
TEST(SdlRenderer, EveryQuarterTurnAndMirrorOfThePictureLandsRight) {
    auto renderer = SdlRenderer::createOffscreen(kSize, kSize);
    ASSERT_NE(renderer, nullptr);
    Texture2D* texture = quartersTexture();
    // Texture corners counter-clockwise from the bottom-left, and the quarter colour at each.
    const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const Color4B colourAt[4] = {kBlue, kWhite, kGreen, kRed};
    const Vec2 probe[4] = {{25, 25}, {75, 25}, {75, 75}, {25, 75}};  // screen corners in the same order
    // Vertex corner i sits at screen corner (i + place) % 4, as a node turned by quarters puts it.
    for (int place = 0; place < 4; ++place) {
        for (int turn = 0; turn < 4; ++turn) {
            for (bool mirror : {false, true}) {
                QuadCommand quad = quadOver(Rect(0, 0, kSize, kSize), kWhite, texture);
                const QuadCommand upright = quad;
                int cornerUv[4];
                for (int corner = 0; corner < 4; ++corner) {
                    cornerUv[corner] = mirror ? (3 - corner + turn) % 4 : (corner + turn) % 4;
                    quad.vertices[corner].texCoord = uv[cornerUv[corner]];
                    quad.vertices[corner].position = upright.vertices[(corner + place) % 4].position;
                }
                renderer->beginFrame(kBlack);
                renderer->drawQuad(quad);
                renderer->endFrame();
                for (int corner = 0; corner < 4; ++corner) {
                    const Vec2& at = probe[(corner + place) % 4];
                    Color4B got = worldPixel(*renderer, static_cast<int>(at.x), static_cast<int>(at.y));
                    EXPECT_EQ(got, colourAt[cornerUv[corner]])
                        << "place " << place << " turn " << turn << " mirror " << mirror << " corner "
                        << corner;
                }
            }
        }
    }
}

TEST(SdlRenderer, QuadsOfOneTextureGoOutInOneCall) {
    auto renderer = SdlRenderer::createOffscreen(kSize, kSize);
    ASSERT_NE(renderer, nullptr);
    Texture2D* a = quartersTexture();
    Texture2D* b = quartersTexture();
    struct Case {
        std::vector<Texture2D*> textures;
        int calls;
    };
    const Case cases[] = {
        {{a, a, a, a}, 1},
        {{a, b, a, b}, 4},
        {{a, a, nullptr, nullptr, b}, 3},
    };
    for (const Case& c : cases) {
        renderer->beginFrame(kBlack);
        for (Texture2D* t : c.textures) renderer->drawQuad(quadOver(Rect(0, 0, 32, 32), kWhite, t));
        renderer->endFrame();
        EXPECT_EQ(renderer->getGeometryCallCount(), c.calls);
    }
    QuadCommand additive = quadOver(Rect(0, 0, 32, 32), kWhite, a);
    additive.blend = QuadCommand::Blend::kAdditive;
    renderer->beginFrame(kBlack);
    renderer->drawQuad(quadOver(Rect(0, 0, 32, 32), kWhite, a));
    renderer->drawQuad(additive);
    renderer->endFrame();
    EXPECT_EQ(renderer->getGeometryCallCount(), 2);
}

// A frame rectangle that reaches past its sheet must not make SDL drop the whole batch it shares.
TEST(SdlRenderer, AFramePastItsTextureStillDrawsWithItsBatch) {
    auto renderer = SdlRenderer::createOffscreen(kSize, kSize);
    ASSERT_NE(renderer, nullptr);
    Texture2D* texture = quartersTexture();
    QuadCommand past = quadOver(Rect(50, 50, 40, 40), kWhite, texture);
    for (QuadVertex& v : past.vertices) v.texCoord = v.texCoord * 1.25f - Vec2(0.1f, 0.1f);
    renderer->beginFrame(kBlack);
    renderer->drawQuad(quadOver(Rect(0, 0, 32, 32), kWhite, texture));
    renderer->drawQuad(past);
    renderer->endFrame();
    EXPECT_EQ(renderer->getGeometryCallCount(), 1);
    EXPECT_EQ(renderer->getRefusedBatchCount(), 0);
    // The plain quad's top-left quarter is red; the stretched one clamps to the sheet's corners.
    EXPECT_EQ(worldPixel(*renderer, 5, 28), kRed);
    EXPECT_EQ(worldPixel(*renderer, 52, 88), kRed);
    EXPECT_EQ(worldPixel(*renderer, 88, 52), kWhite);
}

// Each texel of a large sheet carries its own coordinates (x in the low 12 bits, y above) as its colour.
Texture2D* coordinateSheet(int width, int height) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t code = static_cast<uint32_t>(y) << 12 | static_cast<uint32_t>(x);
            auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = code & 0xff, p[1] = (code >> 8) & 0xff, p[2] = (code >> 16) & 0xff, p[3] = 255;
        }
    }
    Texture2D* texture = Texture2D::createWithSurface(s, "coordinates");
    texture->setAliasTexParameters();
    return texture;
}

// A frame as wide as a tab background, low on a 2048 sheet: SDL's software rasteriser overflows on such
// triangles and samples texels far from the frame, so every point must show the texel under it.
TEST(SdlRenderer, AWideFrameLowOnALargeSheetShowsItsOwnTexels) {
    constexpr int kWidth = 960, kHeight = 640;
    auto renderer = SdlRenderer::createOffscreen(kWidth, kHeight);
    ASSERT_NE(renderer, nullptr);
    // The sheet comes autoreleased; the test holds it while it draws.
    RefPtr<Texture2D> sheet(coordinateSheet(2048, 2044));
    ASSERT_NE(sheet, nullptr);
    const Rect frame(2, 1086, 940, 540);  // texels, from the sheet's top-left
    const Rect place(10, 11, 940, 540);   // world points, y up
    QuadCommand quad = quadOver(place, kWhite, sheet.get());
    const float u0 = frame.getMinX() / 2048, u1 = frame.getMaxX() / 2048;
    const float v0 = frame.getMinY() / 2044, v1 = frame.getMaxY() / 2044;
    quad.vertices[QuadCommand::kBottomLeft].texCoord = {u0, v1};
    quad.vertices[QuadCommand::kBottomRight].texCoord = {u1, v1};
    quad.vertices[QuadCommand::kTopRight].texCoord = {u1, v0};
    quad.vertices[QuadCommand::kTopLeft].texCoord = {u0, v0};
    renderer->beginFrame(kBlack);
    renderer->drawQuad(quad);
    renderer->endFrame();

    SDL_Surface* shot = renderer->readPixels();
    ASSERT_NE(shot, nullptr);
    int wrong = 0;
    for (int row = 5; row < 535; row += 29) {
        for (int column = 5; column < 935; column += 31) {
            const Color4B c = pixelAt(shot, 10 + column, kHeight - 11 - 540 + row);
            const int code = c.r | c.g << 8 | c.b << 16;
            const int x = code & 0xfff, y = code >> 12;
            if (std::abs(x - (2 + column)) > 1 || std::abs(y - (1086 + row)) > 1) ++wrong;
        }
    }
    SDL_FreeSurface(shot);
    EXPECT_EQ(wrong, 0);
}

TEST_F(MediaTest, ScreenshotWritesTheFrameAsPng) {
    auto renderer = SdlRenderer::createOffscreen(40, 30);
    ASSERT_NE(renderer, nullptr);
    renderer->beginFrame(kBlue);
    renderer->drawQuad(quadOver(Rect(0, 0, 20, 30), kRed));
    renderer->endFrame();
    ASSERT_TRUE(renderer->saveScreenshot(path("shot.png")));
    SDL_Surface* loaded = IMG_Load(path("shot.png").c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    EXPECT_EQ(rgba->w, 40);
    EXPECT_EQ(rgba->h, 30);
    EXPECT_EQ(pixelAt(rgba, 5, 5), kRed);
    EXPECT_EQ(pixelAt(rgba, 35, 5), kBlue);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
    EXPECT_FALSE(renderer->saveScreenshot(path("no/such/folder/shot.png")));
}

// Font pages take new glyphs while a frame is being gathered; quads already queued must stay drawable.
TEST(SdlRenderer, APictureChangedMidFrameIsRefreshedInPlace) {
    auto renderer = SdlRenderer::createOffscreen(kSize, kSize);
    ASSERT_NE(renderer, nullptr);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 255, 255, 255, 255));
    Texture2D* page = Texture2D::createWithSurface(surface, "page");
    renderer->beginFrame(kBlack);
    renderer->drawQuad(quadOver(Rect(0, 0, 16, 16), kWhite, page));
    SDL_FillRect(page->getSurface(), nullptr, SDL_MapRGBA(page->getSurface()->format, 0, 255, 0, 255));
    page->markSurfaceChanged();
    renderer->drawQuad(quadOver(Rect(50, 50, 16, 16), kWhite, page));
    renderer->endFrame();
    expectPixels(*renderer, {{8, 8, kGreen}, {58, 58, kGreen}, {75, 25, kBlack}});
    EXPECT_EQ(renderer->getGeometryCallCount(), 1);
}

// A picture drawn larger or smaller than its texels is stretched once and the stretch copied while it
// stays the same; a new upload (a font page taking new glyphs) is stretched again, in the frame it comes
// or later, and another size is a stretch of its own.
TEST(SdlRenderer, AStretchedPictureFollowsItsUploadsAndSizes) {
    auto renderer = SdlRenderer::createOffscreen(kSize, kSize);
    ASSERT_NE(renderer, nullptr);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 255, 255, 255, 255));
    RefPtr<Texture2D> page(Texture2D::createWithSurface(surface, "page"));
    auto paintWith = [&](const Color4B& fill, float side) {
        if (fill != kWhite) {
            SDL_FillRect(page->getSurface(), nullptr,
                         SDL_MapRGBA(page->getSurface()->format, fill.r, fill.g, fill.b, fill.a));
            page->markSurfaceChanged();
        }
        renderer->beginFrame(kBlack);
        renderer->drawQuad(quadOver(Rect(0, 0, side, side), kWhite, page.get()));
        renderer->endFrame();
    };
    paintWith(kWhite, 50);
    expectPixels(*renderer, {{25, 25, kWhite}, {49, 49, kWhite}, {51, 51, kBlack}});
    paintWith(kGreen, 50);
    expectPixels(*renderer, {{25, 25, kGreen}, {49, 49, kGreen}});
    paintWith(kBlue, 30);
    expectPixels(*renderer, {{25, 25, kBlue}, {29, 29, kBlue}, {31, 31, kBlack}, {45, 45, kBlack}});
    paintWith(kRed, 80);
    expectPixels(*renderer, {{75, 75, kRed}, {5, 5, kRed}});
}

Color4B redGreenHalves(int x, int) {
    return x < 4 ? kRed : kGreen;
}

// A picture read from a file is decoded when first drawn and keeps no pixels of its own once uploaded,
// and still draws: in later frames and on a renderer made after the first is gone (it reads its file
// again). A picture made in memory (a font page) keeps its pixels to grow.
TEST_F(MediaTest, PicturesFromFilesLetTheirPixelsGoOnceUploaded) {
    writePng("halves.png", 8, 8, &redGreenHalves);
    Texture2D* picture = TextureCache::getInstance()->addImage(path("halves.png"));
    ASSERT_NE(picture, nullptr);
    picture->retain();
    picture->setAliasTexParameters();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 255, 255));
    Texture2D* page = Texture2D::createWithSurface(surface, "page");
    page->retain();
    EXPECT_FALSE(picture->hasSurface());
    EXPECT_EQ(picture->getPixelsWide(), 8);

    for (int renderer = 0; renderer < 2; ++renderer) {
        SCOPED_TRACE(renderer);
        auto sdl = SdlRenderer::createOffscreen(kSize, kSize);
        ASSERT_NE(sdl, nullptr);
        for (int frame = 0; frame < 2; ++frame) {
            sdl->beginFrame(kBlack);
            sdl->drawQuad(quadOver(Rect(0, 0, 50, 50), kWhite, picture));
            sdl->drawQuad(quadOver(Rect(50, 50, 50, 50), kWhite, page));
            sdl->endFrame();
            expectPixels(*sdl, {{10, 10, kRed}, {40, 10, kGreen}, {75, 75, kBlue}, {75, 25, kBlack}});
            EXPECT_FALSE(picture->hasSurface());
            EXPECT_TRUE(page->hasSurface());
        }
    }
    EXPECT_EQ(picture->getPixelsWide(), 8);
    EXPECT_EQ(picture->getContentSize().height, 8.0f);

    // A file gone since: one log line, and the picture stays blank instead of failing every frame.
    std::remove(path("halves.png").c_str());
    auto sdl = SdlRenderer::createOffscreen(kSize, kSize);
    for (int frame = 0; frame < 2; ++frame) {
        sdl->beginFrame(kBlack);
        sdl->drawQuad(quadOver(Rect(0, 0, 50, 50), kWhite, picture));
        sdl->endFrame();
    }
    expectPixels(*sdl, {{10, 10, kBlack}});
    EXPECT_EQ(countLogLines("cannot read"), 1);
    TextureCache::getInstance()->removeTexture(picture);
    picture->release();
    page->release();
}

TEST(SdlRenderer, TexturesAndRendererMayGoInEitherOrder) {
    for (bool rendererFirst : {true, false}) {
        auto renderer = SdlRenderer::createOffscreen(10, 10);
        ASSERT_NE(renderer, nullptr);
        Texture2D* texture = quartersTexture();
        texture->retain();
        renderer->beginFrame(kBlack);
        renderer->drawQuad(quadOver(Rect(0, 0, 10, 10), kWhite, texture));
        renderer->endFrame();
        EXPECT_NE(texture->getBackendHandle(renderer.get()), nullptr);
        if (rendererFirst) {
            renderer.reset();
            EXPECT_EQ(texture->getBackendHandleOwner(), nullptr);
            texture->release();
        } else {
            texture->release();
            renderer.reset();
        }
    }
    EXPECT_EQ(SdlRenderer::createOffscreen(0, 10), nullptr);
}

}  // namespace

namespace {

// SDL's offscreen video driver gives a real window without a display. The software renderer and the
// driver's own framebuffer keep GL drivers (which SDL loads and unloads, leaving their allocations) out.
TEST_F(MediaTest, WindowModeIsTitledAndItsFramesCanBeSaved) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    auto window = SdlRenderer::createWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isOffscreen());
    EXPECT_STREQ(SDL_GetWindowTitle(window->getWindow()), "Orvanta");
    EXPECT_EQ(window->getWidth(), SdlRenderer::kDefaultWidth);
    EXPECT_EQ(window->getHeight(), SdlRenderer::kDefaultHeight);
    window->beginFrame(kBlack);
    window->drawQuad(quadOver(Rect(0, 0, 100, 100), kGreen));
    window->endFrame();
    ASSERT_TRUE(window->saveScreenshot(path("window.png")));
    SDL_Surface* loaded = IMG_Load(path("window.png").c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    EXPECT_EQ(rgba->w, 960);
    EXPECT_EQ(pixelAt(rgba, 50, 639 - 50), kGreen);
    EXPECT_EQ(pixelAt(rgba, 500, 300), kBlack);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
}

}  // namespace
