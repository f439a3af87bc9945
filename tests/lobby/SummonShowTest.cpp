#include <memory>

#include "Classes/CommonView.h"
#include "Classes/Lobby/SummonShow.h"
#include "engine/audio/recording/RecordingAudioEngine.h"
#include "tests/lobby/LobbyStage.h"

using namespace engine;

namespace {

using Kind = RecordingAudioEngine::Kind;

// The summon show as another screen styles it: an extra sound, the view kept under the popups.
class SummonShowTest : public LobbyTest {
protected:
    static constexpr int kViewTag = 901;
    static constexpr int kPopupTag = 902;

    // The effects played since the show began, by file name.
    std::vector<std::string> effects() const {
        std::vector<std::string> played;
        for (const auto& call : harness.audio()->calls()) {
            if (call.kind != Kind::kPlayEffect) continue;
            played.push_back(call.path.substr(call.path.find("sound/")));
        }
        return played;
    }

    // Declared after the harness, so it goes first: no action still holds it when it dies.
    std::unique_ptr<SummonShow> show;
};

TEST_F(SummonShowTest, AStyledShowKeepsItsViewAndEndsAfterTheLastOk) {
    setUser(30, 5);
    setCards({{1, 1, 100}});
    LobbyScene* scene = openAndSettle();
    SummonStyle style;
    style.wooshSound = "sound/woosh.mp3";
    style.closeViewAtFirstCard = false;
    style.popupTag = kPopupTag;
    show = std::make_unique<SummonShow>(scene, style);
    CommonView* view = CommonView::create();
    scene->addChild(view, 1, kViewTag);
    Vector<DragonPacket*> cards{cardOf({5, 0, 300}), cardOf({6, 0, 400})};
    int ended = 0;
    harness.audio()->clear();
    show->play(view, cards, [&ended] { ++ended; });
    EXPECT_EQ(1, harness.audio()->count(Kind::kPauseMusic));

    harness.advance(5.1f);
    EXPECT_EQ((std::vector<std::string>{"sound/enhance.mp3", "sound/summon.mp3", "sound/woosh.mp3"}),
              effects());
    harness.advance(1.7f);
    EXPECT_EQ(nullptr, scene->getChildByTag(kPopupTag));
    harness.advance(0.2f);
    ASSERT_NE(nullptr, scene->getChildByTag(kPopupTag));
    EXPECT_NE(nullptr, scene->getChildByTag(kViewTag));
    EXPECT_NE(nullptr, harness.findLabel("300"));

    harness.advance(0.4f);
    ASSERT_TRUE(tapLabel("OK"));
    EXPECT_NE(nullptr, harness.findLabel("400"));
    harness.advance(0.4f);
    ASSERT_TRUE(tapLabel("OK"));
    EXPECT_EQ(nullptr, scene->getChildByTag(kPopupTag));
    harness.advance(0.25f);
    EXPECT_EQ(0, ended);
    EXPECT_EQ(0, harness.audio()->count(Kind::kResumeMusic));
    harness.advance(0.1f);
    EXPECT_EQ(1, ended);
    EXPECT_EQ(1, harness.audio()->count(Kind::kResumeMusic));
    // The end step is the caller's: the view is still there for it to take away.
    EXPECT_NE(nullptr, scene->getChildByTag(kViewTag));
}

}  // namespace
