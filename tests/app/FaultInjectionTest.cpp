// The app against a real reference server behind a proxy that breaks answers on purpose: each scene that
// talks to the server meets every way a network or a server fails, one after another in one run. For each
// fault the player must see the notice the scene owes, the settings file and the game's state must come
// through untouched, and once the server answers again the game must go on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "tests/app/AppProcess.h"
#include "tests/app/FaultProxy.h"

namespace {

namespace fs = std::filesystem;

using apptest::Fault;
using apptest::FaultProxy;
using apptest::FaultRule;

// One fault the player meets: the rule that breaks the request, what the script does on the notice, and
// the notice itself. Rows of a table are met in order; each row's recovery leads to the next row's
// request.
struct FaultRow {
    FaultRule rule;
    std::string recovery;  // script lines after OK on the notice, up to the next request of the table
    std::string notice = "Network Error";
    std::string title = "Warning";
    bool noticeShown = true;  // false for faults the scene rides out silently (a slow answer, a retry)
};

struct FaultRun {
    const char* name;
    std::string arguments;  // extra app options
    std::string before;     // script lines up to the first faulty request
    std::vector<FaultRow> rows;
    std::string after;  // script lines once the last row is behind, ending in "dump final.json"
    std::vector<std::string> absentAtEnd = {};  // texts the final screen must not show
    std::string playerName = "fault tester";    // as the script types it
    // Texts the final screen must show, read from the server's last answers.
    std::function<std::vector<std::string>(const FaultProxy&)> serverTexts = {};
};

// ---- script pieces

const std::string kTypeTheName = "wait-text \"User Name\" 120\ntype fault tester\ntap-text OK\n";
// The story skipped, and the first summon's three new-card popups closed.
const std::string kStoryAndFirstCards = R"(wait-scene IntroScene 120
tap-text Skip
wait-scene LobbyScene 120
wait-text Details 120
tap-text OK
wait 1
tap-text OK
wait 1
tap-text OK
wait 2
)";
const std::string kNewPlayerToLobby = kTypeTheName + kStoryAndFirstCards;

// From the lobby (its main button reads `button`) to the field map of area 1's first mission, idle.
std::string lobbyToFieldMap(const std::string& button) {
    return "wait-text " + button + R"( 120
wait-gone LoadingView 120
tap-text )" +
           button + R"(
wait-scene WorldMapScene 10
wait 1.5
wait-gone LoadingView 120
tap-tag 100/11/2000/1000/1/20
wait-scene MissionMapScene 10
wait 1.5
wait-gone LoadingView 120
tap-tag 100/1
wait-text Zone 10
wait 1
tap-text "Mossy Gate Outskirts"
wait-scene FieldMapScene 10
wait 1.5
wait-gone LoadingView 120
)";
}

// GO on the field map: one walk of 1.8 s, then the step goes out.
const std::string kWalkOneStep = "tap-tag 100/10\nwait 2\n";
// After OK on a failed step: the field map is built again and reloads the player.
const std::string kFieldMapAgain = "wait 1.5\nwait-gone LoadingView 120\n";
// After OK on a refused step: the lobby, whose mission check finds the running mission.
const std::string kBackToTheMission = "wait-scene LobbyScene 10\nwait 1.5\n" + lobbyToFieldMap("Resume");

// The shop on the potions tab, and a buy of five combine potions up to the request.
const std::string kOpenShop = "tap-tag 100/14\nwait 1.5\ntap-tag 100/18\nwait-text POTIONS 10\nwait 1.5\n";
const std::string kBuyCombinePotions =
    "tap 107 176\nwait-text \"Are you sure you want to buy combine potions?\" 10\ntap-text YES\n";

// ---- reading what the app and the server left

std::string settingsFile(const fs::path& data) {
    return apptest::readFile(data / "UserDefault.xml");
}

// The first value of "key":"..." after the first "packet" key.
std::string valueIn(const std::string& json, const std::string& packet, const std::string& key) {
    size_t at = json.find("\"" + packet + "\"");
    if (at == std::string::npos) return "";
    std::smatch found;
    std::string rest = json.substr(at);
    if (!std::regex_search(rest, found, std::regex("\"" + key + "\"\\s*:\\s*\"?([^\",}]*)"))) return "";
    return found[1];
}

std::string withThousands(const std::string& digits) {
    std::string text = digits;
    for (int at = static_cast<int>(text.size()) - 3; at > 0; at -= 3)
        text.insert(static_cast<size_t>(at), ",");
    return text;
}

