#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"

// printf-style formatting into a buffer that grows until the text fits.
std::string stringf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string itoa(int value);
// Decimal text with "," between groups of three digits: 1234567 -> "1,234,567".
std::string toScoreString(long value);
// Replaces every occurrence, left to right, searching again from each replacement; an empty search text
// changes nothing.
void replaceString(std::string& text, const std::string& from, const std::string& to);
// Pieces between separators; the remainder after the last separator is always a piece, even when empty.
std::vector<std::string> split(const std::string& text, char separator);
// True when the server's major.minor.patch is greater than the installed application's.
bool isNewestVersion(const std::string& serverVersion);
bool isNewestVersion(const std::string& serverVersion, const std::string& installedVersion);
// Creates one directory with mode 0755; the result of the system call.
int _mkdir(const char* path);

// Screen scaling, payload wrapping and the audio calls that honour the player's switches; every layer
// and view holds one.
class CommonUtil {
public:
    engine::Size designSize;
    engine::Size winSize;
    float contentScale = 1.0f;
    float scale = 1.0f;

    // Design canvas of 640 x 960 (portrait) or 960 x 640 (landscape) widened to the window's shape.
    void setScreenSize();
    void setScreenSize(const engine::Size& window);

    // The value sent after a form field name: the cipher text of the payload's Base64.
    std::string encryptParams(const std::string& payload) const;

    // The effect id, or 0xFFFFFFFF without playing while effects are off.
    unsigned int playEffect(const std::string& file) const;
    void playBackgroundMusic(const std::string& file) const;
    void stopBackgroundMusic() const;
    void pauseBackgroundMusic() const;
    void resumeBackgroundMusic() const;
    void stopAllEffects() const;
};
