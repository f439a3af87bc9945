// One frame of a list while it scrolls (the content moves on every frame), long lists against a list of
// 50 rows, timed side by side in one benchmark so the ratio comes out as a counter of one run. Standing
// still is measured too. Target: 1,000 rows at most 1.3x the 50 while scrolling; only rows near the view
// are touched, so 10,000 rows cost about the same.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/core/Director.h"
#include "engine/render/headless/HeadlessRenderer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "libs/LxLib/ui/LxButton.h"
#include "libs/LxLib/ui/LxScrollView.h"

using namespace engine;

namespace {

using Clock = std::chrono::steady_clock;

// A row as the card and shop lists build them: a coloured panel holding a button and a picture.
Node* makeRow(LxScrollView* list) {
    LayerColor* row = LayerColor::create(Color4B(60, 60, 90, 255), 600, 80);
    row->setIgnoreAnchorPointForPosition(false);
    row->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    LxButton* button = LxButton::create(nullptr, Size(120, 60), nullptr, kButtonTypeScale);
    button->setScrollView(list);
    button->setPosition(520, 40);
    row->addChild(button);
    LayerColor* picture = LayerColor::create(Color4B(200, 160, 40, 255), 60, 60);
    picture->setPosition(10, 10);
    row->addChild(picture);
    return row;
}

// Two lists in one scene, one hidden at a time; each frame of the shown one moves its content by a few
// points, back and forth over the middle of the short list.
struct TwoLists {
    TwoLists(int shortRows, int longRows) {
        Director* director = Director::getInstance();
        director->reset();
        director->setRenderer(createHeadlessRenderer());
        director->setWinSize(Size(640, 960));
        Scene* scene = Scene::create();
        for (int i = 0; i < 2; ++i) {
            lists[i] = LxScrollView::create(1.0f, Size(600, 800));
            for (int r = 0; r < (i == 0 ? shortRows : longRows); ++r)
                lists[i]->addChildNode(makeRow(lists[i]));
            lists[i]->setPosition(320, 480);
            lists[i]->setOffset(Vec2(0, 1000));
            scene->addChild(lists[i]);
        }
        director->runWithScene(scene);
        for (int i = 0; i < 3; ++i) director->mainLoop(Director::kFrameSeconds);
    }
    ~TwoLists() { Director::getInstance()->reset(); }

    double frameNanos(int which, bool scrolling) {
        lists[which]->setVisible(true);
        lists[1 - which]->setVisible(false);
        if (scrolling) {
            step = (step + 1) % 64;
            lists[which]->setOffset(Vec2(0, 1000 + (step < 32 ? step : 64 - step) * 7.0f));
        }
        const Clock::time_point start = Clock::now();
        Director::getInstance()->mainLoop(Director::kFrameSeconds);
        return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    }

    LxScrollView* lists[2] = {nullptr, nullptr};
    int step = 0;
};

void BM_ListFrameLongAgainst50(benchmark::State& state) {
    const int longRows = static_cast<int>(state.range(0));
    const bool scrolling = state.range(1) != 0;
    TwoLists lists(50, longRows);
    double shortNanos = 0, longNanos = 0;
    for (auto _ : state) {
        shortNanos += lists.frameNanos(0, scrolling);
        const double frame = lists.frameNanos(1, scrolling);
        longNanos += frame;
        state.SetIterationTime(frame / 1e9);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_50_ns"] = shortNanos / n;
    state.counters["frame_long_ns"] = longNanos / n;
    state.counters["long_to_50"] = longNanos / shortNanos;
}
BENCHMARK(BM_ListFrameLongAgainst50)
    ->ArgNames({"rows", "scrolling"})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({1000, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
