#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Folders for the files a test writes, under the scratch area the test main gives each test process
// ("ORVANTA_TEST_TMP"); a failed run leaves them there to look at.

// A fresh, empty folder at that path below the scratch area; whatever stood there before is removed.
inline std::filesystem::path freshScratchFolder(const std::string& relative) {
    const char* root = std::getenv("ORVANTA_TEST_TMP");
    const std::filesystem::path folder =
        std::filesystem::path(root && *root ? root : std::filesystem::temp_directory_path().string()) /
        relative;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

// A fresh folder for the running test: <area>/<suite>.<test>, a parameter's slash written as "_".
inline std::filesystem::path freshTestFolder(const std::string& area) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside-a-test";
    for (char& c : name)
        if (c == '/') c = '_';
    return freshScratchFolder(area + "/" + name);
}
