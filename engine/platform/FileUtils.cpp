/*
 * Finds, reads, writes and removes files for the engine. Reads resolve a relative name against the
 * search paths in order, through fullPathForFilename; writes and removals use the path as given
 * and do not search. File system errors come back as false or an empty result, because the calls
 * take an error_code instead of throwing.
 */
#include "engine/platform/FileUtils.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace engine {

namespace {

FileUtils* s_sharedFileUtils = nullptr;

std::string withTrailingSlash(std::string path) {
    // An empty path stays empty, since a slash would turn it into the root folder. As a search
    // path it therefore means the current directory.
    if (!path.empty() && path.back() != '/') path.push_back('/');
    return path;
}

bool exists(const std::string& path) {
    std::error_code ec;
    // True for folders as well, which is why readBytes and isFileExist test for a regular file
    // afterwards.
    return !path.empty() && fs::exists(path, ec);
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    if (!s_sharedFileUtils) s_sharedFileUtils = new FileUtils();
    return s_sharedFileUtils;
}

// Pointers from getInstance are dangling after this; the next getInstance makes a fresh object.
void FileUtils::destroyInstance() {
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::string entry = withTrailingSlash(path);
    if (front) {
        // The first root holding a name wins, so an entry put in front overrides files of the same
        // name in the others.
        _searchPaths.insert(_searchPaths.begin(), entry);
    } else {
        _searchPaths.push_back(entry);
    }
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    _searchPaths.clear();
    for (const std::string& path : paths) addSearchPath(path);
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return "";
    if (isAbsolutePath(filename)) return exists(filename) ? filename : "";
    for (const std::string& root : _searchPaths) {
        std::string candidate = root + filename;
        if (exists(candidate)) return candidate;
    }
    return "";
}

std::string FileUtils::defaultWritablePath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // Only absolute values count; a relative or empty one is passed over. With HOME=/home/u alone,
    // the result lies under /home/u/.local/share/. The temporary folder is the last resort.
    if (dataHome && dataHome[0] == '/') return withTrailingSlash(dataHome) + "orvanta/";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return withTrailingSlash(home) + ".local/share/orvanta/";
    std::error_code ec;
    fs::path temp = fs::temp_directory_path(ec);
    return withTrailingSlash(ec ? std::string("/tmp") : temp.string()) + "orvanta/";
}

std::string FileUtils::getWritablePath() const {
    std::string path = _writablePath.empty() ? defaultWritablePath() : _writablePath;
    // Done on every call, so a folder deleted meanwhile is made again.
    createDirectory(path);
    return path;
}

void FileUtils::setWritablePath(const std::string& path) {
    // Kept as a full path: a relative one would be looked up under the search paths, so files written
    // there could not be found again.
    std::error_code ec;
    // An empty path clears the setting, and getWritablePath returns to the default. A relative one
    // is fixed against the current directory of this moment; if that fails, it is kept as given.
    const fs::path full = path.empty() ? fs::path() : fs::absolute(path, ec);
    _writablePath = withTrailingSlash(ec ? path : full.string());
}

bool FileUtils::readBytes(const std::string& filename, std::string& out) const {
    // Cleared first and again after a read error, so the caller gets the whole file or nothing. An
    // empty file still returns true.
    out.clear();
    std::string path = fullPathForFilename(filename);
    if (path.empty()) return false;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char buffer[16384];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, count);
    // fread returns 0 both at the end and on failure; ferror tells them apart and must be asked
    // before the file is closed.
    bool ok = !std::ferror(file);
    std::fclose(file);
    if (!ok) out.clear();
    return ok;
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    std::string text;
    // The result is ignored, so a missing file and an empty one both give an empty string;
    // isFileExist tells them apart.
    readBytes(filename, text);
    return text;
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& filename) const {
    std::string bytes;
    if (!readBytes(filename, bytes)) return {};
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

bool FileUtils::writeBytes(const char* data, size_t size, const std::string& fullPath) const {
    if (fullPath.empty()) return false;
    fs::path parent = fs::path(fullPath).parent_path();
    if (!parent.empty() && !createDirectory(parent.string())) return false;
    FILE* file = std::fopen(fullPath.c_str(), "wb");
    if (!file) return false;
    // Nothing is written for size 0, where data may be null, as with an empty vector; the file is
    // still created or emptied.
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    // Closing flushes the buffer, so a full disk may show only here. fclose stands first in the
    // condition so that it runs even after a failed write.
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath) const {
    return writeBytes(data.data(), data.size(), fullPath);
}

bool FileUtils::writeDataToFile(const std::vector<unsigned char>& data, const std::string& fullPath) const {
    return writeBytes(reinterpret_cast<const char*>(data.data()), data.size(), fullPath);
}

bool FileUtils::isFileExist(const std::string& filename) const {
    std::string path = fullPathForFilename(filename);
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
    if (dirPath.empty()) return false;
    std::error_code ec;
    if (isAbsolutePath(dirPath)) return fs::is_directory(dirPath, ec);
    for (const std::string& root : _searchPaths) {
        if (fs::is_directory(root + dirPath, ec)) return true;
    }
    return false;
}

bool FileUtils::isAbsolutePath(const std::string& path) const {
    return !path.empty() && path[0] == '/';
}

bool FileUtils::createDirectory(const std::string& dirPath) const {
    if (dirPath.empty()) return false;
    std::error_code ec;
    fs::create_directories(dirPath, ec);
    // create_directories returns false for a folder that already exists, so success is judged by
    // whether the folder is there now.
    return fs::is_directory(dirPath, ec);
}

bool FileUtils::removeFile(const std::string& filePath) const {
    std::error_code ec;
    if (filePath.empty() || fs::is_directory(filePath, ec)) return false;
    // remove returns false without an error when there was nothing to delete, so a missing file
    // counts as a failure.
    return fs::remove(filePath, ec) && !ec;
}

bool FileUtils::removeDirectory(const std::string& dirPath) const {
    std::error_code ec;
    if (dirPath.empty() || !fs::is_directory(dirPath, ec)) return false;
    fs::remove_all(dirPath, ec);
    // ec is tested first because exists overwrites it.
    return !ec && !fs::exists(dirPath, ec);
}

}  // namespace engine
