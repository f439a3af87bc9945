// The start sequence of the loading scene against the stub servers: what it sends, and where each
// answer leads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Common/PopupView.h"
#include "Classes/CommonView.h"
#include "Classes/Config.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Scenes/IntroScene.h"
#include "Classes/Scenes/LoadingScene.h"
#include "Classes/Scenes/LobbyScene.h"
#include "Classes/StaticVars.h"
#include "engine/audio/recording/RecordingAudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/login/LoginStage.h"
#include "tests/support/ScriptedHost.h"

using engine::RecordingAudioEngine;
using engine::TextHAlignment;

namespace {

// These paths serve twice: as keys for scripting the stub server's replies, and as the values its
// recorded requests are compared with.
const char* const kSetUserGame = "promotion/setUserGame";
const char* const kMaintenance = "check/checkMaintenanceData";
const char* const kLogin = "login/loginUser";
const char* const kReload = "user/reload";
const char* const kGameReward = "promotion/checkGameReward";
const char* const kGetUser = "user/get_user_packet";
const char* const kClaim = "reward/setRewardFromGame";
const char* const kBadge = "social/setBadgeCount";

// What the loading scene sent, in order; the lobby's own requests after its arrival are left out.
std::vector<std::string> endpointsSent(const StubServer& server) {
    // This list decides what the sequence checks can see. A request whose endpoint is neither
    // listed here nor under pics/ is dropped silently, so a step added to the loading scene has to
    // be added here too, or the expected sequences will not notice it.
    const std::vector<std::string> loginEndpoints = {kSetUserGame, kMaintenance, kLogin, kReload,
                                                     kGameReward,  kGetUser,     kClaim, kBadge};
    std::vector<std::string> sent;
    for (const auto& request : server.requests()) {
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test: "pics/event1.png" passes, while a path with "pics/" further in does not.
        bool ours = request.endpoint.rfind("pics/", 0) == 0;
        for (const auto& endpoint : loginEndpoints) ours = ours || request.endpoint == endpoint;
        if (ours) sent.push_back(request.endpoint);
    }
    return sent;
}

// Builds the expected list from the three requests that open these sequences. An empty argument
// means the scene stopped sending after the login; {kReload} gives four entries, with the reload
// last.
std::vector<std::string> startSequenceThen(std::initializer_list<const char*> more) {
    std::vector<std::string> sent = {kSetUserGame, kMaintenance, kLogin};
    sent.insert(sent.end(), more.begin(), more.end());
    return sent;
}

// The answer carries an update notice but no maintenance notice, so the update offer alone decides
// what follows. Version and force flag are passed as text, and the scene later exposes the flag as
// a number.
std::string maintenanceWithUpdate(const char* version, const char* force) {
    return fixtures::Answer{{"result_packet", "result_ok"}}
        .set("update_notice.notice", "A new version is out")
        .set("update_notice.url", "market://details?id=orvanta")
        .set("update_notice.version", version)
        .set("update_notice.force_upgrade", force)
        .str();
}

// Starts from the usual login answer and changes only the reward part, so the player's data stays
// as in the other tests. The description is the text the reward alert is expected to show.
std::string loginWithReward(const char* description) {
    return LoginStage::loginAnswer()
        .set("reward_packet.has_reward", "1")
        .set("reward_packet.description", description)
        .str();
}

enum class Ending { kIntro, kLobby };

// The scene type is a template argument and must be known at compile time, while the case tables
// choose the ending at run time. This branch joins the two, so a new Ending value needs its own
// branch here; otherwise it would wait for the lobby.
bool waitForEnding(LoginStage& stage, Ending ending) {
    return ending == Ending::kIntro ? stage.waitForScene<IntroScene>() : stage.waitForScene<LobbyScene>();
}

}  // namespace

