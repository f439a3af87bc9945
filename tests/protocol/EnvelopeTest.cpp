// The endpoint catalogue, request building, the common response step, and a round trip over real HTTP.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Classes/CommonUtil.h"
#include "Classes/Config.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Protocol/RequestEnvelope.h"
#include "Classes/StaticVars.h"
#include "bridge/VrkLibController.h"
#include "bridge/desktop/DesktopHost.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "libs/LxLib/crypto/EncryptUtil.h"
#include "libs/LxLib/network/LxURLRequest.h"

namespace {

// Dereferences the lookup without a check, so a test may pass only ids that have a catalogue row.
// Endpoint::kCount has none and would yield a null pointer here.
const EndpointInfo& info(Endpoint id) {
    return *endpointInfo(id);
}

// Undoes the two layers of a form value in reverse order: Decrypt turns the hex digits back into
// base64 text, and base64_decode turns that into the payload. For the payload "123" the text in
// between is "MTIz".
std::string decipher(const std::string& hex) {
    return EncryptUtil::base64_decode(EncryptUtil::Decrypt(hex));
}

// Every request of the game as the server must see it: path, server, form field, payload format, strip,
// timeout and the flags its answer is read with.
struct CatalogueRow {
    // A format string whose %s takes the server's base URL. The setBadgeCount row has no %s, yet
    // its finished URL starts with the game base like the others.
    const char* path;
    // 'G' stands for Server::kGame; the catalogue test writes 'P' for any other value.
    char server;
    // The text in front of the value in the body. Some rows end in %s and some in "=", and the
    // tests keep that difference, although the finished body of getGameList still starts with a
    // plain "gameListInfo=".
    const char* field;
    const char* format;
    // True where spaces are taken out of the payload before enciphering, so "dev id" goes out as
    // "devid".
    bool strip;
    int timeout;
    // Compared bit for bit with parseFlags. Rows with 0, such as setUserGame, have answers that
    // are not read, so any non-empty body counts as success.
    int flags;
};
// The rows carry no endpoint id and are compared as an unordered collection, so their order is
// free but their number is not: user/reload stands here three times, twice with identical values.
// Constants inside a format, such as the 10 in "%d::10", are sent as they are and take no field
// from the caller.
const CatalogueRow kExpectedCatalogue[] = {
    {"%s/check/checkMaintenanceData", 'G', "bundleId=%s", "%s", false, 15, 0xD},
    {"%s/login/checkUserName", 'G', "user_info=", "%d::%s", false, 15, 0x83},
    {"%s/login/loginUser", 'G', "loginInfo=", "%s::%s::%s::%s::%s::%s::%s", true, 15, 0x4080F3},
    {"%s/reward/setRewardFromGame", 'G', "rewardInfo=", "%d::%d::%s::%s::%s", false, 15, 0x3},
    {"%s/user/reload", 'G', "user_data=", "%d", true, 15, 0x83},
    {"%s/user/reload", 'G', "user_data=", "%d", false, 15, 0x83},
    {"%s/user/reload", 'G', "user_data=", "%d", true, 15, 0x83},
    {"%s/user/get_user_packet", 'G', "user_info=", "%d", true, 15, 0x83},
    {"%s/promotion/setUserGame", 'P', "userGameInfo=", "%s::%s", true, 15, 0},
    {"%s/promotion/checkGameReward", 'P', "promotionGameInfo=", "%s::%s", true, 15, 0x83},
    {"%s/promotion/setPromotionGame", 'P', "promotionGameInfo=", "%s::%s::%s", true, 15, 0},
    {"%s/promotion/setPromotionGame", 'P', "promotionGameInfo=%s", "%s::%s::%s", false, 30, 0},
    {"%s/promotion/getGameList", 'P', "gameListInfo=%s", "%s::%s::%s::%s", false, 15, 0x100003},
    {"%s/social/setApnsToken", 'G', "apnsInfo=", "%s::%s::%s::%s::%s", false, 30, 0},
    {"/social/setBadgeCount", 'G', "getInfo=", "%s::%d", false, 15, 0},
    {"%s/order/buyItems", 'G', "order_data=", "%d::%s", false, 15, 0x3},
    {"%s/check/checkEvent", 'G', "bundle_id=%s", "%s", false, 15, 0x11},
    {"%s/check/checkPromotion", 'G', "bundle_id=%s", "%s", false, 15, 0x21},
    {"%s/login/checkNewDragon", 'G', "user_info=", "%d", false, 15, 0x3},
    {"%s/user/get_user_news", 'G', "mission_data=", "%d", true, 15, 0x200001},
    {"%s/user/delete_user_news", 'G', "mission_data=", "%d::%d", true, 15, 0x60483},
    {"%s/user/update_user_review", 'G', "user_data=", "%d", true, 15, 0},
    {"%s/play/check_mission", 'G', "mission_data=", "%d", true, 15, 0x101},
    {"%s/play/update_dragon_slot_num", 'G', "user_data=", "%d::%d::%d", true, 15, 0x81},
    {"%s/play/get_mission", 'G', "mission_data=", "%d", true, 15, 0x201},
    {"%s/play/start_mission", 'G', "mission_data=", "%d::%d", true, 15, 0x101},
    {"%s/play/giveup_mission", 'G', "mission_data=", "%d::%d", true, 15, 0x3},
    {"%s/play/do_mission", 'G', "mission_data=", "%d::%d::0::%d::%s", false, 15, 0x583},
    {"%s/play/finish_mission", 'G', "mission_data=", "%d::%d", true, 15, 0x3},
    {"%s/play/next_mission", 'G', "mission_data=", "%d::%d", true, 15, 0x103},
    {"%s/play/fill_energy", 'G', "mission_data=", "%d::%d", true, 15, 0x3},
    {"%s/tournament/add_user_revenge", 'G', "mission_data=", "%d::%d", true, 15, 0x3},
    {"%s/play/update_dragon_combination", 'G', "user_data=", "%d::%d::%s", true, 15, 0x3083},
    {"%s/play/update_dragon_evolution", 'G', "user_data=", "%d::%d::%d::%d", true, 15, 0x3083},
    {"%s/play/update_dragon_enhance", 'G', "user_data=", "%d::%d::%d", true, 15, 0x3083},
    {"%s/play/update_dragon_restore", 'G', "user_data=", "%d::%d::%d", true, 15, 0x3083},
    {"%s/play/sell_dragon", 'G', "user_data=", "%d::%d::%s", true, 15, 0x83},
    {"%s/play/update_dragon_build1", 'G', "user_data=", "%d::1", true, 15, 0x4083},
    {"%s/play/update_dragon_build2", 'G', "user_data=", "%d::1", true, 15, 0x4083},
    {"%s/play/update_dragon_build3", 'G', "user_data=", "%d::1", true, 15, 0x4083},
    {"%s/play/update_dragon_build4", 'G', "user_data=", "%d::10", true, 15, 0x4083},
    {"%s/play/update_dragon_build5", 'G', "user_data=", "%d::5", true, 15, 0x4083},
    {"%s/play/update_dragon_build6", 'G', "user_data=", "%d::12", true, 15, 0x4083},
    {"%s/tournament/get_arena_list", 'G', "user_data=", "%d", true, 15, 0xF0083},
    {"%s/tournament/start_battle", 'G', "mission_data=", "%d::%d", true, 15, 0x60483},
    {"%s/tournament/start_revenge", 'G', "mission_data=", "%d::%d", true, 15, 0x60483},
    {"%s/play/fill_battle", 'G', "mission_data=", "%d::%d", true, 15, 0x3},
    {"%s/order/verifyReceipt", 'G', "receipt_data=", "%d::%s::%s", false, 30, 0x83},
};

// Folds one row into a single line so that rows can be compared as strings and a mismatch prints
// readably, for example "%s/user/reload G user_data= %d strip 15 0x83". The path and format are
// passed as arguments, never as the format itself, so their own % signs survive.
std::string describe(const char* path, char server, const char* field, const char* format, bool strip,
                     int timeout, int flags) {
    return stringf("%s %c %s %s %s %d 0x%X", path, server, field, format, strip ? "strip" : "keep", timeout,
                   flags);
}

// Compares the whole catalogue with the table in both directions: a missing, added or changed row
// makes the two collections differ.
TEST(Catalogue, holdsEveryEndpointWithItsFieldServerStripTimeoutAndFlags) {
    // A multiset, because the two stripped user/reload rows give the same text. A plain set would
    // merge them, and the loss of one endpoint would go unnoticed.
    std::multiset<std::string> expected;
    for (const CatalogueRow& row : kExpectedCatalogue)
        expected.insert(
            describe(row.path, row.server, row.field, row.format, row.strip, row.timeout, row.flags));
    std::multiset<std::string> actual;
    // Taken by reference so that &row below is the address of the catalogue's own element; a copy
    // would make the lookup comparison fail.
    for (const EndpointInfo& row : endpointCatalogue()) {
        actual.insert(describe(row.path, row.server == Server::kGame ? 'G' : 'P', row.formField,
                               row.payloadFormat, row.strip, row.timeout, row.parseFlags));
        // The lookup by id must return the very row being visited, which also shows that no two
        // rows share an id.
        EXPECT_EQ(endpointInfo(row.id), &row);
        // The fields bundleId and bundle_id mark the three check requests whose body is sent
        // readable; every other row must use a different body form.
        bool plain = std::string(row.formField).find("bundle") == 0;
        EXPECT_EQ(row.body == BodyForm::kPlainBundleId, plain) << row.path;
    }
    EXPECT_EQ(actual, expected);
    // kCount is the end marker, and asking for it must give null instead of reading past the
    // catalogue.
    EXPECT_EQ(endpointInfo(Endpoint::kCount), nullptr);
}

// Collects the ids that carry each special rule and compares complete sets, so an endpoint that
// gains the rule by mistake fails the test just like one that loses it.
TEST(Catalogue, onlyReloadAndLoginRearmAndOnlyLoginAndRewardSetBothUserMembers) {
    std::set<Endpoint> rearming, userOnly;
    for (const EndpointInfo& row : endpointCatalogue()) {
        if (row.rearmsEnergyNotification) rearming.insert(row.id);
        if (row.state == StateRule::kUserFromAnswerOnly) userOnly.insert(row.id);
    }
    EXPECT_EQ(rearming,
              (std::set<Endpoint>{Endpoint::kLoginUser, Endpoint::kUserReload,
                                  Endpoint::kUserReloadFromWorldMap, Endpoint::kUserReloadInBattle}));
    // For these endpoints both the current and the origin user come from the answer; the login
    // test further down shows the effect.
    EXPECT_EQ(userOnly, (std::set<Endpoint>{Endpoint::kLoginUser, Endpoint::kSetRewardFromGame}));
}

// One call of formatPayload with its expected result.
struct PayloadCase {
    Endpoint endpoint;
    Payload fields;
    // Empty when the fields do not fit the format in number or type, which must refuse the payload
    // and not send a partly filled one.
    std::optional<std::string> payload;
};

// Covers both results of formatPayload, the joined text and the refusal.
TEST(Envelope, payloadJoinsFieldsAndStripsOnlyWhereMarked) {
    // Things to keep in mind when changing the joining: an empty last field still leaves its "::",
    // do_mission puts a fixed 0 between its second and third field, and the strip also works
    // inside a list, so "3, 4, 5" becomes "3,4,5". checkUserName is not stripped and keeps the
    // spaces of the name.
    const PayloadCase cases[] = {
        {Endpoint::kUserReload, {123}, "123"},
        {Endpoint::kCheckUserName, {7, "Rin Ka the Bold"}, "7::Rin Ka the Bold"},
        {Endpoint::kLoginUser,
         {"dev id", "Pixel 7", "Android 14", "en", "com.kestrum.orvanta", "1.0.0", ""},
         "devid::Pixel7::Android14::en::com.kestrum.orvanta::1.0.0::"},
        {Endpoint::kDoMission, {5, 12, 3, "2026-01-01 10:00:00"}, "5::12::0::3::2026-01-01 10:00:00"},
        {Endpoint::kUpdateDragonBuild4, {9}, "9::10"},
        {Endpoint::kUpdateDragonBuild6, {9}, "9::12"},
        {Endpoint::kSetBadgeCount, {"dev", 0}, "dev::0"},
        {Endpoint::kSellDragon, {1, 2, "3, 4, 5"}, "1::2::3,4,5"},
        {Endpoint::kUserReload, {-1}, "-1"},
        {Endpoint::kUserReload, {"123"}, std::nullopt},      // a text where a number goes
        {Endpoint::kCheckUserName, {7, 8}, std::nullopt},    // a number where a text goes
        {Endpoint::kStartMission, {1}, std::nullopt},        // too few
        {Endpoint::kStartMission, {1, 2, 3}, std::nullopt},  // too many
        {Endpoint::kUpdateDragonBuild1, {}, std::nullopt},
    };
    for (const PayloadCase& c : cases) {
        EXPECT_EQ(RequestEnvelope::formatPayload(info(c.endpoint), c.fields), c.payload)
            << info(c.endpoint).path << " " << c.fields.size();
    }
}

// Gives each test its own configuration with known addresses, so the expected URLs do not depend
// on the build settings.
class Requests : public ::testing::Test {
protected:
    // Starts from the build settings and overrides just three members; the rest, such as what goes
    // into the "/OrvantaTCG" part of the game URLs, stays as built.
    Config config = [] {
        Config c = Config::fromBuildSettings();
        c.gameServerBase = "http://game.test:8000";
        // The promotion base is used as it stands, path included, whereas the game base gets
        // "/OrvantaTCG" appended.
        c.promoServerBase = "http://promo.test/base";
        c.bundleId = "com.kestrum.orvanta";
        return c;
    }();
};

// Follows the simplest payload through the whole chain: "123" becomes "MTIz" in base64, is
// enciphered to 16 bytes and written as 32 hex digits.
TEST_F(Requests, reloadOfUser123IsOneEncipheredBlockUnderTheGameBase) {
    auto request = RequestEnvelope::buildRequest(info(Endpoint::kUserReload), {123}, config);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->url, "http://game.test:8000/OrvantaTCG/user/reload");
    EXPECT_EQ(request->timeout, 15);
    // rfind with position 0 can match only at the start, so this is a prefix test. It is an ASSERT
    // because the substr below relies on the prefix being there.
    ASSERT_EQ(request->body.rfind("user_data=", 0), 0u);
    // Skips the 10 characters of "user_data=".
    std::string hex = request->body.substr(10);
    EXPECT_EQ(hex.size(), 32u);
    // Upper-case digits are part of the expected form; lower-case hex would fail here.
    EXPECT_TRUE(std::all_of(hex.begin(), hex.end(),
                            [](char c) { return std::isdigit(c) || (c >= 'A' && c <= 'F'); }));
    // Pins the exact cipher text. The round trip on its own would still pass if enciphering and
    // deciphering were changed together, although a server using the old scheme could no longer
    // read the request.
    EXPECT_EQ(hex, "6274DECFC0D221D8FDA3E2612CC52E53");  // the known cipher text of "123"
    EXPECT_EQ(decipher(hex), "123");
}

