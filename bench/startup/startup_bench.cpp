// Start to the lobby for a new device, measured on the app from outside: the embedded server starts on an
// empty database, the player types a name and skips the story; the clock stops when the lobby runs (the
// script leaves a marker file then), so the way out is not counted; "exit_s" is the whole run.
// The game clock runs 1000 times faster, so animations and delays cost no waiting and what is left is the
// work. Headless (frames are not painted) is the target case; in a window every frame on the way (the
// loading text, the name popup, the fades) is painted by SDL's software renderer, so that case shows the
// cost of painting as well. Wall and CPU seconds, the median of the runs, for this build and the reference
// build beside it. Target: headless at most 0.4 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/AppRun.h"

namespace {

constexpr int kRuns = 5;
constexpr double kGoalSeconds = 0.4;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_StartToLobby(benchmark::State& state, const std::string& program, bool window) {
    std::vector<double> wall, cpu, exit;
    for (auto _ : state) {
        for (int i = 0; i < kRuns; ++i) {
            const std::string folder = freshFolder("startup");
            AppRun run;
            run.program = program;
            run.window = window;
            run.args = {"--data-dir",    folder + "/data",
                        "--script",      std::string(ORVANTA_BENCH_SCRIPTS) + "/new_player.txt",
                        "--screenshots", folder + "/shots",
                        "--time-scale",  "1000"};
            AppRunResult result = runApp(run, folder + "/shots/lobby.json");
            std::filesystem::remove_all(folder);
            if (!result.ok) {
                state.SkipWithError("the app did not reach the lobby");
                return;
            }
            wall.push_back(result.wallSecondsToMarker);
            cpu.push_back(result.cpuSecondsToMarker);
            exit.push_back(result.wallSeconds);
        }
    }
    state.counters["wall_s"] = median(wall);
    state.counters["cpu_s"] = median(cpu);
    state.counters["exit_s"] = median(exit);
    state.counters["goal_s"] = kGoalSeconds;
}

const int kRegistered = [] {
    for (bool window : {false, true}) {
        for (const std::string& program : {std::string(ORVANTA_APP), referenceApp()}) {
            if (program.empty()) continue;
            const std::string name = std::string("BM_StartToLobby/") + (window ? "window" : "headless") +
                                     (program == ORVANTA_APP ? "" : "/reference");
            benchmark::RegisterBenchmark(name.c_str(), BM_StartToLobby, program, window)
                ->Iterations(1)
                ->Unit(benchmark::kSecond);
        }
    }
    return 0;
}();

}  // namespace
