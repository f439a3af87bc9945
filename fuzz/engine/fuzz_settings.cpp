// The settings file as the game reads it back at start: any bytes in "UserDefault.xml". Whatever was
// read must come through a write and a second read unchanged, and reading it must not depend on luck.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "fuzz/FuzzScratch.h"

namespace {

// Keys the game keeps (a few of each type) and one that is only ever in the fuzzed file.
constexpr const char* kKeys[] = {"sound", "effect", "notification", "firsttime", "pCache", "a"};

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void readEveryType(engine::UserDefault* settings) {
    for (const char* key : kKeys) {
        settings->getBoolForKey(key, true);
        settings->getIntegerForKey(key, 7);
        settings->getFloatForKey(key, 1.5f);
        settings->getDoubleForKey(key, 2.5);
        settings->getStringForKey(key, "none");
    }
}

// Writes the settings with one marker changed, so the file is written even when nothing else changed.
std::string writeWithMarker(const std::string& path, const char* marker) {
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->setStringForKey("fuzz.marker", marker);
    if (!settings->flush()) std::abort();
    engine::UserDefault::destroyInstance();
    return fileText(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = [] {
        engine::setLogSink([](const std::string&) {});
        std::string path = fuzzing::scratchFolder().string() + "/";
        engine::FileUtils::getInstance()->setWritablePath(path);
        return path;
    }();
    const std::string path = folder + "UserDefault.xml";
    fuzzing::writeFile(path, data, size);

    engine::UserDefault* settings = engine::UserDefault::getInstance();
    readEveryType(settings);
    std::string first = writeWithMarker(path, "1");

    // The file the store wrote reads back as the same values: writing them again gives the same bytes.
    settings = engine::UserDefault::getInstance();
    readEveryType(settings);
    settings->setStringForKey("fuzz.marker", "2");
    std::string second = writeWithMarker(path, "1");
    if (first != second) std::abort();
    return 0;
}
