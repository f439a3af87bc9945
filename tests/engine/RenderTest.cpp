/*
 * Checks what the headless renderer records in a frame: which nodes drew, in what order, with
 * which vertices and colours, and under which scissor state. LayerColor squares supply the quads,
 * while Clipper and Peeker put custom commands between them. A test builds its tree, calls frame()
 * and reads the record through getDraws(), findQuad() or getDrawnNodes(). The record is rebuilt
 * each frame, so entries are looked up again after another frame().
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/headless/HeadlessRenderer.h"
#include "engine/scene/LayerColor.h"
#include "tests/engine/CoreTestSupport.h"

using namespace engine;
class RenderTest : public coretest::EngineTest {};

namespace {

// Clips its children to a rectangle with two custom commands, nesting inside an outer clip.
class Clipper : public Node {
public:
    static Clipper* create(const Rect& rect) {
        auto* c = new Clipper();
        c->init();
        c->_rect = rect;
        return static_cast<Clipper*>(c->autorelease());
    }
    // Brackets the children between two commands: one added before Node::visit() and one after, so
    // whatever the children add lands in between. The early return matters because a hidden
    // clipper would otherwise still add its own pair.
    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override {
        if (!isVisible()) return;
        renderer->addCustomCommand(this, [this, renderer] {
            // The scissor state is read when the command runs, not in visit(), so an outer clip is
            // already in force. For the nested case, (0, 0, 100, 100) cut by (50, 50, 100, 100)
            // leaves (50, 50, 50, 50).
            _wasOn = renderer->isScissorEnabled();
            _saved = renderer->getScissorRect();
            renderer->setScissorRect(_wasOn ? _saved.intersection(_rect) : _rect);
            renderer->setScissorEnabled(true);
        });
        Node::visit(renderer, parentTransform, parentFlags);
        renderer->addCustomCommand(this, [this, renderer] {
            // Puts back what the opening command found: an outer clip gets its rectangle again,
            // and without one the scissor is switched off.
            if (_wasOn) {
                renderer->setScissorRect(_saved);
            } else {
                renderer->setScissorEnabled(false);
            }
        });
    }

private:
    // _rect goes to the scissor without the node's transform, so moving or scaling the node does
    // not move the clip. _saved and _wasOn carry state from the opening command to the closing
    // one, so one clipper can't be visited twice before its commands run.
    Rect _rect, _saved;
    bool _wasOn = false;
};

// Reads the record from inside the frame, where a test helper or a custom command might.
class Peeker : public Node {
public:
    static Peeker* create() {
        auto* p = new Peeker();
        p->init();
        return static_cast<Peeker*>(p->autorelease());
    }
    // Node::visit() is not called, so a peeker's children would not be drawn. The count includes
    // the peeker's own command, which is already in the record when it runs.
    void visit(Renderer* renderer, const AffineTransform&, uint32_t) override {
        renderer->addCustomCommand(this, [this] { seen = headlessRenderer()->getDraws().size(); });
    }
    size_t seen = 0;

private:
    HeadlessRenderer* headlessRenderer() const {
        // The cast is unchecked and holds as long as the director runs with the headless renderer.
        return static_cast<HeadlessRenderer*>(Director::getInstance()->getRenderer());
    }
};

// The tag doubles as the red component, so keep it between 0 and 255.
LayerColor* square(Node* parent, int tag, int z = 0) {
    LayerColor* layer = LayerColor::create(Color4B(tag, 0, 0, 255), 10, 10);
    layer->setTag(tag);
    parent->addChild(layer, z);
    return layer;
}

}  // namespace

// under has z -1 inside b and so comes before b, and b with z 1 comes before a with z 2, although
// a was added first.
TEST_F(RenderTest, HeadlessRecordsQuadsInDrawingOrderEachFrame) {
    Scene* scene = runScene();
    LayerColor* a = square(scene, 1, 2);
    LayerColor* b = square(scene, 2, 1);
    LayerColor* under = square(b, 3, -1);
    LayerColor* hidden = square(a, 4);
    square(hidden, 5);
    hidden->setVisible(false);
    frame();
    std::vector<const Node*> expected = {under, b, a};
    EXPECT_EQ(headless()->getDrawnNodes(), expected);
    EXPECT_EQ(headless()->findQuad(hidden), nullptr)
        << "an invisible node draws nothing, nor do its children";
    frame();
    EXPECT_EQ(headless()->getDrawnNodes().size(), 3u) << "the record starts afresh every frame";
    EXPECT_EQ(headless()->countQuads(a), 1u);
}

TEST_F(RenderTest, LayerColorDrawsOneTransformedQuadWithItsOpacity) {
    Scene* scene = runScene();
    Node* parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2);
    scene->addChild(parent);
    LayerColor* layer = LayerColor::create(Color4B(10, 20, 30, 200), 30, 20);
    layer->setPosition(5, 5);
    parent->addChild(layer);
    frame();
    const HeadlessDraw* draw = headless()->findQuad(layer);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->quad->texture, nullptr);
    EXPECT_EQ(draw->quad->color, Color4B(10, 20, 30, 200));
    // The parent's scale of 2 doubles the corner (5, 5) to (10, 10), and its position (100, 50)
    // gives (110, 60). The opposite corner (35, 25) becomes (70, 50) and then (170, 100).
    EXPECT_EQ(draw->quad->vertices[QuadCommand::kBottomLeft].position, Vec2(110, 60));
    EXPECT_EQ(draw->quad->vertices[QuadCommand::kTopRight].position, Vec2(170, 100));

    layer->setOpacity(50);
    layer->changeWidthAndHeight(10, 10);
    frame();
    draw = headless()->findQuad(layer);
    EXPECT_EQ(draw->quad->color.a, 50);
    // After the resize the far corner is (15, 15) in the parent, so (30, 30) on top of (100, 50).
    EXPECT_EQ(draw->quad->vertices[QuadCommand::kTopRight].position, Vec2(130, 80));
    EXPECT_EQ(LayerColor::create()->getContentSize(), director()->getWinSize());
}

TEST_F(RenderTest, CustomCommandsSwitchTheScissorAroundChildren) {
    Scene* scene = runScene();
    Clipper* outer = Clipper::create(Rect(0, 0, 100, 100));
    Clipper* inner = Clipper::create(Rect(50, 50, 100, 100));
    scene->addChild(outer);
    LayerColor* inOuter = square(outer, 1);
    outer->addChild(inner);
    LayerColor* inInner = square(inner, 2);
    LayerColor* afterInner = square(outer, 3);
    LayerColor* outside = square(scene, 4);
    frame();

    struct Expect {
        const Node* node;
        bool on;
        Rect rect;
    };
    const std::vector<Expect> quads = {
        {inOuter, true, Rect(0, 0, 100, 100)},
        {inInner, true, Rect(50, 50, 50, 50)},
        {afterInner, true, Rect(0, 0, 100, 100)},
        {outside, false, Rect::ZERO},
    };
    for (const Expect& e : quads) {
        SCOPED_TRACE(e.node->getTag());
        const HeadlessDraw* draw = headless()->findQuad(e.node);
        ASSERT_NE(draw, nullptr);
        EXPECT_EQ(draw->scissor->enabled, e.on);
        // With the scissor off its rectangle has no effect, so it is compared just for the clipped
        // quads.
        if (e.on) {
            EXPECT_EQ(draw->scissor->rect, e.rect);
        }
    }
    // Holds pointers into the renderer's record, so they must be used before the next frame()
    // below.
    std::vector<const HeadlessDraw*> commands;
    for (const HeadlessDraw& d : headless()->getDraws()) {
        if (d.kind == HeadlessDraw::Kind::kCustom) commands.push_back(&d);
    }
    // Two clippers give a pair each, nested as outer on, inner on, inner off, outer off. scissor
    // is the state a command met, and scissorAfter the state it left.
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_FALSE(commands[0]->scissor->enabled);
    EXPECT_TRUE(commands[0]->scissorAfter->enabled);
    EXPECT_EQ(commands[1]->node, inner);
    EXPECT_EQ(commands[1]->scissorAfter->rect, Rect(50, 50, 50, 50));
    EXPECT_EQ(commands[2]->scissorAfter->rect, Rect(0, 0, 100, 100))
        << "the inner clip restores the outer one";
    EXPECT_FALSE(commands[3]->scissorAfter->enabled);

    outer->setVisible(false);
    frame();
    EXPECT_EQ(headless()->getDraws().size(), 1u) << "a hidden clipper queues nothing";
}

TEST_F(RenderTest, RecordReadDuringAFrameIsWholeAfterIt) {
    Scene* scene = runScene();
    Clipper* clip = Clipper::create(Rect(0, 0, 100, 100));
    scene->addChild(clip);
    LayerColor* before = square(clip, 1);
    Peeker* peeker = Peeker::create();
    clip->addChild(peeker);
    LayerColor* after = square(clip, 2);
    LayerColor* outside = square(scene, 3);
    // The second pass shows that a read in the middle of one frame leaves nothing behind in the
    // next.
    for (int i = 0; i < 2; ++i) {
        frame();
        EXPECT_EQ(peeker->seen, 3u) << "the clip's command, the first square and the peek itself";
        const std::vector<HeadlessDraw>& draws = headless()->getDraws();
        ASSERT_EQ(draws.size(), 6u);
        const std::vector<const Node*> nodes = {clip, before, peeker, after, clip, outside};
        for (size_t k = 0; k < draws.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(draws[k].node, nodes[k]);
            EXPECT_EQ(draws[k].kind == HeadlessDraw::Kind::kQuad, draws[k].quad != nullptr);
        }
        ASSERT_NE(draws[2].scissorAfter, nullptr);
        EXPECT_TRUE(draws[2].scissorAfter->enabled);
        EXPECT_TRUE(draws[3].scissor->enabled) << "drawn after the peek, still inside the clip";
        EXPECT_TRUE(draws[4].scissor->enabled);
        EXPECT_FALSE(draws[4].scissorAfter->enabled) << "set after the peek had laid the record out";
        EXPECT_FALSE(draws[5].scissor->enabled);
        EXPECT_EQ(headless()->findQuad(after), &draws[3]);
        // The clip appears in the record twice, but with custom commands, which are not counted as
        // quads.
        EXPECT_EQ(headless()->countQuads(clip), 0u);
        EXPECT_EQ(headless()->getDrawnNodes(), (std::vector<const Node*>{before, after, outside}));
    }
    // A quad drawn after the record was read is in the next read.
    QuadCommand extra;
    extra.node = outside;
    headless()->drawQuad(extra);
    ASSERT_EQ(headless()->getDraws().size(), 7u);
    EXPECT_EQ(headless()->getDraws().back().node, outside);
    EXPECT_NE(headless()->getDraws().back().quad, &extra) << "a quad no node keeps is copied";
    EXPECT_EQ(headless()->countQuads(outside), 2u);
}

TEST_F(RenderTest, ScissorIsOffAtEveryFrameStartAndScreenshotsNeedPixels) {
    runScene();
    Renderer* renderer = director()->getRenderer();
    renderer->setScissorEnabled(true);
    renderer->setScissorRect(Rect(1, 2, 3, 4));
    // The scissor was switched on outside a frame, and nothing in the empty scene turns it off, so
    // the reset must come from starting the frame.
    frame();
    EXPECT_FALSE(renderer->isScissorEnabled());
    EXPECT_FALSE(renderer->saveScreenshot("/nonexistent/shot.png"));
    director()->setClearColor(Color4B(1, 2, 3, 255));
    frame();
    EXPECT_EQ(headless()->getClearColor(), Color4B(1, 2, 3, 255));
}
