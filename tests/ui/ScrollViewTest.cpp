#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/ui/LxButton.h"
#include "libs/LxLib/ui/LxRankingList.h"
#include "libs/LxLib/ui/LxScrollView.h"
#include "tests/ui/ToolkitStage.h"

using namespace engine;

namespace {

Node* makeRow(const Size& size) {
    Node* row = Node::create();
    row->setContentSize(size);
    row->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return row;
}

// A list whose bottom-left corner is at `origin` in the world, filled with equal rows.
struct ListFixture {
    ToolkitStage stage;
    LxScrollView* list = nullptr;
    Size view;
    Vec2 origin;
    std::vector<int> didScroll;

    ListFixture(Size viewSize, Size rowSize, int rows, SCROLL_DIRECTION direction = SCROLL_DIRECTION_VERTICAL,
                bool pagable = false, float margin = 0)
        : view(viewSize), origin(100, 100) {
        list = LxScrollView::create(1.0f, view);
        list->setDirection(direction);
        list->setPagable(pagable);
        list->setMargin(margin);
        list->setDidScrollFunc([this](int page) { didScroll.push_back(page); });
        for (int i = 0; i < rows; ++i) list->addChildNode(makeRow(rowSize));
        list->setPosition(origin.x + view.width / 2, origin.y + view.height / 2);
        stage.scene->addChild(list);
        stage.frame();
    }
    Vec2 centre() const { return origin + Vec2(view.width / 2, view.height / 2); }
    float y() const { return list->getOffset().y; }
    float x() const { return list->getOffset().x; }
    LxRankingPanel* panel() const { return list->getPanel(); }
};

}  // namespace

TEST(ScrollViewTest, ThreeNestedNodesWithTheirTagsAndSizes) {
    ListFixture f(Size(300, 400), Size(300, 100), 0);
    LxRankingPanel* panel = dynamic_cast<LxRankingPanel*>(f.list->getChildByTag(2000));
    ASSERT_NE(nullptr, panel);
    auto* content = dynamic_cast<LxRankingList*>(panel->getChildByTag(1000));
    ASSERT_NE(nullptr, content);
    EXPECT_EQ(Size(300, 400), panel->getContentSize());
    EXPECT_EQ(Size(300, 400), content->getContentSize());
    EXPECT_EQ(Vec2::ZERO, content->getAnchorPoint());
    EXPECT_EQ(0, f.list->getOpacity());
    EXPECT_EQ(Vec2::ANCHOR_MIDDLE, f.list->getAnchorPoint());
    EXPECT_TRUE(panel->isEnableTouch());
}

TEST(ScrollViewTest, RowsAreLaidOutWithTheirMargins) {
    struct Case {
        SCROLL_DIRECTION direction;
        float margin;
        std::vector<Vec2> positions;
        float maxPosition;
    };
    const Case cases[] = {
        // View 300 x 400, rows 100 x 50: from the top down, half a margin below the top edge.
        {SCROLL_DIRECTION_VERTICAL, 0, {{150, 375}, {150, 325}, {150, 275}}, 150 - 400},
        {SCROLL_DIRECTION_VERTICAL, 10, {{150, 370}, {150, 310}, {150, 250}}, 180 - 400},
        // From the left to the right, the first one half a margin to the left.
        {SCROLL_DIRECTION_HORIZONTAL, 0, {{50, 200}, {150, 200}, {250, 200}}, 300},
        {SCROLL_DIRECTION_HORIZONTAL, 10, {{45, 200}, {155, 200}, {265, 200}}, 330},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction << " margin " << c.margin);
        ListFixture f(Size(300, 400), Size(100, 50), 3, c.direction, false, c.margin);
        const auto& rows = f.list->getChildrenNode();
        ASSERT_EQ(3u, rows.size());
        for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(c.positions[i], rows.at(i)->getPosition()) << i;
        EXPECT_FLOAT_EQ(c.maxPosition, f.panel()->getMaxPosition());
        EXPECT_FLOAT_EQ(3, f.panel()->getChildCount());
    }
}

