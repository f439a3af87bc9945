#pragma once

#include <string>
#include <vector>

// The orvanta app run as a child process, on SDL's offscreen video driver with software drawing.
// "window" makes it open a window there (as on a desktop); otherwise it runs headless.
struct AppRun {
    std::string program = ORVANTA_APP;
    std::vector<std::string> args;  // after the program name
    bool window = false;
};

// An older build of the app to measure beside this one in the same run, from ORVANTA_BENCH_REFERENCE_APP;
// empty when not given.
std::string referenceApp();

struct AppRunResult {
    bool ok = false;                 // started and exited with status 0
    double peakMegabytes = 0;        // peak resident size
    double wallSeconds = 0;          // from the start to the exit
    double cpuSeconds = 0;           // user plus system, every thread
    double wallSecondsToMarker = 0;  // from the start until the marker file appeared
    double cpuSecondsToMarker = 0;
    double cpuSecondsAfter = 0;  // CPU time spent after the marker file appeared
    double wallSecondsAfter = 0;
};

// Runs the app to its end. When marker is not empty, the CPU and wall time after that file appears are
// measured as well (the app's script writes it, e.g. with "dump").
AppRunResult runApp(const AppRun& run, const std::string& marker = "");

// A fresh, empty folder under the temporary folder, named for this process and the tag.
std::string freshFolder(const std::string& tag);
