/*
 * Follows a user reload from the scene layer over HTTP to the stub server and back. The layer
 * sends the current user's id, and its callback either refreshes the status display or leaves a
 * notice on screen. Answers arrive while the harness waits, so a test sets the server's reply
 * first, sends, waits for the answer count to rise and only then looks at the popups and the
 * stored user.
 */
#include <gtest/gtest.h>

#include "Classes/Common/NetworkError.h"
#include "Classes/Common/PopupView.h"
#include "Classes/Common/SceneLayer.h"
#include "Classes/Protocol/RequestEnvelope.h"
#include "Classes/Protocol/UserPacket.h"
#include "Classes/StaticVars.h"
#include "engine/scene/Scene.h"
#include "tests/support/Fixtures.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/StubServer.h"

using namespace engine;

namespace {

// A scene layer that reloads the user the way every scene does.
class ReloadLayer : public SceneLayerOf<ReloadLayer> {
public:
    void initMainView() {}
    // The answer is counted before it is judged, so waiting on answers also ends for failures.
    // When acceptResponse returns false the callback stops without refreshing, and errorsClosed
    // rises only once the notice is closed.
    void requestReload() {
        RequestEnvelope::send(Endpoint::kUserReload, {StaticVars::s_userPacket->user_id}, this,
                              [this](const Response& response) {
                                  ++answers;
                                  if (!acceptResponse(this, response, [this] { ++errorsClosed; })) return;
                                  refreshStatus();
                              });
    }
    int answers = 0;
    int errorsClosed = 0;
};

class RequestFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SceneHarness::loadCommonSheets());
        ASSERT_TRUE(server.start());
        harness.useServer(server);
        // The user must be in place before a request, which reads its id through s_userPacket.
        // Only the id is set: the failure test relies on coins still being 0.
        UserPacket* user = UserPacket::create();
        user->user_id = 42;
        StaticVars::replace(StaticVars::s_userPacket, user);
        Scene* scene = Scene::create();
        layer = ReloadLayer::create();
        scene->addChild(layer);
        harness.runScene(scene);
    }
    // Members are destroyed in reverse order, so the harness goes first and the server outlives
    // the client side that talks to it.
    StubServer server;
    SceneHarness harness;
    ReloadLayer* layer = nullptr;
};

}  // namespace

TEST_F(RequestFlowTest, ARequestShowsTheIndicatorUntilItsAnswerArrives) {
    server.reply("user/reload", fixtures::okWithUser().set("user_packet.coins", 777).str());
    layer->requestReload();
    // The indicator is up as soon as the send returns, before any frame has run.
    EXPECT_NE(nullptr, layer->getLoadingView());
    ASSERT_TRUE(harness.waitFor([&] { return layer->answers == 1; }));
    EXPECT_EQ(nullptr, layer->getLoadingView());
    EXPECT_TRUE(harness.popups().empty());
    ASSERT_NE(nullptr, StaticVars::s_userPacket);
    // The value comes from the stub's answer, which shows that the parsed packet reached the
    // shared user.
    EXPECT_EQ(777, StaticVars::s_userPacket->coins);

    auto seen = server.requestsTo("user/reload");
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ("user_data", seen[0].field);
    EXPECT_EQ(std::vector<std::string>{"42"}, seen[0].fields);
}

TEST_F(RequestFlowTest, EveryKindOfFailureEndsInTheNetworkErrorNotice) {
    struct Case {
        const char* name;
        int status;
        std::string body;
    };
    // The server error carries a perfectly good body, so the status code alone must make it fail.
    // The others arrive with 200 and fail on their content.
    const Case cases[] = {
        {"status 1", 200,
         fixtures::Answer{{"result_packet", "result_failed"}, {"user_packet", "user"}}.str()},
        {"server error", 500, fixtures::okWithUser().str()},
        {"not json", 200, "<html></html>"},
        {"no result", 200, fixtures::Answer{{"user_packet", "user"}}.str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.replyStatus("user/reload", c.status, c.body);
        // The layer is shared by the cases and its counters keep rising, so each case compares
        // with the value it started from.
        int before = layer->answers;
        layer->requestReload();
        ASSERT_TRUE(harness.waitFor([&] { return layer->answers == before + 1; }));
        EXPECT_EQ(nullptr, layer->getLoadingView());
        // A failed answer must leave the stored user alone, even in the cases whose body holds a
        // user packet.
        EXPECT_EQ(42, StaticVars::s_userPacket->user_id);
        EXPECT_EQ(0, StaticVars::s_userPacket->coins);
        PopupView* popup = harness.topPopup();
        ASSERT_NE(nullptr, popup);
        EXPECT_EQ("Warning", popup->getTitle());
        EXPECT_EQ("Network Error", popup->getMessage());
        int closed = layer->errorsClosed;
        ASSERT_TRUE(harness.pressPopupButton("OK"));
        EXPECT_EQ(closed + 1, layer->errorsClosed);
        // With the notice gone, the next case's topPopup can only find its own.
        EXPECT_TRUE(harness.popups().empty());
    }
}
