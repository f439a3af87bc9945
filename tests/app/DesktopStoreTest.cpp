// The desktop sandbox store against the real reference server: a receipt stays in the paylog cache
// until the server has credited it, even across a start with the server down.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "Classes/Config.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Protocol/RequestEnvelope.h"
#include "Classes/StaticVars.h"
#include "app/ReceiptSender.h"
#include "bridge/PaylogCache.h"
#include "bridge/VrkLibController.h"
#include "bridge/desktop/DesktopHost.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "libs/LxLib/network/LxHttpClient.h"
#include "server/GameServer.h"

namespace {

namespace fs = std::filesystem;
using engine::Director;

// Buys a coin pack through VrkLibController with a game server running inside the test process,
// and follows the receipt from the purchase through the paylog cache to the player's coins. The
// fixture owns the scratch folder, the server and a copy of the shared Config. pointAtServer
// chooses the address that requests go to, startHost stands for a start of the app, and
// sendAndWait runs engine frames until an answer arrives. The address has to be set and a player
// created before anything is bought.
constexpr const char* kCoinPack = "com.kestrum.orvanta.iap.coins1";
// Must equal what the server credits for this pack, because the tests compare exact balances.
constexpr int kCoinPackCoins = 1000;

// Runs engine frames until the condition holds or ten seconds of wall time pass.
template <class Condition>
bool runFramesUntil(Condition condition) {
    // The condition is tested before the first frame, so one that already holds costs no time.
    // Otherwise 1000 rounds of 10 ms make up the ten seconds, and the sleep gives the network and
    // the server real time to work.
    for (int i = 0; i < 1000 && !condition(); ++i) {
        Director::getInstance()->mainLoop(Director::kFrameSeconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Asked once more so that a condition met by the very last frame still counts.
    return condition();
}

class DesktopStore : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::path(std::getenv("ORVANTA_TEST_TMP")) / "desktop-store";
        // An old database or settings file would bring earlier coins and receipts into this run.
        fs::remove_all(folder);
        fs::create_directories(folder / "client");
        savedConfig = Config::shared();
        Director::getInstance()->reset();
        // The settings object is dropped before the path changes, so that the next one is created
        // for this test's folder.
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath((folder / "client").string() + "/");
        server::ServerOptions options;
        options.dbPath = (folder / "server.db").string();
        options.seed = 7;
        ASSERT_TRUE(gameServer.start(options, nullptr));
    }
    void TearDown() override {
        // Requests still under way are allowed to finish first, while the host and the server that
        // they involve still exist.
        runFramesUntil([] { return LxHttpClient::getInstance()->getRequestCount() == 0; });
        VrkLibController::setBackend(nullptr);
        Director::getInstance()->reset();
        StaticVars::reset();
        engine::UserDefault::destroyInstance();
        gameServer.stop();
        Config::shared() = savedConfig;
    }

    void pointAtServer(bool up) {
        // "Down" changes only the address. The server itself keeps running, so the player and the
        // balance are still there when the address is switched back.
        Config::shared().gameServerBase = up ? gameServer.gameServerBase() : "http://127.0.0.1:9";
    }

    // A start of the app: a host of its own over the settings store as the last run left it.
    DesktopHost* startHost() {
        // Dropping the settings object makes the new host start from the file, as a new process
        // would.
        engine::UserDefault::destroyInstance();
        DesktopHost::Options options;
        options.bundleId = "com.kestrum.orvanta";
        options.appVersion = "1.0.0";
        auto host = std::make_unique<DesktopHost>(options);
        DesktopHost* raw = host.get();
        // Set before the host becomes the backend, so that a purchase made right after the start
        // already has a way to deliver its receipt.
        raw->setReceiptSender(makeReceiptSender());
        VrkLibController::setBackend(std::move(host));
        return raw;
    }

    // The answer of a request as the game reads it, waited for on the engine thread.
    Response* sendAndWait(Endpoint endpoint, const Payload& fields,
                          std::function<void(const Response&)> look) {
        bool answered = false;
        RequestEnvelope::send(
            endpoint, fields, nullptr,
            [&](const Response& response) {
                // The response is looked at inside the callback, before the flag ends the wait, so
                // the caller's values are filled in by the time the frames stop.
                look(response);
                answered = true;
            },
            false);
        EXPECT_TRUE(runFramesUntil([&] { return answered; }));
        return nullptr;
    }

    // Returns 0 if the login brings no user packet, which is why the tests insist on an id above
    // 0.
    int newPlayer() {
        int userId = 0;
        sendAndWait(Endpoint::kLoginUser,
                    {"store-device", "Desktop", "Linux", "en", "com.kestrum.orvanta", "1.0.0", ""},
                    [&](const Response& response) {
                        if (auto* user = response.packet<UserPacket>("USER_PACKET")) userId = user->user_id;
                    });
        return userId;
    }

    // Asks the server for the balance and not the client. A result of -1 means no user packet
    // came, which differs from a player with 0 coins.
    int coinsOf(int userId) {
        int coins = -1;
        sendAndWait(Endpoint::kGetUserPacket, {userId}, [&](const Response& response) {
            if (auto* user = response.packet<UserPacket>("USER_PACKET")) coins = user->coins;
        });
        return coins;
    }

    fs::path folder;
    Config savedConfig;
    server::GameServer gameServer;
};

}  // namespace

