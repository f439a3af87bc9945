// The opening story: its timeline, "Skip", and the setting that keeps it from showing again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/AppDelegate.h"
#include "Classes/CommonView.h"
#include "Classes/Scenes/IntroScene.h"
#include "Classes/Scenes/LoadingScene.h"
#include "Classes/Scenes/LobbyScene.h"
#include "Classes/StaticVars.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/ui/LxButton.h"
#include "tests/login/LoginStage.h"

namespace {

// The labels are looked up by these texts, so they have to match the story's wording letter for
// letter, spelling included. The position in the list is the caption index used by the timeline
// cases.
const char* const kCaptions[] = {
    "It was all the wizards' dream to breed the mightiest Dragon for their career sake to become Grand "
    "Wizard.",
    "However things were never have gone right, as all the dragon flee away whenever the wizards try to keep "
    "them.",
    "Now, this wizard with full of talent and curiousity have cast the ancient spell to summon the dragon.",
    "BUT..",
    "The casted spell somehow did work but brought the wizard into the most insane situation.",
    "The wizard has summoned himself to a world of the Dragon!",
    "The Wizard has found misterious egg",
    "Now the wizard has to solve this enigma and set for the journey with a misterious egg.",
};

// The story on the stage, with the virtual time since it started.
struct StoryStage {
    LoginStage stage;
    IntroScene* intro = nullptr;
    // Seconds of story already played, kept so that tests can name absolute times.
    float elapsed = 0;

    StoryStage() {
        // The sheets the loading scene would have loaded, for the lobby that follows.
        SceneHarness::loadCommonSheets();
        stage.harness.runScene(IntroScene::scene());
        intro = stage.settled<IntroScene>();
        // Bringing the scene on stage has already used one frame, so the clock does not start at
        // zero.
        elapsed = engine::Director::kFrameSeconds;
    }
    // Plays only the difference to the time already reached: advanceTo(4) followed by
    // advanceTo(10) runs six more seconds. The times therefore have to rise within a test.
    void advanceTo(float seconds) {
        stage.harness.advance(seconds - elapsed);
        elapsed = seconds;
    }
    // Opacity of every caption label on screen, by caption index; -1 for one not there.
    std::vector<int> captionOpacities() const {
        std::vector<int> opacities;
        for (const char* text : kCaptions) {
            engine::Label* label = stage.harness.findLabel(text);
            opacities.push_back(label ? label->getOpacity() : -1);
        }
        return opacities;
    }
    // The backgrounds still on screen, in the order they were added.
    std::vector<engine::Node*> backgrounds() const {
        std::vector<engine::Node*> found;
        for (engine::Node* child : intro->getMainView()->getChildren()) {
            // The z order is what tells the backgrounds from their siblings: the frame stands at 3
            // and the "Skip" button at 4.
            if (child->getLocalZOrder() == 2) found.push_back(child);
        }
        return found;
    }
};

// How often the running scene changes while the frames of the given time run.
int sceneChangesDuring(SceneHarness& harness, float seconds) {
    int changes = 0;
    // The pointer is only compared, never followed, so it does not matter that the scene may be
    // gone by the next frame.
    engine::Scene* last = harness.runningScene();
    // Steps frame by frame at 60 frames a second, so 2.0 seconds are 120 looks at the running
    // scene. A fade counts as a change of its own, since it runs as a scene.
    for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
        harness.frame();
        if (harness.runningScene() != last) ++changes;
        last = harness.runningScene();
    }
    return changes;
}

bool storedFirstTime() {
    // Dropping the settings object forces a read from the file, so a value that was set but never
    // written out is not seen. A missing key reads as true, meaning the story has not been marked
    // as seen.
    engine::UserDefault::destroyInstance();
    return engine::UserDefault::getInstance()->getBoolForKey("firsttime", true);
}

}  // namespace

