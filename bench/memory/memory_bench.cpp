// Peak resident memory of the app, run as a player runs it: a new player through the name and the story
// into the lobby, one painted picture, a rest there. "window" opens a window on SDL's offscreen video
// driver (software drawing), "headless" paints only the screenshot. Beside each, the same app quitting at
// its first frame: what start-up alone costs. Target: the lobby in at most 150 MB in a window.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs the app on a fresh data folder; the peak resident size in MB, or a negative number on failure.
double peakMegabytes(const std::string& script, bool window) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench-memory-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::vector<std::string> args = {ORVANTA_APP,
                                     "--data-dir",
                                     folder.string(),
                                     "--script",
                                     std::string(ORVANTA_MEMORY_SCRIPTS) + "/" + script,
                                     "--screenshots",
                                     (folder / "shots").string(),
                                     "--time-scale",
                                     "8"};
    if (!window) args.push_back("--headless");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                    "SDL_RENDER_DRIVER=software", "DISPLAY=:bench"};
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (entry.rfind("SDL_", 0) != 0 && entry.rfind("DISPLAY=", 0) != 0) env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, ORVANTA_APP, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return -1;
    std::filesystem::remove_all(folder);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_PeakMemory(benchmark::State& state, const char* script, bool window) {
    double peak = 0;
    for (auto _ : state) {
        peak = peakMegabytes(script, window);
        if (peak < 0) {
            state.SkipWithError("the app run failed");
            return;
        }
    }
    state.counters["peak_MB"] = peak;
}
BENCHMARK_CAPTURE(BM_PeakMemory, lobby_window, "lobby.txt", true)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_PeakMemory, start_window, "start.txt", true)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_PeakMemory, lobby_headless, "lobby.txt", false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_PeakMemory, start_headless, "start.txt", false)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
