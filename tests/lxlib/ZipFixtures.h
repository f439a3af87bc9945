#pragma once

#include <string>
#include <utility>
#include <vector>

struct ZipEntry {
    std::string name;
    std::string content;
    bool stored = false;  // no compression, so the bytes appear as they are
};

// The bytes of a zip archive made with minizip's writer.
std::string makeZip(const std::vector<ZipEntry>& entries);

// A fresh folder under the test scratch area (ORVANTA_TEST_TMP or /tmp), ending with "/".
std::string makeTempFolder(const std::string& label);

std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);
// Regular files below the folder, as paths relative to it, sorted.
std::vector<std::string> listFiles(const std::string& folder);
