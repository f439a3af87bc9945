// Building the Combine page is one pass over the card list: 200 cards should cost at most about ten
// times 20 (linear growth). Both lists are built in every iteration so the ratio comes from one run.
#include <benchmark/benchmark.h>

#include <chrono>

#include "AssetsDir.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Scenes/CombinationScene.h"
#include "Classes/StaticVars.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/headless/HeadlessRenderer.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace engine;

namespace {

using Clock = std::chrono::steady_clock;

const char* const kSheets[] = {"common.plist",   "common2.plist",  "common3.plist",  "common4.plist",
                               "common5.plist",  "ani.plist",      "ani2.plist",     "dragon_1.plist",
                               "dragon_2.plist", "dragon_3.plist", "dragon_4.plist", "dragon_5.plist",
                               "dragon_6.plist", "dragon_7.plist"};

// A player's list of that many cards of the first kinds of the catalogue, two in the deck.
DragonListPacket* cardList(int count) {
    // The kinds repeat every eight cards. Card 37 gets id 137, kind 1130 (37 % 8 is 5), level 8,
    // rank 3, skill level 18 and value 137.
    constexpr int kKinds[] = {1010, 1020, 1030, 1070, 1100, 1130, 1160, 1220};
    DragonListPacket* list = DragonListPacket::create();
    for (int i = 0; i < count; ++i) {
        DragonPacket* card = DragonPacket::create();
        card->id = 100 + i;
        card->dragon_id = kKinds[i % 8];
        card->name = "Drake";
        card->level = 1 + i % 30;
        card->start_rank = 1 + i % 5;
        // The first two cards take slots 1 and 2; slot 0 marks the cards outside the deck.
        card->slot_num = i < 2 ? i + 1 : 0;
        card->skill_type = 2;
        card->skill_level = 1 + i % 20;
        card->total_star_count = 3;
        card->enhance_ratio = 1.0;
        card->max_level = 30;
        card->value = 100 + i;
        list->list.pushBack(card);
    }
    return list;
}

// Switches the shared card list and times only the page call. The pool is cleared after the clock
// has been read, so that objects left by one build neither count in its time nor pile up over the
// iterations.
double nanosBuilding(CombinationScene* scene, DragonListPacket* cards) {
    StaticVars::s_dragonPacket = cards;
    const Clock::time_point start = Clock::now();
    scene->onTabShowPage(1);
    const double spent = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    AutoreleasePool::current().clear();
    return spent;
}

void BM_CombinePageOf200AgainstOf20(benchmark::State& state) {
    Director* director = Director::getInstance();
    director->reset();
    director->setRenderer(createHeadlessRenderer());
    director->setWinSize(Size(960, 640));
    FileUtils::getInstance()->addSearchPath(ORVANTA_ASSETS_DIR, true);
    for (const char* sheet : kSheets) {
        // Loading stops at the first missing sheet, since a page built without its pictures would
        // not be a fair measure.
        if (!SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet)) {
            state.SkipWithError("the asset pack is missing a sheet");
            return;
        }
    }
    UserPacket* user = UserPacket::create();
    user->user_id = 42;
    // Kept above the 200 cards of the longer list, so the player is never over the limit.
    user->card_limit = 250;
    user->item_1 = user->item_2 = user->item_3 = 10;
    StaticVars::setLoginUserPacket(user);
    // Both lists, and the scene below, are held by references because every timed build ends by
    // clearing the pool, which would otherwise free them after the first one.
    RefPtr<DragonListPacket> few(cardList(20));
    RefPtr<DragonListPacket> many(cardList(200));
    // A list is in place before the scene is created, so the scene never starts without cards.
    StaticVars::s_dragonPacket = few.get();
    RefPtr<CombinationScene> scene(CombinationScene::create());
    if (!scene) {
        state.SkipWithError("the scene could not be built");
        return;
    }

    double fewNanos = 0, manyNanos = 0;
    for (auto _ : state) {
        fewNanos += nanosBuilding(scene.get(), few.get());
        const double built = nanosBuilding(scene.get(), many.get());
        manyNanos += built;
        // Only the build of 200 cards is reported as the iteration's time, in seconds; the build
        // of 20 shows up in the counters alone.
        state.SetIterationTime(built / 1e9);
    }
    const double n = static_cast<double>(state.iterations());
    // The sum is in nanoseconds, so dividing by the iterations and by 1,000 gives microseconds per
    // page.
    state.counters["page_20_us"] = fewNanos / n / 1e3;
    state.counters["page_200_us"] = manyNanos / n / 1e3;
    state.counters["ratio_200_to_20"] = manyNanos / fewNanos;  // linear growth stays at or below 11
    // The static lets go of the list while few and many still hold theirs, and the scene is
    // released before the statics and the director it was built on are reset.
    StaticVars::s_dragonPacket = nullptr;
    scene = nullptr;
    StaticVars::reset();
    director->reset();
}
BENCHMARK(BM_CombinePageOf200AgainstOf20)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
