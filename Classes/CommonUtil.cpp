/*
 * Formats text, compares dotted versions, fits a design canvas to the window, wraps request
 * payloads and gates music on the player's switches. The free functions build on one another:
 * number formatting goes through stringf, and the version check goes through split. A CommonUtil
 * holds just the sizes and factors that setScreenSize computes. The music methods share the
 * switch, the playing flag and the current track name in StaticVars, so separate instances work on
 * one music state.
 */
#include "Classes/CommonUtil.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "Classes/Config.h"
#include "Classes/StaticVars.h"
#include "bridge/VrkLibController.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/core/Director.h"
#include "libs/LxLib/crypto/EncryptUtil.h"

namespace {

constexpr size_t kFirstBufferSize = 3000;
// vsnprintf fails the same way whatever the size (a bad multibyte character); stop doubling here.
constexpr size_t kLargestBufferSize = 1024 * 1024;

// Reading stops at the first character that is not a digit, so "3b" gives 3 and text without a
// leading number gives 0.
int atoiOf(const std::string& text) {
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

std::tuple<int, int, int> versionTriple(const std::string& version) {
    std::vector<std::string> pieces = split(version, '.');
    // A missing piece counts as 0, so "1.2" equals "1.2.0"; pieces after the third are ignored.
    auto piece = [&](size_t i) { return i < pieces.size() ? atoiOf(pieces[i]) : 0; };
    return {piece(0), piece(1), piece(2)};
}

}  // namespace

std::string stringf(const char* format, ...) {
    std::vector<char> buffer(kFirstBufferSize);
    while (true) {
        // vsnprintf uses up the argument list, so each pass has to start it afresh.
        va_list args;
        va_start(args, format);
        int written = std::vsnprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (written < 0) {
            // Nine doublings take 3000 to 1536000, so a lasting failure ends in an empty string
            // after ten tries.
            if (buffer.size() >= kLargestBufferSize) return {};
            buffer.resize(buffer.size() * 2);
        } else if (static_cast<size_t>(written) >= buffer.size()) {
            // The returned length leaves out the terminating zero: a text of 3000 characters needs
            // 3001 bytes, and the next pass fits.
            buffer.resize(static_cast<size_t>(written) + 1);
        } else {
            return std::string(buffer.data(), static_cast<size_t>(written));
        }
    }
}

std::string itoa(int value) {
    return stringf("%d", value);
}

std::string toScoreString(long value) {
    std::string digits = stringf("%ld", value);
    std::string sign;
    // The sign is set aside so that it is not counted as a digit; otherwise -123 would come out as
    // "-,123".
    if (!digits.empty() && digits[0] == '-') {
        sign = "-";
        digits.erase(0, 1);
    }
    size_t n = digits.size();
    std::string grouped;
    for (size_t i = 0; i < n; ++i) {
        // A comma goes in where the digits still to come are a multiple of three: 1234567 gets one
        // with 6 left and one with 3 left. The test on i keeps "123" from starting with a comma.
        if (i > 0 && (n - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return sign + grouped;
}

void replaceString(std::string& text, const std::string& from, const std::string& to) {
    // An empty search text matches at any position, so the loop below would never end.
    if (from.empty()) return;
    // The search resumes where the replacement starts, so text it joins with what follows is searched
    // too; a replacement holding the search text is stepped over, or it would be replaced forever.
    const size_t step = to.find(from) == std::string::npos ? 0 : to.size();
    size_t position = text.find(from);
    while (position != std::string::npos) {
        text.replace(position, from.size(), to);
        position = text.find(from, position + step);
    }
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != separator) continue;
        pieces.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    // A separator at the very end leaves start equal to the size, which substr accepts: "1.2."
    // gives "1", "2" and an empty piece.
    pieces.push_back(text.substr(start));
    return pieces;
}

bool isNewestVersion(const std::string& serverVersion, const std::string& installedVersion) {
    // Tuples compare number by number from the left, so "1.10.0" is newer than "1.9.9", which a
    // text comparison would get wrong. Equal versions give false.
    return versionTriple(serverVersion) > versionTriple(installedVersion);
}

// The installed version as the host reports it, or the build's when no host answers.
bool isNewestVersion(const std::string& serverVersion) {
    std::string installed = VrkLibController::getAppVersion();
    return isNewestVersion(serverVersion, installed.empty() ? Config::shared().appVersion : installed);
}

int _mkdir(const char* path) {
    return mkdir(path, 0755);
}

void CommonUtil::setScreenSize() {
    setScreenSize(engine::Director::getInstance()->getWinSize());
}

void CommonUtil::setScreenSize(const engine::Size& window) {
    float w = window.width;
    float h = window.height;
    winSize = window;
    contentScale = 1.0f;
    if (w <= 0 || h <= 0) {  // no window yet: keep the portrait canvas unscaled
        designSize = engine::Size(640.0f, 960.0f);
        scale = 1.0f;
        return;
    }
    if (w < h) {
        // The shorter canvas side never drops below 640 nor the longer below 960. A 768 x 1024
        // window (ratio 1.33) gives 720 x 960 at scale 1.067; 720 x 1280 (1.78) gives 640 x 1138
        // at 1.125. Either way canvas times scale is the window.
        bool wide = h / w < 1.5f;
        designSize = wide ? engine::Size(960.0f * w / h, 960.0f) : engine::Size(640.0f, 640.0f * h / w);
        scale = wide ? h / 960.0f : w / 640.0f;
    } else {
        // Mirrors the portrait case; a square window also lands here and gets 960 x 960.
        bool tall = w / h < 1.5f;
        designSize = tall ? engine::Size(960.0f, 960.0f * h / w) : engine::Size(640.0f * w / h, 640.0f);
        scale = tall ? w / 960.0f : h / 640.0f;
    }
}

std::string CommonUtil::encryptParams(const std::string& payload) const {
    return EncryptUtil::Encrypt(EncryptUtil::base64_encode(payload));
}

unsigned int CommonUtil::playEffect(const std::string& file) const {
    if (!StaticVars::s_isEffectOn) return 0xFFFFFFFFu;
    return engine::SimpleAudioEngine::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void CommonUtil::playBackgroundMusic(const std::string& file) const {
    if (!StaticVars::s_isSoundOn) return;
    StaticVars::s_isPlayingSound = true;
    // The track already named is not restarted, so scenes sharing one piece of music can each ask
    // for it.
    if (file == StaticVars::s_soundFile) return;
    engine::SimpleAudioEngine::getInstance()->playBackgroundMusic(file, true);
    StaticVars::s_soundFile = file;
}

void CommonUtil::stopBackgroundMusic() const {
    // With sound off nothing is stopped, so a caller has to stop the music before clearing the
    // switch.
    if (!StaticVars::s_isSoundOn) return;
    StaticVars::s_isPlayingSound = false;
    engine::SimpleAudioEngine::getInstance()->stopBackgroundMusic(false);
    // Forgetting the track lets the same file start again later.
    StaticVars::s_soundFile = "";
}

void CommonUtil::pauseBackgroundMusic() const {
    // The track name stays, so playBackgroundMusic with the same file does not resume it;
    // resumeBackgroundMusic does.
    if (StaticVars::s_isSoundOn) engine::SimpleAudioEngine::getInstance()->pauseBackgroundMusic();
}

void CommonUtil::resumeBackgroundMusic() const {
    if (StaticVars::s_isSoundOn) engine::SimpleAudioEngine::getInstance()->resumeBackgroundMusic();
}

void CommonUtil::stopAllEffects() const {
    // Ignores the effects switch, so effects begun before it was turned off can still be stopped.
    engine::SimpleAudioEngine::getInstance()->stopAllEffects();
}
