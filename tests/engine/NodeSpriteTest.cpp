#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/engine/CoreTestSupport.h"

using namespace engine;
class NodeSpriteTest : public coretest::EngineTest {};

namespace {

constexpr int kW = 64, kH = 32;

// A real PNG file of kW x kH pixels in the test folder.
std::string writePicture() {
    const char* tmp = std::getenv("ORVANTA_TEST_TMP");
    std::filesystem::path dir = std::filesystem::path(tmp ? tmp : "/tmp") / "e1-sprite";
    std::filesystem::create_directories(dir);
    std::string path = (dir / "picture.png").string();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 100, 50, 255));
    IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    return path;
}

void expectUv(const Sprite* sprite, std::vector<Vec2> expected) {
    const QuadVertex* quad = sprite->getLocalQuad();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(quad[i].texCoord.x, expected[i].x, 1e-5);
        EXPECT_NEAR(quad[i].texCoord.y, expected[i].y, 1e-5);
    }
}

void expectCorners(const Sprite* sprite, Vec2 bottomLeft, Vec2 topRight) {
    const QuadVertex* quad = sprite->getLocalQuad();
    EXPECT_EQ(quad[QuadCommand::kBottomLeft].position, bottomLeft);
    EXPECT_EQ(quad[QuadCommand::kTopRight].position, topRight);
}

}  // namespace

TEST_F(NodeSpriteTest, SpriteQuadsCoverTheirPieceOfTheTexture) {
    Sprite* whole = Sprite::create(writePicture());
    ASSERT_NE(whole, nullptr);
    Texture2D* texture = whole->getTexture();
    EXPECT_EQ(whole->getContentSize(), Size(kW, kH));
    expectCorners(whole, Vec2(0, 0), Vec2(kW, kH));
    // bottom-left, bottom-right, top-right, top-left; v grows downwards in the image
    expectUv(whole, {{0, 1}, {1, 1}, {1, 0}, {0, 0}});

    Sprite* piece = Sprite::createWithTexture(texture, Rect(16, 8, 32, 16));
    EXPECT_EQ(piece->getContentSize(), Size(32, 16));
    expectUv(piece, {{0.25f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.25f}, {0.25f, 0.25f}});

    // Stored turned clockwise: a 16 x 32 picture covers 32 x 16 texture pixels.
    Sprite* rotated = Sprite::createWithSpriteFrame(
        SpriteFrame::createWithTexture(texture, Rect(0, 0, 16, 32), true, Vec2::ZERO, Size(16, 32)));
    EXPECT_EQ(rotated->getContentSize(), Size(16, 32));
    expectCorners(rotated, Vec2(0, 0), Vec2(16, 32));
    expectUv(rotated, {{0, 0}, {0, 0.5f}, {0.5f, 0.5f}, {0.5f, 0}});

    // Trimmed: a 20 x 10 piece of a 30 x 20 picture, its centre 3 right and 2 down of the picture's centre.
    Sprite* trimmed = Sprite::createWithSpriteFrame(
        SpriteFrame::createWithTexture(texture, Rect(0, 0, 20, 10), false, Vec2(3, -2), Size(30, 20)));
    EXPECT_EQ(trimmed->getContentSize(), Size(30, 20));
    expectCorners(trimmed, Vec2(8, 3), Vec2(28, 13));
    trimmed->setFlippedX(true);
    expectCorners(trimmed, Vec2(2, 3), Vec2(22, 13));

    whole->setFlippedX(true);
    expectUv(whole, {{1, 1}, {0, 1}, {0, 0}, {1, 0}});
    whole->setFlippedY(true);
    expectUv(whole, {{1, 0}, {0, 0}, {0, 1}, {1, 1}});
}

TEST_F(NodeSpriteTest, SpriteDrawsTintedAndFadedAtItsWorldPlace) {
    Scene* scene = runScene();
    Sprite* sprite = Sprite::create(writePicture());
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(100, 100);
    sprite->setColor(Color3B(200, 100, 50));
    sprite->setOpacity(128);
    scene->addChild(sprite);
    Sprite* empty = Sprite::create();
    empty->setContentSize(Size(40, 40));
    scene->addChild(empty);
    frame();
    const HeadlessDraw* draw = headless()->findQuad(sprite);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->quad->texture, sprite->getTexture());
    EXPECT_EQ(draw->quad->color, Color4B(200, 100, 50, 128));
    EXPECT_EQ(draw->quad->vertices[QuadCommand::kBottomLeft].position, Vec2(68, 84));
    EXPECT_EQ(draw->quad->vertices[QuadCommand::kTopRight].position, Vec2(132, 116));
    EXPECT_EQ(headless()->findQuad(empty), nullptr) << "an empty sprite is only a hit area";
    EXPECT_EQ(empty->getBoundingBox(), Rect(-20, -20, 40, 40));
}

