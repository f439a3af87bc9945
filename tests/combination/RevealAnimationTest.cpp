// The one reveal timeline with the summon's and the enhance's art.
#include <gtest/gtest.h>

#include "Classes/Common/RevealAnimation.h"
#include "Classes/CommonView.h"
#include "engine/audio/recording/RecordingAudioEngine.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/support/SceneHarness.h"

using namespace engine;

namespace {

// Plays a reveal on a bare CommonView and advances the harness clock to moments just before and
// after each change. The reveal's parts are found by type among the view's direct children, so the
// helpers depend on how playReveal nests its layers.
class RevealTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SceneHarness::loadCommonSheets());
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("e_com.plist"));
        Scene* scene = Scene::create();
        view = CommonView::create();
        scene->addChild(view);
        harness.runScene(scene);
    }
    int whiteLayers() const {
        int count = 0;
        for (Node* child : view->getChildren())
            if (dynamic_cast<LayerColor*>(child)) ++count;
        return count;
    }
    Layer* pictureLayer() const {
        // A LayerColor is ruled out first, or a flash could be taken for the picture.
        for (Node* child : view->getChildren())
            if (!dynamic_cast<LayerColor*>(child) && dynamic_cast<Layer*>(child))
                return static_cast<Layer*>(child);
        return nullptr;
    }
    std::vector<std::string> effects() const {
        std::vector<std::string> out;
        for (const auto& call : harness.audio()->calls()) {
            if (call.kind != RecordingAudioEngine::Kind::kPlayEffect) continue;
            // The path must contain "sound/": with no match, substr would get npos and throw.
            out.push_back(call.path.substr(call.path.rfind("sound/")));
        }
        return out;
    }

    SceneHarness harness;
    // Owned by the scene it was added to, not by the fixture.
    CommonView* view = nullptr;
};

TEST_F(RevealTest, theEnhanceRowKeepsItsPictureAtTheBottomOnceTheFlashIsWhite) {
    playReveal(view, view->getCommonUtil(), kEnhanceReveal);
    EXPECT_EQ(harness.audio()->count(RecordingAudioEngine::Kind::kPauseMusic), 1);
    harness.advance(4.1f);  // risen and settled: the burst
    EXPECT_EQ(whiteLayers(), 1);
    ASSERT_NE(pictureLayer(), nullptr);
    EXPECT_EQ(pictureLayer()->getLocalZOrder(), 1);
    // 4.1 + 1.8 = 5.9 s, just past the moment the flash turns white. By then the white layer is
    // gone and the picture has dropped from z-order 1 to 0.
    harness.advance(1.8f);  // the flash is white at 5.8 s
    EXPECT_EQ(whiteLayers(), 0);
    ASSERT_NE(pictureLayer(), nullptr);
    EXPECT_EQ(pictureLayer()->getLocalZOrder(), 0);
    EXPECT_EQ(pictureLayer()->getChildren().size(), 2u);  // the picture and its particles, nothing more
    EXPECT_EQ(effects(),
              (std::vector<std::string>{"sound/enhance.mp3", "sound/summon.mp3", "sound/woosh.mp3"}));
}

TEST_F(RevealTest, theSummonRowTakesItselfAwayAfterSixPointNineSeconds) {
    RevealArt art = kSummonReveal;
    // The copy gets a woosh of its own, so that its moment can be pinned between 4.9 s, with two
    // effects played, and 5.1 s, with three.
    art.wooshSound = "sound/woosh.mp3";
    playReveal(view, view->getCommonUtil(), art);
    harness.advance(4.9f);
    EXPECT_EQ(effects(), (std::vector<std::string>{"sound/enhance.mp3", "sound/summon.mp3"}));
    harness.advance(0.2f);  // the woosh a second after the burst
    EXPECT_EQ(effects().size(), 3u);
    // Now at 6.8 s, the last look before the end; the next step reaches 7.0 s, so the removal is
    // bracketed between them.
    harness.advance(1.7f);
    EXPECT_NE(pictureLayer(), nullptr);
    harness.advance(0.2f);
    EXPECT_EQ(pictureLayer(), nullptr);
    EXPECT_EQ(whiteLayers(), 0);
}

}  // namespace
