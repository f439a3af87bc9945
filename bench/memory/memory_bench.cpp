// Peak resident memory of the app, run as a player runs it: a new player through the name, the story and
// the first summon into the lobby, one painted picture, a rest there ("lobby"); the autoplay through every
// scene, whose peak is that of the busiest one ("busiest"; in a window it paints every frame in software,
// which takes minutes). "window" opens a window on SDL's offscreen video driver (software drawing),
// "headless" paints only the screenshots. Beside them, the same app quitting at its first frame: what
// start-up alone costs. Target: the lobby and the busiest scene in at most 150 MB in a window.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/support/AppRun.h"

namespace {

constexpr double kGoalMegabytes = 150;

// A script of bench/support, or the built-in autoplay when none is named.
void BM_PeakMemory(benchmark::State& state, const char* script, bool window, const std::string& program) {
    AppRunResult result;
    for (auto _ : state) {
        const std::string folder = freshFolder("memory");
        AppRun run;
        run.program = program;
        run.window = window;
        run.args = {"--data-dir", folder + "/data", "--screenshots", folder + "/shots", "--time-scale", "8"};
        if (script)
            run.args.insert(run.args.end(), {"--script", std::string(ORVANTA_BENCH_SCRIPTS) + "/" + script});
        else
            run.args.push_back("--autoplay");
        result = runApp(run);
        std::filesystem::remove_all(folder);
        if (!result.ok) {
            state.SkipWithError("the app run failed");
            return;
        }
    }
    state.counters["peak_MB"] = result.peakMegabytes;
    state.counters["goal_MB"] = kGoalMegabytes;
}
// Each case for this build, and for the reference build right after it when one is given.
const int kRegistered = [] {
    const struct {
        const char* name;
        const char* script;
        bool window;
    } cases[] = {{"lobby_window", "lobby.txt", true},  {"busiest_window", nullptr, true},
                 {"start_window", "start.txt", true},  {"lobby_headless", "lobby.txt", false},
                 {"busiest_headless", nullptr, false}, {"start_headless", "start.txt", false}};
    for (const auto& c : cases) {
        for (const std::string& program : {std::string(ORVANTA_APP), referenceApp()}) {
            if (program.empty()) continue;
            const std::string build = program == ORVANTA_APP ? "" : "/reference";
            benchmark::RegisterBenchmark(("BM_PeakMemory/" + std::string(c.name) + build).c_str(),
                                         BM_PeakMemory, c.script, c.window, program)
                ->Iterations(1)
                ->Unit(benchmark::kSecond);
        }
    }
    return 0;
}();

}  // namespace
