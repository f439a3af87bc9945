#pragma once

#include <string>

namespace engine {

enum class LanguageType {
    ENGLISH,
    KOREAN,
    JAPANESE,
    CHINESE,
    FRENCH,
    GERMAN,
    SPANISH,
    ITALIAN,
    RUSSIAN,
    PORTUGUESE,
};

// The game's hooks into the host: the game derives one object from this, and the host (desktop main or the
// Android activity's bridge) calls them at launch and on background/foreground changes.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The live application object, or null.
    static Application* getInstance();

    // Builds the first scene; false aborts the launch.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    // Lower-case ISO 639-1 code such as "en"; the desktop default reads LC_ALL, LC_MESSAGES and LANG.
    virtual std::string getCurrentLanguageCode() const;
    // The language of getCurrentLanguageCode(); English when it is none we know.
    LanguageType getCurrentLanguage() const;
    // Hands a link to the host; false when nothing opened it. The default opens nothing.
    virtual bool openURL(const std::string& url);

    static LanguageType languageForCode(const std::string& code);

private:
    static Application* s_sharedApplication;
};

}  // namespace engine
