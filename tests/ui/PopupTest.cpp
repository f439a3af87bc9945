/*
 * Tests popups and the loading indicator on a real scene, from layout through touches to closing.
 * The fixture runs a scene holding one plain layer, the tests open popups or start loading through
 * that layer, and the harness finds, presses and taps what appears. Because a popup stays until a
 * button is pressed, tests that loop over several cases close each one before opening the next.
 * Two tests at the end cover which parsed answers count as success and the notice shown for a
 * network error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Common/LoadingView.h"
#include "Classes/Common/NetworkError.h"
#include "Classes/Common/PopupView.h"
#include "Classes/Common/SceneLayer.h"
#include "Classes/Protocol/ResponseParser.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "libs/LxLib/ui/LxButton.h"
#include "tests/support/Fixtures.h"
#include "tests/support/SceneHarness.h"

using namespace engine;

namespace {

// A bare scene layer with one full-width button behind everything, to see which touches reach the scene.
class PlainLayer : public SceneLayerOf<PlainLayer> {
public:
    // The button spans the root node and is centred on it, so a tap anywhere that nothing else
    // takes raises sceneTaps.
    void initMainView() {
        isLobbyBar = false;
        Size size = getRoot()->getContentSize();
        sceneButton = LxButton::create(
            this, size, [this](LxButton*) { ++sceneTaps; }, kButtonTypePlain);
        sceneButton->setPosition(size.width / 2, size.height / 2);
        getRoot()->addChild(sceneButton);
    }
    // The flag is cleared again before the base class runs, so that CommonLayer::onEnter sees it
    // as false.
    void onEnter() override {
        isLobbyBar = false;
        CommonLayer::onEnter();
    }
    LxButton* sceneButton = nullptr;
    int sceneTaps = 0;
};

// Gives each test a fresh harness and a running scene. The sheets are loaded before the layer is
// created, and a failed load ends the set-up there, leaving layer null.
class PopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SceneHarness::loadCommonSheets());
        Scene* scene = Scene::create();
        layer = PlainLayer::create();
        scene->addChild(layer);
        harness.runScene(scene);
    }
    SceneHarness harness;
    PlainLayer* layer = nullptr;
};

// Collects the label texts in button order, so comparing the result with a list also checks the
// order. A button without a label child adds nothing.
std::vector<std::string> buttonTexts(PopupView* popup) {
    std::vector<std::string> texts;
    for (LxButton* button : popup->getButtons()) {
        for (Node* child : button->getChildren()) {
            if (auto* label = dynamic_cast<Label*>(child)) texts.push_back(label->getString());
        }
    }
    return texts;
}

}  // namespace

TEST_F(PopupTest, EveryFormShowsItsTitleMessageAlignmentAndButtons) {
    struct Case {
        std::function<void(CommonLayer*)> show;
        std::string title;
        TextHAlignment alignment;
        std::vector<std::string> buttons;
    };
    auto none = [] {};
    // The shorter overloads are checked for their defaults: without an alignment the message is
    // set to the left, and without a title the title is empty.
    const Case cases[] = {
        {[&](CommonLayer* l) { l->showPopup("T", "M", TextHAlignment::CENTER, none); },
         "T",
         TextHAlignment::CENTER,
         {"OK"}},
        {[&](CommonLayer* l) { l->showPopup("T", "M", none); }, "T", TextHAlignment::LEFT, {"OK"}},
        {[&](CommonLayer* l) { l->showPopup("M", none); }, "", TextHAlignment::LEFT, {"OK"}},
        {[&](CommonLayer* l) { l->showPopupYN("T", "M", TextHAlignment::RIGHT, none, none); },
         "T",
         TextHAlignment::RIGHT,
         {"YES", "NO"}},
        {[&](CommonLayer* l) { l->showPopupYN("T", "M", none, none); },
         "T",
         TextHAlignment::LEFT,
         {"YES", "NO"}},
        {[&](CommonLayer* l) { l->showPopupYN("M", none, none); }, "", TextHAlignment::LEFT, {"YES", "NO"}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        c.show(layer);
        PopupView* popup = harness.topPopup();
        ASSERT_NE(nullptr, popup);
        EXPECT_EQ(layer->getRoot(), popup->getParent());
        EXPECT_EQ(CommonLayer::kPopupZOrder, popup->getLocalZOrder());
        EXPECT_EQ(c.title, popup->getTitle());
        // An empty title means that no title label exists at all, so code reading getTitleLabel
        // must allow for null.
        EXPECT_EQ(c.title.empty(), popup->getTitleLabel() == nullptr);
        ASSERT_NE(nullptr, popup->getMessageLabel());
        EXPECT_EQ("M", popup->getMessageLabel()->getString());
        EXPECT_EQ(c.alignment, popup->getMessageLabel()->getHorizontalAlignment());
        EXPECT_EQ(c.buttons, buttonTexts(popup));
        // Closing the popup here keeps the next case's topPopup from finding this one.
        ASSERT_TRUE(harness.pressPopupButton(c.buttons.front()));
        EXPECT_TRUE(harness.popups().empty());
    }
}

TEST_F(PopupTest, TheMessageCentresBetweenTheButtonsAndTheTitleBand) {
    for (bool titled : {true, false}) {
        SCOPED_TRACE(titled);
        layer->showPopup(titled ? "Title" : "", "Message", [] {});
        PopupView* popup = harness.topPopup();
        ASSERT_NE(nullptr, popup);
        // With a frame 300 high and a button 60 high, the button's centre is at 45 and its top at
        // 75. The message space ends at 300 - 7 - 35 = 258 with a title and at 293 without, so the
        // message centre is at 166.5 or 184.
        const Size frame = popup->getFrame()->getContentSize();
        LxButton* ok = popup->getButtons().at(0);
        const float buttonTop = ok->getPositionY() + ok->getContentSize().height / 2;
        EXPECT_FLOAT_EQ(15 + ok->getContentSize().height / 2, ok->getPositionY());
        EXPECT_FLOAT_EQ(frame.width / 2, ok->getPositionX());
        const float top = frame.height - 7 - (titled ? 35 : 0);
        EXPECT_FLOAT_EQ((buttonTop + top) / 2, popup->getMessageLabel()->getPositionY());
        EXPECT_FLOAT_EQ(frame.width / 2, popup->getMessageLabel()->getPositionX());
        if (titled) {
            EXPECT_FLOAT_EQ(frame.height - 25, popup->getTitleLabel()->getPositionY());
        }
        harness.pressPopupButton("OK");
    }
}

TEST_F(PopupTest, AMessageTooTallForItsSpaceIsDrawnSmallerBetweenTheButtonsAndTheTitle) {
    const std::string longest =
        "List your enemy on the black list.\nReward will be given when revenge succeeds.\n"
        "Do you want to list the opponent on the black list?\nOne more line.\nAnd another one.";
    // The short text is the control: it must keep its full size, while the five-line one has to
    // shrink.
    for (const std::string& message : {std::string("Short"), longest}) {
        SCOPED_TRACE(message);
        layer->showPopupYN(
            "Defeated", message, [] {}, [] {});
        PopupView* popup = harness.topPopup();
        ASSERT_NE(nullptr, popup);
        Label* label = popup->getMessageLabel();
        ASSERT_NE(nullptr, label);
        const Size frame = popup->getFrame()->getContentSize();
        LxButton* yes = popup->getButtons().at(0);
        // The free height runs from the top edge of the buttons to the lower edge of the title
        // band, the same 7 and 35 as in the centring test.
        const float space = frame.height - 7 - 35 - (yes->getPositionY() + yes->getContentSize().height / 2);
        // The content size does not include the label's own scale, so the size on screen is the
        // product of the two. The extra 0.5 below allows for rounding.
        const float drawnHeight = label->getContentSize().height * label->getScaleY();
        EXPECT_LE(drawnHeight, space + 0.5f);
        EXPECT_LE(label->getContentSize().width * label->getScaleX(), frame.width - 60 + 0.5f);
        if (message == "Short")
            EXPECT_FLOAT_EQ(1.0f, label->getScale());
        else
            EXPECT_LT(label->getScale(), 1.0f);
        harness.pressPopupButton("NO");
    }
}

TEST_F(PopupTest, YesAndNoSitSideBySideAndRunTheirOwnCallbacks) {
    std::vector<std::string> ran;
    layer->showPopupYN(
        "Q", "Sure?", [&] { ran.push_back("yes"); }, [&] { ran.push_back("no"); });
    PopupView* popup = harness.topPopup();
    ASSERT_EQ(2u, popup->getButtons().size());
    // The buttons stand 5 either side of the frame's middle. With a frame 400 wide and buttons 120
    // wide the centres are at 135 and 265, and the facing edges at 195 and 205, a gap of 10.
    const float fw = popup->getFrame()->getContentSize().width;
    LxButton* yes = popup->getButtons()[0];
    LxButton* no = popup->getButtons()[1];
    const float bw = yes->getContentSize().width;
    EXPECT_FLOAT_EQ(fw / 2 - bw / 2 - 5, yes->getPositionX());
    EXPECT_FLOAT_EQ(fw / 2 + bw / 2 + 5, no->getPositionX());
    EXPECT_FLOAT_EQ(yes->getPositionY(), no->getPositionY());
    harness.advance(0.5f);
    harness.pressPopupButton("NO");
    layer->showPopupYN(
        "Q", "Sure?", [&] { ran.push_back("yes"); }, [&] { ran.push_back("no"); });
    harness.advance(0.5f);
    harness.pressPopupButton("YES");
    // The first popup was answered with NO and the second with YES, so this order proves that
    // neither button runs the other's callback.
    EXPECT_EQ((std::vector<std::string>{"no", "yes"}), ran);
    EXPECT_TRUE(harness.popups().empty());
}

TEST_F(PopupTest, TheFrameGrowsFromNothingWithASlightOvershoot) {
    layer->showPopup("T", "M", [] {});
    PopupView* popup = harness.topPopup();
    // Read before any frame has run, when the opening animation is still at its start.
    EXPECT_FLOAT_EQ(0, popup->getFrame()->getScale());
    float highest = 0;
    for (int frame = 0; frame < 24; ++frame) {
        harness.frame();
        // The peak has to be kept while the frames run, since the overshoot is gone by the time
        // the scale settles at 1.
        highest = std::max(highest, popup->getFrame()->getScale());
    }
    EXPECT_GT(highest, 1.0f);
    EXPECT_FLOAT_EQ(1.0f, popup->getFrame()->getScale());
}

TEST_F(PopupTest, ACallbackThatOpensAnotherPopupLeavesExactlyOne) {
    bool first = false;
    size_t openDuringCallback = 0;
    layer->showPopup("Warning", "Network Error", TextHAlignment::CENTER, [&] {
        first = true;
        layer->showPopup("Next", "Again", [] {});
        openDuringCallback = harness.popups().size();
    });
    ASSERT_TRUE(harness.pressPopupButton("OK"));
    EXPECT_TRUE(first);
    // The callback runs while its own popup still stands; the old one goes after it returns.
    EXPECT_EQ(2u, openDuringCallback);
    // Closing must remove the popup whose button was pressed, not the one on top, or "Next" would
    // vanish instead of "Warning".
    ASSERT_EQ(1u, harness.popups().size());
    EXPECT_EQ("Next", harness.topPopup()->getTitle());
}

TEST_F(PopupTest, AnAbsentCallbackStillClosesThePopup) {
    // Null is allowed for either callback: the press then just closes the popup.
    layer->showPopupYN("T", "M", nullptr, nullptr);
    ASSERT_TRUE(harness.pressPopupButton("YES"));
    EXPECT_TRUE(harness.popups().empty());
}

TEST_F(PopupTest, TheLatestPopupLiesOnTopAndTakesTheTouch) {
    std::vector<int> closed;
    layer->showPopup("1", "first", [&] { closed.push_back(1); });
    layer->showPopup("2", "second", [&] { closed.push_back(2); });
    // Both popups have the same z-order, so the order in which they were added must decide. This
    // goes through a touch on the button, where the older popup could wrongly take it.
    harness.tap(harness.topPopup()->getButtons().at(0));
    EXPECT_EQ(std::vector<int>{2}, closed);
    ASSERT_EQ(1u, harness.popups().size());
    EXPECT_EQ("1", harness.topPopup()->getTitle());
}

TEST_F(PopupTest, TouchesBehindAPopupOrTheLoadingIndicatorDoNotReachTheScene) {
    const Vec2 corner(20, 20);
    harness.tap(corner);
    // Proves that this corner normally reaches the scene button. Without it, an unchanged count
    // further down would say nothing about blocking.
    ASSERT_EQ(1, layer->sceneTaps);

    layer->showPopup("T", "M", [] {});
    // The tap is still taken, only not by the scene: the result is true while sceneTaps stays at
    // 1.
    EXPECT_TRUE(harness.tap(corner));
    EXPECT_EQ(1, layer->sceneTaps);
    harness.pressPopupButton("OK");

    layer->startLoading();
    EXPECT_TRUE(harness.tap(corner));
    EXPECT_TRUE(harness.tap(harness.centreOf(layer->getRoot())));
    EXPECT_EQ(1, layer->sceneTaps);
    layer->endLoading();
    // The same tap gets through again once loading ends, so the indicator leaves no touch blocker
    // behind.
    harness.tap(corner);
    EXPECT_EQ(2, layer->sceneTaps);
}

TEST_F(PopupTest, LoadingShowsOnceAndEndsQuietly) {
    // Counts the indicators among the root's children, since getLoadingView returns one pointer
    // and could not reveal a duplicate.
    auto indicators = [&] {
        size_t n = 0;
        for (Node* child : layer->getRoot()->getChildren()) n += dynamic_cast<LoadingView*>(child) != nullptr;
        return n;
    };
    layer->startLoading();
    layer->startLoading();
    EXPECT_EQ(1u, indicators());
    ASSERT_NE(nullptr, layer->getLoadingView());
    EXPECT_EQ(CommonLayer::kPopupZOrder, layer->getLoadingView()->getLocalZOrder());
    EXPECT_NE(nullptr, harness.findLabel("Loading"));
    harness.advance(0.1f);
    EXPECT_NE(nullptr, harness.findLabel("Loading."));
    // One end removes the indicator despite two starts: the calls are not counted, so overlapping
    // requests do not each hold it open.
    layer->endLoading();
    EXPECT_EQ(0u, indicators());
    EXPECT_EQ(nullptr, layer->getLoadingView());
    // Ending when nothing is loading does nothing, so callers need not check first.
    layer->endLoading();
    EXPECT_EQ(0u, indicators());
}

TEST_F(PopupTest, TheIndicatorSpinsEightFramesAndCountsItsDots) {
    layer->startLoading();
    CommonView* view = layer->getLoadingView();
    ASSERT_NE(nullptr, view);
    Sprite* spin = nullptr;
    Label* text = nullptr;
    // The parts are told apart by type because the view is reached only as a CommonView here.
    for (Node* child : view->getChildren()) {
        if (auto* label = dynamic_cast<Label*>(child)) {
            text = label;
        } else if (auto* sprite = dynamic_cast<Sprite*>(child)) {
            spin = sprite;
        }
    }
    ASSERT_NE(nullptr, spin);
    ASSERT_NE(nullptr, text);
    const Size size = view->getContentSize();
    EXPECT_EQ(Vec2(size.width / 2, size.height / 2), spin->getPosition());
    EXPECT_EQ("fonts/ChunkFive_outline_33.fnt", text->getBMFontFilePath());
    // Anchored at its left edge, the text keeps its start in place and grows to the right as dots
    // are added. A centred anchor would make it jitter.
    EXPECT_EQ(Vec2(0, 0.5f), text->getAnchorPoint());
    EXPECT_EQ(Color3B::WHITE, text->getColor());
    EXPECT_EQ(Vec2(size.width / 2 - 75, spin->getPositionY() - spin->getContentSize().height / 2 - 20),
              text->getPosition());

    // Frame names count from 1. A frame missing from the cache gives false, so it fails the check
    // and is not passed on as null.
    auto shows = [&](int frame) {
        SpriteFrame* wanted = SpriteFrameCache::getInstance()->getSpriteFrameByName(
            "loading_" + std::to_string(frame) + ".png");
        return wanted && spin->isFrameDisplayed(wanted);
    };
    // Sampled halfway through each step: a frame every 0.2 s, a dot every 0.1 s, both for ever.
    const char* const dots[] = {"Loading", "Loading.", "Loading..", "Loading..."};
    harness.advance(0.05f);
    for (int step = 0; step < 20; ++step) {
        SCOPED_TRACE(step);
        // At step 5, 0.55 s in, 5 / 2 % 8 + 1 gives frame 3 and 5 % 4 gives one dot. At step 16
        // the spin is back at frame 1, so twenty steps cover a full turn and the start of the
        // next.
        EXPECT_TRUE(shows(step / 2 % 8 + 1));
        EXPECT_EQ(dots[step % 4], text->getString());
        harness.advance(0.1f);
    }
}

TEST_F(PopupTest, OnlyAResultWithStatusZeroCountsAsSuccess) {
    struct Case {
        const char* name;
        std::string body;
        bool success;
    };
    // A user packet alone is not enough, nor does one beside a failed result help. Text that is
    // not JSON and an empty body must also come out as failures, without a crash.
    const Case cases[] = {
        {"ok", fixtures::okWithUser().str(), true},
        {"status 1", fixtures::Answer{{"result_packet", "result_failed"}, {"user_packet", "user"}}.str(),
         false},
        {"refused", fixtures::Answer{{"result_packet", "result_refused"}}.str(), false},
        {"no result", fixtures::Answer{{"user_packet", "user"}}.str(), false},
        {"not json", "<html>", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        PacketMap* packets = ResponseParser::parse(0x83, c.body.c_str());
        EXPECT_EQ(c.success, isResponseSuccess(packets)) << c.name;
        delete packets;
    }
    // Null counts as a failure, so callers may pass on a missing map unchecked.
    EXPECT_FALSE(isResponseSuccess(nullptr));
}

TEST_F(PopupTest, TheNetworkErrorNoticeIsCentredAndRunsTheScenesCallback) {
    bool ran = false;
    // The scene supplies only the callback; title, text and alignment come from showNetworkError
    // itself.
    layer->showNetworkError([&] { ran = true; });
    PopupView* popup = harness.topPopup();
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ("Warning", popup->getTitle());
    EXPECT_EQ("Network Error", popup->getMessage());
    EXPECT_EQ(TextHAlignment::CENTER, popup->getAlignment());
    harness.pressPopupButton("OK");
    EXPECT_TRUE(ran);
}