TEST(LoadingSceneStart, LoadsTheSharedSheetsAndSoundsBehindTheAnimatedLoadingText) {
    LoginStage stage;
    ASSERT_NE(stage.startLoading(), nullptr);

    std::vector<std::string> sheets = {"common.plist",  "common2.plist", "common3.plist", "common4.plist",
                                       "common5.plist", "ani.plist",     "ani2.plist"};
    // Adds dragon_1.plist to dragon_7.plist, which brings the list to fourteen sheets.
    for (int i = 1; i <= 7; ++i) sheets.push_back("dragon_" + std::to_string(i) + ".plist");
    for (const auto& sheet : sheets) {
        EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(sheet)) << sheet;
    }

    std::vector<std::string> effects, music;
    // Paths are cut down to start at "sound/", so "/pack/sound/fire.mp3" becomes "sound/fire.mp3".
    // When the marker is absent, find returns npos; the min clamps that to the path's length, so
    // substr yields an empty name instead of throwing.
    for (const auto& call : stage.harness.audio()->calls()) {
        // The audio engine is handed the full path in the pack.
        const std::string name = call.path.substr(std::min(call.path.size(), call.path.find("sound/")));
        if (call.kind == RecordingAudioEngine::Kind::kPreloadEffect) effects.push_back(name);
        if (call.kind == RecordingAudioEngine::Kind::kPreloadMusic) music.push_back(name);
    }
    // The vectors are compared entry by entry, so both order and repeats count. foot_step.mp3 is
    // expected twice, and dropping one of the two preloads would fail the test.
    const std::vector<std::string> expectedEffects = {
        "sound/attack.mp3",         "sound/battle.mp3",        "sound/buy_success.mp3",
        "sound/click.mp3",          "sound/electric.mp3",      "sound/enhance.mp3",
        "sound/foot_step.mp3",      "sound/get_coin.mp3",      "sound/get_exp.mp3",
        "sound/get_potion.mp3",     "sound/item_drop.mp3",     "sound/card_levelup.mp3",
        "sound/mission_clear.mp3",  "sound/open_chest.mp3",    "sound/slash.mp3",
        "sound/slow_slash.mp3",     "sound/summon.mp3",        "sound/warning.mp3",
        "sound/woosh.mp3",          "sound/foot_step.mp3",     "sound/speed_attack.mp3",
        "sound/up_buff.mp3",        "sound/down_buff.mp3",     "sound/use_magic.mp3",
        "sound/use_heal.mp3",       "sound/fire.mp3",          "sound/use_power.mp3",
        "sound/effect_success.mp3", "sound/effect_d_fail.mp3", "sound/effect_fail.mp3"};
    EXPECT_EQ(effects, expectedEffects);
    // The map tracks are 1, 2, 4, 6 and 7; preloading any further track also fails the comparison.
    const std::vector<std::string> expectedMusic = {
        "sound/mission_bgm.mp3", "sound/lobby_bgm.mp3", "sound/arena_bgm.mp3",
        "sound/battle_bgm.mp3",  "sound/map1_bgm.mp3",  "sound/map2_bgm.mp3",
        "sound/map4_bgm.mp3",    "sound/map6_bgm.mp3",  "sound/map7_bgm.mp3"};
    EXPECT_EQ(music, expectedMusic);

    // The dots grow every 0.1 s and start over.
    for (const char* text : {"Loading.", "Loading..", "Loading...", "Loading"}) {
        stage.harness.advance(0.1f);
        EXPECT_NE(stage.harness.findLabel(text), nullptr) << text;
    }
    EXPECT_TRUE(stage.settled<LoadingScene>()->isLobbyBar == false);
}

TEST(LoadingSceneStart, TheLoadingPictureAndTextStandWhereTheyShould) {
    LoginStage stage;
    LoadingScene* loading = stage.startLoading();
    ASSERT_NE(loading, nullptr);
    CommonView* view = loading->getView();
    ASSERT_NE(view, nullptr);
    // The expected places are derived from the view's size rather than fixed. With a width of 640
    // the text would start at 320 - 75 = 245. Its anchor is on the left edge, so the word stays
    // put while the dots grow to the right.
    const engine::Size size = view->getContentSize();
    engine::Label* text = stage.harness.findLabel("Loading", view);
    ASSERT_NE(text, nullptr);

    expectPlacements({
        {"view", view, view->getPosition(), view->getAnchorPoint(), 0},
        {"picture",
         pictureChild(view, "loading_intro.jpg"),
         {size.width / 2, size.height / 2},
         {0.5f, 0.5f},
         0},
        {"text", text, {size.width / 2 - 75, 105}, {0, 0.5f}, 0},
    });
    // Only the end of the path is compared, so the folder in front of fonts/ may differ between
    // machines.
    EXPECT_TRUE(endsWith(text->getBMFontFilePath(), "fonts/ChunkFive_outline_33.fnt"));
    EXPECT_EQ(text->getColor(), engine::Color3B::WHITE);
}

