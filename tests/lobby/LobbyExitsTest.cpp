// The lobby's ways into the summon scene and the arena, each with the fade.
#include "Classes/Scenes/ArenaScene.h"
#include "Classes/Scenes/SummonScene.h"
#include "engine/core/Director.h"
#include "engine/core/TransitionScene.h"
#include "tests/lobby/LobbyStage.h"
#include "tests/support/Fixtures.h"

using namespace engine;

// Each round opens the lobby afresh, taps one button and checks three stages: no popup, a running
// transition, then the expected layer.
TEST_F(LobbyTest, TheSummonButtonAndAnOpenArenaFadeIntoTheirScenes) {
    struct Case {
        const char* name;
        int button;
        // A plain function pointer is enough because the lambdas below capture nothing.
        bool (*isNext)(Node* layer);
    };
    const Case cases[] = {
        {"summon", LobbyScene::kTagSummonButton,
         [](Node* l) { return dynamic_cast<SummonScene*>(l) != nullptr; }},
        {"arena", LobbyScene::kTagArenaButton,
         [](Node* l) { return dynamic_cast<ArenaScene*>(l) != nullptr; }},
    };
    server.reply("user/reload", fixtures::okWithUser().str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setUser(10, 5);
        setCards({{1, 1, 100}});
        openAndSettle();
        ASSERT_TRUE(harness.tap(mainButton(c.button)));
        // A popup would mean that the lobby refused the tap, so this separates a refusal from a
        // missing fade.
        EXPECT_EQ(popupText(), "");
        EXPECT_NE(dynamic_cast<TransitionScene*>(Director::getInstance()->getRunningScene()), nullptr);
        // Long enough for the transition to end; before that, the running scene would still be the
        // transition and not the target.
        harness.advance(0.6f);
        Scene* running = harness.runningScene();
        ASSERT_NE(running, nullptr);
        ASSERT_FALSE(running->getChildren().empty());
        EXPECT_TRUE(c.isNext(running->getChildren().at(0)));
        // Settles open requests so that they do not run into the next round.
        drainRequests();
    }
}

TEST_F(LobbyTest, TheSummonSceneAndTheArenaGoBackToTheLobbyWithTheFade) {
    struct Case {
        const char* name;
        Scene* (*scene)();
        // The back button is a child of the main view, so two tags are needed to reach it.
        int mainViewTag, backTag;
    };
    const Case cases[] = {
        {"summon", [] { return SummonScene::scene(); }, SummonScene::kTagMainView,
         SummonScene::kTagBackButton},
        {"arena", [] { return ArenaScene::scene(); }, ArenaScene::kTagMainView, ArenaScene::kTagBackButton},
    };
    server.reply("user/reload", fixtures::okWithUser().str());
    server.reply("tournament/get_arena_list", fixtures::okWithUser().str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setUser(10, 5);
        setCards({{1, 1, 100}});
        // The scene is started directly, without passing through the lobby, so a lobby found at
        // the end was created by the back button.
        harness.runScene(c.scene());
        drainRequests();
        Node* layer = harness.runningScene()->getChildren().at(0);
        Node* mainView = layer->getChildByTag(c.mainViewTag);
        ASSERT_NE(mainView, nullptr);
        ASSERT_TRUE(harness.tap(mainView->getChildByTag(c.backTag)));
        EXPECT_NE(dynamic_cast<TransitionScene*>(Director::getInstance()->getRunningScene()), nullptr);
        harness.runTransition();
        ASSERT_NE(lobby(), nullptr);
        drainRequests();
    }
}