TEST(ScrollViewTest, RemovingAllRowsResetsTheCountsTheMarginAndTheOffset) {
    ListFixture f(Size(300, 400), Size(100, 50), 5, SCROLL_DIRECTION_VERTICAL, false, 12);
    f.list->setOffset(Vec2(0, 30));
    f.list->removeAllRowNode();
    EXPECT_TRUE(f.list->getChildrenNode().empty());
    EXPECT_FLOAT_EQ(0, f.panel()->getChildCount());
    EXPECT_FLOAT_EQ(0, f.panel()->getMaxPosition());
    EXPECT_FLOAT_EQ(0, f.panel()->getMaxHeight());
    EXPECT_FLOAT_EQ(0, f.panel()->getMargin());
    EXPECT_EQ(Vec2::ZERO, f.list->getOffset());
    f.list->addChildNode(makeRow(Size(100, 50)));
    EXPECT_EQ(Vec2(150, 375), f.list->getChildrenNode().at(0)->getPosition());
}

TEST(ScrollViewTest, RefillingAListDuringAThrowStartsTheNewRowsAtTheTop) {
    ListFixture f(Size(200, 300), Size(200, 100), 20);
    f.list->setOffset(Vec2(0, 500));
    Vec2 at = f.centre();
    ASSERT_TRUE(f.stage.down(at));
    f.stage.nowMs += 100;
    f.stage.move(at + Vec2(0, 8));
    f.stage.up(at + Vec2(0, 8));
    f.stage.advance(0.5f);
    ASSERT_GT(f.y(), 508.0f);
    f.list->removeAllRowNode();
    for (int i = 0; i < 20; ++i) f.list->addChildNode(makeRow(Size(200, 100)));
    f.stage.advance(3.0f);
    EXPECT_EQ(Vec2::ZERO, f.list->getOffset());
}

// A long vertical list: 20 rows of 100 in a 300-point view, so the content moves within [0, 1700].
TEST(ScrollViewTest, AFlickThrowsTheListThreeTimesItsSpeedOverThreeSeconds) {
    ListFixture f(Size(200, 300), Size(200, 100), 20);
    f.list->setOffset(Vec2(0, 500));
    Vec2 at = f.centre();
    ASSERT_TRUE(f.stage.down(at));
    f.stage.nowMs += 100;
    f.stage.move(at + Vec2(0, 8));
    EXPECT_FLOAT_EQ(508, f.y());
    f.stage.up(at + Vec2(0, 8));
    // Speed 8 * 500 / 100 = 40: 120 points in 3.0 s.
    f.stage.advance(2.9f);
    EXPECT_LT(f.y(), 628.0f - 0.01f);
    EXPECT_GT(f.y(), 620.0f);
    f.stage.advance(0.1f);
    EXPECT_FLOAT_EQ(628, f.y());
    EXPECT_EQ(std::vector<int>{0}, f.didScroll);
}

TEST(ScrollViewTest, ASlowReleaseSettlesThreeTimesItsSpeedInAFifthOfASecond) {
    ListFixture f(Size(200, 300), Size(200, 100), 20);
    f.list->setOffset(Vec2(0, 500));
    Vec2 at = f.centre();
    f.stage.down(at);
    f.stage.nowMs += 100;
    f.stage.move(at - Vec2(0, 2));
    f.stage.up(at - Vec2(0, 2));
    // Speed 2 * 500 / 100 = 10 is slow: 30 points down in 0.2 s.
    f.stage.advance(0.1f);
    EXPECT_GT(f.y(), 468.0f);
    f.stage.advance(0.1f);
    EXPECT_FLOAT_EQ(468, f.y());
}

TEST(ScrollViewTest, BeyondTheEdgeTheListFollowsAtAThirdAndReturnsInAThirdOfTheTime) {
    ListFixture f(Size(200, 300), Size(200, 100), 20);
    f.list->setOffset(Vec2(0, -30));
    Vec2 at = f.centre();
    f.stage.down(at);
    f.stage.nowMs += 100;
    f.stage.move(at - Vec2(0, 9));
    EXPECT_FLOAT_EQ(-33, f.y());
    f.stage.up(at - Vec2(0, 9));
    // Speed 3 * 500 / 100 = 15 would throw for 3.0 s; back to the edge it takes 1.0 s.
    f.stage.advance(0.9f);
    EXPECT_LT(f.y(), 0.0f);
    f.stage.advance(0.1f);
    EXPECT_FLOAT_EQ(0, f.y());
}

