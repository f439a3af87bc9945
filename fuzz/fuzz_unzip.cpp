// The archive unpacking on arbitrary bytes, into a scratch folder that is emptied after every input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/base/Log.h"
#include "libs/LxLib/network/LxUnzip.h"

namespace {

const std::string& scratch() {
    static const std::string folder = [] {
        engine::setLogSink([](const std::string&) {});
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz_unzip-XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        return std::string(made != nullptr ? made : "/tmp") + "/";
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string archive = scratch() + "input.zip";
    const std::string out = scratch() + "out/";
    if (FILE* file = std::fopen(archive.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    unzipArchive(archive, out);
    // Nothing may land beside the archive: only input.zip and the out folder exist.
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(scratch(), error)) {
        const std::string name = item.path().filename().string();
        if (name != "input.zip" && name != "out") {
            __builtin_trap();
        }
    }
    std::filesystem::remove_all(out, error);
    return 0;
}
