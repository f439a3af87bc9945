#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// What a desktop host asks of the system beside the game's window: a modal message box, and a link
// opened outside the game. SDL provides them (sdl/SdlPlatformServices.h); the headless backend stands in
// where there is no display (headless/HeadlessPlatformServices.h).
class PlatformServices {
public:
    virtual ~PlatformServices() = default;

    // Shows a modal box with the buttons in order, the last one the default (closing the box presses
    // it); the index of the button pressed, or empty when no box can be shown.
    virtual std::optional<size_t> showMessageBox(const std::string& title, const std::string& message,
                                                 const std::vector<std::string>& buttons) = 0;
    // Hands the link to the system's browser; false when it could not.
    virtual bool openUrl(const std::string& url) = 0;
};

}  // namespace engine
