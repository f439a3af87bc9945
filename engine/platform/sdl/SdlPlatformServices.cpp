/*
 * Turns the calls of PlatformServices into single SDL calls and maps SDL's error codes to an empty
 * optional or false. The button's index serves as its SDL id, so the id SDL reports back is the
 * answer itself.
 */
#include "engine/platform/sdl/SdlPlatformServices.h"

#include <SDL.h>

#include "engine/platform/PlatformServices.h"

namespace engine {

namespace {

class SdlPlatformServices : public PlatformServices {
public:
    std::optional<size_t> showMessageBox(const std::string& title, const std::string& message,
                                         const std::vector<std::string>& buttons) override {
        // Without buttons there is no index to return, not even for a closed box.
        if (buttons.empty()) return std::nullopt;
        std::vector<SDL_MessageBoxButtonData> data;
        for (size_t i = 0; i < buttons.size(); ++i) {
            const bool last = i + 1 == buttons.size();
            // The Return key presses the last button. The text pointers borrow from buttons, which
            // outlives the blocking call below.
            data.push_back({last ? static_cast<Uint32>(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) : 0u,
                            static_cast<int>(i), buttons[i].c_str()});
        }
        SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION,    nullptr,     title.c_str(), message.c_str(),
                               static_cast<int>(data.size()), data.data(), nullptr};
        // Starts outside the range of valid ids, so a box that reports no button can be told from
        // button 0.
        int pressed = -1;
        if (SDL_ShowMessageBox(&box, &pressed) != 0) return std::nullopt;
        // A box closed without a button (pressed stays -1) counts as the default one.
        return pressed >= 0 && static_cast<size_t>(pressed) < buttons.size() ? static_cast<size_t>(pressed)
                                                                             : buttons.size() - 1;
    }

    bool openUrl(const std::string& url) override { return SDL_OpenURL(url.c_str()) == 0; }
};

}  // namespace

std::unique_ptr<PlatformServices> createSdlPlatformServices() {
    return std::make_unique<SdlPlatformServices>();
}

}  // namespace engine