TEST(LoadingSceneStart, ReturningPlayerGoesThroughReloadAndPromotionRewardToTheLobby) {
    LoginStage stage;
    // This flag picks the branch after the login: a returning player goes on to the reload, a
    // first run goes to the story. It is set before the scene starts, as are the scripted replies,
    // so that the first requests already meet them.
    StaticVars::s_isFirstTime = false;
    // A successful answer here means there is a promotion reward and raises the alert. With the
    // stub's usual answer the scene goes to the lobby without one.
    stage.server.reply(kGameReward, LoginStage::resultOnly("result_ok"));
    // The amount differs from the 15000 coins the player has otherwise, so the checks at the end
    // can tell which answer a packet came from.
    stage.server.reply(kGetUser, fixtures::okWithUser().set("user_packet.coins", 99999L).str());
    const std::string pictures = stage.server.gameServerBase() + "/pics/";
    std::string login = LoginStage::loginAnswer().str();
    // Inserting at index 1 puts the two arrays just behind the opening brace, and the trailing
    // comma joins them to the first existing member: {"a":1} becomes
    // {"event_notice":[...],"promotion_packet":[...],"a":1}. This needs a login answer that is an
    // object with at least one member. The second event has an empty picture on purpose, to show
    // that nothing is fetched for it.
    login.insert(1, "\"event_notice\":[{\"picture\":\"" + pictures + "event1.png\"},{\"picture\":\"\"}]," +
                        "\"promotion_packet\":[{\"picture\":\"" + pictures + "promo1.png\"}],");
    stage.server.reply(kLogin, login);
    stage.server.reply("pics/event1.png", "event-picture");
    stage.server.reply("pics/promo1.png", "promotion-picture");
    ScriptedHost* host = stage.harness.host();
    ASSERT_NE(stage.startLoading(), nullptr);

    ASSERT_TRUE(stage.waitForAlert());
    const auto& alert = host->pendingAlerts().front();
    EXPECT_EQ(alert.title, "Reward");
    EXPECT_EQ(alert.message, "You've got rewards");
    // A one-button alert leaves the first label empty and puts its button in the second.
    EXPECT_EQ(alert.firstLabel, "");
    EXPECT_EQ(alert.secondLabel, "OK");
    // The user packet must not be requested while the alert is still open; pressing OK is what
    // sends it.
    EXPECT_EQ(stage.server.count(kGetUser), 0u);
    ASSERT_TRUE(host->pressAlertButton("OK"));
    ASSERT_TRUE(stage.waitForScene<LobbyScene>());

    // The login's event and promotion pictures are fetched into the cache before it goes on.
    // The badge reset goes out with the reward answer and nobody waits for it, so it may reach the server
    // after the user packet request that the alert's OK sends.
    std::vector<std::string> sent = endpointsSent(stage.server);
    const auto badge = std::find(sent.begin(), sent.end(), kBadge);
    // Erasing the end iterator would be undefined behaviour, so the test stops here if no badge
    // request arrived.
    ASSERT_NE(badge, sent.end());
    const auto reward = std::find(sent.begin(), sent.end(), kGameReward);
    // Both iterators point into the same vector, so comparing them compares positions. If the
    // reward request were missing, its iterator would be the end and this check would fail. It has
    // to run before the erase, which invalidates iterators from the badge onward.
    EXPECT_LT(reward, badge);
    sent.erase(badge);
    // With the badge request taken out, the rest has a fixed order and can be compared exactly.
    // Both pictures come before the reload.
    EXPECT_EQ(sent, (std::vector<std::string>{kSetUserGame, kMaintenance, kLogin, "pics/event1.png",
                                              "pics/promo1.png", kReload, kGameReward, kGetUser}));
    // A fetched picture is stored under images/ by the last part of its address. One file is
    // checked for existence, the other for its content.
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(stage.dataDir + "images/event1.png"));
    EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile(stage.dataDir + "images/promo1.png"),
              "promotion-picture");
    ASSERT_NE(StaticVars::s_eventPacket, nullptr);
    // The event without a picture stays in the list although nothing was downloaded for it.
    EXPECT_EQ(StaticVars::s_eventPacket->list.size(), 2u);
    EXPECT_EQ(stage.fieldsOf(kBadge), (std::vector<std::string>{host->deviceId, "0"}));
    const Config& config = Config::shared();
    EXPECT_EQ(stage.fieldsOf(kSetUserGame), (std::vector<std::string>{host->deviceId, config.promotionId}));
    // The maintenance check sends the bundle id in a single plain field, so the test inspects the
    // request itself instead of going through fieldsOf.
    StubRequest maintenance = stage.server.requestsTo(kMaintenance).at(0);
    EXPECT_EQ(maintenance.field, "bundleId");
    EXPECT_FALSE(maintenance.enciphered);
    EXPECT_EQ(maintenance.value, host->bundleId);
    // The field order matters as much as the values, because the vectors are compared position by
    // position.
    EXPECT_EQ(stage.fieldsOf(kLogin),
              (std::vector<std::string>{host->deviceId, host->deviceModel, host->osVersion, host->language,
                                        host->bundleId, host->appVersion, ""}));
    EXPECT_EQ(stage.fieldsOf(kReload), (std::vector<std::string>{"42"}));
    EXPECT_EQ(stage.fieldsOf(kGameReward), (std::vector<std::string>{host->deviceId, config.promotionId}));
    EXPECT_EQ(stage.fieldsOf(kGetUser), (std::vector<std::string>{"42"}));

    ASSERT_NE(StaticVars::s_userPacket, nullptr);
    ASSERT_NE(StaticVars::s_originUserPacket, nullptr);
    // The refresh after the promotion reward replaces only s_userPacket. s_originUserPacket keeps
    // the 15000 coins from before it, so the two must not point to the same data.
    EXPECT_EQ(StaticVars::s_userPacket->coins, 99999);
    EXPECT_EQ(StaticVars::s_originUserPacket->coins, 15000);
    EXPECT_NE(StaticVars::s_dragonPacket, nullptr);
    // The full-energy notice is armed after the login and again after the reload.
    EXPECT_EQ(host->count("cancelAllLocalNotifications"), 2u);
    // The count is asserted first because the next check dereferences the latest recorded call.
    ASSERT_EQ(host->count("addLocalNotification"), 2u);
    EXPECT_EQ(host->last("addLocalNotification")->args,
              (std::vector<std::string>{"Energy is Full Now! Come and Enjoy Journey", "3000"}));
}