TEST(ScrollViewTest, AShortListSnapsBackToTheTopOnEveryRelease) {
    ListFixture f(Size(200, 300), Size(200, 100), 2);
    ASSERT_LT(f.panel()->getMaxPosition(), 0);
    Vec2 at = f.centre();
    f.stage.down(at);
    f.stage.nowMs += 200;
    f.stage.move(at + Vec2(0, 60));
    EXPECT_FLOAT_EQ(20, f.y());  // beyond the edge from the start: a third of the finger's 60
    f.stage.up(at + Vec2(0, 60));
    f.stage.advance(1.0f);
    EXPECT_FLOAT_EQ(0, f.y());
}

TEST(ScrollViewTest, ATapLeavesTheContentWhereItIs) {
    ListFixture f(Size(200, 300), Size(200, 100), 20);
    f.list->setOffset(Vec2(0, 250));
    f.stage.down(f.centre());
    f.stage.up(f.centre());
    f.stage.advance(0.5f);
    EXPECT_FLOAT_EQ(250, f.y());
}

TEST(ScrollViewTest, APressStopsAThrowWhereItIs) {
    ListFixture f(Size(200, 300), Size(200, 100), 20);
    f.list->setOffset(Vec2(0, 500));
    Vec2 at = f.centre();
    f.stage.down(at);
    f.stage.nowMs += 100;
    f.stage.move(at + Vec2(0, 8));
    f.stage.up(at + Vec2(0, 8));
    f.stage.advance(0.5f);
    float stoppedAt = f.y();
    f.stage.down(at);
    f.stage.advance(1.0f);
    EXPECT_FLOAT_EQ(stoppedAt, f.y());
    f.stage.up(at);
}

// A 300-point row of 100-point columns, thrown without paging after a last move of 8 points in 100 ms.
TEST(ScrollViewTest, AnUnpagedRowIsThrownAndStopsAtItsEnds) {
    struct Case {
        const char* name;
        int rows;
        float startX;
        float step;  // the finger's last move; negative is to the left
        float target;
        float seconds;
    };
    const Case cases[] = {
        {"left, free", 10, -200, -8, -328, 3.0f},         // speed 40: 120 points over 3.0 s
        {"left, last column", 10, -650, -8, -700, 1.0f},  // stops where the last column meets the right edge
        {"right, first column", 10, -100, 8, 0, 1.0f},
        {"left, narrower than the view", 2, -20, -8, 0, 1.0f},  // at a third of the finger, still a throw
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListFixture f(Size(300, 100), Size(100, 100), c.rows, SCROLL_DIRECTION_HORIZONTAL);
        f.list->setOffset(Vec2(c.startX, 0));
        Vec2 at = f.centre();
        ASSERT_TRUE(f.stage.down(at));
        f.stage.nowMs += 100;
        f.stage.move(at + Vec2(c.step, 0));
        f.stage.up(at + Vec2(c.step, 0));
        f.stage.advance(c.seconds - 0.1f);
        EXPECT_GT(std::fabs(f.x() - c.target), 0.01f);
        f.stage.advance(0.1f);
        EXPECT_NEAR(c.target, f.x(), 1e-3);
        EXPECT_FLOAT_EQ(0, f.list->getOffset().y);
        EXPECT_EQ(std::vector<int>{0}, f.didScroll);
    }
}

