#pragma once

// A folder of this process's own for targets that must hand their input over as a file. It lives in
// memory where the system offers that (files are written thousands of times a second) and goes at exit.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzzing {

inline const std::filesystem::path& scratchFolder() {
    // Never destroyed, so the clean-up at exit still finds it.
    static const std::filesystem::path* folder = [] {
        std::error_code ignored;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ignored)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        auto* own = new std::filesystem::path(base / ("orvanta-fuzz-" + std::to_string(getpid())));
        std::filesystem::create_directories(*own, ignored);
        std::atexit([] {
            std::error_code none;
            std::filesystem::remove_all(scratchFolder(), none);
        });
        return own;
    }();
    return *folder;
}

inline void writeFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
    writeFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace fuzzing
