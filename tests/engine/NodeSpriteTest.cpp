/*
 * Checks how sprites turn a piece of a texture into a quad, and that the quads recorded by the
 * headless renderer match the scene tree after each frame. The first tests look at a sprite's
 * local quad, its colour and its frames by name. The later ones change a tree step by step, run a
 * frame, and compare the record with corners worked out afresh from the local quads and world
 * transforms. Their case tables are cumulative: a case starts from the state the one before it
 * left, so the order of the entries matters. A second frame without changes follows, because quads
 * and transforms kept from the frame before must give the same picture.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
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
// Adds nothing to the shared engine fixture; it only groups these tests under a name of their own.
class NodeSpriteTest : public coretest::EngineTest {};

namespace {

// The sides differ, so mixing up width and height changes the expected numbers. Offsets in the
// tests divide evenly: 16 / 64 and 8 / 32 are both 0.25.
constexpr int kW = 64, kH = 32;

// A real PNG file of kW x kH pixels in the test folder.
std::string writePicture() {
    const char* tmp = std::getenv("ORVANTA_TEST_TMP");
    std::filesystem::path dir = std::filesystem::path(tmp ? tmp : "/tmp") / "e1-sprite";
    std::filesystem::create_directories(dir);
    // The path is the same on every call, so the texture cache is asked for the same name each
    // time.
    std::string path = (dir / "picture.png").string();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 100, 50, 255));
    IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    return path;
}

// Takes four expected points in the quad's own vertex order: bottom-left, bottom-right, top-right,
// top-left. The list is indexed without a check, so a shorter one must not be passed.
void expectUv(const Sprite* sprite, std::vector<Vec2> expected) {
    const QuadVertex* quad = sprite->getLocalQuad();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(quad[i].texCoord.x, expected[i].x, 1e-5);
        EXPECT_NEAR(quad[i].texCoord.y, expected[i].y, 1e-5);
    }
}

// Local quads are upright rectangles, so two opposite corners are enough to fix their place and
// size.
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

    // The piece spans 16 to 48 of 64 pixels across and 8 to 24 of 32 down, which gives 0.25 to
    // 0.75 on both axes.
    Sprite* piece = Sprite::createWithTexture(texture, Rect(16, 8, 32, 16));
    EXPECT_EQ(piece->getContentSize(), Size(32, 16));
    expectUv(piece, {{0.25f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.25f}, {0.25f, 0.25f}});

    // Stored turned clockwise: a 16 x 32 picture covers 32 x 16 texture pixels.
    Sprite* rotated = Sprite::createWithSpriteFrame(
        SpriteFrame::createWithTexture(texture, Rect(0, 0, 16, 32), true, Vec2::ZERO, Size(16, 32)));
    // The sprite keeps its upright size, while its texture area is 32 / 64 = 0.5 wide and 16 / 32
    // = 0.5 high. Going right along the picture's bottom edge moves down the texture, from (0, 0)
    // to (0, 0.5).
    EXPECT_EQ(rotated->getContentSize(), Size(16, 32));
    expectCorners(rotated, Vec2(0, 0), Vec2(16, 32));
    expectUv(rotated, {{0, 0}, {0, 0.5f}, {0.5f, 0.5f}, {0.5f, 0}});

    // Trimmed: a 20 x 10 piece of a 30 x 20 picture, its centre 3 right and 2 down of the picture's centre.
    Sprite* trimmed = Sprite::createWithSpriteFrame(
        SpriteFrame::createWithTexture(texture, Rect(0, 0, 20, 10), false, Vec2(3, -2), Size(30, 20)));
    // The size is that of the untrimmed picture. The piece starts at (30 - 20) / 2 + 3 = 8 across
    // and (20 - 10) / 2 - 2 = 3 up, and ends 20 and 10 further on.
    EXPECT_EQ(trimmed->getContentSize(), Size(30, 20));
    expectCorners(trimmed, Vec2(8, 3), Vec2(28, 13));
    // A flip mirrors the piece within the whole picture, so the trimmed margins change sides: 30 -
    // 28 = 2 and 30 - 8 = 22.
    trimmed->setFlippedX(true);
    expectCorners(trimmed, Vec2(2, 3), Vec2(22, 13));

    // Without trimming a flip shows only in the texture coordinates: left and right swap u. The
    // vertical flip below is added to this one.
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
    // A sprite without a texture has a size and a place but must not reach the renderer.
    Sprite* empty = Sprite::create();
    empty->setContentSize(Size(40, 40));
    scene->addChild(empty);
    frame();
    const HeadlessDraw* draw = headless()->findQuad(sprite);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->quad->texture, sprite->getTexture());
    // Opacity becomes the alpha value, and the colour itself is not multiplied by it.
    EXPECT_EQ(draw->quad->color, Color4B(200, 100, 50, 128));
    // The sprite is anchored at its centre, so 64 x 32 around (100, 100) runs from (100 - 32, 100
    // - 16) to (132, 116).
    EXPECT_EQ(draw->quad->vertices[QuadCommand::kBottomLeft].position, Vec2(68, 84));
    EXPECT_EQ(draw->quad->vertices[QuadCommand::kTopRight].position, Vec2(132, 116));
    EXPECT_EQ(headless()->findQuad(empty), nullptr) << "an empty sprite is only a hit area";
    EXPECT_EQ(empty->getBoundingBox(), Rect(-20, -20, 40, 40));
}

TEST_F(NodeSpriteTest, SpriteFramesByNameAndMissingPictures) {
    std::vector<std::string> lines;
    // The sink refers to a local vector, so it must be taken away before the test ends. The checks
    // up to that point are EXPECTs, which do not return early and skip it.
    setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nowhere.png"), nullptr);
    EXPECT_EQ(Sprite::create("no/such/file.png"), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    setLogSink(nullptr);
    ASSERT_FALSE(lines.empty());
    // The frame name was asked for first, so its message must be the first line.
    EXPECT_NE(lines.front().find("nowhere.png"), std::string::npos);

    Texture2D* texture = TextureCache::getInstance()->addImage(writePicture());
    ASSERT_NE(texture, nullptr);
    // Both frames lie in one texture, so only their rectangles tell them apart when
    // isFrameDisplayed is asked.
    SpriteFrame* left = SpriteFrame::createWithTexture(texture, Rect(0, 0, 32, 32));
    SpriteFrame* right = SpriteFrame::createWithTexture(texture, Rect(32, 0, 32, 32));
    SpriteFrameCache::getInstance()->addSpriteFrame(left, "left.png");
    SpriteFrameCache::getInstance()->addSpriteFrame(right, "right.png");

    Sprite* sprite = Sprite::createWithSpriteFrameName("left.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isFrameDisplayed(left));
    EXPECT_EQ(sprite->getSpriteFrame(), left);
    // setSpriteFrame reports whether the name was found, and the caller learns of a missing frame
    // from this alone.
    EXPECT_TRUE(sprite->setSpriteFrame("right.png"));
    EXPECT_FALSE(sprite->isFrameDisplayed(left));
    EXPECT_TRUE(sprite->isFrameDisplayed(right));
    EXPECT_FALSE(sprite->setSpriteFrame("gone.png"));
    EXPECT_TRUE(sprite->isFrameDisplayed(right)) << "a missing frame leaves the sprite as it was";

    // This rectangle belongs to neither named frame. getSpriteFrame must then describe what is
    // shown now, and not return the last frame that was set.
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
    // The holder is returned autoreleased, so it lives on only if something retains it, here by
    // adding it to the scene.
    static ShiftingHolder* create() {
        auto* holder = new ShiftingHolder();
        holder->init();
        return static_cast<ShiftingHolder*>(holder->autorelease());
    }
    // The incoming transform is dropped, so the children are placed by the shift alone. The flags
    // are passed as 0, which means a child can notice the move only by comparing transforms. The
    // shift grows before the children are drawn, so after a frame shift() is the value that frame
    // used.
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
    // While culling, the holder brings its own transform up to date but leaves the children
    // unvisited. They are not told of moves made in those frames and must still be right when they
    // are visited again.
    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t flags) override {
        if (culling) {
            processParentFlags(parentTransform, flags);
            return;
        }
        Node::visit(renderer, parentTransform, flags);
    }
    // Switched by the test between frames.
    bool culling = false;
};

// The four corners as the last frame recorded them, against the ones worked out afresh from the tree.
void expectDrawnAt(const Sprite* sprite, const AffineTransform& world) {
    // Positions are compared with a small tolerance, as the kept and the fresh corners may be
    // rounded differently. Texture coordinates do not depend on the node's place and must equal
    // the local ones.
    const HeadlessDraw* draw =
        static_cast<HeadlessRenderer*>(Director::getInstance()->getRenderer())->findQuad(sprite);
    // Returns from this helper before the pointer is used; the calling test carries on.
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
    // The extra reference keeps the sprite alive while it has no parent.
    auto moveTo = [sprite](Node* holder) {
        sprite->retain();
        sprite->removeFromParent();
        holder->addChild(sprite);
        sprite->release();
    };
    // The changes add up: from "the parent turned" on, for example, the grandparent stays at (200,
    // 150). Each entry changes one link of the chain from the scene to the quad.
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
             // An anchor is a fraction of the content size, so it needs a size to have an effect:
             // half of 100 moves the origin by 50.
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
             // The parent moves and a whole frame passes while the sprite is hidden, so the sprite
             // misses the frame in which the move was news. It must still turn up in the right
             // place.
             sprite->setVisible(false);
             frame();
             elsewhere->setPosition(10, 90);
             frame();
             sprite->setVisible(true);
         }},
        {"moved into a list", [&] { moveTo(list); }},
        {"the list moved while it culled the sprite",
         [&] {
             // The same gap, made by a container that skips its children instead of by a hidden
             // sprite.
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
    // Colour and opacity leave the geometry alone, yet a kept quad must pick them up.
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
    // The shift is 10, 20 and 30 in these frames. The node-to-world transform knows nothing of it,
    // so the expected place is built from the holder's shift and the sprite's own transform.
    for (int i = 0; i < 3; ++i) {
        frame();
        expectDrawnAt(
            sprite,
            AffineTransform::translation(holder->shift(), 0).concat(sprite->getNodeToParentTransform()));
    }
}

namespace {

// What a frame must show, worked out from the tree alone: the nodes that draw, in drawing order.
void collectDrawing(const Node* node, std::vector<const Node*>& out) {
    // A hidden node hides everything below it as well.
    if (!node->isVisible()) return;
    // Sorting a copy leaves the tree as it is, so the check does not depend on the order the
    // engine has brought the children into.
    std::vector<const Node*> children(node->getChildren().begin(), node->getChildren().end());
    std::stable_sort(children.begin(), children.end(), [](const Node* a, const Node* b) {
        // Equal z orders fall back on the order of arrival.
        return a->getLocalZOrder() < b->getLocalZOrder() || (a->getLocalZOrder() == b->getLocalZOrder() &&
                                                             a->getOrderOfArrival() < b->getOrderOfArrival());
    });
    size_t i = 0;
    // Children with a negative z order go before the node, the others after it: for children at -1
    // and 0 the order is first child, node, second child.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collectDrawing(children[i], out);
    // A sprite without a texture is left out, but its children are still collected.
    if (const auto* sprite = dynamic_cast<const Sprite*>(node); sprite && sprite->getTexture())
        out.push_back(node);
    for (; i < children.size(); ++i) collectDrawing(children[i], out);
}

// The last frame's record against the tree: every quad in its place, with its corners, picture piece,
// texture, blend and displayed colour as they are now.
void expectFrameShowsTree(const Scene* scene) {
    const auto* renderer = static_cast<HeadlessRenderer*>(Director::getInstance()->getRenderer());
    std::vector<const Node*> expected;
    collectDrawing(scene, expected);
    // Must come first and stop the check on a mismatch: once both lists agree, each node below has
    // a quad to be found, and the pointer can be used without a test.
    ASSERT_EQ(renderer->getDrawnNodes(), expected);
    for (const Node* node : expected) {
        // The cast holds because collectDrawing puts nothing but sprites into the list.
        const auto* sprite = static_cast<const Sprite*>(node);
        SCOPED_TRACE(sprite->getTag());
        const HeadlessDraw* draw = renderer->findQuad(sprite);
        const AffineTransform world = sprite->getNodeToWorldTransform();
        for (int i = 0; i < 4; ++i) {
            const Vec2 corner = world.apply(sprite->getLocalQuad()[i].position);
            EXPECT_NEAR(draw->quad->vertices[i].position.x, corner.x, 1e-3);
            EXPECT_NEAR(draw->quad->vertices[i].position.y, corner.y, 1e-3);
            EXPECT_EQ(draw->quad->vertices[i].texCoord, sprite->getLocalQuad()[i].texCoord);
        }
        EXPECT_EQ(draw->quad->node, sprite);
        EXPECT_EQ(draw->quad->texture, sprite->getTexture());
        EXPECT_EQ(draw->quad->blend, sprite->getBlend());
        // The displayed values include what parents pass down, unlike the sprite's own colour and
        // opacity.
        EXPECT_EQ(draw->quad->color, Color4B(sprite->getDisplayedColor(), sprite->getDisplayedOpacity()));
    }
}

// A sprite that draws a shadow of itself too: a class of its own, so its quad alone is never all it draws.
class ShadowedSprite : public Sprite {
public:
    // Returned autoreleased, so the caller has to add it to a parent to keep it.
    static ShadowedSprite* create(Texture2D* texture) {
        auto* sprite = new ShadowedSprite();
        sprite->initWithTexture(texture);
        return static_cast<ShadowedSprite*>(sprite->autorelease());
    }
    // Records two quads for one node, the shadow first so that the sprite covers it. The offset is
    // applied after the node's transform, so the shadow falls the same way however the sprite is
    // turned.
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override {
        Sprite::draw(renderer, AffineTransform::translation(2, -2).concat(transform), flags);
        Sprite::draw(renderer, transform, flags);
    }
};

// The pixels are left unpainted, as the tests using it look only at size, key and identity.
Texture2D* plainTexture(int width, int height, const std::string& key) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    return Texture2D::createWithSurface(surface, key);
}

}  // namespace

// A row of sprites that did not change is drawn from the quads they keep, without visiting them; each
// way a sprite's drawing can change must bring it back into the frame as it is now, and leave its
// neighbours' quads right.
TEST_F(NodeSpriteTest, QuadsKeptBetweenFramesGiveWayToEveryChangeOfTheirDrawing) {
    Scene* scene = runScene();
    Texture2D* texture = plainTexture(32, 32, "kept-a");
    Texture2D* other = plainTexture(16, 8, "kept-b");
    Node* row = Node::create();
    row->setPosition(20, 30);
    scene->addChild(row);
    std::vector<Sprite*> sprites;
    // The tags 0 to 5 name the sprite in a failure message, and the differing positions make a
    // quad left in another's place visible.
    for (int i = 0; i < 6; ++i) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setTag(i);
        sprite->setPosition(40.0f * i, 10.0f * i);
        row->addChild(sprite);
        sprites.push_back(sprite);
    }
    // The third of six, so there are neighbours drawn before and after it whose quads must stay
    // right.
    Sprite* s = sprites[2];
    Node* elsewhere = Node::create();
    elsewhere->setPosition(-50, 70);
    scene->addChild(elsewhere);
    Sprite* child = Sprite::createWithTexture(other);
    child->setTag(100);
    child->setPosition(3, 4);
    // Held by the test, because one case takes the child out of its parent; released after the
    // loop.
    child->retain();
    auto moveTo = [](Node* node, Node* holder, int z) {
        node->retain();
        node->removeFromParent();
        holder->addChild(node, z);
        node->release();
    };
    // Most cases touch a single property, so a failing name points at the change that did not
    // reach the quad. They build on each other and cannot be reordered freely.
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"nothing changed", [] {}},
        {"moved", [&] { s->setPosition(11, 12); }},
        {"turned and scaled",
         [&] {
             s->setRotation(33);
             s->setScale(1.5f, 0.5f);
         }},
        {"its anchor moved", [&] { s->setAnchorPoint(Vec2(0, 0)); }},
        {"hidden", [&] { s->setVisible(false); }},
        {"shown again", [&] { s->setVisible(true); }},
        {"faded", [&] { s->setOpacity(70); }},
        {"tinted", [&] { s->setColor(Color3B(10, 200, 30)); }},
        {"the row fades its children",
         [&] {
             // Only the row is touched here. The sprites' own opacity stays the same, but the
             // displayed one changes, and their quads must follow.
             row->setCascadeOpacityEnabled(true);
             row->setOpacity(128);
         }},
        {"the row tints its children",
         [&] {
             row->setCascadeColorEnabled(true);
             row->setColor(Color3B(255, 0, 0));
         }},
        {"it passes fades on, then not",
         [&] {
             // The setting is back where it began when the frame is checked, but a frame was drawn
             // in between. Coming back from that state must leave the picture right.
             s->setCascadeOpacityEnabled(true);
             frame();
             s->setCascadeOpacityEnabled(false);
         }},
        {"it passes tints on, then not",
         [&] {
             s->setCascadeColorEnabled(true);
             frame();
             s->setCascadeColorEnabled(false);
         }},
        {"the row stops fading them", [&] { row->setCascadeOpacityEnabled(false); }},
        {"the row stops tinting them", [&] { row->setCascadeColorEnabled(false); }},
        {"another texture", [&] { s->setTexture(other); }},
        {"another piece of it", [&] { s->setTextureRect(Rect(2, 1, 8, 4)); }},
        {"flipped across", [&] { s->setFlippedX(true); }},
        {"flipped upside down", [&] { s->setFlippedY(true); }},
        {"blended additively", [&] { s->setBlend(QuadCommand::Blend::kAdditive); }},
        {"a child of its own on top", [&] { s->addChild(child, 1); }},
        {"the child moved under it", [&] { child->setLocalZOrder(-1); }},
        {"the child gone again", [&] { child->removeFromParent(); }},
        {"moved before its neighbours", [&] { s->setLocalZOrder(-2); }},
        {"a neighbour moved after it all", [&] { sprites[4]->setLocalZOrder(5); }},
        {"the row moved", [&] { row->setPosition(-15, 45); }},
        {"the row turned while the sprite also moved",
         [&] {
             // The parent's and the sprite's transforms change before the same frame, and the new
             // quad has to combine both.
             row->setRotation(-20);
             s->setPosition(90, -10);
         }},
        {"taken out of the row",
         [&] {
             // This reference is held across a whole round, in which the sprite must be missing
             // from the frame. The next case gives it back.
             s->retain();
             s->removeFromParent();
         }},
        {"put in elsewhere",
         [&] {
             elsewhere->addChild(s);
             s->release();
         }},
        {"back in the row, where it stood", [&] { moveTo(s, row, 0); }},
        {"a neighbour added at the front",
         [&] {
             // At z order -3 it is drawn before the other sprites, so their places in the drawing
             // order all move by one.
             Sprite* extra = Sprite::createWithTexture(other);
             extra->setTag(6);
             row->addChild(extra, -3);
         }},
        {"a new scene holds the row",
         [&] {
             // The row keeps its children while everything above it changes. The local scene
             // pointer is replaced too, since the checks after this case must walk the new tree.
             Scene* next = Scene::create();
             moveTo(row, next, 0);
             next->setPosition(7, -7);
             director()->replaceScene(next);
             scene = next;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        // This frame has to take up the change; the one further down has only kept quads to go by.
        frame();
        expectFrameShowsTree(scene);
        frame();  // a frame without changes draws the same
        expectFrameShowsTree(scene);
    }
    // Balances the retain made before the cases.
    child->release();

    ShadowedSprite* shadowed = ShadowedSprite::create(texture);
    row->addChild(shadowed);
    // The count must also hold in the later frames, where nothing has changed: reusing a single
    // kept quad would lose the shadow.
    for (int i = 0; i < 3; ++i) {
        frame();
        EXPECT_EQ(headless()->countQuads(shadowed), 2u) << "frame " << i;
    }
}

// Sprites that moved are placed again among many that did not, wherever they stand: below the parent, in
// runs broken by a child that is visited, in long stretches, one by one or all at once.
TEST_F(NodeSpriteTest, MovedSpritesOfABusyParentArePlacedAmongStillOnes) {
    Scene* scene = runScene();
    Texture2D* texture = plainTexture(32, 32, "busy");
    Node* row = Node::create();
    // With the row both moved and turned, a quad placed without its parent's transform does not
    // pass by chance.
    row->setPosition(5, 6);
    row->setRotation(10);
    scene->addChild(row);
    constexpr int kCount = 83;
    std::vector<Sprite*> sprites;
    for (int i = 0; i < kCount; ++i) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setTag(i);
        if (i == 41) {  // one with a child of its own is visited, and breaks the runs of kept quads
            Sprite* held = Sprite::createWithTexture(texture);
            // Lies outside the tags 0 to 82 of the row, so a message cannot confuse the two.
            held->setTag(1000);
            held->setPosition(2, 2);
            sprite->addChild(held);
        }
        sprite->setPosition(7.0f * i, 3.0f * (i % 11));
        // The first ten are drawn below the row and the rest above it, so numbers 9 and 10 stand
        // on either side of its own place.
        row->addChild(sprite, i < 10 ? -1 : 0);
        sprites.push_back(sprite);
    }
    // Counts from "from" up to but not including "to"; range(0, 83, 3) gives 0, 3 and so on up to
    // 81. The step must be above zero, or the loop would not end.
    auto range = [](int from, int to, int every) {
        std::vector<int> picked;
        for (int i = from; i < to; i += every) picked.push_back(i);
        return picked;
    };
    // The numbers are indices into the sprites. The long stretch from 9 to 69 runs across number
    // 41, the one with a child.
    const struct {
        const char* name;
        std::vector<int> moved;
    } cases[] = {
        {"none", {}},
        {"the first", {0}},
        {"either side of the parent's own place", {9, 10}},
        {"either side of a word of flags", {7, 8, 15, 16}},
        {"a stretch longer than a batch, through the visited one", range(9, 70, 1)},
        {"every third", range(0, kCount, 3)},
        {"the last", {kCount - 1}},
        {"all", range(0, kCount, 1)},
    };
    // Keeps growing through all cases, so each setRotation gets an angle not used before and is a
    // real change.
    float turn = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lets the tree settle first, so that the sprites left alone in this case enter the next
        // frame unchanged.
        frame();
        for (int i : c.moved) {
            turn += 7;
            sprites[i]->setRotation(turn);
            sprites[i]->setPositionY(sprites[i]->getPositionY() + 1);
        }
        frame();
        expectFrameShowsTree(scene);
        // Now nothing has moved, and the sprites placed a moment ago must be drawn the same again.
        frame();
        expectFrameShowsTree(scene);
    }
}

// A sheet naming a ".pvr.ccz" atlas is read from the ".png" beside it; the atlas name finds that texture.
TEST_F(NodeSpriteTest, APvrAtlasNameFindsAndDropsThePngReadInItsPlace) {
    const std::string png = writePicture();
    // Cuts the four characters of ".png" and puts the atlas ending there. The test writes no file
    // of that name.
    const std::string pvr = png.substr(0, png.size() - 4) + ".pvr.ccz";
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* texture = cache->addImage(png);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(cache->getTextureForKey(pvr), texture);
    // Removing by the atlas name must drop the entry stored under the ".png" name. The first
    // texture pointer is not used after this, as the cache may have held its last reference.
    cache->removeTextureForKey(pvr);
    EXPECT_EQ(cache->getTextureForKey(png), nullptr);
    // A name that is neither leaves the cache alone.
    Texture2D* again = cache->addImage(png);
    cache->removeTextureForKey("elsewhere.pvr.ccz");
    EXPECT_EQ(cache->getTextureForKey(png), again);
}
