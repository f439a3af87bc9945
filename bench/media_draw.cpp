// 2,000 sprites drawn through the engine (director, scene graph, SDL backend) against the same 2,000 textured
// quads handed straight to SDL_RenderGeometry, both offscreen on SDL's software renderer. The engine's run
// paints every frame whole, as the raw one does, and reports its time as a multiple of the raw run's
// ("x_raw"); the target is at most 1.5.
// Then a frame like the resting lobby's (a full-window picture, panels, and a glowing light turning flat on
// the floor) painted whole against painted where it changed: "x_whole" is the partial frame's time as a
// share of the whole one's, "painted" the share of the window it painted.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/action/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

constexpr int kSprites = 2000;
constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kPictureSide = 32;

double s_rawSecondsPerFrame = 0;

SDL_Surface* makePicture() {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, kPictureSide, kPictureSide, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < kPictureSide; ++y) {
        auto* row = static_cast<Uint32*>(surface->pixels) + y * surface->pitch / 4;
        for (int x = 0; x < kPictureSide; ++x)
            row[x] =
                SDL_MapRGBA(surface->format, static_cast<Uint8>(x * 8), static_cast<Uint8>(y * 8), 128, 255);
    }
    return surface;
}

// The same scattered, turned and scaled sprites for both runs.
struct Layout {
    Vec2 position;
    float rotation;
    float scale;
};

std::vector<Layout> makeLayout() {
    std::vector<Layout> layout;
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    for (int i = 0; i < kSprites; ++i)
        layout.push_back({{next() * kWidth, next() * kHeight}, next() * 360, 0.5f + next()});
    return layout;
}

// Builds the scene on the director, which then owns the offscreen renderer, painting every frame whole.
Scene* buildScene(Texture2D* texture, const std::vector<Layout>& layout) {
    Director* director = Director::getInstance();
    director->reset();
    director->setWinSize(Size(kWidth, kHeight));
    std::unique_ptr<SdlRenderer> renderer = SdlRenderer::createOffscreen(kWidth, kHeight);
    renderer->setDamageRedraw(false);
    director->setRenderer(std::move(renderer));
    Scene* scene = Scene::create();
    for (const Layout& l : layout) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(l.position);
        sprite->setRotation(l.rotation);
        sprite->setScale(l.scale);
        scene->addChild(sprite);
    }
    director->runWithScene(scene);
    director->mainLoop(Director::kFrameSeconds);
    return scene;
}

void BM_RawRenderGeometry(benchmark::State& state) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    SDL_Surface* picture = makePicture();
    // The same texture layout the engine's backend uploads, so only the engine's own work differs.
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, picture->w, picture->h);
    SDL_UpdateTexture(texture, nullptr, picture->pixels, picture->pitch);
    // The picture is opaque: copied, not blended, as the engine's backend does with such pictures.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);

    // The quads the engine's sprites cover, taken from the engine's own transforms once.
    Texture2D* engineTexture = Texture2D::createWithSurface(makePicture(), "bench");
    engineTexture->retain();
    Scene* scene = buildScene(engineTexture, makeLayout());
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    for (Node* child : scene->getChildren()) {
        auto* sprite = static_cast<Sprite*>(child);
        AffineTransform world = sprite->getNodeToWorldTransform();
        int base = static_cast<int>(vertices.size());
        for (int i = 0; i < 4; ++i) {
            const QuadVertex& v = sprite->getLocalQuad()[i];
            Vec2 p = world.apply(v.position);
            vertices.push_back({{p.x, kHeight - p.y}, {255, 255, 255, 255}, {v.texCoord.x, v.texCoord.y}});
        }
        for (int corner : {0, 1, 2, 0, 2, 3}) indices.push_back(base + corner);
    }
    Director::getInstance()->reset();
    Director::getInstance()->setRenderer(nullptr);

    auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()),
                           indices.data(), static_cast<int>(indices.size()));
        SDL_RenderFlush(renderer);
    }
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - started;
    s_rawSecondsPerFrame = spent.count() / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kSprites);

    engineTexture->release();
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(picture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

void BM_EngineSprites(benchmark::State& state) {
    Texture2D* texture = Texture2D::createWithSurface(makePicture(), "bench");
    texture->retain();
    buildScene(texture, makeLayout());
    Director* director = Director::getInstance();

    auto started = std::chrono::steady_clock::now();
    for (auto _ : state) director->mainLoop(Director::kFrameSeconds);
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - started;
    double perFrame = spent.count() / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kSprites);
    if (s_rawSecondsPerFrame > 0) state.counters["x_raw"] = perFrame / s_rawSecondsPerFrame;
    if (auto* sdl = dynamic_cast<SdlRenderer*>(director->getRenderer()))
        state.counters["geometry_calls"] = sdl->getGeometryCallCount();

    director->reset();
    director->setRenderer(nullptr);
    texture->release();
}

