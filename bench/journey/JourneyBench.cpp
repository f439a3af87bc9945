// One experience step of a mission: the field map handling the do-mission answer (parse, state
// replacement, level-up lists, deck strip, the next walk) beside the parse alone of the same body.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "AssetsDir.h"
#include "Classes/CommonUtil.h"
#include "Classes/Journey/DeckStrip.h"
#include "Classes/Protocol/Endpoints.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Protocol/RequestEnvelope.h"
#include "Classes/Protocol/ResponseParser.h"
#include "Classes/Scenes/FieldMapScene.h"
#include "Classes/StaticVars.h"
#include "bench/CardJson.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/headless/HeadlessRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace engine;

namespace {

constexpr int kCards = 100;
constexpr int kDeck = 5;
const char* const kSheets[] = {"common.plist",        "common2.plist",       "common3.plist",
                               "common4.plist",       "common5.plist",       "ani.plist",
                               "ani2.plist",          "dragon_thumb1.plist", "dragon_thumb2.plist",
                               "dragon_thumb3.plist", "dragon_thumb4.plist"};

// Cards 1 to 5 in the slots; every tenth card outside them gained a level, so the level-up lists are
// walked through but no card popup stops the walk.
std::string card(int i) {
    const int slot = i < kDeck ? i + 1 : 0;
    const int levelUp = slot == 0 && i % 10 == 0 ? 1 : 0;
    return benchCardJson(i, 1032, slot, levelUp);
}

std::string experienceAnswer() {
    std::string body = R"({"result_packet":{"status":0,"title":"","message":""},)";
    body += R"("user_packet":{"user_id":"123","user_code":"ABCD1234","user_name":"Rin","level":"12",)"
            R"("exp":"250","need_exp":400,"init_exp":100,"coins":"54321","cash":"75","slot_size":"5",)"
            R"("card_limit":"120","energy_point":"20","battle_point":"3","item_7":"2","energy_time":"600",)"
            R"("battle_time":"120","available_mission":"14","available_mission_type":"2",)"
            R"("available_mission_sub_type":"3","update_date":"2026-01-01 10:00:00"},)";
    body += R"("dragon_packet":[)";
    for (int i = 0; i < kCards; ++i) body += (i ? "," : "") + card(i);
    body += R"(],"mission_packet":{"mission_id":"3","mission_name":"Forest Path","mission_type":"1",)"
            R"("mission_sub_type":"1","mission_data":[],"step_count":"10","current_step":"3","got_exp":"0",)"
            R"("got_coins":"0","got_chest":"0","is_clear":"0","last_mission":"42"},)"
            R"("do_mission_packet":{"spot_type":0,"dragons":[],"battle_log":[],"battle_win":0,)"
            R"("opponent_id":0,"exp":12,"coins":0,"item1":0,"item2":0,"item3":0,"item4":0,"item5":0,)"
            R"("item6":0,"item7":0,"item8":0,"mission_finish":0,"is_levelup":0}})";
    return body;
}

const std::string& body() {
    static const std::string text = experienceAnswer();
    return text;
}

const EndpointInfo& doMission() {
    return *endpointInfo(Endpoint::kDoMission);
}

void BM_ParseExperienceStep(benchmark::State& state) {
    const std::string& text = body();
    for (auto _ : state) {
        std::unique_ptr<PacketMap> packets(ResponseParser::parse(doMission().parseFlags, text.c_str()));
        benchmark::DoNotOptimize(packets.get());
    }
    AutoreleasePool::current().clear();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseExperienceStep);

// A field map standing on a headless director, the answer handed to it as the envelope hands it over.
void BM_HandleExperienceStep(benchmark::State& state) {
    Director* director = Director::getInstance();
    director->reset();
    director->setRenderer(createHeadlessRenderer());
    director->setWinSize(Size(960, 640));
    FileUtils::getInstance()->addSearchPath(ORVANTA_ASSETS_DIR, true);
    for (const char* sheet : kSheets) SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    StaticVars::reset();
    StaticVars::s_isSoundOn = StaticVars::s_isEffectOn = false;
    StaticVars::s_isShowShop = true;  // no reload goes out on entering: nothing but the step is measured
    RequestEnvelope::handleResponse(*endpointInfo(Endpoint::kUserReload), body(), nullptr);

    Scene* scene = FieldMapScene::scene(1);
    director->runWithScene(scene);
    director->mainLoop(Director::kFrameSeconds);
    auto* field = dynamic_cast<FieldMapScene*>(scene->getChildren().at(0));
    const ResponseHandler handler = [field](const Response& response) {
        field->onResponseDoMission(response);
    };
    const std::string& text = body();
    int steps = 0;
    for (auto _ : state) {
        RequestEnvelope::handleResponse(doMission(), text, handler);
        if (++steps % 64 == 0) {
            // The labels of the steps so far play out and go, off the clock; the walk, restarted by
            // every step, is not over yet, so no request goes out.
            state.PauseTiming();
            for (int i = 0; i < 12; ++i) director->mainLoop(0.1f);
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    // What the last step left: the party walking on and the five slotted cards in the strip.
    state.counters["walking"] = field->isWalking() ? 1 : 0;
    state.counters["deck"] = field->getDeckStrip() ? field->getDeckStrip()->getChildrenCount() : 0;
    director->reset();
    StaticVars::reset();
}
BENCHMARK(BM_HandleExperienceStep);

}  // namespace
