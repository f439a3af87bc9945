/*
 * Builds small scenes on a headless stage, runs one frame and reads back the scissor state
 * recorded with each child's quad. Plain colour squares serve as probes: one inside a panel shows
 * which rectangle was in force, and one drawn after it shows what the panel left behind. Expected
 * rectangles are in world space, while panels are placed in their parent's space. The frame has to
 * run after the tree is complete, because the lookups read what the renderer recorded.
 */
#include <gtest/gtest.h>

#include "engine/scene/LayerColor.h"
#include "libs/LxLib/ui/LxScrollView.h"
#include "libs/LxLib/ui/ScissorPanel.h"
#include "tests/ui/ToolkitStage.h"

using namespace engine;

namespace {

// A node that draws one quad.
LayerColor* square(float size) {
    return LayerColor::create(Color4B(200, 40, 40, 255), size, size);
}

// The scissor state at the first quad of the node, or null when the node was not drawn.
const HeadlessDraw* drawOf(const ToolkitStage& stage, const Node* node) {
    return stage.renderer()->findQuad(node);
}

// The position is the panel's bottom-left corner: a panel at (100, 50) of size 200 x 120 clips to
// exactly that rectangle.
ScissorPanel* panelAt(float x, float y, float w, float h) {
    ScissorPanel* panel = ScissorPanel::create(Size(w, h));
    panel->setPosition(x, y);
    return panel;
}

}  // namespace

TEST(ScissorPanelTest, ClipsItsChildrenAndTurnsTheTestOffAfterwards) {
    ToolkitStage stage;
    ScissorPanel* panel = panelAt(100, 50, 200, 120);
    LayerColor* inside = square(10);
    LayerColor* behind = square(10);
    // A negative z order puts this child ahead of the panel's own place in the drawing order, so
    // the clip must already be on by then.
    behind->setLocalZOrder(-1);
    panel->addChild(inside);
    panel->addChild(behind);
    LayerColor* after = square(10);
    stage.scene->addChild(panel);
    stage.scene->addChild(after);
    stage.frame();

    for (const Node* child : {static_cast<Node*>(inside), static_cast<Node*>(behind)}) {
        const HeadlessDraw* draw = drawOf(stage, child);
        // The assertion ends the test on a null result, before the scissor state is dereferenced.
        ASSERT_NE(nullptr, draw);
        EXPECT_TRUE(draw->scissor->enabled);
        EXPECT_EQ(Rect(100, 50, 200, 120), draw->scissor->rect);
    }
    ASSERT_NE(nullptr, drawOf(stage, after));
    // This square follows the panel in the scene, so a clip left on would show up here.
    EXPECT_FALSE(drawOf(stage, after)->scissor->enabled);
    EXPECT_EQ(Rect(100, 50, 200, 120), panel->getViewRect());
}

TEST(ScissorPanelTest, ANestedPanelClipsToTheOverlapAndRestoresTheOuterRectangle) {
    struct Case {
        Rect inner;     // in the outer panel's space
        Rect expected;  // in the world
    };
    const Case cases[] = {
        {Rect(100, 100, 200, 200), Rect(100, 100, 100, 100)},
        {Rect(20, 30, 50, 40), Rect(20, 30, 50, 40)},
        // Wholly outside: the enclosing rectangle stays in force.
        {Rect(500, 500, 50, 50), Rect(0, 0, 200, 200)},
    };
    // Each case gets its own stage, so no nodes or recorded draws carry over. In the first, the
    // inner panel spans 100 to 300 on both axes and the outer ends at 200, which leaves a 100 x
    // 100 overlap.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inner.origin.x << "," << c.inner.origin.y);
        ToolkitStage stage;
        ScissorPanel* outer = panelAt(0, 0, 200, 200);
        ScissorPanel* inner =
            panelAt(c.inner.origin.x, c.inner.origin.y, c.inner.size.width, c.inner.size.height);
        LayerColor* innerChild = square(5);
        LayerColor* laterSibling = square(5);
        inner->addChild(innerChild);
        outer->addChild(inner);
        // Added after the inner panel at the same z order, so it is drawn once the inner clip has
        // ended.
        outer->addChild(laterSibling);
        stage.scene->addChild(outer);
        stage.frame();

        ASSERT_NE(nullptr, drawOf(stage, innerChild));
        EXPECT_TRUE(drawOf(stage, innerChild)->scissor->enabled);
        EXPECT_EQ(c.expected, drawOf(stage, innerChild)->scissor->rect);
        ASSERT_NE(nullptr, drawOf(stage, laterSibling));
        EXPECT_TRUE(drawOf(stage, laterSibling)->scissor->enabled);
        // The inner panel must put the outer rectangle back; merely switching the test off would
        // leave this sibling unclipped.
        EXPECT_EQ(Rect(0, 0, 200, 200), drawOf(stage, laterSibling)->scissor->rect);
    }
}

TEST(ScissorPanelTest, AScaledParentScalesTheClip) {
    ToolkitStage stage;
    Node* root = Node::create();
    root->setScale(1.5f);
    root->setPosition(10, 20);
    ScissorPanel* panel = panelAt(40, 0, 100, 60);
    LayerColor* child = square(5);
    panel->addChild(child);
    root->addChild(panel);
    stage.scene->addChild(root);
    stage.frame();
    ASSERT_NE(nullptr, drawOf(stage, child));
    // Left edge 10 + 40 * 1.5 = 70, bottom 20 + 0 * 1.5 = 20, size 100 * 1.5 by 60 * 1.5.
    EXPECT_EQ(Rect(70, 20, 150, 90), drawOf(stage, child)->scissor->rect);
}

TEST(ScissorPanelTest, AnInvisiblePanelDrawsNoneOfItsChildren) {
    ToolkitStage stage;
    ScissorPanel* panel = panelAt(0, 0, 100, 100);
    LayerColor* child = square(5);
    panel->addChild(child);
    panel->setVisible(false);
    stage.scene->addChild(panel);
    stage.frame();
    EXPECT_EQ(nullptr, drawOf(stage, child));
}

TEST(ScissorPanelTest, AListInsideAPanelGivesTheClipBackToLaterSiblings) {
    ToolkitStage stage;
    ScissorPanel* panel = panelAt(0, 0, 300, 300);
    LxScrollView* list = LxScrollView::create(1.0f, Size(100, 100));
    // Unlike the panel, the list is placed by its centre, so its 100-point view starts at 150 - 50
    // = 100 on both axes.
    list->setPosition(150, 150);
    LayerColor* row = square(20);
    list->addChildNode(row);
    LayerColor* laterSibling = square(5);
    panel->addChild(list);
    panel->addChild(laterSibling);
    stage.scene->addChild(panel);
    stage.frame();
    ASSERT_NE(nullptr, drawOf(stage, row));
    EXPECT_EQ(Rect(100, 100, 100, 100), drawOf(stage, row)->scissor->rect);
    ASSERT_NE(nullptr, drawOf(stage, laterSibling));
    // The list sets a clip of its own, and ending it must bring back the panel's rectangle.
    EXPECT_TRUE(drawOf(stage, laterSibling)->scissor->enabled);
    EXPECT_EQ(Rect(0, 0, 300, 300), drawOf(stage, laterSibling)->scissor->rect);
}
