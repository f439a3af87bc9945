#pragma once

#include <functional>

#include "engine/platform/Application.h"

// The game's side of the host: reads the player's switches, starts the loading scene, and pauses and
// resumes the game when the host goes to the background and comes back.
class AppDelegate : public engine::Application {
public:
    static constexpr double kFrameInterval = 1.0 / 60.0;

    // The app's own step that opens its window ("Orvanta") when the engine has none yet; empty when the
    // host has already made its surface.
    explicit AppDelegate(std::function<void()> openWindow = {});
    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The four switches from the settings store, each true until the player (or the story) writes it.
    static void readSwitches();
    // Hands the request envelope the host's local notification calls.
    static void connectHost();

private:
    std::function<void()> _openWindow;
};
