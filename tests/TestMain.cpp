// The main of every test suite: a quiet, display-free environment unless the caller set one, and a
// scratch folder of this process's own, since ctest runs the cases of a suite in parallel processes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const char* base = std::getenv("ORVANTA_TEST_TMP");
    std::filesystem::path scratch =
        std::filesystem::path(base ? base : ORVANTA_TEST_TMP_DIR) / ("p" + std::to_string(getpid()));
    std::error_code ignored;
    std::filesystem::create_directories(scratch, ignored);
    setenv("ORVANTA_TEST_TMP", scratch.c_str(), 1);

    ::testing::InitGoogleTest(&argc, argv);
    int status = RUN_ALL_TESTS();
    if (status == 0) std::filesystem::remove_all(scratch, ignored);  // failures keep theirs to look at
    return status;
}
