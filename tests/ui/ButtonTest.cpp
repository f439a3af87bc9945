/*
 * Drives LxButton with simulated touches and checks its press feedback, click sound, callback,
 * toggling, enabling, cancelling and its behaviour inside an LxScrollView. A test sets up a
 * Fixture or its own ToolkitStage, sends down, move and up at scene points, and advances the clock
 * where an animation has to run. It then reads the button's scale and colour, its own click
 * counter and the calls logged by the recording audio engine. Where touches are sent, a frame runs
 * between adding the nodes and the first touch.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/FileUtils.h"
#include "libs/LxLib/ui/LxButton.h"
#include "libs/LxLib/ui/LxScrollView.h"
#include "tests/support/SceneHarness.h"
#include "tests/ui/ToolkitStage.h"

using namespace engine;
using Kind = RecordingAudioEngine::Kind;

namespace {

// A 100 x 60 hit area centred at (200, 200), with a child sprite to see the tint reach children.
struct Fixture {
    ToolkitStage stage;
    int clicks = 0;
    // Plain pointers to nodes in the stage's scene; the fixture does not release them.
    LxButton* button = nullptr;
    Sprite* child = nullptr;

    // The click callback captures this, so a Fixture must stay where it was built for as long as
    // its button can be clicked.
    explicit Fixture(kButtonType type, const char* sound = "sound/click.mp3") {
        button = LxButton::create(
            nullptr, Size(100, 60), [this](LxButton*) { ++clicks; }, type);
        button->setSoundEffect(sound);
        button->setPosition(200, 200);
        child = Sprite::create();
        child->setContentSize(Size(10, 10));
        button->addChild(child);
        stage.scene->addChild(button);
        stage.frame();
    }
    // Counts the plays since the stage began, not since the last click, so a silent click leaves
    // the number unchanged.
    int plays() const { return stage.audioEngine->count(Kind::kPlayEffect); }
};

// Gives the click a real file to play: the audio facade plays only names it can find.
class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        dir = std::filesystem::temp_directory_path() / ("lxbutton-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "sound");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test looks for it.
        std::ofstream(dir / "sound" / "click.mp3") << "click";
        FileUtils::getInstance()->addSearchPath(dir.string(), true);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

// The scale and colour expected while the finger is still down, once the press animation has
// finished.
struct FeedbackCase {
    kButtonType type;
    float pressedX, pressedY;
    Color3B pressedColor;
};

}  // namespace

TEST_F(ButtonTest, EachTypeShowsItsPressFeedbackAndEndsAtScaleOne) {
    const Color3B white = Color3B::WHITE;
    const Color3B grey{200, 200, 200};
    // Squash shrinks only the height, tint changes only the colour. The value 42 names no type: it
    // must behave like a plain button, without feedback but with a working click.
    const FeedbackCase cases[] = {
        {kButtonTypeScale, 0.8f, 0.8f, white},  {kButtonTypeTint, 1.0f, 1.0f, grey},
        {kButtonTypeZoom, 1.1f, 1.1f, white},   {kButtonTypeBounce, 0.8f, 0.8f, white},
        {kButtonTypeSquash, 1.0f, 0.8f, white}, {kButtonTypeToggle, 1.0f, 1.0f, white},
        {kButtonTypePlain, 1.0f, 1.0f, white},  {static_cast<kButtonType>(42), 1.0f, 1.0f, white},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // A new fixture for each case starts the click count at zero, so one click is expected
        // every time.
        Fixture f(c.type);
        ASSERT_TRUE(f.stage.down(Vec2(200, 200)));
        // One second outlasts the longest press animation timed in these tests, the bounce with
        // its 0.5 s.
        f.stage.advance(1.0f);
        EXPECT_FLOAT_EQ(c.pressedX, f.button->getScaleX());
        EXPECT_FLOAT_EQ(c.pressedY, f.button->getScaleY());
        EXPECT_EQ(c.pressedColor, f.button->getColor());
        // The child was given no colour of its own, so a matching value shows that the button's
        // tint is passed down.
        EXPECT_EQ(c.pressedColor, f.child->getColor());
        f.stage.up(Vec2(200, 200));
        f.stage.advance(1.0f);
        EXPECT_EQ(white, f.button->getColor());
        EXPECT_EQ(white, f.child->getColor());
        EXPECT_EQ(1, f.clicks);
        EXPECT_FALSE(f.button->getIsTouched());
    }
}

// Release goes to the absolute scale 1, not to the scale from before the press: a button set to
// 0.5 ends at 1.0. Layout code that scales such a button loses its value at the first click.
TEST_F(ButtonTest, ScaleTypesReleaseToOneWhateverScaleTheOwnerGave) {
    for (kButtonType type : {kButtonTypeScale, kButtonTypeZoom, kButtonTypeBounce, kButtonTypeSquash}) {
        SCOPED_TRACE(static_cast<int>(type));
        Fixture f(type);
        f.button->setScale(0.5f);
        ASSERT_TRUE(f.stage.down(Vec2(200, 200)));
        // No time passes between press and release, so the release has to win over a press
        // animation that has barely begun.
        f.stage.up(Vec2(200, 200));
        f.stage.advance(1.5f);
        EXPECT_FLOAT_EQ(1.0f, f.button->getScaleX());
        EXPECT_FLOAT_EQ(1.0f, f.button->getScaleY());
    }
}

TEST_F(ButtonTest, BounceRunsFiveStepsOfATenthOfASecond) {
    Fixture f(kButtonTypeBounce);
    ASSERT_TRUE(f.stage.down(Vec2(200, 200)));
    f.stage.advance(0.1f);
    // The scale dips below its target first, then overshoots: 0.75 after 0.1 s, 0.85 after 0.2 s.
    // The small tolerance allows for interpolation over frames.
    EXPECT_NEAR(0.75f, f.button->getScaleX(), 1e-4);
    f.stage.advance(0.1f);
    EXPECT_NEAR(0.85f, f.button->getScaleX(), 1e-4);
    // 0.1 + 0.1 + 0.3 s makes the full half second, after which the scale rests at 0.8 with the
    // finger still down.
    f.stage.advance(0.3f);
    EXPECT_FLOAT_EQ(0.8f, f.button->getScaleX());
}

TEST_F(ButtonTest, TintRestoresTheInitialColourButLeavesLabelsAlone) {
    Fixture f(kButtonTypeTint);
    // Replaces white as the colour to return to; it shows at once, before any touch.
    f.button->setInitColor(Color3B(10, 20, 30));
    EXPECT_EQ(Color3B(10, 20, 30), f.button->getColor());
    // No time is advanced in this test, so both colour changes must happen within the touch events
    // themselves.
    f.stage.down(Vec2(200, 200));
    EXPECT_EQ(Color3B(200, 200, 200), f.button->getColor());
    f.stage.up(Vec2(200, 200));
    EXPECT_EQ(Color3B(10, 20, 30), f.button->getColor());
    EXPECT_EQ(Color3B(10, 20, 30), f.child->getColor());
}

TEST_F(ButtonTest, ClickSoundFollowsTheEffectsSwitchAndTheCallbackAlwaysRuns) {
    // Captured by reference, so changing it further down alters the switch's answer without
    // installing a new one.
    bool effectsOn = true;
    Fixture f(kButtonTypePlain);
    LxButton::setEffectSwitch([&] { return effectsOn; });
    f.stage.down(Vec2(200, 200));
    f.stage.up(Vec2(200, 200));
    ASSERT_EQ(1, f.plays());
    const auto* play = f.stage.audioEngine->last(Kind::kPlayEffect);
    // The played path may carry the search folder in front of the name, so only the part is looked
    // for.
    EXPECT_NE(std::string::npos, play->path.find("sound/click.mp3"));
    EXPECT_FALSE(play->flag);
    EXPECT_FLOAT_EQ(1.0f, play->pitch);
    EXPECT_FLOAT_EQ(0.0f, play->pan);
    EXPECT_FLOAT_EQ(1.0f, play->gain);

    effectsOn = false;
    f.stage.down(Vec2(200, 200));
    f.stage.up(Vec2(200, 200));
    // Still one play but two clicks: the switch mutes the sound and leaves the callback alone.
    EXPECT_EQ(1, f.plays());
    EXPECT_EQ(2, f.clicks);
}

TEST_F(ButtonTest, CreatorsSetTheirSoundAndAMissingPictureGivesNull) {
    ToolkitStage stage;
    // A bare hit area takes a null callback and starts without sound or file name, unlike the
    // picture buttons below.
    LxButton* area = LxButton::create(nullptr, Size(10, 10), nullptr, kButtonTypeScale);
    ASSERT_NE(nullptr, area);
    EXPECT_EQ("", area->getSoundEffect());
    EXPECT_EQ("", area->getFileName());
    EXPECT_TRUE(area->isEnable());
    EXPECT_FALSE(area->isToggled());
    // The picture creators click with the game's sound and remember what they were made from.
    ASSERT_TRUE(SceneHarness::loadCommonSheets());
    struct PictureCase {
        LxButton* button;
        const char* fileName;
    };
    const PictureCase pictures[] = {
        {LxButton::create(nullptr, "1010_0.png", nullptr, kButtonTypeTint), "1010_0.png"},
        {LxButton::createWithSpriteFrameName(nullptr, "c_s_btn.png", nullptr, kButtonTypeTint),
         "c_s_btn.png"},
    };
    for (const auto& c : pictures) {
        SCOPED_TRACE(c.fileName);
        ASSERT_NE(nullptr, c.button);
        EXPECT_EQ("sound/click.mp3", c.button->getSoundEffect());
        EXPECT_EQ(c.fileName, c.button->getFileName());
        EXPECT_EQ(kButtonTypeTint, c.button->getButtonType());
        EXPECT_TRUE(c.button->isEnable());
        EXPECT_FALSE(c.button->getIsTouched());
        // No size was passed in, so a positive width must come from the picture.
        EXPECT_GT(c.button->getContentSize().width, 0);
    }
    // A missing file or sprite frame gives null instead of an empty button, so callers have to
    // check the result.
    EXPECT_EQ(nullptr, LxButton::create(nullptr, "no_such_picture.png", nullptr, kButtonTypeScale));
    EXPECT_EQ(nullptr,
              LxButton::createWithSpriteFrameName(nullptr, "no_such_frame.png", nullptr, kButtonTypeScale));
}

TEST_F(ButtonTest, DisabledOrHiddenButtonsLetTheTouchThroughToTheButtonBehind) {
    enum class Block { kNone, kDisabled, kHidden };
    // Two buttons of equal size share one spot. The one added later gets the touch first, and the
    // one behind hears it only when the front one is blocked.
    for (Block block : {Block::kNone, Block::kDisabled, Block::kHidden}) {
        SCOPED_TRACE(static_cast<int>(block));
        ToolkitStage stage;
        int behind = 0, front = 0;
        auto* back = LxButton::create(
            nullptr, Size(100, 100), [&](LxButton*) { ++behind; }, kButtonTypePlain);
        auto* top = LxButton::create(
            nullptr, Size(100, 100), [&](LxButton*) { ++front; }, kButtonTypePlain);
        back->setPosition(300, 300);
        top->setPosition(300, 300);
        stage.scene->addChild(back);
        stage.scene->addChild(top);
        stage.frame();
        // Changed after the frame, so the block has to work for the very next touch without
        // another frame in between.
        if (block == Block::kDisabled) top->setEnable(false);
        if (block == Block::kHidden) top->setVisible(false);
        stage.down(Vec2(300, 300));
        stage.up(Vec2(300, 300));
        // In each of the three cases exactly one button is clicked; a touch is neither lost nor
        // delivered twice.
        EXPECT_EQ(block == Block::kNone ? 1 : 0, front);
        EXPECT_EQ(block == Block::kNone ? 0 : 1, behind);
    }
}

// isEnable() combines two states: a hidden button reports false, and showing it again brings back
// true only if it was not switched off through setEnable(false).
TEST_F(ButtonTest, EnableAndVisibilityRules) {
    Fixture f(kButtonTypePlain);
    f.button->setVisible(false);
    EXPECT_FALSE(f.button->isEnable());
    f.button->setVisible(true);
    EXPECT_TRUE(f.button->isEnable());

    f.button->setEnable(false);
    // Showing a button must not undo an explicit disable.
    f.button->setVisible(true);
    EXPECT_FALSE(f.button->isEnable());
    // down() reports whether anything claimed the touch; with the only button disabled, nothing
    // does.
    EXPECT_FALSE(f.stage.down(Vec2(200, 200)));
    f.stage.up(Vec2(200, 200));

    // The other order: enabled first and then hidden, so showing it is enough to make it usable.
    f.button->setEnable(true);
    f.button->setVisible(false);
    EXPECT_FALSE(f.button->isEnable());
    f.button->setVisible(true);
    EXPECT_TRUE(f.button->isEnable());
    EXPECT_EQ(0, f.clicks);
}

TEST_F(ButtonTest, ToggleFlipsOnEveryPressAndCallsBackEachTime) {
    Fixture f(kButtonTypeToggle);
    // Each press and release pair flips the state once, on after the first and off after the
    // second, and each also counts as a click.
    f.stage.down(Vec2(200, 200));
    f.stage.up(Vec2(200, 200));
    EXPECT_TRUE(f.button->isToggled());
    f.stage.down(Vec2(200, 200));
    f.stage.up(Vec2(200, 200));
    EXPECT_FALSE(f.button->isToggled());
    EXPECT_EQ(2, f.clicks);
}

TEST_F(ButtonTest, SlidingOffAndBackLosesThePress) {
    Fixture f(kButtonTypeScale);
    ASSERT_TRUE(f.stage.down(Vec2(200, 200)));
    // The button is 100 wide around x = 200 and so ends at 250; 400 is well outside and ends the
    // press.
    f.stage.move(Vec2(400, 200));
    EXPECT_FALSE(f.button->getIsTouched());
    // Coming back does not start the press again, so lifting the finger over the button gives
    // neither click nor sound.
    f.stage.move(Vec2(200, 200));
    f.stage.up(Vec2(200, 200));
    EXPECT_EQ(0, f.clicks);
    EXPECT_EQ(0, f.plays());
    // Gives the scale time to return from the pressed 0.8 to 1.
    f.stage.advance(0.5f);
    EXPECT_FLOAT_EQ(1.0f, f.button->getScaleX());
}

TEST_F(ButtonTest, ForceActionCallsBackSilentlyAndForceCancelReleases) {
    Fixture f(kButtonTypeZoom);
    // Runs the callback without a touch, and without the sound that a real click would make.
    f.button->forceAction();
    EXPECT_EQ(1, f.clicks);
    EXPECT_EQ(0, f.plays());
    f.stage.down(Vec2(200, 200));
    // Zoom reaches 1.1 with no time advanced, unlike the bounce, which needs its steps.
    EXPECT_FLOAT_EQ(1.1f, f.button->getScaleX());
    // Drops the press and resets the scale at once. The release that follows finds nothing to
    // finish, so the count stays at the one click from forceAction().
    f.button->forceCancel();
    EXPECT_FALSE(f.button->getIsTouched());
    EXPECT_FLOAT_EQ(1.0f, f.button->getScaleX());
    f.stage.up(Vec2(200, 200));
    EXPECT_EQ(1, f.clicks);
}

TEST_F(ButtonTest, ViewRectFollowsScaledAndMirroredParents) {
    ToolkitStage stage;
    auto* parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2.0f, -1.0f);
    auto* button = LxButton::create(nullptr, Size(40, 30), nullptr, kButtonTypePlain);
    // With the anchor at the corner, the button's position is its local origin, which keeps the
    // sums below simple.
    button->setAnchorPoint(Vec2::ZERO);
    button->setPosition(10, 10);
    parent->addChild(button);
    stage.scene->addChild(parent);
    // Taken without running a frame, so the rectangle must come from the current transforms of the
    // button and its parent.
    Rect rect = button->getViewRect();
    // Local (0, 0) lands at (120, 40); the mirrored y extent of 30 moves the origin down to 10.
    EXPECT_FLOAT_EQ(120, rect.origin.x);
    EXPECT_FLOAT_EQ(10, rect.origin.y);
    // The width 40 doubles to 80 under the parent's x scale. The height stays a positive 30
    // although the y scale is -1.
    EXPECT_FLOAT_EQ(80, rect.size.width);
    EXPECT_FLOAT_EQ(30, rect.size.height);
}

TEST_F(ButtonTest, ACallbackMayRemoveItsOwnButton) {
    ToolkitStage stage;
    bool called = false;
    auto* button = LxButton::create(
        nullptr, Size(50, 50),
        [&](LxButton* self) {
            called = true;
            // The button leaves the scene while its own release is still being handled, so that
            // handling must not depend on it staying in the tree.
            self->removeFromParentAndCleanup(true);
        },
        kButtonTypeScale);
    button->setPosition(100, 100);
    stage.scene->addChild(button);
    stage.frame();
    stage.down(Vec2(100, 100));
    stage.up(Vec2(100, 100));
    // One more frame runs with the button gone, so a leftover reference to it would have a chance
    // to show.
    stage.frame();
    EXPECT_TRUE(called);
    EXPECT_TRUE(stage.scene->getChildren().empty());
}

// A 300 x 300 list at (400, 300) holding one 200 x 80 button row.
TEST_F(ButtonTest, AListDragBeyondThreePointsCancelsThePress) {
    struct DragCase {
        float points;
        bool fires;
    };
    // The limit lies between the two cases: 3 points of scrolling still count as a click, 4 cancel
    // it.
    for (const DragCase& c : {DragCase{3.0f, true}, DragCase{4.0f, false}}) {
        SCOPED_TRACE(c.points);
        ToolkitStage stage;
        int clicks = 0;
        auto* list = LxScrollView::create(1.0f, Size(300, 300));
        auto* button = LxButton::create(
            nullptr, Size(200, 80), [&](LxButton*) { ++clicks; }, kButtonTypeScale);
        button->setSoundEffect("sound/click.mp3");
        // Ties the button to the list, so that the list's scrolling can cancel the press.
        button->setScrollView(list);
        // Ten rows of 80 points make 800 in a 300-point view, so the list has room to follow the
        // drag.
        for (int i = 0; i < 10; ++i) {
            LxButton* row =
                i == 0 ? button : LxButton::create(nullptr, Size(200, 80), nullptr, kButtonTypePlain);
            if (i) row->setScrollView(list);
            list->addChildNode(row);
        }
        list->setPosition(400, 300);
        stage.scene->addChild(list);
        stage.frame();
        // The first row's centre: the list's top edge at 450, the row 40 below it.
        Vec2 at(400, 410);
        ASSERT_TRUE(stage.down(at));
        // The button is asked before the list, so it sees where the list stood after the previous move:
        // a point at a time, then one more report from the resting finger.
        for (float p = 1; p <= c.points; ++p) stage.move(at + Vec2(0, p));
        stage.move(at + Vec2(0, c.points));
        // With a list scale of 1 the content moves as far as the finger, 3 or 4 points.
        EXPECT_FLOAT_EQ(c.points, list->getOffset().y);
        EXPECT_EQ(c.fires, button->getIsTouched());
        stage.up(at + Vec2(0, c.points));
        stage.advance(0.5f);
        EXPECT_EQ(c.fires ? 1 : 0, clicks);
        // A cancelled press must stay silent as well as leave the callback uncalled.
        EXPECT_EQ(c.fires ? 1 : 0, stage.audioEngine->count(Kind::kPlayEffect));
        EXPECT_FLOAT_EQ(1.0f, button->getScaleX());
    }
}

TEST_F(ButtonTest, ATouchOutsideTheListsVisibleAreaIsNotClaimed) {
    ToolkitStage stage;
    int clicks = 0;
    auto* list = LxScrollView::create(1.0f, Size(300, 100));
    // The view is centred at y = 300 and 100 high, so it spans 250 to 350. The row starts at its
    // top and reaches down to 50, so a touch at y = 200 hits the row but not the view.
    auto* button = LxButton::create(
        nullptr, Size(200, 300), [&](LxButton*) { ++clicks; }, kButtonTypePlain);
    button->setScrollView(list);
    list->addChildNode(button);
    list->setPosition(400, 300);
    stage.scene->addChild(list);
    stage.frame();
    // The tall row sticks out of the 100-point view; its part outside the view is dead.
    EXPECT_FALSE(stage.down(Vec2(400, 200)));
    stage.up(Vec2(400, 200));
    EXPECT_EQ(0, clicks);
}