// Pages of 200 points, eight of them.
TEST(ScrollViewTest, PagesSnapPastAFifthOfAPage) {
    struct Case {
        float releasedAt;  // in pages, as a positive fraction of -x
        bool fingerLeft;
        int page;
    };
    const Case cases[] = {{1.15f, true, 1}, {1.25f, true, 2}, {1.85f, false, 2}, {1.75f, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.releasedAt << (c.fingerLeft ? " left" : " right"));
        ListFixture f(Size(200, 100), Size(200, 100), 8, SCROLL_DIRECTION_HORIZONTAL, true);
        const float w = 200;
        const float step = c.fingerLeft ? -10 : 10;
        f.list->setOffset(Vec2(-c.releasedAt * w - step, 0));
        Vec2 at = f.centre();
        f.stage.down(at);
        f.stage.nowMs += 100;
        f.stage.move(at + Vec2(step, 0));
        EXPECT_NEAR(-c.releasedAt * w, f.x(), 1e-3);
        f.stage.up(at + Vec2(step, 0));
        f.stage.advance(0.3f);
        EXPECT_FLOAT_EQ(-c.page * w, f.x());
        EXPECT_EQ(std::vector<int>{c.page}, f.didScroll);
    }
}

TEST(ScrollViewTest, PagingStopsAtTheLastPageAndTheFirst) {
    ListFixture f(Size(200, 100), Size(200, 100), 3, SCROLL_DIRECTION_HORIZONTAL, true);
    f.list->setOffset(Vec2(-2.5f * 200 + 10, 0));
    Vec2 at = f.centre();
    f.stage.down(at);
    f.stage.move(at - Vec2(10, 0));
    f.stage.up(at - Vec2(10, 0));
    f.stage.advance(0.3f);
    EXPECT_FLOAT_EQ(-400, f.x());

    f.list->setOffset(Vec2(30, 0));
    f.stage.down(at);
    f.stage.move(at + Vec2(10, 0));
    f.stage.up(at + Vec2(10, 0));
    f.stage.advance(0.1f);
    EXPECT_FLOAT_EQ(0, f.x());
}

TEST(ScrollViewTest, SetRowIndexPlacesAPageAtOnce) {
    ListFixture f(Size(200, 100), Size(200, 100), 5, SCROLL_DIRECTION_HORIZONTAL, true);
    f.list->setRowIndex(3);
    EXPECT_FLOAT_EQ(-600, f.x());
    // A page snap still running is dropped.
    Vec2 at = f.centre();
    f.stage.down(at);
    f.stage.move(at - Vec2(50, 0));
    f.stage.up(at - Vec2(50, 0));
    f.stage.advance(0.1f);
    f.list->setRowIndex(1);
    f.stage.advance(0.5f);
    EXPECT_FLOAT_EQ(-200, f.x());
}

TEST(ScrollViewTest, TouchesAreIgnoredWhileDisabledAndButtonsBelowFollow) {
    ListFixture f(Size(200, 300), Size(200, 100), 0);
    auto* outer = LxButton::create(nullptr, Size(200, 100), nullptr, kButtonTypePlain);
    auto* inner = LxButton::create(nullptr, Size(20, 20), nullptr, kButtonTypePlain);
    auto* holder = Node::create();
    holder->addChild(inner);
    outer->addChild(holder);
    f.list->addChildNode(outer);
    f.list->setEnableTouch(false);
    EXPECT_FALSE(outer->isEnable());
    EXPECT_FALSE(inner->isEnable());
    EXPECT_FALSE(f.stage.down(f.centre()));
    f.stage.up(f.centre());
    f.list->setEnableTouch(true);
    EXPECT_TRUE(outer->isEnable());
    EXPECT_TRUE(inner->isEnable());
}

TEST(ScrollViewTest, AFarRowsButtonIsHiddenAndDisabledUntilItComesBack) {
    ListFixture f(Size(200, 300), Size(200, 100), 0);
    std::vector<LxButton*> buttons;
    for (int i = 0; i < 30; ++i) {
        Node* row = makeRow(Size(200, 100));
        auto* button = LxButton::create(nullptr, Size(50, 50), nullptr, kButtonTypePlain);
        button->setScrollView(f.list);
        row->addChild(button);
        f.list->addChildNode(row);
        buttons.push_back(button);
    }
    f.stage.frame();
    EXPECT_TRUE(buttons[0]->isVisible());
    EXPECT_FALSE(buttons[8]->isVisible());  // 800 below the top: more than four rows past the view's bottom

    // Row 0 sits at y 250; with the content at 451 it shows at 701, more than four rows above the view.
    f.list->setOffset(Vec2(0, 451));
    f.stage.frame();
    EXPECT_FALSE(buttons[0]->isVisible());
    EXPECT_FALSE(buttons[0]->isEnable());
    EXPECT_FALSE(f.list->getChildrenNode().at(0)->isVisible());
    EXPECT_TRUE(buttons[8]->isVisible());
    EXPECT_TRUE(buttons[8]->isEnable());

    f.list->setOffset(Vec2(0, 450));
    f.stage.frame();
    EXPECT_TRUE(buttons[0]->isVisible());
    EXPECT_TRUE(buttons[0]->isEnable());
}

