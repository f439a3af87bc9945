/*
 * Checks that addWindowBlur sizes, centres and orders its sprite correctly for several window
 * shapes and scales, and that it returns null without a view.
 */
#include <gtest/gtest.h>

#include "Classes/Common/WindowBlur.h"
#include "Classes/CommonUtil.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "tests/support/SceneHarness.h"

using namespace engine;

// The haze covers the window whatever its shape and the design scale, on top of the background.
TEST(WindowBlur, CoversTheWholeWindowAtTheViewsCentre) {
    SceneHarness harness;
    harness.loadCommonSheets();
    struct Case {
        const char* name;
        Size window;
        float scale, contentScale, extraScaleY, offsetY;
    };
    const Case cases[] = {
        {"design window", Size(960, 640), 1, 1, 0, 0},
        {"wide window at half scale", Size(1136, 640), 0.5f, 1, 0, 0},
        {"retina window, stretched further down", Size(2272, 1280), 1, 2, 0.1f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommonUtil util;
        util.winSize = c.window;
        util.scale = c.scale;
        util.contentScale = c.contentScale;
        RefPtr<Node> view = Node::create();
        view->setContentSize(Size(1140, 640));
        Sprite* blur = addWindowBlur(view.get(), util, c.extraScaleY, c.offsetY);
        ASSERT_NE(blur, nullptr);
        const Size& own = blur->getContentSize();
        const float drawn = c.scale * c.contentScale;
        // The sprite's size in the view, times both scales, must give the window. At half scale a
        // 1136 wide window needs 2272 units; at content scale 2 a 2272 wide one needs 1136.
        EXPECT_FLOAT_EQ(own.width * blur->getScaleX() * drawn, c.window.width);
        // The extra stretch comes on top of the covering scale, so it is taken off before
        // comparing.
        EXPECT_FLOAT_EQ(own.height * (blur->getScaleY() - c.extraScaleY) * drawn, c.window.height);
        // Half of the 1140 by 640 view is (570, 320); the offset of -1 moves the last case to 319.
        EXPECT_EQ(blur->getPosition(), Vec2(570, 320 + c.offsetY));
        EXPECT_EQ(blur->getLocalZOrder(), 2);
        EXPECT_EQ(blur->getParent(), view.get());
    }
    EXPECT_EQ(addWindowBlur(nullptr, CommonUtil()), nullptr);
}