// Builds one request for each kind of row and checks the finished URL, body and timeout.
TEST_F(Requests, urlsBodiesAndTimeoutsFollowTheCatalogue) {
    // Each case fills either plainBody or the pair fieldName and payload, and leaves the other
    // side null.
    struct Case {
        Endpoint endpoint;
        Payload fields;
        const char* url;
        const char* fieldName;  // the body starts with it; null for plain bodies checked whole
        const char* plainBody;
        // The text expected after deciphering what follows the field name.
        const char* payload;
        int timeout;
    };
    // The two setPromotionGame cases share a URL and their input but not their rules: from the
    // game list "a b" keeps its space with timeout 30, from the lobby it becomes "ab" with timeout
    // 15. Mixing up the two ids would therefore show here.
    const Case cases[] = {
        {Endpoint::kCheckMaintenanceData,
         {},
         "http://game.test:8000/OrvantaTCG/check/checkMaintenanceData",
         nullptr,
         "bundleId=com.kestrum.orvanta",
         nullptr,
         15},
        {Endpoint::kCheckEvent,
         {},
         "http://game.test:8000/OrvantaTCG/check/checkEvent",
         nullptr,
         "bundle_id=com.kestrum.orvanta",
         nullptr,
         15},
        {Endpoint::kSetBadgeCount,
         {"dev", 3},
         "http://game.test:8000/OrvantaTCG/social/setBadgeCount",
         "getInfo=",
         nullptr,
         "dev::3",
         15},
        {Endpoint::kGetGameList,
         {"a", "b", "c d", "e"},
         "http://promo.test/base/promotion/getGameList",
         "gameListInfo=",
         nullptr,
         "a::b::c d::e",
         15},
        {Endpoint::kSetPromotionGameFromGameList,
         {"a b", "1", "2"},
         "http://promo.test/base/promotion/setPromotionGame",
         "promotionGameInfo=",
         nullptr,
         "a b::1::2",
         30},
        {Endpoint::kSetPromotionGameFromLobby,
         {"a b", "1", "2"},
         "http://promo.test/base/promotion/setPromotionGame",
         "promotionGameInfo=",
         nullptr,
         "ab::1::2",
         15},
        {Endpoint::kSetApnsToken,
         {"u", "t", "d", "m", "b"},
         "http://game.test:8000/OrvantaTCG/social/setApnsToken",
         "apnsInfo=",
         nullptr,
         "u::t::d::m::b",
         30},
        {Endpoint::kDoMission,
         {5, 12, 3, "2026-01-01 10:00:00"},
         "http://game.test:8000/OrvantaTCG/play/do_mission",
         "mission_data=",
         nullptr,
         "5::12::0::3::2026-01-01 10:00:00",
         15},
    };
    for (const Case& c : cases) {
        auto request = RequestEnvelope::buildRequest(info(c.endpoint), c.fields, config);
        ASSERT_TRUE(request) << c.url;
        EXPECT_EQ(request->url, c.url);
        EXPECT_EQ(request->timeout, c.timeout) << c.url;
        // Plain bodies are compared whole. The continue is needed because fieldName and payload
        // are null in these cases, and a std::string must not be built from a null pointer.
        if (c.plainBody) {
            EXPECT_EQ(request->body, c.plainBody);
            continue;
        }
        std::string field = c.fieldName;
        ASSERT_EQ(request->body.rfind(field, 0), 0u) << request->body;
        EXPECT_EQ(decipher(request->body.substr(field.size())), c.payload) << c.url;
    }
    // A plain body takes its bundle id from the configuration, so a field passed by the caller is
    // one too many and no request is built.
    EXPECT_FALSE(RequestEnvelope::buildRequest(info(Endpoint::kCheckEvent), {"x"}, config));
    EXPECT_FALSE(RequestEnvelope::buildRequest(info(Endpoint::kStartMission), {1}, config));
}