TEST(ScrollViewTest, AButtonDisabledByItsOwnerStaysDisabledWhenItsRowReturns) {
    ListFixture f(Size(200, 300), Size(200, 100), 0);
    Node* row = makeRow(Size(200, 100));
    auto* button = LxButton::create(nullptr, Size(50, 50), nullptr, kButtonTypePlain);
    row->addChild(button);
    f.list->addChildNode(row);
    for (int i = 0; i < 20; ++i) f.list->addChildNode(makeRow(Size(200, 100)));
    button->setEnable(false);
    f.list->setOffset(Vec2(0, 1000));
    f.stage.frame();
    f.list->setOffset(Vec2(0, 0));
    f.stage.frame();
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(button->isEnable());
}

TEST(ScrollViewTest, RowsAreClippedToTheViewScaledByTheDesignScale) {
    ToolkitStage stage;
    auto* list = LxScrollView::create(2.0f, Size(100, 150));
    Sprite* row = Sprite::create();
    row->setContentSize(Size(100, 50));
    list->addChildNode(row);
    auto* root = Node::create();
    root->setScale(2.0f);
    root->addChild(list);
    list->setPosition(100, 100);
    stage.scene->addChild(root);
    stage.frame();
    // The panel's centre lands at world (200, 200); the clip is the view times the design scale.
    const auto& draws = stage.renderer()->getDraws();
    bool sawClip = false;
    for (const auto& draw : draws) {
        if (draw.kind != HeadlessDraw::Kind::kCustom || draw.node != list->getPanel()) continue;
        if (!sawClip) {
            EXPECT_TRUE(draw.scissorAfter->enabled);
            EXPECT_EQ(Rect(100, 50, 200, 300), draw.scissorAfter->rect);
            sawClip = true;
        } else {
            EXPECT_FALSE(draw.scissorAfter->enabled);
        }
    }
    EXPECT_TRUE(sawClip);
}

TEST(ScrollViewTest, DrawingWithoutTheContentNodeLogsNodeNull) {
    ListFixture f(Size(200, 300), Size(200, 100), 3);
    std::vector<std::string> lines;
    setLogSink([&](const std::string& line) { lines.push_back(line); });
    f.panel()->removeChildByTag(LxRankingPanel::kListTag);
    f.stage.frame();
    setLogSink(nullptr);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Node NULL"), lines.end());
    EXPECT_TRUE(f.list->getChildrenNode().empty());
    EXPECT_FALSE(f.stage.down(f.centre()));
}

