#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Classes/Common/SceneLayer.h"
#include "Classes/Config.h"
#include "Classes/Protocol/ResponseParser.h"
#include "Classes/Protocol/UserPacket.h"
#include "Classes/StaticVars.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Scene.h"
#include "libs/LxLib/network/LxHttpClient.h"
#include "tests/support/Fixtures.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/StubServer.h"

// A scene layer with the lobby bar that counts the foreground reloads it would send, skipping them while
// the shop shows, as every scene does.
class ProbeLayer : public SceneLayerOf<ProbeLayer> {
public:
    void initMainView() {}
    void reload() override {
        if (!StaticVars::s_isShowShop) ++reloadRequests;
    }
    int reloadRequests = 0;
};

// The stage of every shop, settings and game-list test: the harness with the shared sheets, the stub
// servers as the configured bases, a writable folder of the test's own, the player of fixtures/user.json
// (user 42) and a probe layer on the stage.
class ShopStage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SceneHarness::loadCommonSheets());
        ASSERT_TRUE(server.start());
        savedConfig = Config::shared();
        Config::shared().gameServerBase = server.gameServerBase();
        Config::shared().promoServerBase = server.promotionServerBase();
        static std::atomic<int> s_run{0};
        writable = freshScratchFolder("shop-" + std::to_string(::getpid()) + "-" + std::to_string(++s_run));
        engine::FileUtils::getInstance()->setWritablePath(writable.string());
        engine::UserDefault::destroyInstance();
        setUser(fixtures::okWithUser());
        layer = ProbeLayer::create();
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(layer);
        harness.runScene(scene);
        baselineRefs = layer->getReferenceCount();
    }
    void TearDown() override {
        EXPECT_TRUE(requestsSettled());
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath("");
        Config::shared() = savedConfig;
        server.stop();
        std::filesystem::remove_all(writable);
    }

    // Both user members from the answer's user packet, as a login leaves them.
    static void setUser(const fixtures::Answer& answer) {
        std::unique_ptr<PacketMap> packets(ResponseParser::parse(kParseUser, answer.str().c_str()));
        StaticVars::setLoginUserPacket(packetAt<UserPacket>(packets.get(), "USER_PACKET"));
    }
    static UserPacket& user() { return *StaticVars::s_userPacket; }

    // The bytes of a picture of the stand-in pack, to serve as a download.
    static std::string packPicture(const std::string& name) {
        std::ifstream in(SceneHarness::assetDir() + "/" + name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    static std::string fileText(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // The audio engine is handed the full path of an asset; true when it is the named one.
    static bool isAsset(const std::string& path, const std::string& name) {
        return path.size() >= name.size() + 1 &&
               path.compare(path.size() - name.size(), name.size(), name) == 0 &&
               path[path.size() - name.size() - 1] == '/';
    }
    std::string url(const std::string& path) const { return server.gameServerBase() + path; }

    // Waits until the stub server has seen the number of requests to the endpoint.
    bool waitForRequests(const std::string& endpoint, size_t count = 1) {
        return harness.waitFor([&] { return server.count(endpoint) >= count; });
    }
    // Every request the game sent has ended and let go of the layer it was sent for, so its answer has
    // been handled on the engine thread.
    bool requestsSettled() {
        return harness.waitFor([&] {
            return LxHttpClient::getInstance()->getRequestCount() == 0 &&
                   layer->getReferenceCount() <= baselineRefs;
        });
    }
    bool loadingShows() const { return layer->getLoadingView() != nullptr; }

    SceneHarness harness;
    StubServer server;
    Config savedConfig;
    std::filesystem::path writable;
    ProbeLayer* layer = nullptr;
    unsigned int baselineRefs = 0;
};