// Checks which source supplies the bundle id and version, first without a host, then with one,
// then after its removal. The backend and the log sink are shared by the whole process, so both
// are put back before the test ends.
TEST_F(Requests, theHostsBundleIdentifierAndVersionWinOverTheBuildsWhenThereIsAHost) {
    const EndpointInfo& plain = info(Endpoint::kCheckPromotion);
    EXPECT_EQ(RequestContext::current(plain).bundleId, Config::shared().bundleId);  // no host: the build's
    // The host's values differ from those of the build, so each assertion below can tell which
    // source was used.
    VrkLibController::setBackend(
        std::make_unique<DesktopHost>(DesktopHost::Options{"org.example.hosted", "3.0.0"}));
    std::vector<std::string> lines;
    // The sink records bridge calls by name. It holds a reference to the local vector, so it has
    // to be removed before this function returns.
    engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    // With a host present, an enciphered endpoint still reports the build's bundle id, and the
    // empty log proves that the bridge was not called.
    EXPECT_EQ(RequestContext::current(info(Endpoint::kUserReload)).bundleId, Config::shared().bundleId);
    EXPECT_TRUE(lines.empty());  // enciphered bodies never ask the host
    RequestContext context = RequestContext::current(plain);
    engine::setLogSink(nullptr);
    // Exactly one bridge call is allowed for each context that needs the bundle id.
    EXPECT_EQ(lines, std::vector<std::string>{"java_getBundleID"});
    EXPECT_EQ(context.bundleId, "org.example.hosted");
    // The host replaces the bundle id only; the server address still comes from the configuration.
    EXPECT_EQ(context.gameServerUrl, Config::shared().gameServerUrl());
    auto request = RequestEnvelope::buildRequest(plain, {}, context);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->body, "bundle_id=org.example.hosted");
    // The host reports 3.0.0. An older version and the equal one both give false, and just a
    // higher one, 3.0.1, gives true.
    EXPECT_FALSE(isNewestVersion("2.9.9"));
    EXPECT_FALSE(isNewestVersion("3.0.0"));
    EXPECT_TRUE(isNewestVersion("3.0.1"));
    VrkLibController::setBackend(nullptr);
    // Without a host the one-argument form falls back to the build's version. The result is
    // compared with the two-argument form, so the test holds whatever version the build has.
    EXPECT_EQ(isNewestVersion("3.0.1"), isNewestVersion("3.0.1", Config::shared().appVersion));
}

