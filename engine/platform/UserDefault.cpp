/*
 * Holds settings as text in a sorted map that is filled from an XML file once, when the shared
 * instance is built. Typed setters format their value and go through setValue, which marks the
 * store dirty only on a real change; typed getters parse the text anew on each call and fall back
 * to the caller's default. flush serializes the whole map and swaps the file in one step, and the
 * destructor flushes whatever is still pending. The file path is fixed at construction, so
 * FileUtils must have its writable path set before the first getInstance.
 */
#include "engine/platform/UserDefault.h"

#include <fcntl.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

UserDefault* s_sharedUserDefault = nullptr;
constexpr const char* kFileName = "UserDefault.xml";
constexpr const char* kRootName = "userDefaultRoot";
constexpr const char* kItemName = "item";

// tinyxml2 escapes markup but writes line breaks and tabs raw, and a reader folds those inside attribute
// values; character references keep them exact.
class ExactPrinter : public tinyxml2::XMLPrinter {
public:
    // Compact mode adds no layout line breaks or indentation, so the breaks that Write replaces
    // come from stored keys and values.
    ExactPrinter() : XMLPrinter(nullptr, true) {}

protected:
    // Copies runs of ordinary characters in one piece and puts a reference in place of each
    // special one. For "a\nb" it writes "a", then "&#10;", then "b". The references go straight to
    // the base Write, after markup was escaped, so their "&" is not escaped again.
    void Write(const char* data, size_t size) override {
        size_t start = 0;
        for (size_t i = 0; i < size; ++i) {
            const char* reference = referenceFor(data[i]);
            if (!reference) continue;
            XMLPrinter::Write(data + start, i - start);
            XMLPrinter::Write(reference, std::strlen(reference));
            start = i + 1;
        }
        XMLPrinter::Write(data + start, size - start);
    }

private:
    static const char* referenceFor(char c) {
        switch (c) {
            case '\r':
                return "&#13;";
            case '\n':
                return "&#10;";
            case '\t':
                return "&#9;";
            default:
                return nullptr;
        }
    }
};

// write may take fewer bytes than asked, so the loop goes on from what was accepted; a call
// interrupted by a signal is simply repeated.
bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A rename is an entry in the folder, so the folder itself needs an fsync for the new name to
// survive a power loss.
bool syncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The new content goes to a temporary file beside the target, reaches the disk, and then takes the target's
// name in one rename, so readers see either the old file or the new one, never a part.
bool replaceFileAtomically(const std::string& path, const std::string& bytes) {
    // Keeps the trailing slash: "a/b.xml" gives "a/". A bare name gives an empty string, because
    // npos + 1 wraps to 0, and then no folder has to be made.
    std::string dir = path.substr(0, path.find_last_of('/') + 1);
    if (!dir.empty() && !FileUtils::getInstance()->createDirectory(dir)) return false;
    // The temporary file sits in the same folder because rename is atomic only within one file
    // system.
    std::string temporary = path + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on an incomplete file.
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // close comes first in the condition so the descriptor is closed even after a failed write,
    // and an error it reports still counts.
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The new file is already in place here, so a failed folder sync does not turn the result into
    // a failure.
    syncDirectory(dir.empty() ? "." : dir);
    return true;
}

// Accepts the text only if the number runs to its end and fits low..high; out is untouched
// otherwise. For an int, "12x" and "2147483648" are both refused. strtoll reports overflow through
// errno, which it never clears itself, hence the reset before the call.
bool parseWhole(const std::string& text, long long& out, long long low, long long high) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high) return false;
    out = value;
    return true;
}

// Floats go through strtof rather than strtod and a cast, so the text is rounded once, straight to
// the type asked for.
template <typename T>
bool parseReal(const std::string& text, T& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    T value;
    if constexpr (std::is_same_v<T, float>) {
        value = std::strtof(text.c_str(), &end);
    } else {
        value = std::strtod(text.c_str(), &end);
    }
    if (*end != '\0') return false;
    out = value;
    return true;
}

// With 9 significant digits a float, and with 17 a double, reads back as exactly the same value:
// 0.1f is stored as "0.100000001".
std::string formatReal(double value, int digits) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    return buffer;
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    if (!s_sharedUserDefault) {
        s_sharedUserDefault = new UserDefault(FileUtils::getInstance()->getWritablePath() + kFileName);
    }
    return s_sharedUserDefault;
}

// The destructor writes pending changes before the pointer is cleared. Pointers from an earlier
// getInstance dangle afterwards.
void UserDefault::destroyInstance() {
    delete s_sharedUserDefault;
    s_sharedUserDefault = nullptr;
}

// Creates the instance when there is none, which also loads the file.
std::string UserDefault::getXMLFilePath() {
    return getInstance()->_filePath;
}