TEST(ScrollViewTest, OnlyRowsNearTheViewAreDrawnAndRowChangesAreSeenAtOnce) {
    ListFixture f(Size(200, 300), Size(200, 100), 0);
    std::vector<LayerColor*> rows;
    for (int i = 0; i < 40; ++i) {
        LayerColor* row = LayerColor::create(Color4B(50, 50, 50, 255), 200, 100);
        row->setIgnoreAnchorPointForPosition(false);
        f.list->addChildNode(row);
        rows.push_back(row);
    }
    f.stage.frame();
    f.stage.frame();
    auto drawn = [&](const Node* node) { return f.stage.renderer()->countQuads(node) > 0; };
    // Rows 0 to 6 reach within four rows of the 300-point view; row 7 lies beyond.
    EXPECT_TRUE(drawn(rows[0]));
    EXPECT_TRUE(drawn(rows[6]));
    EXPECT_FALSE(drawn(rows[7]));

    f.list->setOffset(Vec2(0, 2000));
    f.stage.frame();
    f.stage.frame();
    EXPECT_FALSE(drawn(rows[0]));
    EXPECT_TRUE(drawn(rows[20]));
    EXPECT_FALSE(drawn(rows[30]));

    // A row taken out of a still list is gone from the next frame; one added is drawn where it lands.
    // The test holds the removed row, so the added one cannot take its address.
    engine::RefPtr<LayerColor> removed(rows[20]);
    f.list->getPanel()->getRankList()->removeChild(rows[20], true);
    LayerColor* extra = LayerColor::create(Color4B(90, 90, 90, 255), 200, 100);
    extra->setIgnoreAnchorPointForPosition(false);
    extra->setPosition(100, -1800);
    f.list->getPanel()->getRankList()->addChild(extra);
    f.stage.frame();
    EXPECT_EQ(0u, f.stage.renderer()->countQuads(removed.get()));
    EXPECT_TRUE(drawn(extra));
    EXPECT_TRUE(drawn(rows[21]));
}

TEST(ScrollViewTest, ARowSwappedIntoAStillListIsCulledWhereItLands) {
    ListFixture f(Size(200, 300), Size(200, 100), 20);
    f.stage.frame();
    // One row out and one in: the same number of rows, the content where it was.
    LxRankingList* content = f.list->getPanel()->getRankList();
    content->removeChild(f.list->getChildrenNode().at(19), true);
    Node* far = makeRow(Size(200, 100));
    auto* button = LxButton::create(nullptr, Size(50, 50), nullptr, kButtonTypePlain);
    button->setScrollView(f.list);
    far->addChild(button);
    far->setPosition(100, -1800);
    content->addChild(far);
    f.stage.frame();
    EXPECT_FALSE(far->isVisible());
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(button->isEnable());
    EXPECT_EQ(0u, f.stage.renderer()->countQuads(far));
}

TEST(ScrollViewTest, HorizontalRowsAreCulledByFourRowWidths) {
    ListFixture f(Size(300, 100), Size(100, 100), 0, SCROLL_DIRECTION_HORIZONTAL);
    std::vector<LxButton*> buttons;
    for (int i = 0; i < 20; ++i) {
        auto* row = LxButton::create(nullptr, Size(100, 100), nullptr, kButtonTypePlain);
        row->setScrollView(f.list);
        f.list->addChildNode(row);
        buttons.push_back(row);
    }
    f.stage.frame();
    // Row i sits at x = 50 + 100 i; shown while -400 - x0 <= x <= 700 - x0 for the content at x0.
    struct Case {
        float contentX;
        int row;
        bool shown;
    };
    const Case cases[] = {{0, 6, true},      {0, 7, false},    {-250, 9, true},
                          {-250, 10, false}, {-901, 4, false}, {-850, 4, true}};
    for (const auto& c : cases) {
        f.list->setOffset(Vec2(c.contentX, 0));
        f.stage.frame();
        EXPECT_EQ(c.shown, buttons[c.row]->isVisible()) << c.contentX << " row " << c.row;
        EXPECT_EQ(c.shown, buttons[c.row]->isEnable()) << c.contentX << " row " << c.row;
    }
}

namespace {

// The culling rule itself: a row is shown while it lies across the view and within four of its own
// lengths of it along the scroll axis.
bool nearTheView(const Node* row, const Vec2& content, const Size& view, bool vertical) {
    const Vec2& p = row->getPosition();
    const Size& size = row->getContentSize();
    if (vertical) {
        const float reach = 4 * size.height;
        return p.x >= 0 && p.x <= view.width && p.y >= -reach - content.y &&
               p.y <= view.height + reach - content.y;
    }
    const float reach = 4 * size.width;
    return p.y >= 0 && p.y <= view.height && p.x >= -reach - content.x &&
           p.x <= view.width + reach - content.x;
}

// Every row's visibility after the frame's cull, against the rule.
void expectCulledByTheRule(ListFixture& f, bool vertical, const std::string& when) {
    const Vec2 content = f.panel()->getRankList()->getPosition();
    const Vector<Node*>& rows = f.list->getChildrenNode();
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(nearTheView(rows.at(i), content, f.view, vertical), rows.at(i)->isVisible())
            << when << ", row " << i;
    }
}