// The common response step on bodies the server could send.
class ResponseStep : public ::testing::Test {
protected:
    // The order matters: the store gives up its packets and the pool is emptied before the objects
    // are counted, otherwise leftovers of an earlier test would be released later and upset the
    // balance in TearDown.
    void SetUp() override {
        StaticVars::reset();
        engine::AutoreleasePool::current().clear();
        live = engine::Ref::liveCount();
        // Replaces the real notification calls with entries in a list, so that tests can check
        // both the calls and their order.
        RequestEnvelope::setNotificationHooks({[this] { notifications.push_back("cancel"); },
                                               [this](const std::string& message, float seconds) {
                                                   notifications.push_back(
                                                       stringf("%s after %.0f", message.c_str(), seconds));
                                               }});
        // Current and origin user both start as clones with 1 coin. Tests that need to tell them
        // apart set the current one to 2 first.
        auto* user = UserPacket::create();
        user->coins = 1;
        StaticVars::setLoginUserPacket(user);
    }
    // Removes the hooks, which capture this fixture, then releases everything the store and the
    // pool hold, so that any object still alive was retained once too often.
    void TearDown() override {
        RequestEnvelope::setNotificationHooks({});
        StaticVars::reset();
        engine::AutoreleasePool::current().clear();
        EXPECT_EQ(engine::Ref::liveCount(), live) << "the answer's packets were not all released";
    }