TEST(IntroStory, TheFrameBackgroundsCaptionAndSkipStandWhereTheyShould) {
    StoryStage story;
    ASSERT_NE(story.intro, nullptr);
    CommonView* view = story.intro->getMainView();
    ASSERT_NE(view, nullptr);
    const float w = view->getContentSize().width;
    const float h = view->getContentSize().height;
    engine::Sprite* frame = pictureChild(view, "intro_main.png");
    ASSERT_NE(frame, nullptr);
    const float frameHeight = frame->getContentSize().height;
    LxButton* skip = story.intro->getSkipButton();
    ASSERT_NE(skip, nullptr);
    engine::Label* skipCaption = story.stage.harness.findLabel("Skip", skip);
    engine::Label* caption = story.stage.harness.findLabel(kCaptions[0]);
    ASSERT_TRUE(skipCaption && caption);

    // Each row gives a name, the node, its position in its parent, its anchor point and its z
    // order. Backgrounds 1 and 3 hang by their top edge from the top of the frame; background 2
    // stands with its bottom edge 100 above the frame's lower edge. The frame's higher z order
    // draws it over them. The "Skip" caption at (100, 30) is the centre of the 200 by 60 button.
    expectPlacements({
        {"frame", frame, {w / 2, h / 2}, {0.5f, 0.5f}, 3},
        {"background 1",
         pictureChild(view, "intro_bg_1.jpg"),
         {w / 2, h / 2 + frameHeight / 2},
         {0.5f, 1},
         2},
        {"background 2",
         pictureChild(view, "intro_bg_2.jpg"),
         {w / 2, h / 2 - frameHeight / 2 + 100},
         {0.5f, 0},
         2},
        {"background 3",
         pictureChild(view, "intro_bg_3.jpg"),
         {w / 2, h / 2 + frameHeight / 2},
         {0.5f, 1},
         2},
        {"caption", caption, {frame->getContentSize().width / 2, 166}, {0.5f, 0.5f}, 0},
        {"Skip", skip, {462 + w / 2, h / 2 - 260}, {0.5f, 0.5f}, 4},
        {"Skip caption", skipCaption, {100, 30}, {0.5f, 0.5f}, 0},
    });
    EXPECT_EQ(caption->getParent(), frame);
    EXPECT_TRUE(endsWith(caption->getBMFontFilePath(), "fonts/ChunkFive_outline_30.fnt"));
    EXPECT_EQ(caption->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
    EXPECT_NEAR(caption->getMaxLineWidth(), 877, 0.01);
    EXPECT_EQ(skip->getContentSize(), engine::Size(200, 60));
    EXPECT_EQ(skip->getButtonType(), kButtonTypeTint);
    EXPECT_TRUE(endsWith(skipCaption->getTTFFontFilePath(), "fonts/Chunkfive.otf"));
    EXPECT_EQ(skipCaption->getSystemFontSize(), 30);
    EXPECT_EQ(skipCaption->getTextColor(), engine::Color4B(59, 32, 18, 255));
}

TEST(IntroStory, CaptionsAndBackgroundsFollowTheTimeline) {
    struct Case {
        float time;
        int shownCaption;  // the one caption fully shown; the others are absent or still transparent
        // One entry for each background still on screen, so the list gets shorter as they are
        // removed.
        std::vector<int> backgroundOpacities;
    };
    // At 18 seconds all three backgrounds are there and only the first is visible. By 24 the first
    // has been removed, so {255, 0} is the second and third; by 37 only the third is left.
    const Case cases[] = {
        {4, 0, {255, 0, 0}}, {10, 1, {255, 0, 0}}, {18, 2, {255, 0, 0}}, {24, 3, {255, 0}},
        {30, 4, {255, 0}},   {37, 5, {255}},       {44, 6, {255}},       {50, 7, {255}},
    };
    StoryStage story;
    ASSERT_NE(story.intro, nullptr);
    // Read while all three backgrounds are present, so the third is at index 2. After the other
    // two have gone it is at index 0, as in the last checks.
    const float thirdStartY = story.backgrounds().at(2)->getPositionY();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        story.advanceTo(c.time);
        std::vector<int> opacities = story.captionOpacities();
        for (int i = 0; i < static_cast<int>(opacities.size()); ++i) {
            if (i == c.shownCaption) {
                EXPECT_EQ(opacities[i], 255) << kCaptions[i];
            } else {
                // Covers both ways of not being shown: 0 for a transparent label and -1 for one
                // that is not there.
                EXPECT_LE(opacities[i], 0) << kCaptions[i];
            }
        }
        std::vector<int> backgrounds;
        for (engine::Node* background : story.backgrounds()) backgrounds.push_back(background->getOpacity());
        EXPECT_EQ(backgrounds, c.backgroundOpacities);
    }
    // The third background has risen its full way and stays.
    story.advanceTo(53);
    ASSERT_EQ(story.backgrounds().size(), 1u);
    // The height is compared with the one at the start, so the 850 is the whole rise and not just
    // its last part.
    EXPECT_NEAR(story.backgrounds().at(0)->getPositionY(), thirdStartY + 850, 0.01);
    EXPECT_NE(story.stage.harness.findLabel(kCaptions[7]), nullptr);
}

