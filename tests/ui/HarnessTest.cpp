/*
 * Exercises the test helpers themselves against real client code. One test sends HTTP posts to the
 * stub server, looks at what the server recorded and feeds the answer to the client's own parser.
 * Another changes fixture values and parses the resulting text. The last calls the bridge's static
 * methods and plays the host's part by hand: a call leaves a pending entry, the test answers it,
 * and the next frame delivers the callback.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include "Classes/CommonUtil.h"
#include "Classes/Protocol/ResponseParser.h"
#include "Classes/Protocol/UserPacket.h"
#include "bridge/VrkLibController.h"
#include "tests/support/Fixtures.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/StubServer.h"

TEST(HarnessTest, TheStubServerSeesTheDecipheredFieldsAndAnswersPerEndpoint) {
    StubServer server;
    ASSERT_TRUE(server.start());
    // Builds the reply from the request: the first deciphered field, "123", becomes the user id in
    // the answer. The id check at the end therefore covers the way in and the way back.
    server.on("user/reload", [](const StubRequest& request) {
        return StubReply{
            200, fixtures::okWithUser().set("user_packet.user_id", std::stol(request.fields[0])).str()};
    });
    CommonUtil util;
    httplib::Client client("127.0.0.1", server.port());
    // The double colon separates fields, so "123::a b" must arrive as "123" and "a b". The space
    // shows that a blank inside a field does not split it.
    auto answer = client.Post("/OrvantaTCG/user/reload", "user_data=" + util.encryptParams("123::a b"),
                              "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer);
    EXPECT_EQ(200, answer->status);
    auto plain = client.Post("/OrvantaTCG/check/checkEvent", "bundle_id=com.kestrum.orvanta",
                             "application/x-www-form-urlencoded");
    ASSERT_TRUE(plain);
    // Nothing was registered for this endpoint, hence the 404. The request is still recorded,
    // which the checks on the event list below depend on.
    EXPECT_EQ(404, plain->status);

    auto seen = server.requestsTo("user/reload");
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ("user_data", seen[0].field);
    EXPECT_TRUE(seen[0].enciphered);
    EXPECT_EQ("123::a b", seen[0].payload);
    EXPECT_EQ((std::vector<std::string>{"123", "a b"}), seen[0].fields);
    auto event = server.requestsTo("check/checkEvent");
    ASSERT_EQ(1u, event.size());
    EXPECT_FALSE(event[0].enciphered);
    EXPECT_EQ("com.kestrum.orvanta", event[0].payload);

    // The answer reads back through the client's parser with the overridden id.
    PacketMap* packets = ResponseParser::parse(0x83, answer->body.c_str());
    auto* user = packetAt<UserPacket>(packets, "USER_PACKET");
    ASSERT_NE(nullptr, user);
    EXPECT_EQ(123, user->user_id);
    EXPECT_EQ("Tester", user->user_name);
    // The map is the test's to delete, and only after the last read through user.
    delete packets;
}

TEST(HarnessTest, OverridesKeepTheKindOfValueTheFixtureHas) {
    // Both numbers are passed as integers, but the fixture decides how they are written:
    // energy_time stays a quoted string and news_count a bare number. The parser must read both
    // back as numbers.
    std::string body = fixtures::okWithUser()
                           .set("user_packet.energy_time", 301)
                           .set("user_packet.news_count", 4)
                           .set("user_packet.user_name", "Other")
                           .str();
    EXPECT_NE(std::string::npos, body.find("\"energy_time\":\"301\""));
    EXPECT_NE(std::string::npos, body.find("\"news_count\":4"));
    PacketMap* packets = ResponseParser::parse(0x83, body.c_str());
    auto* user = packetAt<UserPacket>(packets, "USER_PACKET");
    ASSERT_NE(nullptr, user);
    EXPECT_EQ(301, user->energy_time);
    EXPECT_EQ(4, user->news_count);
    EXPECT_EQ("Other", user->user_name);
    delete packets;
    // An unknown fixture name yields an empty string, not an error, so a mistyped name shows up
    // only later, as an empty body.
    EXPECT_EQ("", fixtures::load("no_such_fixture"));
}

TEST(HarnessTest, TheScriptedHostAnswersTheBridgeAndWaitsForTheTestOnAlertsAndPurchases) {
    SceneHarness harness;
    ScriptedHost* host = harness.host();
    ASSERT_NE(nullptr, host);
    host->deviceId = "device-7";
    EXPECT_EQ("device-7", VrkLibController::getDeviceID());
    EXPECT_EQ(1u, host->count("getDeviceID"));

    std::vector<std::string> ran;
    // Each callback belongs to the button text beside it: the first lambda goes with the empty
    // text, the second with "OK". Recording names in ran shows which of them was called.
    VrkLibController::showAlert(
        "Reward", "You've got rewards", "", [&] { ran.push_back("first"); }, "OK",
        [&] { ran.push_back("OK"); });
    ASSERT_EQ(1u, host->pendingAlerts().size());
    EXPECT_EQ("Reward", host->pendingAlerts()[0].title);
    // A text that is on no button is refused and leaves the alert pending, so the "OK" press after
    // it still finds it.
    EXPECT_FALSE(host->pressAlertButton("Cancel"));
    ASSERT_TRUE(host->pressAlertButton("OK"));
    EXPECT_TRUE(ran.empty());  // the host's answer runs on the engine thread, at the next frame
    harness.frame();
    EXPECT_EQ(std::vector<std::string>{"OK"}, ran);
    EXPECT_TRUE(host->pendingAlerts().empty());

    std::string answer;
    VrkLibController::purchase("com.kestrum.orvanta.iap.gem", 42,
                               [&](const std::string& text) { answer = text; });
    ASSERT_EQ(1u, host->pendingPurchases().size());
    EXPECT_EQ(42, host->pendingPurchases()[0].userId);
    // As with the alert, answering only queues the text. The callback fills answer during the
    // frame that follows.
    ASSERT_TRUE(host->answerPurchase("error"));
    harness.frame();
    EXPECT_EQ("error", answer);
    // The one purchase has been answered, so there is nothing left to take a second answer.
    EXPECT_FALSE(host->answerPurchase("again"));
}