TEST_F(NodeSpriteTest, SpriteFramesByNameAndMissingPictures) {
    std::vector<std::string> lines;
    setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nowhere.png"), nullptr);
    EXPECT_EQ(Sprite::create("no/such/file.png"), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    setLogSink(nullptr);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("nowhere.png"), std::string::npos);

    Texture2D* texture = TextureCache::getInstance()->addImage(writePicture());
    ASSERT_NE(texture, nullptr);
    SpriteFrame* left = SpriteFrame::createWithTexture(texture, Rect(0, 0, 32, 32));
    SpriteFrame* right = SpriteFrame::createWithTexture(texture, Rect(32, 0, 32, 32));
    SpriteFrameCache::getInstance()->addSpriteFrame(left, "left.png");
    SpriteFrameCache::getInstance()->addSpriteFrame(right, "right.png");

    Sprite* sprite = Sprite::createWithSpriteFrameName("left.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isFrameDisplayed(left));
    EXPECT_EQ(sprite->getSpriteFrame(), left);
    EXPECT_TRUE(sprite->setSpriteFrame("right.png"));
    EXPECT_FALSE(sprite->isFrameDisplayed(left));
    EXPECT_TRUE(sprite->isFrameDisplayed(right));
    EXPECT_FALSE(sprite->setSpriteFrame("gone.png"));
    EXPECT_TRUE(sprite->isFrameDisplayed(right)) << "a missing frame leaves the sprite as it was";

    sprite->setTextureRect(Rect(0, 16, 16, 16));
    EXPECT_FALSE(sprite->isFrameDisplayed(right));
    SpriteFrame* shown = sprite->getSpriteFrame();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getRect(), Rect(0, 16, 16, 16));
    EXPECT_TRUE(sprite->isFrameDisplayed(shown));

    Sprite* blank = Sprite::create();
    blank->setTexture(texture);
    EXPECT_EQ(blank->getContentSize(), Size(kW, kH)) << "an empty sprite given a texture shows all of it";
}

namespace {

// Draws its children under a transform of its own choosing, moved along on every frame, and says nothing
// about it in the flags: as a scrolling or clipping container might.
class ShiftingHolder : public Node {
public:
    static ShiftingHolder* create() {
        auto* holder = new ShiftingHolder();
        holder->init();
        return static_cast<ShiftingHolder*>(holder->autorelease());
    }
    void visit(Renderer* renderer, const AffineTransform&, uint32_t) override {
        _shift += 10;
        for (Node* child : getChildren()) child->visit(renderer, AffineTransform::translation(_shift, 0), 0);
    }
    float shift() const { return _shift; }

private:
    float _shift = 0;
};

// Leaves its children out of frames while culling, but still works out its own place, as a list does
// with rows out of view.
class CullingHolder : public Node {
public:
    static CullingHolder* create() {
        auto* holder = new CullingHolder();
        holder->init();
        return static_cast<CullingHolder*>(holder->autorelease());
    }
    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t flags) override {
        if (culling) {
            processParentFlags(parentTransform, flags);
            return;
        }
        Node::visit(renderer, parentTransform, flags);
    }
    bool culling = false;
};

// The four corners as the last frame recorded them, against the ones worked out afresh from the tree.
void expectDrawnAt(const Sprite* sprite, const AffineTransform& world) {
    const HeadlessDraw* draw =
        static_cast<HeadlessRenderer*>(Director::getInstance()->getRenderer())->findQuad(sprite);
    ASSERT_NE(draw, nullptr);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Vec2 expected = world.apply(sprite->getLocalQuad()[i].position);
        EXPECT_NEAR(draw->quad->vertices[i].position.x, expected.x, 1e-3);
        EXPECT_NEAR(draw->quad->vertices[i].position.y, expected.y, 1e-3);
        EXPECT_EQ(draw->quad->vertices[i].texCoord, sprite->getLocalQuad()[i].texCoord);
    }
}

}  // namespace

