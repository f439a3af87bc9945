/*
 * Checks that an application object is the global instance for exactly as long as it lives, and
 * that the language comes from the locale environment variables. The language test rewrites the
 * real process environment, so it works through guards that put the old values back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/platform/Application.h"

using engine::Application;
using engine::LanguageType;

namespace {

struct TestApp : Application {
    bool applicationDidFinishLaunching() override { return true; }
};

// Saves one environment variable and restores it on destruction. An empty optional means unset,
// which is kept apart from a variable set to the empty string.
class ScopedEnv {
public:
    explicit ScopedEnv(const char* name) : _name(name) {
        const char* value = std::getenv(name);
        if (value) _saved = value;
    }
    ~ScopedEnv() { set(_saved); }
    void set(const std::optional<std::string>& value) {
        if (value) {
            setenv(_name, value->c_str(), 1);
        } else {
            unsetenv(_name);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; the string literals used here
    // do.
    const char* _name;
    std::optional<std::string> _saved;
};

}  // namespace

TEST(Application, InstanceIsTheLiveObject) {
    EXPECT_EQ(Application::getInstance(), nullptr);
    {
        TestApp app;
        EXPECT_EQ(Application::getInstance(), &app);
        EXPECT_FALSE(app.openURL("https://example.invalid/"));
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
}

TEST(Application, LanguageComesFromTheLocaleVariables) {
    ScopedEnv all("LC_ALL"), messages("LC_MESSAGES"), lang("LANG");
    // The first variable that names a real language wins, in the order all, messages, lang. Empty,
    // "C" and "POSIX" values are passed over, so {"C", "POSIX", "de"} gives "de". Dutch keeps its
    // code "nl" but has English as its type.
    struct Case {
        std::optional<std::string> all, messages, lang;
        const char* code;
        LanguageType type;
    } cases[] = {
        {std::nullopt, std::nullopt, "ko_KR.UTF-8", "ko", LanguageType::KOREAN},
        {"ja_JP", std::nullopt, "ko_KR.UTF-8", "ja", LanguageType::JAPANESE},
        {"", "fr_FR", "ko_KR", "fr", LanguageType::FRENCH},
        {"C", "POSIX", "de", "de", LanguageType::GERMAN},
        {std::nullopt, std::nullopt, "C.UTF-8", "en", LanguageType::ENGLISH},
        {std::nullopt, std::nullopt, std::nullopt, "en", LanguageType::ENGLISH},
        {std::nullopt, std::nullopt, "nl_NL", "nl", LanguageType::ENGLISH},
    };
    TestApp app;
    for (const Case& c : cases) {
        // All three are set for each row, so no value from the row before remains.
        all.set(c.all);
        messages.set(c.messages);
        lang.set(c.lang);
        EXPECT_EQ(app.getCurrentLanguageCode(), c.code) << c.code;
        EXPECT_EQ(app.getCurrentLanguage(), c.type) << c.code;
    }
}
