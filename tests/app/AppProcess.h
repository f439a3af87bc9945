#pragma once

// The orvanta program run as its own process by the app tests, in a fresh scratch folder.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace apptest {

namespace fs = std::filesystem;

inline fs::path scratch(const std::string& name) {
    fs::path dir = fs::path(std::getenv("ORVANTA_TEST_TMP")) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct AppRun {
    int status = -1;
    std::string output;
};

// Runs orvanta headless at eight times the game speed; its output lands in FOLDER/app.log.
inline AppRun runApp(const std::string& arguments, const fs::path& folder,
                     const std::string& environment = "") {
    fs::path log = folder / "app.log";
    std::string command = environment + std::string(ORVANTA_APP_EXE) + " --headless --time-scale 8 " +
                          arguments + " > " + log.string() + " 2>&1";
    AppRun run;
    int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.output = readFile(log);
    return run;
}

}  // namespace apptest
