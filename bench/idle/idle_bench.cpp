// CPU of a window resting in the game, in cores, measured on the app from outside: a player is made first
// (offscreen), then the app opens a window on SDL's offscreen video driver (software drawing) and is left
// alone. Two places: the world map, where nothing moves once it has come in, so the app should present
// nothing and sleep (target: at most 0.05 cores); and the lobby, whose floor light turns for ever under the
// deck slots, so every frame repaints that band in software and its figure is the price of that light.
// Beside them, raw SDL on the same driver: a window redrawing one full picture 60 times a second, and a
// window that only waits for events (the floor).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench/support/AppRun.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr double kRawSeconds = 3;

std::string script(const char* name) {
    return std::string(ORVANTA_BENCH_SCRIPTS) + "/" + name;
}

// Where the app is left alone, after the script that takes it there has written the marker.
struct RestingPlace {
    const char* name;
    const char* script;
};
const RestingPlace kPlaces[] = {
    {"BM_RestingWorldMapWindow", "idle_world.txt"},
    {"BM_IdleLobbyWindow", "idle.txt"},
};

void BM_RestingWindow(benchmark::State& state, const std::string& program, const char* placeScript) {
    const std::string folder = freshFolder("idle");
    AppRun setup;
    setup.args = {"--data-dir",    folder + "/data",  "--script",     script("lobby.txt"),
                  "--screenshots", folder + "/shots", "--time-scale", "8"};
    if (!runApp(setup).ok) {
        state.SkipWithError("the player could not be made");
        return;
    }
    AppRunResult result;
    for (auto _ : state) {
        std::filesystem::remove(folder + "/shots/ready.json");
        AppRun idle;
        idle.program = program;
        idle.window = true;
        idle.args = {"--data-dir",        folder + "/data", "--script",
                     script(placeScript), "--screenshots",  folder + "/shots"};
        result = runApp(idle, folder + "/shots/ready.json");
        if (!result.ok) {
            state.SkipWithError("the idle run failed");
            break;
        }
    }
    std::filesystem::remove_all(folder);
    state.counters["cores"] =
        result.wallSecondsAfter > 0 ? result.cpuSecondsAfter / result.wallSecondsAfter : 0;
}
// This build, and the reference build beside it when one is given.
const int kRegistered = [] {
    for (const RestingPlace& place : kPlaces) {
        for (const std::string& program : {std::string(ORVANTA_APP), referenceApp()}) {
            if (program.empty()) continue;
            const std::string name = std::string(place.name) + (program == ORVANTA_APP ? "" : "/reference");
            benchmark::RegisterBenchmark(name.c_str(), BM_RestingWindow, program, place.script)
                ->Iterations(1)
                ->Unit(benchmark::kSecond);
        }
    }
    return 0;
}();

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// A raw SDL window for kRawSeconds; redrawing copies a full-window picture and presents 60 times a second.
void rawWindow(benchmark::State& state, bool redraw) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no video");
        return;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* picture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32,
                                                        SDL_TEXTUREACCESS_STATIC, kWidth, kHeight)
                                    : nullptr;
    if (!picture) {
        state.SkipWithError("no window");
        return;
    }
    double cores = 0;
    for (auto _ : state) {
        const double cpuStart = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        auto elapsed = [&start] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        int frame = 0;
        while (elapsed() < kRawSeconds) {
            SDL_Event event;
            if (!redraw) {
                SDL_WaitEventTimeout(&event, 250);
                continue;
            }
            while (SDL_PollEvent(&event)) {
            }
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, picture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
            ++frame;
            const double next = frame / 60.0;
            if (next > elapsed()) SDL_Delay(static_cast<Uint32>((next - elapsed()) * 1000));
        }
        cores = (processCpuSeconds() - cpuStart) / elapsed();
    }
    state.counters["cores"] = cores;
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
}

void BM_RawSdlWindowRedrawing(benchmark::State& state) {
    rawWindow(state, true);
}
BENCHMARK(BM_RawSdlWindowRedrawing)->Iterations(1)->Unit(benchmark::kSecond);

void BM_RawSdlWindowWaiting(benchmark::State& state) {
    rawWindow(state, false);
}
BENCHMARK(BM_RawSdlWindowWaiting)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