TEST(LoadingSceneStart, AfterThePromotionRewardTheLobbyFollowsWhetherTheRefreshWorksOrNot) {
    struct Case {
        const char* name;
        int httpStatus;
        std::string body;
        int coins;  // the player's coins in the lobby
    };
    // A refused answer and a server error must end alike: the lobby opens with the 15000 coins the
    // player already had. Only a good refresh shows 99999.
    const Case cases[] = {
        {"refreshed", 200, fixtures::okWithUser().set("user_packet.coins", 99999L).str(), 99999},
        {"refused", 200, LoginStage::resultOnly("result_failed"), 15000},
        {"unreachable", 500, "", 15000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoginStage stage;
        StaticVars::s_isFirstTime = false;
        stage.server.reply(kGameReward, LoginStage::resultOnly("result_ok"));
        stage.server.replyStatus(kGetUser, c.httpStatus, c.body);
        ASSERT_NE(stage.startLoading(), nullptr);
        ASSERT_TRUE(stage.waitForAlert());
        EXPECT_EQ(stage.server.count(kGetUser), 0u);
        ASSERT_TRUE(stage.harness.host()->pressAlertButton("OK"));

        ASSERT_TRUE(stage.waitForScene<LobbyScene>());
        // A failed refresh is not repeated before the lobby opens, unlike a failed maintenance
        // check or login.
        EXPECT_EQ(stage.server.count(kGetUser), 1u);
        ASSERT_NE(StaticVars::s_userPacket, nullptr);
        EXPECT_EQ(StaticVars::s_userPacket->coins, c.coins);
    }
}

TEST(LoadingSceneStart, EachAnswerAfterTheLoginEndsWhereItShould) {
    struct Case {
        const char* name;
        bool firstTime;
        const char* endpoint;  // the one answer changed from the usual success, or null
        std::string body;
        int httpStatus;
        std::vector<std::string> sent;
        Ending ending;
    };
    const std::string failed = LoginStage::resultOnly("result_failed");
    // Built from scratch instead of from loginAnswer(), so that the reward_packet member is absent
    // altogether rather than present with a flag that says no.
    const std::string loginWithoutReward = fixtures::Answer{
        {"result_packet", "result_ok"},
        {"user_packet", "user"},
        {"dragon_packet", "dragon_list"}}.str();
    // A first run sends nothing after the login. A reload that fails, by its result or by HTTP
    // status, is sent once and skips the promotion check; the badge reset is then missing too,
    // since it goes out only with the promotion answer.
    const Case cases[] = {
        {"first run without a reward opens the story", true, nullptr, "", 200, startSequenceThen({}),
         Ending::kIntro},
        {"a failed reload goes to the lobby", false, kReload, failed, 200, startSequenceThen({kReload}),
         Ending::kLobby},
        {"an unreachable reload goes to the lobby", false, kReload, "", 500, startSequenceThen({kReload}),
         Ending::kLobby},
        {"no promotion reward goes to the lobby", false, nullptr, "", 200,
         startSequenceThen({kReload, kGameReward, kBadge}), Ending::kLobby},
        {"a login without a reward packet goes on as without a reward", false, kLogin, loginWithoutReward,
         200, startSequenceThen({kReload, kGameReward, kBadge}), Ending::kLobby},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoginStage stage;
        StaticVars::s_isFirstTime = c.firstTime;
        // A null endpoint leaves the stub's usual answers in place.
        if (c.endpoint) stage.server.replyStatus(c.endpoint, c.httpStatus, c.body);
        ASSERT_NE(stage.startLoading(), nullptr);

        ASSERT_TRUE(waitForEnding(stage, c.ending));
        // The badge reset is not waited for by the scene, so it may still be on its way when the
        // lobby appears. Settling first lets it arrive, and also lets an unexpected extra request
        // show up in the comparison.
        stage.settle();
        EXPECT_EQ(endpointsSent(stage.server), c.sent);
        if (c.ending == Ending::kIntro) {
            EXPECT_TRUE(stage.harness.host()->pendingAlerts().empty());
            EXPECT_TRUE(stage.harness.popups().empty());
        }
    }
}

TEST(LoadingSceneReward, TheRewardOfferIsClaimedOrPutOff) {
    struct Case {
        const char* name;
        bool firstTime;
        const char* button;
        std::vector<std::string> sent;
        Ending ending;
    };
    // The rows cover both buttons for both kinds of player. Allow adds the claim right after the
    // login; the rest of the sequence depends only on whether this is a first run.
    const Case cases[] = {
        {"claimed on a first run, then the story", true, "Allow", startSequenceThen({kClaim}),
         Ending::kIntro},
        {"claimed by a returning player, then the reload", false, "Allow",
         startSequenceThen({kClaim, kReload, kGameReward, kBadge}), Ending::kLobby},
        {"put off on a first run, the story all the same", true, "Later", startSequenceThen({}),
         Ending::kIntro},
        {"put off by a returning player, the reload without a claim", false, "Later",
         startSequenceThen({kReload, kGameReward, kBadge}), Ending::kLobby},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoginStage stage;
        StaticVars::s_isFirstTime = c.firstTime;
        stage.server.reply(kLogin, loginWithReward("Five gems for you"));
        stage.server.reply(kClaim, fixtures::okWithUser().set("user_packet.cash", 125L).str());
        ScriptedHost* host = stage.harness.host();
        ASSERT_NE(stage.startLoading(), nullptr);

        ASSERT_TRUE(stage.waitForAlert());
        const auto alert = host->pendingAlerts().front();
        EXPECT_EQ(alert.title, "Reward");
        EXPECT_EQ(alert.message, "Five gems for you");
        EXPECT_EQ(alert.firstLabel, "Allow");
        EXPECT_EQ(alert.secondLabel, "Later");
        ASSERT_TRUE(host->pressAlertButton(c.button));

        ASSERT_TRUE(waitForEnding(stage, c.ending));
        stage.settle();
        EXPECT_EQ(endpointsSent(stage.server), c.sent);
        // The label is a C string, so it is wrapped in std::string to compare text instead of
        // pointers.
        if (std::string(c.button) == "Allow") {
            EXPECT_EQ(stage.fieldsOf(kClaim), (std::vector<std::string>{"42", "1", host->appVersion,
                                                                        host->language, host->bundleId}));
        }
        // Checked on a first run only, where the claim is the last request. For a returning player
        // a reload follows, and the final packets would no longer show the claim's effect alone.
        // Here both packets take the new cash, whereas the promotion refresh changes just
        // s_userPacket.
        if (c.ending == Ending::kIntro && std::string(c.button) == "Allow") {
            ASSERT_NE(StaticVars::s_originUserPacket, nullptr);
            EXPECT_EQ(StaticVars::s_userPacket->cash, 125);
            EXPECT_EQ(StaticVars::s_originUserPacket->cash, 125);
        }
    }
}

TEST(LoadingSceneReward, AFailedClaimRestartsTheLoadingScene) {
    LoginStage stage;
    stage.server.reply(kLogin, loginWithReward("Five gems for you"));
    stage.server.reply(kClaim, LoginStage::resultOnly("result_failed"));
    LoadingScene* first = stage.startLoading();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(stage.waitForAlert());
    ASSERT_TRUE(stage.harness.host()->pressAlertButton("Allow"));

    ASSERT_TRUE(stage.waitForPopup("Network Error"));
    EXPECT_EQ(stage.harness.topPopup()->getTitle(), "Warning");
    // Still one request while the notice is open: the restart waits for its button.
    EXPECT_EQ(stage.server.count(kSetUserGame), 1u);
    ASSERT_TRUE(stage.harness.pressPopupButton("OK"));

    // A second kSetUserGame proves that the whole sequence began again from its first request. The
    // notice after repeated failures behaves differently and resumes at the failed step.
    ASSERT_TRUE(stage.waitForRequests(kSetUserGame, 2));
    EXPECT_TRUE(stage.waitForRequests(kLogin, 2));
    EXPECT_TRUE(stage.waitForScene<LoadingScene>());
}

TEST(LoadingSceneMaintenance, OnlyTheMaintenanceAlertShowsAndNoLoginIsSent) {
    LoginStage stage;
    // The answer holds a maintenance notice and a forced update to 9.0.0, which would be offered
    // if it stood alone. This shows that maintenance takes precedence over the update.
    stage.server.reply(kMaintenance, fixtures::Answer{{"result_packet", "result_ok"}}
                                         .set("maintenance_notice.notice", "Back at noon")
                                         .set("update_notice.notice", "A new version is out")
                                         .set("update_notice.version", "9.0.0")
                                         .set("update_notice.force_upgrade", "1")
                                         .str());
    ScriptedHost* host = stage.harness.host();
    ASSERT_NE(stage.startLoading(), nullptr);

    ASSERT_TRUE(stage.waitForAlert());
    // Settling gives a second alert or a stray login time to appear before their absence is
    // checked.
    stage.settle();
    ASSERT_EQ(host->pendingAlerts().size(), 1u);
    const auto alert = host->pendingAlerts().front();
    EXPECT_EQ(alert.title, "");
    EXPECT_EQ(alert.message, "Back at noon");
    EXPECT_EQ(alert.firstLabel, "");
    EXPECT_EQ(alert.secondLabel, "OK");
    EXPECT_EQ(stage.server.count(kLogin), 0u);
    // The game keeps running behind the alert and quits only once OK is pressed.
    EXPECT_EQ(stage.quits, 0);

    ASSERT_TRUE(host->pressAlertButton("OK"));
    stage.harness.frame();
    EXPECT_EQ(stage.quits, 1);
    EXPECT_EQ(stage.server.count(kLogin), 0u);
}

TEST(LoadingSceneUpdate, TheUpdateOfferFollowsTheServerVersion) {
    struct Case {
        const char* name;
        const char* version;
        const char* force;
        const char* press;  // null: no alert is expected
        const char* secondLabel;
        size_t logins;
        int quits;
        const char* openedWithForce;  // the flag the store link gets, or null for no link
    };
    // The installed version is 1.0.0. An equal or older server version brings no offer even with
    // the force flag at 1, while 1.0.1, 1.1.0 and 2.0.0 each raise a different part and all bring
    // one. Pressing Update opens the store link and neither logs in nor quits; Quit ends the game,
    // and Later goes on to the login.
    const Case cases[] = {
        {"equal version: no offer, the login follows", "1.0.0", "1", nullptr, nullptr, 1, 0, nullptr},
        {"older server version: no offer", "0.9.9", "1", nullptr, nullptr, 1, 0, nullptr},
        {"forced update, Quit", "1.0.1", "1", "Quit", "Quit", 0, 1, nullptr},
        {"forced update, Update", "1.0.1", "1", "Update", "Quit", 0, 0, "true"},
        {"optional update, Later goes on with the login", "1.1.0", "0", "Later", "Later", 1, 0, nullptr},
        {"optional update, Update", "2.0.0", "0", "Update", "Later", 0, 0, "false"},
        // Only 1 takes Later away; the link tells the host of any value but 0.
        {"other force value, Update", "1.0.1", "2", "Update", "Later", 0, 0, "true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoginStage stage;
        stage.server.reply(kMaintenance, maintenanceWithUpdate(c.version, c.force));
        ScriptedHost* host = stage.harness.host();
        LoadingScene* loading = stage.startLoading();
        ASSERT_NE(loading, nullptr);

        if (!c.press) {
            ASSERT_TRUE(stage.waitForRequests(kLogin, 1));
            stage.settle();
            // Equal numbers mean that every alert shown so far is still pending, so the loop below
            // looks at all of them. Other alerts are allowed here, as long as none is the update
            // offer.
            EXPECT_EQ(host->count("showAlert"), host->pendingAlerts().size());
            for (const auto& alert : host->pendingAlerts()) EXPECT_NE(alert.title, "Update");
        } else {
            ASSERT_TRUE(stage.waitForAlert());
            const auto alert = host->pendingAlerts().front();
            EXPECT_EQ(alert.title, "Update");
            EXPECT_EQ(alert.message, "A new version is out");
            EXPECT_EQ(alert.firstLabel, "Update");
            EXPECT_EQ(alert.secondLabel, c.secondLabel);
            EXPECT_EQ(loading->getUpdateUrl(), "market://details?id=orvanta");
            // The number is kept as the server sent it, not reduced to yes or no: a flag of "2"
            // must read back as 2, because the buttons and the store link treat it differently.
            EXPECT_EQ(loading->getForceUpdate(), std::stoi(c.force));
            ASSERT_TRUE(host->pressAlertButton(c.press));
            stage.harness.frame();
            // An expected login can be waited for, but a login that must not happen cannot. Those
            // rows rely on the settling below before the count is checked.
            if (c.logins > 0) {
                ASSERT_TRUE(stage.waitForRequests(kLogin, c.logins));
            }
            stage.settle();
        }
        EXPECT_EQ(stage.server.count(kLogin), c.logins);
        EXPECT_EQ(stage.quits, c.quits);
        if (c.openedWithForce) {
            ASSERT_EQ(host->count("openUrl"), 1u);
            EXPECT_EQ(host->last("openUrl")->args,
                      (std::vector<std::string>{"market://details?id=orvanta", c.openedWithForce}));
        } else {
            EXPECT_EQ(host->count("openUrl"), 0u);
        }
    }
}

TEST(LoadingSceneRetries, TheSilentRetriesAreCountedAcrossMaintenanceAndLogin) {
    struct Case {
        const char* name;
        int maintenanceFailures;  // -1: every check fails
        std::string loginAnswer;  // empty: the usual success
        size_t checksAtNotice;
        size_t loginsAtNotice;
    };
    const std::string failed = LoginStage::resultOnly("result_failed");
    // A success without the player's packet leaves nobody to go on with.
    const std::string noPlayer = LoginStage::resultOnly("result_ok");
    // Six failures in total bring up the notice, whichever step they occur in. In the second row
    // three checks fail and the fourth passes, then three logins fail: 3 + 3 = 6, seen as 4 checks
    // and 3 logins. A passing check therefore does not reset the count.
    const Case cases[] = {
        {"maintenance check unreachable", -1, "", 6, 0},
        {"three failed checks, then three failed logins", 3, failed, 4, 3},
        {"every login fails", 0, failed, 1, 6},
        {"every login answers without the player", 0, noPlayer, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoginStage stage;
        // The handler captures by value, so the counter sits behind a shared pointer to let every
        // copy of the handler count together. Being atomic, it also stays correct if the server
        // answers on another thread.
        auto checks = std::make_shared<std::atomic<int>>(0);
        const std::string ok = LoginStage::resultOnly("result_ok");
        int maintenanceFailures = c.maintenanceFailures;
        stage.server.on(kMaintenance, [=](const StubRequest&) {
            // The count starts at 1, so with three failures set, checks 1 to 3 are refused and the
            // fourth succeeds; with none set, the first one succeeds. A negative setting answers
            // 503 each time, which covers the unreachable case alongside the refused one.
            int n = ++*checks;
            if (maintenanceFailures < 0) return StubReply{503, ""};
            return StubReply{200, n <= maintenanceFailures ? failed : ok};
        });
        if (!c.loginAnswer.empty()) stage.server.reply(kLogin, c.loginAnswer);
        ASSERT_NE(stage.startLoading(), nullptr);

        ASSERT_TRUE(stage.waitForPopup("Network Error"));
        // Settling before counting shows that the retries really stop while the notice is open.
        stage.settle();
        EXPECT_EQ(stage.server.count(kMaintenance), c.checksAtNotice);
        EXPECT_EQ(stage.server.count(kLogin), c.loginsAtNotice);
        ASSERT_EQ(stage.harness.popups().size(), 1u);
        EXPECT_EQ(stage.harness.topPopup()->getTitle(), "Warning");
        EXPECT_EQ(stage.harness.topPopup()->getAlignment(), TextHAlignment::CENTER);

        // The notice's button starts the count again: six more tries of the same step before it returns.
        ASSERT_TRUE(stage.harness.pressPopupButton("OK"));
        // Any login before the notice means the check had already passed, so the login is the step
        // to be repeated.
        bool loginStep = c.loginsAtNotice > 0;
        ASSERT_TRUE(loginStep ? stage.waitForRequests(kLogin, c.loginsAtNotice + 6)
                              : stage.waitForRequests(kMaintenance, c.checksAtNotice + 6));
        ASSERT_TRUE(stage.waitForPopup("Network Error"));
        stage.settle();
        // Only the failed step is sent again. The second row ends with 4 checks and 3 + 6 = 9
        // logins, the first with 6 + 6 = 12 checks and no login.
        EXPECT_EQ(stage.server.count(kMaintenance), c.checksAtNotice + (loginStep ? 0 : 6));
        EXPECT_EQ(stage.server.count(kLogin), c.loginsAtNotice + (loginStep ? 6 : 0));
        // The first notice has to be gone by now; the second replaces it and does not stack on
        // top.
        EXPECT_EQ(stage.harness.popups().size(), 1u);
    }
}
