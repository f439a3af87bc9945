/*
 * Checks sprites, progress bars, frame animations and nine-part panels, partly by reading real
 * pixels and partly by looking at computed geometry. The director tests run a scene on an
 * offscreen SDL renderer: they add nodes, advance time and then probe the drawn frame. The two
 * plain tests need no director; one asks a ProgressTimer for its visible share, and the other
 * records a panel's quads with the headless renderer. Texture, frame and animation caches are
 * shared, so the fixture clears them after each test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/action/ActionAnimate.h"
#include "engine/action/ActionProgress.h"
#include "engine/core/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/headless/HeadlessRenderer.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/scene/Animation.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/media/MediaFixture.h"

using namespace engine;

namespace {

const Color4B kBlack{0, 0, 0, 255};
const Color4B kRed{255, 0, 0, 255};
const Color4B kBlue{0, 0, 255, 255};

// Scenes run by the director and drawn offscreen through the SDL backend.
class DirectorTest : public MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        auto renderer = SdlRenderer::createOffscreen(200, 200);
        ASSERT_NE(renderer, nullptr);
        // The raw pointer is taken before ownership moves to the director. It is good only while
        // the director keeps this renderer, so at() must not be called once TearDown has replaced
        // it.
        _sdl = renderer.get();
        Director::getInstance()->setRenderer(std::move(renderer));
        Director::getInstance()->setWinSize(Size(200, 200));
        _scene = Scene::create();
        Director::getInstance()->runWithScene(_scene);
    }
    void TearDown() override {
        // The scene is dropped while the renderer is still set, and the base class then empties
        // the caches the nodes drew from.
        Director::getInstance()->reset();
        Director::getInstance()->setRenderer(nullptr);
        AnimationCache::destroyInstance();
        MediaTest::TearDown();
    }
    // Takes y counting upwards, as in the scene, and flips it to a surface row: in a frame 200
    // high, y 115 is row 84. It reads what was last drawn, so advance the director after a change
    // before probing.
    Color4B at(int x, int y) {
        SDL_Surface* frame = _sdl->readPixels();
        Color4B c = pixelAt(frame, x, frame->h - 1 - y);
        SDL_FreeSurface(frame);
        return c;
    }
    SdlRenderer* _sdl = nullptr;
    Scene* _scene = nullptr;
};

TEST_F(DirectorTest, SpriteUnderAScaledAndRotatedParentCoversTheExpectedPixels) {
    // 20x10: left half red, right half blue.
    writePng("halves.png", 20, 10, [](int x, int) { return x < 10 ? kRed : kBlue; });
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2);
    parent->setRotation(90);
    Sprite* sprite = Sprite::create("halves.png");
    ASSERT_NE(sprite, nullptr);
    parent->addChild(sprite);
    _scene->addChild(parent);
    Director::getInstance()->advance(Director::kFrameSeconds);

    // Scaled to 40x20, then turned clockwise: x 90..110, y 80..120, the left (red) half on top. Colour probes
    // keep two pixels off the red-blue seam, where the software rasteriser may round either way.
    struct Case {
        int x, y;
        Color4B expected;
    };
    // The ranges are half-open, so x 109 is the last covered column and x 110 is already
    // background. The probes sit on both sides of such edges and near the corners, which catches a
    // wrong scale, a shift or a turn the wrong way.
    const Case cases[] = {
        {100, 115, kRed}, {91, 102, kRed},   {109, 119, kRed},   {100, 85, kBlue},   {91, 80, kBlue},
        {109, 97, kBlue}, {89, 100, kBlack}, {110, 100, kBlack}, {100, 121, kBlack}, {100, 78, kBlack},
    };
    for (const Case& c : cases) EXPECT_EQ(at(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(DirectorTest, ProgressBarShowsItsShareAndFollowsTheProgressActions) {
    writeSolidPng("bar.png", 100, 10, kRed);
    ProgressTimer* bar = ProgressTimer::create(Sprite::create("bar.png"));
    ASSERT_NE(bar, nullptr);
    bar->setType(ProgressTimer::Type::BAR);
    // The midpoint at the left edge and a change rate along x alone make the bar grow to the right
    // at full height. At 30 percent it ends at 50 + 30 = 80, so the probes at 78 and 81 lie on
    // either side of the end.
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPosition(100, 100);  // spans x 50..150, y 95..105
    bar->setPercentage(30);
    _scene->addChild(bar);
    Director::getInstance()->advance(Director::kFrameSeconds);
    EXPECT_EQ(at(51, 100), kRed);
    EXPECT_EQ(at(78, 100), kRed);
    EXPECT_EQ(at(81, 100), kBlack);

    bar->runAction(ProgressTo::create(1.0f, 80));
    Director::getInstance()->advance(0.5f);
    // Halfway from 30 to 80 is 55. The bar moves 50 points a second, so the tolerance of 2 stands
    // for 0.04 s of timing.
    EXPECT_NEAR(bar->getPercentage(), 55, 2);
    // The total of 1.1 s runs past the action's end, so the value must stop at exactly 80 and not
    // overshoot. The bar then ends at x 130.
    Director::getInstance()->advance(0.6f);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 80);
    EXPECT_EQ(at(128, 100), kRed);
    EXPECT_EQ(at(131, 100), kBlack);

    // This action starts from its own 100 and not from the current 80. At the end even the
    // leftmost pixel of the bar must be empty.
    bar->runAction(ProgressFromTo::create(0.5f, 100, 0));
    Director::getInstance()->advance(0.6f);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 0);
    EXPECT_EQ(at(51, 100), kBlack);
}

TEST(ProgressTimerShare, MidpointAndRateDecideWhichPartShows) {
    struct Case {
        Vec2 midpoint, rate;
        float percent;
        Rect expected;
    };
    // On an axis with rate 1 the visible length is the percentage, and with rate 0 it is the whole
    // side. The hidden rest is divided by the midpoint: at 25 percent with midpoint 1, the part
    // starts at 1 x (1 - 0.25) = 0.75, and at 50 percent with midpoint 0.5 it starts at 0.25.
    const Case cases[] = {
        {{0, 0.5f}, {1, 0}, 25, {0, 0, 0.25f, 1}},        // grows from the left
        {{1, 0.5f}, {1, 0}, 25, {0.75f, 0, 0.25f, 1}},    // from the right
        {{0.5f, 0.5f}, {1, 0}, 50, {0.25f, 0, 0.5f, 1}},  // from the middle outwards
        {{0.5f, 0}, {0, 1}, 40, {0, 0, 1, 0.4f}},         // upwards
        {{0, 0}, {1, 1}, 50, {0, 0, 0.5f, 0.5f}},         // both ways from a corner
        {{0, 0.5f}, {1, 0}, 150, {0, 0, 1, 1}},           // clamped to whole
        {{0, 0.5f}, {1, 0}, -5, {0, 0, 0, 1}},            // clamped to nothing
    };
    for (const Case& c : cases) {
        // No sprite is needed, since the share is worked out from midpoint, rate and percentage
        // alone.
        ProgressTimer* timer = ProgressTimer::create(nullptr);
        timer->setMidpoint(c.midpoint);
        timer->setBarChangeRate(c.rate);
        timer->setPercentage(c.percent);
        Rect got = timer->getVisibleFraction();
        EXPECT_NEAR(got.getMinX(), c.expected.getMinX(), 1e-5) << c.percent;
        EXPECT_NEAR(got.getMinY(), c.expected.getMinY(), 1e-5) << c.percent;
        EXPECT_NEAR(got.size.width, c.expected.size.width, 1e-5) << c.percent;
        EXPECT_NEAR(got.size.height, c.expected.size.height, 1e-5) << c.percent;
    }
}

TEST_F(DirectorTest, AnimateShowsEachFrameInTurnAndRestoresTheOriginal) {
    // The strip has a single colour, so pixels could not tell the frames apart. The test reads the
    // sprite's texture rectangle instead, where frame i starts at x = 10 i.
    writeSolidPng("strip.png", 40, 10, kRed);
    Texture2D* strip = TextureCache::getInstance()->addImage("strip.png");
    ASSERT_NE(strip, nullptr);
    Vector<SpriteFrame*> frames;
    for (int i = 0; i < 4; ++i)
        frames.pushBack(SpriteFrame::createWithTexture(strip, Rect(i * 10.0f, 0, 10, 10)));
    // The original covers the whole strip, unlike any frame of the animation, so its return at the
    // end can be recognised.
    SpriteFrame* original = SpriteFrame::createWithTexture(strip, Rect(0, 0, 40, 10));
    Sprite* sprite = Sprite::createWithSpriteFrame(original);
    _scene->addChild(sprite);

    Animation* animation = Animation::createWithSpriteFrames(frames, 0.1f, 2);
    animation->setRestoreOriginalFrame(true);
    // Four frames of 0.1 s played twice take 0.8 s.
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.8f);
    AnimationCache::getInstance()->addAnimation(animation, "walk");
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation("walk"), animation);
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation("run"), nullptr);

    Animate* animate = Animate::create(animation);
    sprite->runAction(animate);
    // Frame times: each frame 0.1 s, two loops; sample the middle of each slot.
    const int expectedFrame[] = {0, 1, 2, 3, 0, 1, 2, 3};
    float elapsed = 0;
    for (int slot = 0; slot < 8; ++slot) {
        float target = slot * 0.1f + 0.05f;
        // advance takes a time step, not a point in time, so the time already spent is subtracted.
        // Slot 3 is sampled at 0.35 s, far enough from both frame changes for rounding not to
        // matter.
        Director::getInstance()->advance(target - elapsed);
        elapsed = target;
        EXPECT_EQ(sprite->getTextureRect().origin.x, expectedFrame[slot] * 10.0f) << "slot " << slot;
    }
    // This brings the time from 0.75 s to 0.95 s, past the end at 0.8 s. The action must then have
    // put the original frame back and left the sprite's list of running actions.
    Director::getInstance()->advance(0.2f);
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 40, 10));
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0);
}

TEST(Scale9SpriteLayout, CornersKeepTheirSizeWhileTheMiddleStretches) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 30, 30, 32, SDL_PIXELFORMAT_RGBA32);
    Texture2D* texture = Texture2D::createWithSurface(surface, "panel");
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, 30, 30));
    // The inner rectangle cuts the 30x30 frame into three strips of 10 in each direction. At
    // 100x50 the outer strips keep their 10, which leaves 80x30 for the centre.
    Scale9Sprite* panel = Scale9Sprite::createWithSpriteFrame(frame, Rect(10, 10, 10, 10));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getOriginalSize(), Size(30, 30));
    panel->setPreferredSize(Size(100, 50));
    EXPECT_EQ(panel->getContentSize(), Size(100, 50));

    auto renderer = createHeadlessRenderer();
    renderer->beginFrame(kBlack);
    panel->draw(renderer.get(), AffineTransform::IDENTITY, 0);
    renderer->endFrame();
    // Three rows of three parts are drawn, so the index is row x 3 + column: 0 is the bottom left,
    // 4 the centre and 8 the top right.
    ASSERT_EQ(renderer->countQuads(panel), 9u);
    const auto& draws = renderer->getDraws();
    // Row by row from the bottom: the bottom-left corner stays 10x10, the centre takes the rest.
    const QuadCommand& corner = *draws[0].quad;
    EXPECT_EQ(corner.vertices[QuadCommand::kTopRight].position, Vec2(10, 10));
    // Positions count up from the bottom but texture coordinates count down from the top. The
    // upper edge of the bottom left corner is 20 of 30 pixels down, hence 2/3, and its right edge
    // is 10 of 30 across, hence 1/3.
    EXPECT_NEAR(corner.vertices[QuadCommand::kTopRight].texCoord.x, 1.0f / 3, 1e-5);
    EXPECT_NEAR(corner.vertices[QuadCommand::kTopRight].texCoord.y, 2.0f / 3, 1e-5);
    const QuadCommand& centre = *draws[4].quad;
    EXPECT_EQ(centre.vertices[QuadCommand::kBottomLeft].position, Vec2(10, 10));
    EXPECT_EQ(centre.vertices[QuadCommand::kTopRight].position, Vec2(90, 40));
    const QuadCommand& topRight = *draws[8].quad;
    EXPECT_EQ(topRight.vertices[QuadCommand::kTopRight].position, Vec2(100, 50));
    EXPECT_EQ(topRight.vertices[QuadCommand::kTopRight].texCoord, Vec2(1, 0));
}

}  // namespace
