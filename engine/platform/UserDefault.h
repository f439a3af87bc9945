#pragma once

#include <map>
#include <string>

namespace engine {

// The key-value settings store, kept as "UserDefault.xml" in the writable folder.
// Setters change the values in memory; flush() replaces the file atomically (temporary file, fsync, rename),
// so a crash during a write leaves the previous complete file. A corrupt or unreadable file is logged and
// read as defaults; it is left as it is until the next write. Engine thread only: other threads queue their
// writes with Scheduler::performFunctionInEngineThread.
class UserDefault {
public:
    static UserDefault* getInstance();
    // Flushes pending changes and forgets the instance; the next getInstance() reads the file again from the
    // writable folder of that moment (tests point FileUtils elsewhere and reload this way).
    static void destroyInstance();
    static std::string getXMLFilePath();
    static bool isXMLFileExist();

    // A missing key, or a value that does not read as the asked type, gives the default.
    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f) const;
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;

    // Any text is fine as key or value; text ends at a NUL character.
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);

    // Writes the values when something changed since the last write; false when the file could not be
    // replaced (the old file stays, the changes stay pending).
    bool flush();

private:
    explicit UserDefault(std::string filePath);
    ~UserDefault();
    void load();
    const std::string* find(const std::string& key) const;
    void setValue(const std::string& key, std::string value);
    std::string serialize() const;

    std::string _filePath;
    std::map<std::string, std::string> _values;
    bool _dirty = false;
};

}  // namespace engine