// World transforms and quad vertices are kept from frame to frame; every change to the sprite, to any of
// its ancestors or to the picture piece it shows must still reach the next frame's quad.
TEST_F(NodeSpriteTest, KeptWorldPlacesFollowEveryChangeOfTheNodeItsAncestorsOrItsFrame) {
    Scene* scene = runScene();
    Node* grand = Node::create();
    Node* parent = Node::create();
    Node* elsewhere = Node::create();
    elsewhere->setPosition(-30, 12);
    Sprite* sprite = Sprite::create(writePicture());
    ASSERT_NE(sprite, nullptr);
    scene->addChild(grand);
    scene->addChild(elsewhere);
    grand->addChild(parent);
    parent->addChild(sprite);
    sprite->setPosition(40, 20);
    CullingHolder* list = CullingHolder::create();
    list->setPosition(300, 10);
    scene->addChild(list);
    auto moveTo = [sprite](Node* holder) {
        sprite->retain();
        sprite->removeFromParent();
        holder->addChild(sprite);
        sprite->release();
    };
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"nothing changed", [] {}},
        {"the grandparent moved", [&] { grand->setPosition(200, 150); }},
        {"the parent turned", [&] { parent->setRotation(30); }},
        {"the parent scaled", [&] { parent->setScale(2, 0.5f); }},
        {"the grandparent's anchor moved",
         [&] {
             grand->setContentSize(Size(100, 100));
             grand->setAnchorPoint(Vec2(0.5f, 0.5f));
         }},
        {"the sprite moved", [&] { sprite->setPosition(-5, 7); }},
        {"the sprite turned", [&] { sprite->setRotation(-45); }},
        {"another piece of the picture", [&] { sprite->setTextureRect(Rect(8, 4, 16, 8)); }},
        {"flipped", [&] { sprite->setFlippedX(true); }},
        {"the sprite's anchor moved", [&] { sprite->setAnchorPoint(Vec2(0, 1)); }},
        {"moved to another parent",
         [&] {
             sprite->retain();
             sprite->removeFromParent();
             elsewhere->addChild(sprite);
             sprite->release();
         }},
        {"that parent moved", [&] { elsewhere->setPosition(77, -3); }},
        {"that parent moved while the sprite was hidden",
         [&] {
             sprite->setVisible(false);
             frame();
             elsewhere->setPosition(10, 90);
             frame();
             sprite->setVisible(true);
         }},
        {"moved into a list", [&] { moveTo(list); }},
        {"the list moved while it culled the sprite",
         [&] {
             list->culling = true;
             frame();
             list->setPosition(-60, 25);
             frame();
             list->culling = false;
         }},
        {"back under the first parent, which has not moved since", [&] { moveTo(parent); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        frame();
        expectDrawnAt(sprite, sprite->getNodeToWorldTransform());
        frame();  // a frame without changes draws the same
        expectDrawnAt(sprite, sprite->getNodeToWorldTransform());
    }
    sprite->setOpacity(90);
    sprite->setColor(Color3B(1, 2, 3));
    frame();
    EXPECT_EQ(headless()->findQuad(sprite)->quad->color, Color4B(1, 2, 3, 90));

    // A container that hands its children another transform on every frame, without any flag.
    ShiftingHolder* holder = ShiftingHolder::create();
    scene->addChild(holder);
    sprite->retain();
    sprite->removeFromParent();
    holder->addChild(sprite);
    sprite->release();
    for (int i = 0; i < 3; ++i) {
        frame();
        expectDrawnAt(
            sprite,
            AffineTransform::translation(holder->shift(), 0).concat(sprite->getNodeToParentTransform()));
    }
}

// A sheet naming a ".pvr.ccz" atlas is read from the ".png" beside it; the atlas name finds that texture.
TEST_F(NodeSpriteTest, APvrAtlasNameFindsAndDropsThePngReadInItsPlace) {
    const std::string png = writePicture();
    const std::string pvr = png.substr(0, png.size() - 4) + ".pvr.ccz";
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* texture = cache->addImage(png);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(cache->getTextureForKey(pvr), texture);
    cache->removeTextureForKey(pvr);
    EXPECT_EQ(cache->getTextureForKey(png), nullptr);
    // A name that is neither leaves the cache alone.
    Texture2D* again = cache->addImage(png);
    cache->removeTextureForKey("elsewhere.pvr.ccz");
    EXPECT_EQ(cache->getTextureForKey(png), again);
}