bool UserDefault::isXMLFileExist() {
    return FileUtils::getInstance()->isFileExist(getXMLFilePath());
}

UserDefault::UserDefault(std::string filePath) : _filePath(std::move(filePath)) {
    load();
}

UserDefault::~UserDefault() {
    if (_dirty) flush();
}

void UserDefault::load() {
    tinyxml2::XMLDocument document;
    tinyxml2::XMLError error = document.LoadFile(_filePath.c_str());
    // tinyxml2 gives this error whenever the file cannot be opened, so the second check separates
    // a normal first run, which stays silent, from a file that exists but cannot be opened, which
    // is logged.
    if (error == tinyxml2::XML_ERROR_FILE_NOT_FOUND && !FileUtils::getInstance()->isFileExist(_filePath))
        return;
    const tinyxml2::XMLElement* root = error == tinyxml2::XML_SUCCESS ? document.RootElement() : nullptr;
    if (!root || std::strcmp(root->Name(), kRootName) != 0) {
        log("UserDefault: cannot read %s (%s), using defaults", _filePath.c_str(),
            error == tinyxml2::XML_SUCCESS ? "unexpected root" : document.ErrorName());
        return;
    }
    for (const tinyxml2::XMLElement* item = root->FirstChildElement(kItemName); item;
         item = item->NextSiblingElement(kItemName)) {
        const char* key = item->Attribute("key");
        const char* value = item->Attribute("value");
        // Writes to the map directly instead of through setValue, so loading does not mark the
        // store dirty. Items lacking either attribute are skipped, and of duplicate keys the last
        // one wins.
        if (key && value) _values[key] = value;
    }
}

std::string UserDefault::serialize() const {
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration());
    tinyxml2::XMLElement* root = document.NewElement(kRootName);
    document.InsertEndChild(root);
    for (const auto& [key, value] : _values) {
        tinyxml2::XMLElement* item = document.NewElement(kItemName);
        item->SetAttribute("key", key.c_str());
        item->SetAttribute("value", value.c_str());
        root->InsertEndChild(item);
    }
    ExactPrinter printer;
    document.Print(&printer);
    // CStrSize counts the closing NUL, which must not end up in the file.
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1)) + "\n";
}

bool UserDefault::flush() {
    if (!_dirty) return true;
    if (!replaceFileAtomically(_filePath, serialize())) {
        log("UserDefault: cannot write %s", _filePath.c_str());
        return false;
    }
    // Cleared only after the replacement succeeded, so a failed flush is tried again by the next
    // one.
    _dirty = false;
    return true;
}

// Cuts the key at its first NUL just as setValue does, so both reach the same entry. The pointer
// refers into the map and holds only until that entry is changed or erased.
const std::string* UserDefault::find(const std::string& key) const {
    auto it = _values.find(key.c_str());
    return it == _values.end() ? nullptr : &it->second;
}

void UserDefault::setValue(const std::string& key, std::string value) {
    // Stored as C text so memory and file agree on keys and values with a NUL inside.
    std::string storedKey = key.c_str();
    std::string storedValue = value.c_str();
    auto it = _values.find(storedKey);
    // Setting an equal value causes no write later. A new key with an empty value still counts as
    // a change, because the entry has to exist first.
    if (it != _values.end() && it->second == storedValue) return;
    _values[storedKey] = std::move(storedValue);
    _dirty = true;
}

// Only the exact words "true" and "false" count; a stored "1" gives the default.
bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const {
    const std::string* value = find(key);
    if (value && *value == "true") return true;
    if (value && *value == "false") return false;
    return defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const {
    const std::string* value = find(key);
    long long parsed = 0;
    // parseWhole checks against the limits of int, which makes the narrowing cast below lossless.
    if (!value ||
        !parseWhole(*value, parsed, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())) {
        return defaultValue;
    }
    return static_cast<int>(parsed);
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) const {
    const std::string* value = find(key);
    float parsed = 0;
    return value && parseReal(*value, parsed) ? parsed : defaultValue;
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) const {
    const std::string* value = find(key);
    double parsed = 0;
    return value && parseReal(*value, parsed) ? parsed : defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    const std::string* value = find(key);
    return value ? *value : defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    setValue(key, value ? "true" : "false");
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    setValue(key, std::to_string(value));
}

void UserDefault::setFloatForKey(const std::string& key, float value) {
    setValue(key, formatReal(value, 9));
}

void UserDefault::setDoubleForKey(const std::string& key, double value) {
    setValue(key, formatReal(value, 17));
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    setValue(key, value);
}

void UserDefault::deleteValueForKey(const std::string& key) {
    // erase returns how many entries went, so deleting an absent key leaves the store unchanged
    // and causes no write.
    if (_values.erase(key.c_str()) > 0) _dirty = true;
}

}  // namespace engine