// The rows visible now, and after the next frame, that they were exactly the rows drawn in it.
std::vector<bool> visibleRows(ListFixture& f) {
    std::vector<bool> visible;
    for (const Node* row : f.list->getChildrenNode()) visible.push_back(row->isVisible());
    return visible;
}
void expectDrawnAsCulled(ListFixture& f, const std::vector<bool>& visible, const std::string& when) {
    const Vector<Node*>& rows = f.list->getChildrenNode();
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(visible[i], f.stage.renderer()->countQuads(rows.at(i)) > 0) << when << ", row " << i;
    }
}

}  // namespace

// A scrolling list looks only at the rows near the view; with rows of many lengths, in both directions and
// along both axes, what it shows must still be exactly what looking at every row would show.
TEST(ScrollViewTest, AScrollingListShowsExactlyTheRowsNearTheView) {
    for (bool vertical : {true, false}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        const Size view = vertical ? Size(200, 300) : Size(300, 200);
        ListFixture f(view, Size(10, 10), 0,
                      vertical ? SCROLL_DIRECTION_VERTICAL : SCROLL_DIRECTION_HORIZONTAL);
        for (int i = 0; i < 300; ++i) {
            const float length = 20 + (i * 37) % 90;  // rows of many lengths; a long one reaches far
            LayerColor* row = LayerColor::create(Color4B(50, 50, 50, 255), vertical ? 200 : length,
                                                 vertical ? length : 200);
            row->setIgnoreAnchorPointForPosition(false);
            f.list->addChildNode(row);
        }
        f.stage.frame();
        const float sign = vertical ? 1 : -1;
        float along = 0;
        // Moved on every frame, as while it scrolls: the cull at the end of each frame decides what the
        // next one draws.
        for (int step = 0; step < 120; ++step) {
            along += (step < 80 ? 97.5f : -151.0f) * sign;  // down the list, then back up faster
            f.list->setOffset(vertical ? Vec2(0, along) : Vec2(along, 0));
            const std::vector<bool> culled = visibleRows(f);
            f.stage.frame();
            const std::string when = "step " + std::to_string(step);
            expectDrawnAsCulled(f, culled, when);
            expectCulledByTheRule(f, vertical, when);
        }
    }
}

// Rows the game placed itself, out of order, and a row it moved while the list stood still: each is shown
// where it lies, at the latest once the list comes to rest.
TEST(ScrollViewTest, RowsOutOfOrderOrMovedByTheGameAreShownWhereTheyLie) {
    ListFixture f(Size(200, 300), Size(200, 100), 60);
    const Vector<Node*>& rows = f.list->getChildrenNode();
    // Row 50 moved up beside the first rows, while the list is still.
    rows.at(50)->setPosition(100, 50);
    for (float y : {40.0f, 80.0f, 80.0f}) {
        f.list->setOffset(Vec2(0, y));
        f.stage.frame();
        f.stage.frame();
    }
    expectCulledByTheRule(f, true, "at rest after moving a row");
    EXPECT_TRUE(rows.at(50)->isVisible());

    // Rows given places in reverse order: every frame looks at every row.
    ListFixture reversed(Size(200, 300), Size(200, 100), 40);
    const Vector<Node*>& back = reversed.list->getChildrenNode();
    for (size_t i = 0; i < back.size(); ++i) back.at(i)->setPosition(100, -3900 + 100.0f * i + 250);
    reversed.list->setOffset(Vec2(0, 1));  // rows changed: the next pass looks at all of them
    reversed.stage.frame();
    for (float y : {300.0f, 900.0f, 2100.0f, 3300.0f}) {
        reversed.list->setOffset(Vec2(0, y));
        reversed.stage.frame();
        reversed.stage.frame();
        expectCulledByTheRule(reversed, true, "reversed at " + std::to_string(y));
    }
}