    // Feeds a body to the response step without any network and returns what the handler saw. The
    // handler has to run exactly once, for failures as well as for successes.
    Response run(Endpoint endpoint, const std::string& body) {
        Response seen;
        int calls = 0;
        RequestEnvelope::handleResponse(info(endpoint), body, [&](const Response& response) {
            seen = response;
            ++calls;
            // Packets can be looked at only inside the handler, so the result is noted here. An
            // answer without packets leaves sawUser as it was.
            if (response.packets) sawUser = response.packet<UserPacket>("USER_PACKET") != nullptr;
        });
        EXPECT_EQ(calls, 1);
        seen.packets = nullptr;  // gone once the handler has returned
        // Emptying the pool at once means that what a test reads afterwards is really owned by the
        // store and not just kept alive for a while by the pool.
        engine::AutoreleasePool::current().clear();
        return seen;
    }

    // The number of live objects before the test; TearDown must arrive at the same number.
    long live = 0;
    bool sawUser = false;
    std::vector<std::string> notifications;
};

// Numbers arrive partly as text, such as "50" for coins, and still have to be read as integers;
// the status is a real JSON number.
const char* kReloadOk = R"({"result_packet":{"status":0},"user_packet":{"coins":"50","energy_time":"300"},
    "dragon_packet":[{"id":"1"}]})";