bool shows(const std::string& dump, const std::string& text) {
    return dump.find("\"text\": \"" + text + "\"") != std::string::npos;
}

std::string scriptOf(const FaultRun& run) {
    std::string script = run.before;
    for (size_t i = 0; i < run.rows.size(); ++i) {
        const FaultRow& row = run.rows[i];
        const std::string shot = "fault-" + std::to_string(i + 1);
        if (row.noticeShown) {
            // The hang lasts the client's 15 s time-out in real time; the wait is in game time.
            script += "wait-text \"" + row.notice + "\" 400\nwait 1\nscreenshot " + shot + ".png\ndump " +
                      shot + ".json\ntap-text OK\n";
        }
        script += row.recovery;
    }
    return script + run.after + "quit\n";
}

// Runs the app on the script against the proxy, its data in FOLDER/data and its pictures in FOLDER/shots;
// the script and the app's output are kept as FOLDER/NAME.txt and FOLDER/NAME/app.log.
apptest::AppRun playScript(const FaultProxy& proxy, const fs::path& folder, const std::string& name,
                           const std::string& script, const std::string& arguments = "") {
    const fs::path scriptPath = folder / (name + ".txt");
    std::ofstream(scriptPath) << script;
    fs::create_directories(folder / name);
    return apptest::runApp("--server " + proxy.gameServerBase() + " --promo-server " +
                               proxy.promotionServerBase() + " " + arguments + " --data-dir " +
                               (folder / "data").string() + " --screenshots " + (folder / "shots").string() +
                               " --script " + scriptPath.string(),
                           folder / name);
}

void playRun(const FaultRun& run) {
    const fs::path folder = apptest::scratch(std::string("faults-") + run.name);
    server::ServerOptions serverOptions;
    serverOptions.dbPath = (folder / "server.db").string();
    // Mission 1 lays out as coins, experience, coins, experience, a chest, a big chest, a battle.
    serverOptions.seed = 5;
    FaultProxy proxy(serverOptions);
    std::string error;
    ASSERT_TRUE(proxy.start(&error)) << error;
    for (const FaultRow& row : run.rows) proxy.add(row.rule);
    // What the settings file holds whenever the server is made to fail; the app waits on it meanwhile.
    std::mutex mutex;
    std::vector<std::string> settingsAtFaults;
    proxy.onFault([&](const FaultRule&) {
        std::lock_guard<std::mutex> lock(mutex);
        settingsAtFaults.push_back(settingsFile(folder / "data"));
    });

    apptest::AppRun app = playScript(proxy, folder, "faults", scriptOf(run), run.arguments);
    proxy.stop();
    std::string applied;
    for (const std::string& line : proxy.applied()) applied += line + "\n";
    std::string seen;
    for (const std::string& line : proxy.seen()) seen += line + " ";
    ASSERT_EQ(app.status, 0) << app.output << "\nfaults applied:\n" << applied << "requests: " << seen;

    // Every row's fault was met, and its notice is the scene's own.
    for (size_t i = 0; i < run.rows.size(); ++i) {
        const FaultRow& row = run.rows[i];
        const std::string expected =
            row.rule.endpoint + "#" + std::to_string(row.rule.nth) + " " + apptest::faultName(row.rule.fault);
        EXPECT_NE(applied.find(expected), std::string::npos) << expected << "\n" << applied;
        if (!row.noticeShown) continue;
        const std::string dump =
            apptest::readFile(folder / "shots" / ("fault-" + std::to_string(i + 1) + ".json"));
        EXPECT_TRUE(shows(dump, row.title) && shows(dump, row.notice))
            << "row " << i + 1 << " (" << expected << ") shows no \"" << row.title << "\" / \"" << row.notice
            << "\"";
    }

    // The settings file is as it was while the server failed, and holds only what the game wrote.
    const std::string settings = settingsFile(folder / "data");
    for (const std::string& atFault : settingsAtFaults) {
        if (atFault.find("firsttime") != std::string::npos) {
            EXPECT_EQ(atFault, settings);
        }
    }
    EXPECT_NE(settings.find("<item key=\"firsttime\" value=\"false\"/>"), std::string::npos) << settings;

    // The game went on: no notice at the end, and the bars show the player the server last sent.
    const std::string final = apptest::readFile(folder / "shots" / "final.json");
    EXPECT_FALSE(shows(final, "Network Error")) << "a notice is still up at the end";
    for (const std::string& text : run.absentAtEnd) EXPECT_FALSE(shows(final, text)) << text;
    if (run.serverTexts) {
        for (const std::string& text : run.serverTexts(proxy)) EXPECT_TRUE(shows(final, text)) << text;
    }
    // A server that stopped was started again on its own database, once for every outage.
    int outages = 0;
    for (const FaultRow& row : run.rows) {
        if (row.rule.fault == Fault::kServerDown || row.rule.fault == Fault::kServerStopsAfterSaving)
            ++outages;
    }
    EXPECT_EQ(proxy.serverStarts(), 1 + outages);
    const std::string user = proxy.lastDeliveredHolding("\"user_packet\"");
    ASSERT_FALSE(user.empty());
    EXPECT_EQ(valueIn(user, "user_packet", "user_name"), run.playerName);
    for (const char* key : {"user_name", "coins", "cash"}) {
        std::string value = valueIn(user, "user_packet", key);
        if (std::string(key) != "user_name") value = withThousands(value);
        EXPECT_TRUE(shows(final, value)) << key << " " << value << " is not on the bars";
    }
}

