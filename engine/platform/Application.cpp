/*
 * Keeps the address of the live application object and works out the user's language from the
 * environment. getCurrentLanguage asks the virtual getCurrentLanguageCode, so a host that
 * overrides that one changes both.
 */
#include "engine/platform/Application.h"

#include <cctype>
#include <cstdlib>

namespace engine {

Application* Application::s_sharedApplication = nullptr;

namespace {

struct LanguageCode {
    const char* code;
    LanguageType type;
};

constexpr LanguageCode kLanguageCodes[] = {
    {"en", LanguageType::ENGLISH},    {"ko", LanguageType::KOREAN},  {"ja", LanguageType::JAPANESE},
    {"zh", LanguageType::CHINESE},    {"fr", LanguageType::FRENCH},  {"de", LanguageType::GERMAN},
    {"es", LanguageType::SPANISH},    {"it", LanguageType::ITALIAN}, {"ru", LanguageType::RUSSIAN},
    {"pt", LanguageType::PORTUGUESE},
};

// "ko_KR.UTF-8" -> "ko"; "C", "POSIX" and empty settings say nothing.
std::string codeFromLocale(const char* locale) {
    if (!locale) return "";
    std::string code;
    // Reads up to three letters so that longer codes are rejected, not cut short: "fil_PH" gives
    // "fil", whose size of 3 yields an empty result instead of "fi".
    for (const char* p = locale; std::isalpha(static_cast<unsigned char>(*p)) && code.size() < 3; ++p) {
        code.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
    }
    return code.size() == 2 ? code : "";
}

}  // namespace

Application::Application() {
    s_sharedApplication = this;
}

Application::~Application() {
    // If a newer object has taken the place, destroying the older one leaves it registered.
    if (s_sharedApplication == this) s_sharedApplication = nullptr;
}

Application* Application::getInstance() {
    return s_sharedApplication;
}

std::string Application::getCurrentLanguageCode() const {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // A setting that names no language passes to the next: LC_ALL=C with LANG=ko_KR.UTF-8
        // gives "ko".
        std::string code = codeFromLocale(std::getenv(variable));
        if (!code.empty()) return code;
    }
    return "en";
}

LanguageType Application::getCurrentLanguage() const {
    return languageForCode(getCurrentLanguageCode());
}

LanguageType Application::languageForCode(const std::string& code) {
    // The match is exact, so "KO" falls through to English.
    for (const LanguageCode& entry : kLanguageCodes) {
        if (code == entry.code) return entry.type;
    }
    return LanguageType::ENGLISH;
}

bool Application::openURL(const std::string&) {
    return false;
}

}  // namespace engine
