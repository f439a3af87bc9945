// A headless frame of 2,000 sprites with 500 running actions against a fair flat loop doing what such a
// frame must: advance the 500 and redo their transforms, combine all 2,000 with the parent and write four
// vertices each (target: at most 1.5x), and a frame of 20,000 sprites against one of 2,000 (target: about
// 10x). Both pairs are timed inside one benchmark so the ratios come out as counters of one run.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/action/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

using Clock = std::chrono::steady_clock;

struct Placement {
    Vec2 position;
    float scale;
    float rotation;
};

Placement placementOf(int i) {
    return {Vec2(static_cast<float>(i % 960), static_cast<float>((i * 7) % 640)), 0.5f + (i % 5) * 0.25f,
            static_cast<float>(i % 360)};
}

Texture2D* makeTexture() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
    Texture2D* texture = Texture2D::createWithSurface(surface, "bench-sprite");
    texture->retain();
    return texture;
}

// A layer of sprites spread over the window; the first `actions` of them turn forever.
Layer* spriteLayer(Texture2D* texture, int sprites, int actions) {
    Layer* layer = Layer::create();
    layer->setPosition(3, 4);
    for (int i = 0; i < sprites; ++i) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        Placement p = placementOf(i);
        sprite->setPosition(p.position);
        sprite->setScale(p.scale);
        sprite->setRotation(p.rotation);
        if (i < actions) sprite->runAction(RepeatForever::create(RotateBy::create(1, 360)));
        layer->addChild(sprite);
    }
    return layer;
}

AffineTransform localOf(const Placement& p) {
    float radians = -p.rotation * 3.14159265358979f / 180.0f;
    float cs = std::cos(radians), sn = std::sin(radians);
    AffineTransform local{cs * p.scale, sn * p.scale, -sn * p.scale,
                          cs * p.scale, p.position.x, p.position.y};
    local.tx -= local.a * 16 + local.c * 16;
    local.ty -= local.b * 16 + local.d * 16;
    return local;
}

// The same sprites as flat arrays, and what a frame must at least do with them: advance the turning ones
// and redo their local transforms, combine every sprite with the parent and write its four vertices.
struct PlainSprites {
    explicit PlainSprites(int sprites, int turning) : turning(turning) {
        for (int i = 0; i < sprites; ++i) {
            placements.push_back(placementOf(i));
            locals.push_back(localOf(placements.back()));
        }
        vertices.resize(placements.size());
    }
    std::vector<Placement> placements;
    std::vector<AffineTransform> locals;
    std::vector<std::array<Vec2, 4>> vertices;
    int turning;
};

Vec2 plainFrame(PlainSprites& s, float dt) {
    for (int i = 0; i < s.turning; ++i) {
        s.placements[i].rotation += 360 * dt;
        s.locals[i] = localOf(s.placements[i]);
    }
    const AffineTransform parent = AffineTransform::translation(3, 4);
    for (size_t i = 0; i < s.locals.size(); ++i) {
        const AffineTransform world = parent.concat(s.locals[i]);
        s.vertices[i] = {world.apply(Vec2(0, 0)), world.apply(Vec2(32, 0)), world.apply(Vec2(32, 32)),
                         world.apply(Vec2(0, 32))};
    }
    return s.vertices.back()[2];
}

double nanosSince(Clock::time_point start) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

void BM_EngineFrameAgainstPlainTransforms(benchmark::State& state) {
    const int sprites = static_cast<int>(state.range(0));
    const int actions = static_cast<int>(state.range(1));
    Director* director = Director::getInstance();
    director->reset();
    Texture2D* texture = makeTexture();
    Scene* scene = Scene::create();
    scene->addChild(spriteLayer(texture, sprites, actions));
    director->runWithScene(scene);
    director->mainLoop(Director::kFrameSeconds);

    PlainSprites plain(sprites, actions);

    double engineNanos = 0, plainNanos = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        director->mainLoop(Director::kFrameSeconds);
        double frame = nanosSince(start);
        start = Clock::now();
        benchmark::DoNotOptimize(plainFrame(plain, Director::kFrameSeconds));
        plainNanos += nanosSince(start);
        engineNanos += frame;
        state.SetIterationTime(frame / 1e9);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_ns"] = engineNanos / n;
    state.counters["plain_loop_ns"] = plainNanos / n;
    state.counters["frame_to_plain"] = engineNanos / plainNanos;
    director->reset();
    texture->release();
}
BENCHMARK(BM_EngineFrameAgainstPlainTransforms)
    ->Args({2000, 500})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_PlainFrame(benchmark::State& state) {
    PlainSprites plain(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) benchmark::DoNotOptimize(plainFrame(plain, Director::kFrameSeconds));
}
BENCHMARK(BM_PlainFrame)->Args({2000, 500})->Unit(benchmark::kMicrosecond);

// Both scenes live in one tree; hiding a layer takes it out of the frame.
void BM_FrameOf20000AgainstFrameOf2000(benchmark::State& state) {
    Director* director = Director::getInstance();
    director->reset();
    Texture2D* texture = makeTexture();
    Scene* scene = Scene::create();
    Layer* small = spriteLayer(texture, 2000, 0);
    Layer* large = spriteLayer(texture, 20000, 0);
    scene->addChild(small);
    scene->addChild(large);
    director->runWithScene(scene);
    director->mainLoop(Director::kFrameSeconds);

    double smallNanos = 0, largeNanos = 0;
    for (auto _ : state) {
        small->setVisible(true);
        large->setVisible(false);
        Clock::time_point start = Clock::now();
        director->mainLoop(Director::kFrameSeconds);
        smallNanos += nanosSince(start);
        small->setVisible(false);
        large->setVisible(true);
        start = Clock::now();
        director->mainLoop(Director::kFrameSeconds);
        double frame = nanosSince(start);
        largeNanos += frame;
        state.SetIterationTime(frame / 1e9);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_2000_ns"] = smallNanos / n;
    state.counters["frame_20000_ns"] = largeNanos / n;
    state.counters["ratio_20000_to_2000"] = largeNanos / smallNanos;
    director->reset();
    texture->release();
}
BENCHMARK(BM_FrameOf20000AgainstFrameOf2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