// ---- the runs

// The field map's progress label as the server last had the mission.
std::vector<std::string> progressOfTheMission(const FaultProxy& proxy) {
    const std::string step = proxy.lastDelivered("play/do_mission");
    const int current = std::atoi(valueIn(step, "mission_packet", "current_step").c_str());
    const int count = std::atoi(valueIn(step, "mission_packet", "step_count").c_str());
    if (count <= 0) return {"no mission in the last step answer"};
    return {std::to_string(current * 100 / count) + "%"};
}

// The notice of a failure the proxy did not break itself (a refusal of stale progress): a picture of it.
std::string noticeThen(const std::string& shot) {
    return "wait-text \"Network Error\" 120\nwait 1\nscreenshot " + shot + ".png\ntap-text OK\n";
}

// Faults the server never saw through: the same step goes out again on the rebuilt field map and is
// walked. The slow answer is simply waited for.
FaultRun fieldMapUnsaved() {
    FaultRun run{"field-map", "", kNewPlayerToLobby + lobbyToFieldMap("Journey") + kWalkOneStep, {}, ""};
    const std::string retry = kFieldMapAgain + kWalkOneStep;
    run.rows = {
        {{"play/do_mission", 1, Fault::kStatus500}, retry},
        {{"play/do_mission", 2, Fault::kNotJson}, retry},
        {{"play/do_mission", 3, Fault::kServerDown}, retry},
        // Down for the reload of the rebuilt map too: its own notice, OK builds the map once more.
        {{"play/do_mission", 4, Fault::kServerDown, 2}, "wait 1.5\n" + noticeThen("fault-4-reload") + retry},
        {{"play/do_mission", 5, Fault::kHang}, retry},
        {{"play/do_mission", 6, Fault::kSlow}, "wait-gone LoadingView 120\nwait 0.5\n", "", "", false},
    };
    run.after = "dump final.json\n";
    run.absentAtEnd = {"0%"};  // the step was walked
    run.serverTexts = progressOfTheMission;
    return run;
}

// Faults after the server saved the step: the answer is lost, the step sent again is refused as stale,
// and the lobby's mission check brings the mission back as the server has it; its next step is walked.
FaultRun fieldMapSaved() {
    FaultRun run{
        "field-map-saved", "", kNewPlayerToLobby + lobbyToFieldMap("Journey") + kWalkOneStep, {}, ""};
    const std::string stale = kFieldMapAgain + kWalkOneStep;
    run.rows = {
        // The server stops and is still away for the rebuilt map's reload.
        {{"play/do_mission", 1, Fault::kServerStopsAfterSaving, 2},
         "wait 1.5\n" + noticeThen("fault-1-reload") + stale + noticeThen("fault-1-refused") +
             kBackToTheMission + kWalkOneStep},
        {{"play/do_mission", 3, Fault::kCutConnection},
         stale + noticeThen("fault-2-refused") + kBackToTheMission + kWalkOneStep},
        {{"play/do_mission", 5, Fault::kCutJson},
         stale + noticeThen("fault-3-refused") + kBackToTheMission + kWalkOneStep +
             "wait-gone LoadingView 120\nwait 0.5\n"},
    };
    run.after = "dump final.json\n";
    run.absentAtEnd = {"0%"};
    run.serverTexts = progressOfTheMission;
    return run;
}

