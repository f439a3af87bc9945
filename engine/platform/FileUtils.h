#pragma once

#include <string>
#include <vector>

namespace engine {

// Finds assets over a list of search paths and reads and writes files, above all in the writable folder.
// Failures are values: false, an empty string or an empty buffer. Engine thread only, like the rest.
class FileUtils {
public:
    static FileUtils* getInstance();
    static void destroyInstance();

    // Search paths are tried in order; each is stored with a trailing "/".
    void addSearchPath(const std::string& path, bool front = false);
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return _searchPaths; }

    // The first search path under which the file exists, an existing absolute name itself, or "".
    std::string fullPathForFilename(const std::string& filename) const;

    // Ends with "/"; $XDG_DATA_HOME/orvanta/ or ~/.local/share/orvanta/ unless set. Created on demand.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

    // Names that are not absolute are looked up with fullPathForFilename.
    std::string getStringFromFile(const std::string& filename) const;
    std::vector<unsigned char> getDataFromFile(const std::string& filename) const;

    // Names are used as given (absolute, or relative to the working folder); missing parent folders are made.
    bool writeStringToFile(const std::string& data, const std::string& fullPath) const;
    bool writeDataToFile(const std::vector<unsigned char>& data, const std::string& fullPath) const;

    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& dirPath) const;
    bool isAbsolutePath(const std::string& path) const;
    // Makes every missing folder on the way; true when the folder exists afterwards.
    bool createDirectory(const std::string& dirPath) const;
    bool removeFile(const std::string& filePath) const;
    // Removes the folder and everything inside it.
    bool removeDirectory(const std::string& dirPath) const;

private:
    FileUtils() = default;
    static std::string defaultWritablePath();
    bool readBytes(const std::string& filename, std::string& out) const;
    bool writeBytes(const char* data, size_t size, const std::string& fullPath) const;

    std::vector<std::string> _searchPaths;
    std::string _writablePath;
};

}  // namespace engine