// A picture of the given size: opaque colour bands, or a soft round glow that fades to nothing.
Texture2D* makeLobbyPicture(int width, int height, bool glow) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < width; ++x) {
            Uint8* p = row + x * 4;
            const float dx = (x - width / 2.0f) / (width / 2.0f), dy = (y - height / 2.0f) / (height / 2.0f);
            const float fall = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            p[0] = static_cast<Uint8>(x * 255 / width), p[1] = static_cast<Uint8>(y * 255 / height);
            p[2] = static_cast<Uint8>(glow ? 255 : (x + y) % 256);
            p[3] = glow ? static_cast<Uint8>(fall * 255) : 255;
        }
    }
    return Texture2D::createWithSurface(surface, glow ? "bench-glow" : "bench-back");
}

double s_wholeLobbySecondsPerFrame = 0;

void BM_LobbyFrame(benchmark::State& state) {
    const bool damage = state.range(0) != 0;
    Director* director = Director::getInstance();
    director->reset();
    director->setWinSize(Size(kWidth, kHeight));
    std::unique_ptr<SdlRenderer> owned = SdlRenderer::createOffscreen(kWidth, kHeight);
    SdlRenderer* renderer = owned.get();
    renderer->setDamageRedraw(damage);
    director->setRenderer(std::move(owned));
    Texture2D* back = makeLobbyPicture(1140, 640, false);
    Texture2D* glow = makeLobbyPicture(600, 600, true);
    Texture2D* panel = makeLobbyPicture(160, 230, true);
    Scene* scene = Scene::create();
    Sprite* background = Sprite::createWithTexture(back);
    background->setPosition(kWidth / 2.0f, kHeight / 2.0f);
    scene->addChild(background);
    Node* floor = Node::create();
    floor->setPosition(kWidth / 2.0f, kHeight / 2.0f - 90);
    floor->setScale(1, 0.26f);  // the light lies flat on the floor
    scene->addChild(floor);
    Sprite* light = Sprite::createWithTexture(glow);
    floor->addChild(light);
    light->runAction(RepeatForever::create(RotateBy::create(20, 180)));
    for (int i = 0; i < 5; ++i) {
        Sprite* p = Sprite::createWithTexture(panel);
        p->setPosition(120.0f + i * 180, 360.0f - (i % 2) * 40);
        scene->addChild(p);
    }
    director->runWithScene(scene);
    director->mainLoop(Director::kFrameSeconds);

    double painted = 0;
    auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        director->mainLoop(Director::kFrameSeconds);
        const SDL_Rect& d = renderer->getLastDamage();
        painted += static_cast<double>(d.w) * d.h / (kWidth * kHeight);
    }
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - started;
    const double perFrame = spent.count() / static_cast<double>(state.iterations());
    state.counters["painted"] = painted / static_cast<double>(state.iterations());
    if (!damage) s_wholeLobbySecondsPerFrame = perFrame;
    if (damage && s_wholeLobbySecondsPerFrame > 0)
        state.counters["x_whole"] = perFrame / s_wholeLobbySecondsPerFrame;
    // The share of one core this frame takes at 60 frames a second.
    state.counters["cores_at_60"] = perFrame * 60;
    director->reset();
    director->setRenderer(nullptr);
}

}  // namespace

BENCHMARK(BM_RawRenderGeometry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineSprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LobbyFrame)->ArgName("damage")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