// An ordinary successful answer: the current user moves to the origin, and the answer's user and
// cards become current.
TEST_F(ResponseStep, successReplacesUserThenCardsWithTheOldOnesAsOrigin) {
    // Only the current user is changed, so the origin still has 1 coin. Finding 2 in the origin
    // afterwards proves that the current packet moved there.
    StaticVars::s_userPacket->coins = 2;
    Response response = run(Endpoint::kGetUserPacket, kReloadOk);
    EXPECT_TRUE(response.success);
    EXPECT_EQ(response.status, 0);
    EXPECT_TRUE(sawUser);
    EXPECT_EQ(StaticVars::s_userPacket->coins, 50);
    EXPECT_EQ(StaticVars::s_originUserPacket->coins, 2);
    ASSERT_TRUE(StaticVars::s_dragonPacket);
    EXPECT_EQ(StaticVars::s_dragonPacket->list.at(0)->id, 1);
    EXPECT_TRUE(notifications.empty());  // only reload and login re-arm
}

// The battle's answer alone carries the level-up flags of the cards, and the bar shows the user from before.
TEST_F(ResponseStep, theBattleReloadReplacesOnlyTheCurrentUserAndKeepsBothCardLists) {
    // The login setter fills both card lists with card 9. The answer brings card 1, so a 9 in both
    // lists afterwards shows that its cards were not stored.
    auto* before = DragonListPacket::create();
    before->list.pushBack(DragonPacket::create());
    before->list.at(0)->id = 9;
    StaticVars::setLoginDragonPacket(before);
    StaticVars::s_userPacket->coins = 2;
    EXPECT_TRUE(run(Endpoint::kUserReloadInBattle, kReloadOk).success);
    EXPECT_EQ(StaticVars::s_userPacket->coins, 50);
    // Still the 1 from SetUp and not the 2 set above: this endpoint skips the step that turns the
    // current user into the origin.
    EXPECT_EQ(StaticVars::s_originUserPacket->coins, 1);
    EXPECT_EQ(StaticVars::s_dragonPacket->list.at(0)->id, 9);
    EXPECT_EQ(StaticVars::s_originDragonPacket->list.at(0)->id, 9);
}

// All cases share one store, so a change left behind by one failed answer would also show in those
// after it. Several bodies carry a user packet with other coins, which must not be applied.
TEST_F(ResponseStep, anythingButStatusZeroIsAFailureThatChangesNothing) {
    struct Case {
        const char* name;
        const char* body;
        int status;
        const char* message;
    };
    // A status that is missing, written as text or inside an unreadable body is reported as -1.
    // The text "0" is deliberately no success, although other numbers are accepted as text.
    const Case cases[] = {
        {"status 1", R"({"result_packet":{"status":1},"user_packet":{"coins":"50"}})", 1, ""},
        {"refusal",
         R"({"result_packet":{"status":2,"message":"Not enough gems"},"user_packet":{"coins":"9"}})", 2,
         "Not enough gems"},
        {"no result", R"({"user_packet":{"coins":"50"}})", -1, ""},
        {"status as text", R"({"result_packet":{"status":"0"},"user_packet":{"coins":"50"}})", -1, ""},
        {"not JSON", "<html>502</html>", -1, ""},
        {"empty body", "", -1, ""},
    };
    for (const Case& c : cases) {
        Response response = run(Endpoint::kUserReload, c.body);
        EXPECT_FALSE(response.success) << c.name;
        EXPECT_EQ(response.status, c.status) << c.name;
        EXPECT_EQ(response.message, c.message) << c.name;
        EXPECT_EQ(StaticVars::s_userPacket->coins, 1) << c.name;
        EXPECT_EQ(StaticVars::s_dragonPacket, nullptr) << c.name;
    }
    // kUserReload re-arms the notification on success, so the empty list shows that a failure
    // stops before that step.
    EXPECT_TRUE(notifications.empty());
}

