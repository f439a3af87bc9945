/*
 * Runs the app as a child process and measures it from outside. The arguments and environment are
 * built first, then the child is spawned and watched in one loop that polls for the marker file
 * and the exit together; once the marker is seen, or if none was asked for, it simply blocks until
 * the exit. CPU time at the marker has to be read from /proc while the child still exists, whereas
 * the totals come from the usage that wait4 fills in when it reaps the child.
 */
#include "bench/support/AppRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

// The result points into the strings themselves, so the vector passed in must outlive it and stay
// unchanged. The closing null is how posix_spawn finds the end of argv and envp.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// User plus system CPU seconds of a running process, from /proc.
double cpuSecondsOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name before this point stands in parentheses and may itself hold spaces or a
    // ')', so fields are counted only from the last one.
    const size_t end = text.rfind(')');
    if (end == std::string::npos) return 0;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    double ticks = 0;
    // The text now begins at field 3, the state; 14 and 15 are user and system time in clock
    // ticks. With 100 ticks a second, 30 and 10 give 0.4 s.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15) ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double seconds(const rusage& usage) {
    auto part = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return part(usage.ru_utime) + part(usage.ru_stime);
}

}  // namespace

std::string referenceApp() {
    const char* path = std::getenv("ORVANTA_BENCH_REFERENCE_APP");
    return path ? path : "";
}

std::string freshFolder(const std::string& tag) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench-" + tag + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

AppRunResult runApp(const AppRun& run, const std::string& marker) {
    AppRunResult result;
    std::vector<std::string> args = {run.program};
    args.insert(args.end(), run.args.begin(), run.args.end());
    if (!run.window) args.push_back("--headless");
    std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                    "SDL_RENDER_DRIVER=software", "DISPLAY=:bench"};
    // Inherited SDL_ and DISPLAY entries are left out, so the caller's desktop settings cannot
    // compete with the four set above.
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (entry.rfind("SDL_", 0) != 0 && entry.rfind("DISPLAY=", 0) != 0) env.push_back(entry);
    }
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const auto started = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&child, run.program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return result;

    double cpuAtMarker = -1;
    auto wallAtMarker = std::chrono::steady_clock::now();
    int status = 0;
    rusage usage{};
    while (true) {
        // WNOHANG returns 0 while the child runs, which leaves room to look for the marker below.
        const pid_t done = wait4(child, &status, marker.empty() || cpuAtMarker >= 0 ? 0 : WNOHANG, &usage);
        if (done == child) break;
        if (done < 0) return result;
        if (std::filesystem::exists(marker)) {
            cpuAtMarker = cpuSecondsOf(child);
            wallAtMarker = std::chrono::steady_clock::now();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && (marker.empty() || cpuAtMarker >= 0);
    result.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    result.cpuSeconds = seconds(usage);
    if (cpuAtMarker >= 0) {
        result.wallSecondsToMarker = std::chrono::duration<double>(wallAtMarker - started).count();
        result.cpuSecondsToMarker = cpuAtMarker;
        // The usage covers the whole run, so the part up to the marker is taken off.
        result.cpuSecondsAfter = seconds(usage) - cpuAtMarker;
        result.wallSecondsAfter =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallAtMarker).count();
    }
    return result;
}