TEST_F(DesktopStore, AReceiptMadeWhileTheServerIsDownIsDeliveredOnceAtTheNextStart) {
    pointAtServer(true);
    const int userId = newPlayer();
    ASSERT_GT(userId, 0);
    const int coinsBefore = coinsOf(userId);

    pointAtServer(false);
    startHost();
    std::string answer;
    VrkLibController::purchase(kCoinPack, userId, [&](const std::string& text) { answer = text; });
    ASSERT_TRUE(runFramesUntil([&] { return !answer.empty(); }));
    // The game is told of the failure, yet the receipt must be in the cache, as checked next.
    EXPECT_EQ(answer, "error");
    std::vector<std::string> pending = PaylogCache::receipts(VrkLibController::getPaylogCache());
    // Exactly one receipt is expected, and pending[0] below must exist.
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_NE(pending[0].find(std::string("product=") + kCoinPack), std::string::npos);

    pointAtServer(true);
    DesktopHost* host = startHost();  // the cache is read back from the settings file
    ASSERT_EQ(PaylogCache::receipts(VrkLibController::getPaylogCache()), pending);
    host->resendPendingReceipts();
    // The cache becoming empty is the sign that the server has credited the receipt, so the
    // balance is read only after it.
    ASSERT_TRUE(runFramesUntil([] { return VrkLibController::getPaylogCache().empty(); }));
    EXPECT_EQ(coinsOf(userId), coinsBefore + kCoinPackCoins);

    // A later start has nothing left to send, and the coins stay as they are.
    startHost()->resendPendingReceipts();
    // Returns at once if nothing was sent. Had a receipt gone out again, this would let it finish,
    // and a second credit would show in the balance below.
    runFramesUntil([] { return LxHttpClient::getInstance()->getRequestCount() == 0; });
    EXPECT_EQ(coinsOf(userId), coinsBefore + kCoinPackCoins);
}

TEST_F(DesktopStore, APurchaseTheServerConfirmsLeavesNoReceiptAndHandsOverTheAnswer) {
    pointAtServer(true);
    const int userId = newPlayer();
    ASSERT_GT(userId, 0);
    const int coinsBefore = coinsOf(userId);
    startHost();
    std::string answer;
    VrkLibController::purchase(kCoinPack, userId, [&](const std::string& text) { answer = text; });
    ASSERT_TRUE(runFramesUntil([&] { return !answer.empty(); }));
    // Only the presence of a status field is checked, which is enough to tell the server's answer
    // from the plain "error" of a failed delivery.
    EXPECT_NE(answer.find("\"status\""), std::string::npos) << answer;
    // No frame runs between the answer and this check, so the receipt must be gone by the end of
    // the frame that delivered the answer.
    EXPECT_EQ(VrkLibController::getPaylogCache(), "");
    EXPECT_EQ(coinsOf(userId), coinsBefore + kCoinPackCoins);
}