// Covers the three outcomes: cancel and schedule, cancel only, or no call at all.
TEST_F(ResponseStep, reloadRearmsTheEnergyNotificationWhenSwitchedOn) {
    struct Case {
        bool switchOn;
        const char* energyTime;
        std::vector<std::string> calls;
    };
    // A positive energy_time cancels the old notification and schedules a new one with that delay.
    // Zero or less only cancels, since there is nothing left to wait for. With the switch off not
    // even the cancel is called.
    const Case cases[] = {
        {true, "300", {"cancel", "Energy is Full Now! Come and Enjoy Journey after 300"}},
        {true, "0", {"cancel"}},
        {true, "-5", {"cancel"}},
        {false, "300", {}},
    };
    for (const Case& c : cases) {
        // The list belongs to the fixture and grows over the loop, so it is emptied before each
        // case.
        notifications.clear();
        StaticVars::s_isNotificationOn = c.switchOn;
        // The raw string ends with an opening quote, which the text after the energy time closes
        // again.
        std::string body = std::string(R"({"result_packet":{"status":0},"user_packet":{"energy_time":")") +
                           c.energyTime + "\"}}";
        EXPECT_TRUE(run(Endpoint::kUserReloadFromWorldMap, body).success);
        EXPECT_EQ(notifications, c.calls) << c.energyTime << " " << c.switchOn;
    }
}

// Login differs from a reload in two ways: the answer's user goes into both members, and the cards
// in the answer are not stored by this step.
TEST_F(ResponseStep, loginSetsBothUserMembersAndLeavesTheCardsToItsHandler) {
    // If login moved the current user to the origin as a reload does, the origin would show 2 and
    // not 70.
    StaticVars::s_userPacket->coins = 2;
    Response response = run(Endpoint::kLoginUser, R"({"result_packet":{"status":0},
        "user_packet":{"coins":"70","energy_time":"60"},"dragon_packet":[{"id":"1"}],"event_notice":[]})");
    EXPECT_TRUE(response.success);
    EXPECT_EQ(StaticVars::s_userPacket->coins, 70);
    EXPECT_EQ(StaticVars::s_originUserPacket->coins, 70);
    // Equal values but two objects, so a later change to the current user leaves the origin alone.
    EXPECT_NE(StaticVars::s_userPacket, StaticVars::s_originUserPacket);
    EXPECT_EQ(StaticVars::s_dragonPacket, nullptr);
    // One cancel and one schedule, because the switch is on after a reset and energy_time is 60.
    EXPECT_EQ(notifications.size(), 2u);
}

// With flags of 0 the body is not parsed, so "ok" succeeds without being JSON. An empty body still
// counts as a failure.
TEST_F(ResponseStep, answersNobodyReadsSucceedOnAnyBody) {
    EXPECT_TRUE(run(Endpoint::kSetUserGame, "ok").success);
    EXPECT_FALSE(run(Endpoint::kSetUserGame, "").success);
    EXPECT_EQ(StaticVars::s_userPacket->coins, 1);
}

// A game server on 127.0.0.1 that deciphers the form field of each request.
class RoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        StaticVars::reset();
        engine::AutoreleasePool::current().clear();
        // The route handlers run on the server's thread, while the test reads the recorded values
        // on its own; hence the lock in each of them.
        server.Post("/OrvantaTCG/user/reload", [this](const httplib::Request& request,
                                                      httplib::Response& response) {
            std::lock_guard<std::mutex> lock(mutex);
            // The "?" keeps a missing form field apart from an empty value.
            received = request.has_param("user_data") ? decipher(request.get_param_value("user_data")) : "?";
            contentType = request.get_header_value("Content-Type");
            response.set_content(
                R"({"result_packet":{"status":0},"user_packet":{"user_id":"123","coins":"77"},
                "dragon_packet":[{"id":"4"},{"id":"5"}]})",
                "application/json");
        });
        // Records the bundle id before answering with status 500, so the test can show that the
        // request arrived and yet failed.
        server.Post("/OrvantaTCG/check/checkEvent",
                    [this](const httplib::Request& request, httplib::Response& response) {
                        std::lock_guard<std::mutex> lock(mutex);
                        received = request.get_param_value("bundle_id");
                        response.status = 500;
                        response.set_content("{}", "application/json");
                    });
        // Lets the system pick a free port, so the test cannot collide with another program or a
        // parallel run.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        // listen_after_bind blocks until the server is stopped, so it needs a thread of its own.
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::yield();  // stop() before the accept loop would be lost
        // The configuration is shared by the whole process; a copy is kept so that TearDown can
        // restore it after the server address has been redirected.
        saved = Config::shared();
        Config::shared().gameServerBase = "http://127.0.0.1:" + std::to_string(port);
        // The first hook marks the start of loading and the second its end. A "?" in the list
        // would mean that a hook was called for some object other than the scene.
        RequestEnvelope::setLoadingHooks(
            [this](engine::Ref* target) { loading.push_back(target == &scene ? "start" : "?"); },
            [this](engine::Ref* target) { loading.push_back(target == &scene ? "end" : "?"); });
    }
    // The server has to be stopped before the join: the thread returns only once listening ends,
    // so joining first would wait forever.
    void TearDown() override {
        RequestEnvelope::setLoadingHooks(nullptr, nullptr);
        Config::shared() = saved;
        server.stop();
        thread.join();
        StaticVars::reset();
        engine::AutoreleasePool::current().clear();
    }

    // Runs engine frames until the handler has run, for at most a few seconds of real time.
    bool waitForHandler(const int& calls) {
        // A steady clock keeps the limit right even if the system time is changed during the test.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (calls == 0 && std::chrono::steady_clock::now() < deadline) {
            // The handler is called from within the main loop, so without these frames an answer
            // that has arrived would never be delivered.
            engine::Director::getInstance()->mainLoop(engine::Director::kFrameSeconds);
            std::this_thread::yield();
        }
        return calls > 0;
    }

    // An object that does nothing but count references. As a member of the fixture it starts with
    // one, so a count of 2 means that exactly one other holder exists.
    struct SceneStandIn : engine::Ref {};
    SceneStandIn scene;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    Config saved;
    // Guards received and contentType, which the server thread writes.
    std::mutex mutex;
    std::string received;
    std::string contentType;
    std::vector<std::string> loading;
};

