#include <benchmark/benchmark.h>

#include "engine/core/Director.h"
#include "engine/render/headless/HeadlessRenderer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "libs/LxLib/ui/LxButton.h"
#include "libs/LxLib/ui/LxScrollView.h"

using namespace engine;

namespace {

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

void BM_ListFrame(benchmark::State& state) {
    Director* director = Director::getInstance();
    director->reset();
    director->setRenderer(createHeadlessRenderer());
    director->setWinSize(Size(640, 960));
    Scene* scene = Scene::create();
    LxScrollView* list = LxScrollView::create(1.0f, Size(600, 800));
    for (int i = 0; i < state.range(0); ++i) list->addChildNode(makeRow(list));
    list->setPosition(320, 480);
    scene->addChild(list);
    director->runWithScene(scene);
    for (int i = 0; i < 3; ++i) director->mainLoop(Director::kFrameSeconds);
    list->setOffset(Vec2(0, 400));
    director->mainLoop(Director::kFrameSeconds);

    for (auto _ : state) director->mainLoop(Director::kFrameSeconds);
    state.counters["rows"] = static_cast<double>(state.range(0));
    director->reset();
}

}  // namespace

BENCHMARK(BM_ListFrame)->Arg(50)->Arg(1000);
