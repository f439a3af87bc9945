// The server as a whole: malformed requests, a restart, many clients at once, the seed, and the executable.
#include <httplib.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "Classes/CommonUtil.h"
#include "engine/base/AutoreleasePool.h"
#include "libs/LxLib/crypto/EncryptUtil.h"
#include "tests/server/ServerHarness.h"

namespace servertest {
namespace {

// Runs the server as a whole, once per storage backend, and judges it by its answers over HTTP and
// by the database it leaves behind. Most tests start a harness server on its own database, create
// players through the client, send requests in the order a game would, then compare the answers
// with a snapshot or a later reload. The load and race tests send from their own threads through
// plain HTTP connections and read the JSON into simple structs. Others change tables or the schema
// version directly while the server is stopped, or launch the executable and talk to it through a
// pipe and signals.
class ServerLifeTest : public ServerTest {};

TEST_P(ServerLifeTest, aMalformedRequestGetsAResultWithStatusOneAndChangesNothing) {
    TestServer server{"malformed"};
    ASSERT_TRUE(server.start());
    Client client{server};
    int userId = client.newPlayer("device", "Tester");
    CommonUtil util;
    struct Case {
        const char* what;
        std::string path;
        std::string body;
    };
    // Each body is wrong in one respect, so a case fails for its own reason. The out-of-range
    // number 99999999999 is above 2147483647, the largest 32-bit int. The reload with "::1" added
    // carries two fields where one is expected, and "::100000001" splits into an empty device and
    // a number.
    const Case cases[] = {
        {"an empty payload", "/OrvantaTCG/user/reload", "user_data="},
        {"another form field", "/OrvantaTCG/user/reload",
         "other=" + util.encryptParams(std::to_string(userId))},
        {"no body", "/OrvantaTCG/user/reload", ""},
        {"not hex", "/OrvantaTCG/user/reload", "user_data=" + std::string(32, 'Z')},
        {"a broken block", "/OrvantaTCG/user/reload", "user_data=ABCDEF"},
        {"not Base64 inside", "/OrvantaTCG/user/reload", "user_data=" + EncryptUtil::Encrypt("@@@@")},
        {"a text for a number", "/OrvantaTCG/user/reload", "user_data=" + util.encryptParams("abc")},
        {"too many fields", "/OrvantaTCG/user/reload",
         "user_data=" + util.encryptParams(std::to_string(userId) + "::1")},
        {"too few fields", "/OrvantaTCG/play/start_mission",
         "mission_data=" + util.encryptParams(std::to_string(userId))},
        {"a number out of range", "/OrvantaTCG/user/reload",
         "user_data=" + util.encryptParams("99999999999")},
        {"an empty bundle", "/OrvantaTCG/check/checkMaintenanceData", "bundleId="},
        {"an empty device", "/promo/promotion/setUserGame",
         "userGameInfo=" + util.encryptParams("::100000001")},
    };
    for (const Case& c : cases) {
        // The snapshot is taken anew for each case, so a write is blamed on the request that made
        // it.
        std::string before = snapshot(server.db());
        Answer answer = client.raw(c.path, c.body);
        EXPECT_EQ(answer.httpStatus, 200) << c.what;
        EXPECT_EQ(answer.status(), 1) << c.what << " " << answer.body;
        EXPECT_EQ(answer.message(), "Malformed request") << c.what;
        EXPECT_EQ(answer.user(), nullptr) << c.what;
        EXPECT_EQ(snapshot(server.db()), before) << c.what;
    }
    // An unknown path is answered by HTTP status 404, unlike a bad payload on a known path, which
    // gets 200 with the error inside the body.
    EXPECT_EQ(client.raw("/OrvantaTCG/no/such_endpoint", "user_data=00").httpStatus, 404);
}

TEST_P(ServerLifeTest, aRestartKeepsEveryPlayersState) {
    TestServer server{"restart"};
    ASSERT_TRUE(server.start());
    Client client{server};
    int userId = client.newPlayer("device", "Keeper");
    // A purchase, a started mission and one finished step each leave different state behind, so
    // the restart has more to preserve than a fresh player.
    ASSERT_EQ(
        client.send(Endpoint::kBuyItems, {userId, "com.kestrum.orvanta.iap.combine.potion005"}).status(), 0);
    ASSERT_EQ(client.send(Endpoint::kStartMission, {userId, 1}).status(), 0);
    // The step below must carry the player's current update_date, so it is read after the purchase
    // and the mission start.
    Answer before = client.send(Endpoint::kUserReload, {userId});
    ASSERT_EQ(client.send(Endpoint::kDoMission, {userId, 1, 1, before.user()->update_date}).status(), 0);
    Answer kept = client.send(Endpoint::kUserReload, {userId});

    ASSERT_TRUE(server.restart());
    EXPECT_EQ(server.db().schemaVersion(), 2);
    Answer after = client.send(Endpoint::kUserReload, {userId});
    ASSERT_EQ(after.status(), 0);
    // The casts compare the plain user fields and leave out whatever the packet type adds to them.
    EXPECT_TRUE(static_cast<const UserFields&>(*after.user()) ==
                static_cast<const UserFields&>(*kept.user()));
    // The sizes must match before the loop, which uses one index for both lists.
    ASSERT_EQ(after.cards()->list.size(), kept.cards()->list.size());
    for (size_t i = 0; i < after.cards()->list.size(); ++i) {
        EXPECT_EQ(after.cards()->list.at(i)->id, kept.cards()->list.at(i)->id);
        EXPECT_EQ(after.cards()->list.at(i)->exp, kept.cards()->list.at(i)->exp);
        EXPECT_EQ(after.cards()->list.at(i)->slot_num, kept.cards()->list.at(i)->slot_num);
    }
    // One step was taken before the restart, so the mission must resume at step 1 and not at 0.
    Answer mission = client.send(Endpoint::kCheckMission, {userId});
    ASSERT_NE(mission.get<MissionPacket>("MISSION_PACKET"), nullptr);
    EXPECT_EQ(mission.get<MissionPacket>("MISSION_PACKET")->current_step, 1);
    // The same device logs in to the same player.
    EXPECT_EQ(
        client.send(Endpoint::kLoginUser, {"device", "m", "o", "en", "com.kestrum.orvanta", "1.0.0", ""})
            .user()
            ->user_id,
        userId);
}

TEST_P(ServerLifeTest, aFileOfTheFirstSchemaIsMigratedAndKeepsItsNewsUnopened) {
    TestServer server{"older"};
    ASSERT_TRUE(server.start());
    Client client{server};
    int userId = client.newPlayer("device", "Elder");
    // The server is stopped before the table is altered, so the next start is the first to see the
    // older layout.
    server.stop();
    // The first schema had no opened flag on news.
    execSql(server.db(), "ALTER TABLE news DROP COLUMN seen");
    // The row is inserted while the column is missing, so its opened state can come only from the
    // migration.
    execSql(server.db(), "INSERT INTO news (user_id, comment) VALUES (?, 'From before')", {userId});
    // The version is set back to match the altered table; left at 2, it would claim a column that
    // is gone.
    server.db().setSchemaVersion(1);

    ASSERT_TRUE(server.start());
    EXPECT_EQ(server.db().schemaVersion(), 2);
    // news_count counts unopened news: it is 1 here, and after the list has been fetched below it
    // is 0.
    EXPECT_EQ(client.send(Endpoint::kUserReload, {userId}).user()->news_count, 1);
    Answer news = client.send(Endpoint::kGetUserNews, {userId});
    ASSERT_EQ(news.status(), 0);
    ASSERT_EQ(news.get<NewsList>("NEWS_LIST")->list.size(), 1u);
    EXPECT_EQ(news.get<NewsList>("NEWS_LIST")->list.at(0)->comment, "From before");
    EXPECT_EQ(client.send(Endpoint::kUserReload, {userId}).user()->news_count, 0);
}

TEST_P(ServerLifeTest, aDatabaseOfANewerSchemaIsLeftAloneAndTheServerDoesNotStart) {
    TestServer first{"newer-first"};
    ASSERT_TRUE(first.start());
    first.stop();
    first.db().setSchemaVersion(99);
    std::string before = snapshot(first.db());
    // A bare GameServer is pointed at the first server's database so that the test can read the
    // error text of the failed start.
    server::GameServer gameServer;
    server::ServerOptions options;
    first.db().configure(options);
    std::string error;
    EXPECT_FALSE(gameServer.start(options, &error));
    // The message must name the schema, which rules out a start that failed for another reason,
    // such as a port.
    EXPECT_NE(error.find("schema"), std::string::npos) << error;
    EXPECT_EQ(first.db().schemaVersion(), 99);
    EXPECT_EQ(snapshot(first.db()), before);
}

TEST_P(ServerLifeTest, thePromotionEndpointsAnswerOnAPortOfTheirOwnToo) {
    TempFolder folder("promo-port");
    TestDatabase db(backendUnderTest(), folder.path());
    server::GameServer gameServer;
    server::ServerOptions options;
    db.configure(options);
    // Port 0 lets the system pick a free port; the number it chose is read back through
    // promotionPort().
    options.promotionPort = 0;
    std::string error;
    ASSERT_TRUE(gameServer.start(options, &error)) << error;
    ASSERT_GT(gameServer.promotionPort(), 0);
    EXPECT_NE(gameServer.promotionPort(), gameServer.port());
    std::string body = "userGameInfo=" + CommonUtil().encryptParams("phone::200000002");
    // The same registration is sent to both ports, with the /promo prefix on the game port only.
    // The second one repeats a device already registered and must still get status 0.
    for (auto [port, path] : {std::pair{gameServer.promotionPort(), "/promotion/setUserGame"},
                              std::pair{gameServer.port(), "/promo/promotion/setUserGame"}}) {
        httplib::Client http("127.0.0.1", port);
        auto res = http.Post(path, body, "application/x-www-form-urlencoded");
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->body, R"({"result_packet":{"status":0,"title":"","message":""}})") << path;
    }
    // The game endpoints stay on the game port only.
    httplib::Client promo("127.0.0.1", gameServer.promotionPort());
    auto res = promo.Post("/OrvantaTCG/check/checkMaintenanceData", "bundleId=x",
                          "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
}

// What one load client reads from an answer, by the client's rules (numbers sent as strings).
struct StepReading {
    // The defaults describe an answer that could not be read. Status -100 matches none of the
    // statuses the tests accept, so it is counted as an error. A current step of -1 makes the race
    // start its mission again, and battleWin 1 keeps a missing step packet from looking like a
    // lost battle.
    int status = -100;
    std::string message;
    int exp = 0;
    int coins = 0;
    int currentStep = -1;
    int stepCount = 0;
    int battleWin = 1;
    int spot = 0;
    std::string updateDate;
};

// Gives 0 for a key that is absent or whose value is not a string: "3" is read as 3, but a bare 3
// as 0.
int textInt(const rapidjson::Value& obj, const char* key) {
    auto it = obj.FindMember(key);
    return it != obj.MemberEnd() && it->value.IsString() ? std::atoi(it->value.GetString()) : 0;
}

// Parses into a document local to the call and copies the values out, so worker threads share no
// parsed data. Text that is not JSON or lacks a result packet returns the defaults. The step
// packet holds real numbers, the mission packet numbers as strings, hence the two ways of reading.
StepReading readStep(const std::string& body) {
    StepReading r;
    rapidjson::Document doc;
    doc.Parse(body.c_str());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("result_packet")) return r;
    r.status = doc["result_packet"]["status"].GetInt();
    r.message = doc["result_packet"]["message"].GetString();
    if (doc.HasMember("do_mission_packet")) {
        const auto& step = doc["do_mission_packet"];
        r.exp = step["exp"].GetInt();
        r.coins = step["coins"].GetInt();
        r.battleWin = step["battle_win"].GetInt();
        r.spot = step["spot_type"].GetInt();
    }
    if (doc.HasMember("mission_packet")) {
        r.currentStep = textInt(doc["mission_packet"], "current_step");
        r.stepCount = textInt(doc["mission_packet"], "step_count");
    }
    if (doc.HasMember("user_packet")) r.updateDate = doc["user_packet"]["update_date"].GetString();
    return r;
}

TEST_P(ServerLifeTest, fiftyClientsWalkingAtOnceGetNoErrorsAndLoseNoUpdates) {
    TestServer server{"load"};
    ASSERT_TRUE(server.start());
    Client client{server};
    const int kClients = 50;
    const int kSteps = 12;
    std::vector<int> users;
    std::vector<int> startExp;
    std::vector<int> startCoins;
    for (int i = 0; i < kClients; ++i) {
        users.push_back(client.newPlayer("load-" + std::to_string(i), "Load " + std::to_string(i)));
        Answer reload = client.send(Endpoint::kUserReload, {users.back()});
        startExp.push_back(reload.user()->exp);
        startCoins.push_back(reload.user()->coins);
    }
    // Only plain numbers were kept from the answers above, so the pool can be emptied before the
    // threads start.
    engine::AutoreleasePool::current().clear();

    Config config = server.clientConfig();
    std::atomic<int> errors{0};
    // Sized in full here and then written by one worker per index, so the workers need no lock;
    // the error count is shared and therefore atomic.
    std::vector<int> gainedExp(kClients, 0);
    std::vector<int> gainedCoins(kClients, 0);
    // Builds the request as the game client does, then cuts the server's base off the URL, because
    // httplib takes the host and port separately and wants only the path. A failed connection or a
    // status other than 200 gives the default reading, which callers see as an error.
    auto post = [&](Endpoint endpoint, const Payload& fields) {
        std::optional<OutgoingRequest> request =
            RequestEnvelope::buildRequest(*endpointInfo(endpoint), fields, config);
        std::string prefix = server.server().gameServerBase();
        httplib::Client http("127.0.0.1", server.port());
        http.set_read_timeout(60, 0);
        auto res = http.Post(request->url.substr(prefix.size()).c_str(), request->body,
                             "application/x-www-form-urlencoded");
        return res && res->status == 200 ? readStep(res->body) : StepReading{};
    };
    std::vector<std::thread> workers;
    for (int c = 0; c < kClients; ++c) {
        // The index is captured by value because the loop goes on changing it. The rest is
        // captured by reference, which holds because the threads are joined before those variables
        // go out of scope.
        workers.emplace_back([&, c] {
            int user = users[c];
            StepReading state = post(Endpoint::kStartMission, {user, 1});
            std::string date = post(Endpoint::kUserReload, {user}).updateDate;
            if (state.status != 0) ++errors;
            for (int s = 0; s < kSteps; ++s) {
                // Each step asks for the one after the last known step and sends the date from the
                // previous answer, so the requests of one player form a chain.
                StepReading step = post(Endpoint::kDoMission, {user, 1, state.currentStep + 1, date});
                if (step.status != 0) {
                    ++errors;
                    // Without a good answer there is no valid next step or date, so this worker
                    // ends and a broken chain counts as one error.
                    return;
                }
                gainedExp[c] += step.exp;
                gainedCoins[c] += step.coins;
                date = step.updateDate;
                state = step;
                // battle_win matters only on spots 1 and 5; on other spots a 0 is not a defeat.
                bool lost = (step.spot == 1 || step.spot == 5) && step.battleWin == 0;
                bool done = step.currentStep == step.stepCount;
                // Only a completed walk is finished. A lost one goes straight to a new start,
                // which also resets the step number used by the next round.
                if (done && post(Endpoint::kFinishMission, {user, 1}).status != 0) ++errors;
                if (lost || done) {
                    state = post(Endpoint::kStartMission, {user, 1});
                    if (state.status != 0) ++errors;
                }
            }
        });
    }
    for (std::thread& t : workers) t.join();
    EXPECT_EQ(errors.load(), 0);
    for (int c = 0; c < kClients; ++c) {
        Answer reload = client.send(Endpoint::kUserReload, {users[c]});
        // The stored total must equal the start plus what the answers reported. With 12 steps of
        // 10 exp from 0 it would be 120, and a lost update would leave 110.
        EXPECT_EQ(reload.user()->exp, startExp[c] + gainedExp[c]) << c;
        EXPECT_EQ(reload.user()->coins, startCoins[c] + gainedCoins[c]) << c;
    }
}

// Eight clients of one player, spread over two servers on one database, race for every step: each step is
// taken once, the others are refused as stale, and the energy spent is exactly one point per step answered
// (at the top level, where no level-up refills it). Where transactions run side by side (PostgreSQL), the
// losers of each race are run again on the winner's result.
TEST_P(ServerLifeTest, clientsOfOnePlayerRacingOverTwoServersTakeEachStepOnce) {
    TestServer server{"race"};
    ASSERT_TRUE(server.start());
    Client client{server};
    const int user = client.newPlayer("racer", "Racer");
    execSql(server.db(), "UPDATE cards SET level = 30 WHERE user_id = ?", {user});
    // At the top level no step brings a level-up, whose refill would hide a lost spend.
    execSql(server.db(), "UPDATE users SET level = 99, exp = 74235 WHERE id = ?", {user});
    // Read after the updates above, so the final sum starts from the energy the racers really had.
    const int startEnergy = client.send(Endpoint::kUserReload, {user}).user()->energy_point;
    engine::AutoreleasePool::current().clear();
    // A second server on the same database and the same clock, as a second process would be.
    server::GameServer second;
    server::ServerOptions options;
    server.db().configure(options);
    options.seed = 42;
    // The clock refers to the first server, which is declared earlier and so is destroyed after
    // the second one that uses it.
    options.clock = [&server] { return server.now(); };
    std::string error;
    ASSERT_TRUE(second.start(options, &error)) << error;
    const int ports[] = {server.port(), second.port()};
    Config config = server.clientConfig();
    // The URL is built from the first server's config, so the first server's base is cut off
    // whichever port is used; the remaining path is the same on both servers.
    auto post = [&](int port, Endpoint endpoint, const Payload& fields) {
        std::optional<OutgoingRequest> request =
            RequestEnvelope::buildRequest(*endpointInfo(endpoint), fields, config);
        httplib::Client http("127.0.0.1", port);
        http.set_read_timeout(60, 0);
        auto res = http.Post(request->url.substr(server.server().gameServerBase().size()).c_str(),
                             request->body, "application/x-www-form-urlencoded");
        return res && res->status == 200 ? readStep(res->body) : StepReading{};
    };
    std::atomic<int> taken{0};
    std::atomic<int> stale{0};
    std::atomic<bool> tired{false};
    std::mutex errorsMutex;
    std::vector<std::string> errors;
    std::vector<std::thread> racers;
    for (int r = 0; r < 8; ++r) {
        // Even and odd racers use different ports, which puts four on each server. The port is
        // copied into the thread.
        racers.emplace_back([&, port = ports[r % 2]] {
            // The shared flag stops the racers once one of them finds no energy left; the 400
            // rounds keep the loop finite if that never happens.
            for (int round = 0; round < 400 && !tired; ++round) {
                StepReading state = post(port, Endpoint::kCheckMission, {user});
                // A negative step means that no mission could be read, and a step equal to the
                // count means that the walk is complete: 6 of 6 must be finished and started again
                // before another step is possible.
                if (state.currentStep < 0 || state.currentStep >= state.stepCount) {
                    post(port, Endpoint::kFinishMission, {user, 1});  // another racer may have been first
                    post(port, Endpoint::kStartMission, {user, 1});
                    continue;
                }
                // Racers that read the same current step ask for the same next one. If three of
                // them read 4, all ask for 5; one should get status 0 and the others status 2.
                StepReading step = post(port, Endpoint::kDoMission, {user, 1, state.currentStep + 1, "0"});
                if (step.status == 0) {
                    ++taken;
                } else if (step.status == 2) {
                    ++stale;
                } else if (step.message == "Not enough energy") {
                    tired = true;
                } else {
                    std::lock_guard<std::mutex> lock(errorsMutex);
                    errors.push_back(std::to_string(step.status) + " " + step.message);
                }
            }
        });
    }
    for (std::thread& racer : racers) racer.join();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    // Shows that the race ended because the energy ran out and not because the rounds did.
    EXPECT_TRUE(tired.load());
    EXPECT_GT(stale.load(), 0) << "the racers never met";
    const int energy = client.send(Endpoint::kUserReload, {user}).user()->energy_point;
    // Going from 20 energy to 0 allows exactly 20 taken steps; 21 would mean that two steps were
    // paid for with one point.
    EXPECT_EQ(taken.load(), startEnergy - energy);
}

TEST_P(ServerLifeTest, theSameSeedDealsTheSameCardsAndAnotherSeedOthers) {
    auto deal = [](const std::string& name, uint64_t seed) {
        TestServer server{name, seed};
        // An ASSERT returns without a value and cannot be used in a lambda that returns a vector,
        // so this is an EXPECT.
        EXPECT_TRUE(server.start());
        Client client{server};
        int userId = client.newPlayer("device", "Seeded");
        // One bronze chip pays for one summon, so five chips cover the loop below.
        execSql(server.db(), "UPDATE users SET item4 = 5 WHERE id = ?", {userId});
        std::vector<int> kinds;
        for (int i = 0; i < 5; ++i) {
            Answer summon = client.send(Endpoint::kUpdateDragonBuild1, {userId});
            auto* build = summon.get<DragonListPacket>("BUILD_PACKET");
            // A failed summon adds nothing here, which the size check on the first deal then
            // reveals.
            if (build && build->list.size() == 1) kinds.push_back(build->list.at(0)->dragon_id);
        }
        Answer reload = client.send(Endpoint::kUserReload, {userId});
        for (size_t i = 0; i < reload.cards()->list.size(); ++i)
            kinds.push_back(reload.cards()->list.at(i)->dragon_id);
        engine::AutoreleasePool::current().clear();
        return kinds;
    };
    std::vector<int> first = deal("seed-a", 7);
    // Five summoned kinds, then the whole collection of eight: the three cards of a new player and
    // the same five again.
    EXPECT_EQ(first.size(), 13u);
    EXPECT_EQ(deal("seed-b", 7), first);
    EXPECT_NE(deal("seed-c", 8), first);
}

TEST_P(ServerLifeTest, theExecutablePrintsWhereItListensAndServesUntilTerminated) {
    TempFolder folder("executable");
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    TestDatabase db(backendUnderTest(), folder.path());
    server::ServerOptions options;
    db.configure(options);
    std::vector<std::string> args = {ORVANTA_SERVER_BINARY, "--port", "0", "--db",
                                     options.dbPath,        "--seed", "3"};
    if (options.backend == server::Backend::kPostgres) {
        args.insert(args.end(), {"--storage", "postgresql"});
        // Set before the fork so that the child inherits it, and removed from the test process
        // afterwards so that later tests do not see it.
        setenv("ORVANTA_POSTGRES", options.postgresConnection.c_str(), 1);  // kept off the command line
    }
    // execv needs a null-terminated array of writable pointers. They point into the strings of
    // args, which must not change from here on.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        execv(ORVANTA_SERVER_BINARY, argv.data());
        // Reached only if execv fails. _exit ends the child at once, so it neither runs on as a
        // second copy of the test nor flushes buffers inherited from the parent.
        _exit(127);
    }
    unsetenv("ORVANTA_POSTGRES");
    // With the parent's write end open, the pipe would never reach its end, and the read below
    // would hang if the child died without printing.
    close(out[1]);
    FILE* stream = fdopen(out[0], "r");
    char line[128] = {};
    // Blocks until the server has printed its line, so no waiting time has to be guessed before
    // the first request.
    ASSERT_NE(fgets(line, sizeof(line), stream), nullptr);
    int port = 0;
    ASSERT_EQ(std::sscanf(line, "listening on 127.0.0.1:%d", &port), 1) << line;
    EXPECT_GT(port, 0);
    httplib::Client http("127.0.0.1", port);
    auto res = http.Post("/OrvantaTCG/check/checkMaintenanceData", "bundleId=com.kestrum.orvanta",
                         "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, R"({"result_packet":{"status":0,"title":"","message":""}})");
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A process killed by the signal itself would not count as exited, so the server has to catch
    // SIGTERM and end normally with 0.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The read end stays open until the child is gone, so output during shutdown does not meet a
    // closed pipe.
    fclose(stream);
}

SERVER_TEST_ON_EVERY_BACKEND(ServerLifeTest);

}  // namespace
}  // namespace servertest