// The complete path: the request is enciphered, sent and read by the server, then its answer is
// parsed, stored and reported to the handler.
TEST_F(RoundTrip, reloadReachesTheServerDecipheredAndItsAnswerIsApplied) {
    int calls = 0;
    bool success = false;
    // Read inside the handler to show that the request still holds the scene while the handler
    // runs.
    unsigned int targetReferences = 0;
    LxURLRequest* request =
        RequestEnvelope::send(Endpoint::kUserReload, {123}, &scene, [&](const Response& response) {
            ++calls;
            success = response.success;
            targetReferences = scene.getReferenceCount();
        });
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(scene.getReferenceCount(), 2u);  // kept alive while in flight
    ASSERT_TRUE(waitForHandler(calls));
    EXPECT_TRUE(success);
    EXPECT_EQ(targetReferences, 2u);
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(received, "123");
        EXPECT_EQ(contentType, "application/x-www-form-urlencoded");
    }
    EXPECT_EQ(loading, (std::vector<std::string>{"start", "end"}));
    ASSERT_TRUE(StaticVars::s_userPacket && StaticVars::s_dragonPacket);
    EXPECT_EQ(StaticVars::s_userPacket->coins, 77);
    EXPECT_EQ(StaticVars::s_dragonPacket->list.size(), 2u);
    // The request's reference is still there during the handler, so one more frame runs before the
    // count must be back at 1.
    engine::Director::getInstance()->mainLoop(engine::Director::kFrameSeconds);
    EXPECT_EQ(scene.getReferenceCount(), 1u);
}

// The last argument of send switches the loading hooks off, and the empty list at the end confirms
// it.
TEST_F(RoundTrip, aServerErrorReachesTheHandlerAsAFailureWithoutLoading) {
    int calls = 0;
    // Both flags start with the opposite of the expected value, so a handler that sets nothing
    // cannot pass.
    bool success = true;
    bool hadPackets = true;
    ASSERT_TRUE(RequestEnvelope::send(
        Endpoint::kCheckEvent, {}, &scene,
        [&](const Response& response) {
            ++calls;
            success = response.success;
            hadPackets = response.packets != nullptr;
        },
        false));
    ASSERT_TRUE(waitForHandler(calls));
    EXPECT_FALSE(success);
    EXPECT_FALSE(hadPackets);
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(received, Config::shared().bundleId);
    }
    EXPECT_TRUE(loading.empty());
    // Gives the request a frame to drop its reference before the fixture destroys the scene.
    engine::Director::getInstance()->mainLoop(engine::Director::kFrameSeconds);
}

// A refused request must leave no trace: null is returned, the scene is not retained, loading does
// not start and the handler is not called.
TEST_F(RoundTrip, fieldsThatDoNotFitAreNotSent) {
    int calls = 0;
    EXPECT_EQ(
        RequestEnvelope::send(Endpoint::kUserReload, {"123"}, &scene, [&](const Response&) { ++calls; }),
        nullptr);
    // kCount has no catalogue row, so there is nothing to build a request from.
    EXPECT_EQ(RequestEnvelope::send(Endpoint::kCount, {}, &scene, [&](const Response&) { ++calls; }),
              nullptr);
    EXPECT_EQ(scene.getReferenceCount(), 1u);
    EXPECT_TRUE(loading.empty());
    EXPECT_EQ(calls, 0);
}

}  // namespace