// A potion bought in the shop: the shop stays open under the notice and the same buy goes through.
FaultRun shopPurchase() {
    FaultRun run{"shop",
                 "",
                 kNewPlayerToLobby + "wait-gone LoadingView 120\n" + kOpenShop + kBuyCombinePotions,
                 {},
                 ""};
    const std::string again = "wait 1\n" + kBuyCombinePotions;
    run.rows = {
        {{"order/buyItems", 1, Fault::kStatus500}, again},
        {{"order/buyItems", 2, Fault::kNotJson}, again},
        {{"order/buyItems", 3, Fault::kServerDown}, again},
        {{"order/buyItems", 4, Fault::kCutConnection}, again},
        {{"order/buyItems", 5, Fault::kSlow}, "wait-gone LoadingView 120\nwait 1\n", "", "", false},
    };
    run.after = "dump final.json\n";
    // The strip counts the combine potions the server holds: the buy whose answer was cut went through
    // on the server too, and the player paid for both.
    run.serverTexts = [](const FaultProxy& proxy) {
        return std::vector<std::string>{
            valueIn(proxy.lastDelivered("order/buyItems"), "user_packet", "item_1")};
    };
    return run;
}

// The lobby's reload on coming back to the foreground: OK leaves the lobby as it was, and the next return
// reloads it.
FaultRun lobbyReload() {
    FaultRun run{"lobby-reload",
                 "",
                 kNewPlayerToLobby + "wait-gone LoadingView 120\nwait 1\nbackground\nforeground\n",
                 {},
                 ""};
    const std::string again = "wait 1\nbackground\nforeground\n";
    run.rows = {
        {{"user/reload", 1, Fault::kStatus500}, again},
        {{"user/reload", 2, Fault::kNotJson}, again},
        {{"user/reload", 3, Fault::kServerDown}, again},
        {{"user/reload", 4, Fault::kCutJson}, again},
        {{"user/reload", 5, Fault::kEmptyBody}, again},
        {{"user/reload", 6, Fault::kSlow}, "wait-gone LoadingView 120\nwait 1\n", "", "", false},
    };
    // The lobby still leads on.
    run.after = "dump final.json\ntap-text Journey\nwait-scene WorldMapScene 10\n";
    return run;
}

// The loading scene retries the maintenance check and the login five times without a word (one count for
// both); the sixth failure in a row asks, and OK starts the login again.
FaultRun loadingScene() {
    FaultRun run{"loading", "", "", {}, ""};
    run.rows = {
        {{"check/checkMaintenanceData", 1, Fault::kStatus500}, "", "", "", false},
        {{"check/checkMaintenanceData", 2, Fault::kNotJson}, "", "", "", false},
        {{"check/checkMaintenanceData", 3, Fault::kServerDown}, "", "", "", false},
        {{"login/loginUser", 1, Fault::kCutJson}, "", "", "", false},
        {{"login/loginUser", 2, Fault::kServerStopsAfterSaving}, "", "", "", false},
        {{"login/loginUser", 3, Fault::kStatus500}, ""},
        {{"login/loginUser", 4, Fault::kSlow},
         kNewPlayerToLobby + "wait-gone LoadingView 120\n",
         "",
         "",
         false},
    };
    run.after = "dump final.json\n";
    return run;
}

// A new player's name and first cards, each saved by the server with the answer lost on the way: the
// name is asked again on a new loading scene and taken again, and the first cards are claimed again.
FaultRun newPlayer() {
    FaultRun run{"new-player", "", kTypeTheName, {}, ""};
    run.rows = {
        // Away for the new loading scene's promotion call and first maintenance check as well.
        {{"login/checkUserName", 1, Fault::kServerStopsAfterSaving, 3},
         "wait 1.5\n" + kTypeTheName + kStoryAndFirstCards},
        {{"login/checkNewDragon", 1, Fault::kCutJson}, ""},
        {{"login/checkNewDragon", 2, Fault::kStatus500}, ""},
    };
    run.after = "wait-gone LoadingView 120\nwait 1\ndump final.json\n";
    return run;
}

// The battle script up to the battle at the end of mission 1 (seed 5).
std::string toTheBattle() {
    const std::string script = apptest::readFile(std::string(ORVANTA_APP_SCRIPTS) + "/battle.txt");
    return script.substr(0, script.find("# With this seed"));
}

// The battle's own reload, sent as the replay starts. When it fails, OK starts the after-battle chain at
// once; when it is late, its answer comes in the middle of the chain, which still counts from the player
// before the battle. Both lead back to the field map.
FaultRun battleReload(const char* name, Fault fault) {
    FaultRun run{name, "", toTheBattle(), {}, ""};
    run.playerName = "battle teste";  // the script's name, cut to twelve characters
    const std::string chain = R"(wait-text "Level up" 60
wait 1
screenshot chain-levelup.png
tap-text OK
wait-text LEVEL 60
wait 1
tap-text OK
wait-text "Item Received" 60
wait 1
tap-text OK
wait-scene FieldMapScene 60
wait 1.5
wait-gone LoadingView 120
)";
    run.rows = {{{"user/reload", 4, fault}, chain}};
    run.rows[0].noticeShown = fault != Fault::kSlow;
    run.after = "dump final.json\n";
    run.serverTexts = progressOfTheMission;
    return run;
}

}  // namespace