TEST(IntroStory, TheFirstTwoBackgroundsDriftTheirWholeWayThenFadeAndGo) {
    struct Case {
        const char* file;
        float moveEnds;  // seconds from the start
        // The change in height over the whole move: the first background goes up by 900, the
        // second down by 800.
        float rise;
    };
    const Case cases[] = {
        {"intro_bg_1.jpg", 21.5f, 900},
        {"intro_bg_2.jpg", 32.5f, -800},
    };
    StoryStage story;
    ASSERT_NE(story.intro, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The reference keeps the sprite alive after the story removes it, so its parent can still
        // be asked for at the end.
        engine::RefPtr<engine::Sprite> background(pictureChild(story.intro->getMainView(), c.file));
        ASSERT_NE(background.get(), nullptr);
        // For the second background this is read at 22.55 seconds, after the first case has
        // finished, so the check also relies on that background not having moved before then.
        const float startY = background->getPositionY();
        // Three frames past the end of the move, enough for the last step to be applied. The fade
        // may have begun by now, which is why the opacity is only required to be above 200.
        story.advanceTo(c.moveEnds + 0.05f);
        EXPECT_NEAR(background->getPositionY(), startY + c.rise, 0.01);
        EXPECT_GT(background->getOpacity(), 200);
        // A second later the fade is over and the background has left its parent. The times of
        // both cases rise, 21.55, 22.55, 32.55 and 33.55, so one story can serve both.
        story.advanceTo(c.moveEnds + 1.05f);
        EXPECT_EQ(background->getParent(), nullptr);
    }
}

TEST(IntroStory, TheLobbyFollowsTheEndOfTheStoryAndTheStoryIsMarkedSeen) {
    StoryStage story;
    ASSERT_NE(story.intro, nullptr);
    // The two times bracket the end of the story: at 53.3 seconds it is still running and
    // unmarked, at 53.6 it has given way to the next scene.
    story.advanceTo(53.3f);
    EXPECT_EQ(story.stage.settled<IntroScene>(), story.intro);
    EXPECT_TRUE(storedFirstTime());

    story.advanceTo(53.6f);
    EXPECT_EQ(story.stage.settled<IntroScene>(), nullptr);
    ASSERT_TRUE(story.stage.waitForScene<LobbyScene>());
    // Checked only with the lobby on stage, since the mark is not promised any earlier.
    EXPECT_FALSE(storedFirstTime());
    // The switch itself keeps its value until the next launch.
    EXPECT_TRUE(StaticVars::s_isFirstTime);
}

TEST(IntroStory, SkipPressedTwiceQuicklyChangesTheSceneOnce) {
    StoryStage story;
    ASSERT_NE(story.intro, nullptr);
    story.advanceTo(5);
    LxButton* skip = story.intro->getSkipButton();
    ASSERT_NE(skip, nullptr);
    EXPECT_NE(story.stage.harness.findLabel("Skip", skip), nullptr);
    // The point is taken before the first press and used for both, so the second lands on the same
    // spot.
    const engine::Vec2 at = SceneHarness::centreOf(skip);
    SceneHarness& harness = story.stage.harness;

    // Both presses land before the next frame; only the first may build the way to the lobby.
    const long before = engine::Ref::liveCount();
    harness.touchDown(at);
    harness.touchUp(at);
    const long afterFirst = engine::Ref::liveCount();
    // The first press disables the button at once, without waiting for a frame, which is what
    // stops the second.
    EXPECT_FALSE(skip->isEnable());
    harness.touchDown(at);
    harness.touchUp(at);
    const long afterSecond = engine::Ref::liveCount();
    EXPECT_GT(afterFirst - before, afterSecond - afterFirst);
    // The press alone stores nothing; the mark comes later, on the way to the lobby.
    EXPECT_FALSE(storedFirstTime());

    EXPECT_EQ(sceneChangesDuring(harness, 2.0f), 2);  // into the fade, then the lobby
    EXPECT_NE(story.stage.settled<LobbyScene>(), nullptr);
}

TEST(IntroStory, SkipJustBeforeTheEndChangesTheSceneOnce) {
    StoryStage story;
    ASSERT_NE(story.intro, nullptr);
    // The story's own end is less than half a second away, so the fade started by this press is
    // still running when it comes.
    story.advanceTo(53.2f);
    const engine::Vec2 at = SceneHarness::centreOf(story.intro->getSkipButton());
    story.stage.harness.touchDown(at);
    story.stage.harness.touchUp(at);

    // The story's own end falls inside the fade and must not start a second one.
    EXPECT_EQ(sceneChangesDuring(story.stage.harness, 3.0f), 2);
    EXPECT_NE(story.stage.settled<LobbyScene>(), nullptr);
}

TEST(IntroStory, AfterTheStoryANewLaunchGoesStraightToTheLogin) {
    {
        // The inner block ends the first stage, with its scene, before the second stage is built.
        StoryStage story;
        ASSERT_NE(story.intro, nullptr);
        story.advanceTo(2);
        ASSERT_TRUE(story.stage.harness.tap(story.intro->getSkipButton()));
        ASSERT_TRUE(story.stage.waitForScene<LobbyScene>());
    }
    LoginStage stage(true);
    // The launch has to read the mark from the file and not from settings still held in memory.
    engine::UserDefault::destroyInstance();
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_FALSE(StaticVars::s_isFirstTime);

    // A returning player without a reward: the reload, not the story.
    ASSERT_TRUE(stage.waitForScene<LobbyScene>());
    // One reload request shows that the lobby was reached through the login, as a returning player
    // reaches it.
    EXPECT_EQ(stage.server.count("user/reload"), 1u);
}
