/*
 * Builds zip archives and scratch files for the unzip tests. makeZip writes an archive into a
 * fresh temp folder and reads it back as bytes, so a test can damage them before writeFileBytes
 * puts them on disk.
 */
#include "tests/lxlib/ZipFixtures.h"

#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

std::string makeZip(const std::vector<ZipEntry>& entries) {
    const std::string path = makeTempFolder("zip") + "archive.zip";
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    for (const auto& entry : entries) {
        zip_fileinfo info{};
        const int method = entry.stored ? 0 : Z_DEFLATED;
        EXPECT_EQ(zipOpenNewFileInZip(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                      Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        EXPECT_EQ(zipWriteInFileInZip(zip, entry.content.data(), static_cast<unsigned>(entry.content.size())),
                  ZIP_OK);
        EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    // Closing writes the central directory, so the file can be read back only after this.
    EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
    return readFile(path);
}

std::string makeTempFolder(const std::string& label) {
    const char* base = std::getenv("ORVANTA_TEST_TMP");
    const std::filesystem::path root = base != nullptr && *base != '\0' ? base : "/tmp/orvanta-test";
    std::filesystem::create_directories(root);
    std::string pattern = (root / ("lxlib-" + label + "-XXXXXX")).string();
    // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
    // afterwards.
    const char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    return pattern + "/";
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    // A file that cannot be opened yields an empty string, the same as an empty file.
    bytes << in.rdbuf();
    return bytes.str();
}

bool fileExists(const std::string& path) {
    return std::filesystem::exists(path);
}

void writeFileBytes(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::vector<std::string> listFiles(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    // With the error code, a missing folder gives an empty range instead of an exception.
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (item.is_regular_file()) {
            files.push_back(std::filesystem::relative(item.path(), folder).string());
        }
    }
    // Directory iteration has no fixed order; sorting lets tests compare whole lists.
    std::sort(files.begin(), files.end());
    return files;
}
