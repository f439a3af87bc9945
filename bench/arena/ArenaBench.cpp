// One frame of the arena screen with long opponent lists against one with short lists, side by side.
#include <benchmark/benchmark.h>

#include <string>

#include "AssetsDir.h"
#include "Classes/CommonUtil.h"
#include "Classes/Protocol/Endpoints.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Protocol/RequestEnvelope.h"
#include "Classes/Scenes/ArenaScene.h"
#include "Classes/StaticVars.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/headless/HeadlessRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "libs/LxLib/ui/LxScrollView.h"

using namespace engine;

namespace {

const char* const kSheets[] = {"common.plist",   "common2.plist",  "common3.plist",  "common4.plist",
                               "common5.plist",  "dragon_1.plist", "dragon_2.plist", "dragon_3.plist",
                               "dragon_4.plist", "dragon_5.plist", "dragon_6.plist", "dragon_7.plist"};

// Only the id and the slot vary; every card is of the same kind, so the rows differ little in what
// they have to show.
std::string card(int i, int slot) {
    return stringf(R"({"id":"%d","dragon_id":"1032","level":"5","exp":"0","start_rank":"2","star_count":"1",)"
                   R"("total_star_count":"3","skill_type":"2","max_level":"30","slot_num":"%d"})",
                   i, slot);
}

// Gives each rival three cards in slots 1 to 3. With firstId 1000, rival 2 is user 1002 with cards
// 1020, 1021 and 1022; the step of ten keeps the card ids of different rivals apart.
std::string opponents(int count, int firstId) {
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
        std::string deck;
        for (int c = 0; c < 3; ++c) deck += std::string(c ? "," : "") + card(firstId + i * 10 + c, c + 1);
        out +=
            stringf(R"(%s{"user_id":"%d","ally_code":"A%d","user_name":"Rival %d","level":"12","dragons":[)",
                    i ? "," : "", firstId + i, i, i) +
            deck + "]}";
    }
    return out + "]";
}

// Both lists get the full count. Starting them at 1000 and 5000 keeps their ids apart: with 50
// rivals the first list's cards end at 1492. User 42 is the one setUp logs in.
std::string listAnswer(int count) {
    return std::string(R"({"result_packet":{"status":0,"title":"","message":""},)") +
           R"("user_packet":{"user_id":"42","user_name":"Bench","level":"12","battle_point":"2","battle_time":"900",)"
           R"("card_limit":"50","slot_size":"3"},)" +
           R"("dragon_packet":[)" + card(1, 1) + "]," + R"("arena_packet":)" + opponents(count, 1000) +
           R"(,"revenge_packet":)" + opponents(count, 5000) +
           R"(,"arena_daily_packet":{"_id":"1","user_id":"42","win":"2","lose":"1","win_streak":"2"},)"
           R"("arena_reward_packet":{"_id":"1","win_streak":"3","coins":"300","gems":"0","item_4":"1","item_8":"1"}})";
}

void setUp() {
    Director* director = Director::getInstance();
    director->reset();
    director->setRenderer(createHeadlessRenderer());
    director->setWinSize(Size(960, 640));
    FileUtils::getInstance()->addSearchPath(ORVANTA_ASSETS_DIR, true);
    // setUp runs again whenever the benchmark function is entered, so sheets that are still loaded
    // are not read a second time.
    for (const char* sheet : kSheets)
        if (!SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(sheet))
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    // The old statics are cleared before the new user is set; the other way round, the reset could
    // wipe the login.
    StaticVars::reset();
    UserPacket* user = UserPacket::create();
    user->user_id = 42;
    user->level = 12;
    user->battle_point = 2;
    StaticVars::setLoginUserPacket(user);
    // No request goes out: the list answer is handed to the scene below.
    StaticVars::s_isShowShop = true;
}

void BM_ArenaFrame(benchmark::State& state) {
    setUp();
    Director* director = Director::getInstance();
    Scene* scene = ArenaScene::scene();
    director->runWithScene(scene);
    director->mainLoop(Director::kFrameSeconds);
    // Relies on the arena being the scene's first child; with any other node there the cast gives
    // null and the run is skipped.
    auto* arena = dynamic_cast<ArenaScene*>(scene->getChildren().at(0));
    if (!arena) {
        state.SkipWithError("no arena");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    // Hands the ready-made text to the response code with the scene's own handler as callback, so
    // the rows are built from a parsed answer without a network.
    RequestEnvelope::handleResponse(
        *endpointInfo(Endpoint::kGetArenaList), listAnswer(count),
        [arena](const Response& response) { arena->onResponseArenaList(response); });
    for (int i = 0; i < 3; ++i) director->mainLoop(Director::kFrameSeconds);
    // Without this check a failed answer would leave an empty list, and its cheap frames would
    // pass for a good result. Only the battle list is checked, not the revenge list.
    if (arena->getBattleList()->getChildrenNode().size() != static_cast<size_t>(count)) {
        state.SkipWithError("the rows did not come");
        return;
    }
    // Only these frames are timed; building the scene and the rows is already done.
    for (auto _ : state) director->mainLoop(Director::kFrameSeconds);
    state.counters["opponents"] = count;
    // The draw count exists only on the headless renderer, so the counter is left out with any
    // other.
    if (auto* headless = dynamic_cast<HeadlessRenderer*>(director->getRenderer()))
        state.counters["draws"] = static_cast<double>(headless->getDraws().size());
    director->reset();
    StaticVars::reset();
}

}  // namespace

// The argument is the number of rivals in each list, so the answers hold 10 and 100 in total.
BENCHMARK(BM_ArenaFrame)->Arg(5)->Arg(50);