// A store purchase whose answer is lost after the server credited it: nothing is shown (the store's
// failure is silent), the receipt waits in the settings file, and the next start sends it again; the
// server confirms it without crediting it twice, and the receipt leaves the settings file.
TEST(FaultInjection, AStorePurchaseWhoseAnswerIsLostIsCreditedOnceAfterTheNextStart) {
    const fs::path folder = apptest::scratch("faults-store");
    server::ServerOptions serverOptions;
    serverOptions.dbPath = (folder / "server.db").string();
    FaultProxy proxy(serverOptions);
    std::string error;
    ASSERT_TRUE(proxy.start(&error)) << error;
    proxy.add({"order/verifyReceipt", 1, Fault::kServerStopsAfterSaving});

    // 1,000 coins for $1.99: the first row of the coins tab.
    const std::string buy = kNewPlayerToLobby + "wait-gone LoadingView 120\n" + kOpenShop +
                            "tap-text COINS\nwait 1\ntap 110 176\nwait 1\nwait-gone LoadingView 120\nwait 1\n"
                            "screenshot store-lost.png\ndump store-lost.json\nquit\n";
    apptest::AppRun first = playScript(proxy, folder, "buy", buy);
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(proxy.count("order/verifyReceipt"), 1);
    const std::string lost = apptest::readFile(folder / "shots" / "store-lost.json");
    EXPECT_FALSE(shows(lost, "Network Error"));
    EXPECT_TRUE(shows(lost, "3,000")) << "the coins moved without an answer";
    const std::string pending = settingsFile(folder / "data");
    EXPECT_NE(pending.find("key=\"pCache\""), std::string::npos) << pending;
    EXPECT_NE(pending.find("product=com.kestrum.orvanta.iap.coins1"), std::string::npos) << pending;

    // The next start: the lobby of a returning player, and a trip to the background and back.
    const std::string again =
        "wait-scene LobbyScene 120\nwait 1.5\nwait-gone LoadingView 120\nwait 1\nbackground\nforeground\n"
        "wait-gone LoadingView 120\nwait 1\nscreenshot store-credited.png\ndump final.json\nquit\n";
    apptest::AppRun second = playScript(proxy, folder, "again", again);
    proxy.stop();
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(proxy.count("order/verifyReceipt"), 2);
    EXPECT_EQ(proxy.serverStarts(), 2);
    const std::string final = apptest::readFile(folder / "shots" / "final.json");
    EXPECT_TRUE(shows(final, "4,000")) << "one credit of 1,000 coins on 3,000";
    EXPECT_TRUE(shows(final, "fault tester"));
    const std::string settings = settingsFile(folder / "data");
    EXPECT_EQ(settings.find("transaction="), std::string::npos) << settings;
    EXPECT_NE(settings.find("<item key=\"firsttime\" value=\"false\"/>"), std::string::npos) << settings;
}

TEST(FaultInjection, ABattleWhoseReloadFailsGoesOnThroughItsChainToTheFieldMap) {
    playRun(battleReload("battle", Fault::kStatus500));
}

TEST(FaultInjection, ABattleWhoseReloadIsLateGoesOnThroughItsChainToTheFieldMap) {
    playRun(battleReload("battle-slow", Fault::kSlow));
}

TEST(FaultInjection, ANewPlayersNameAndFirstCardsWhoseAnswersAreLostAreTakenAgain) {
    playRun(newPlayer());
}

TEST(FaultInjection, AMissionStepTheServerNeverSawIsShownAndWalkedAgain) {
    playRun(fieldMapUnsaved());
}

TEST(FaultInjection, AMissionStepWhoseAnswerIsLostResumesFromTheServersProgress) {
    playRun(fieldMapSaved());
}

TEST(FaultInjection, APotionBuyThatFailsLeavesTheShopOpenAndGoesThroughAgain) {
    playRun(shopPurchase());
}

TEST(FaultInjection, ALobbyReloadThatFailsIsShownAndTheNextReturnReloads) {
    playRun(lobbyReload());
}

TEST(FaultInjection, TheLoadingSceneRetriesQuietlyAsksOnTheSixthFailureAndLogsIn) {
    playRun(loadingScene());
}
