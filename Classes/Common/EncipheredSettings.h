#pragma once

#include <string>

// Values kept in the settings store enciphered with the payload cipher, so the file does not show them
// in the clear. Each write flushes; a key never written reads as empty, false or 0. The game's own
// switches stay in plain settings.
class EncipheredSettings {
public:
    static void setString(const std::string& key, const std::string& value);
    static void setBool(const std::string& key, bool value);
    static void setInt(const std::string& key, int value);
    static void setFloat(const std::string& key, float value);

    static std::string getString(const std::string& key);
    // True only for a stored "true".
    static bool getBool(const std::string& key);
    static int getInt(const std::string& key);
    static float getFloat(const std::string& key);
};
