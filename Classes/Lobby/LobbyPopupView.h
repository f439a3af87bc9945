#pragma once

#include <string>

#include "Classes/CommonView.h"

namespace engine {
class LayerColor;
}

// A full-screen popup of the lobby: the dimmed scene and a frame at the view's centre that grows in.
class LobbyPopupView : public CommonView {
public:
    // The frame from a sprite frame of the loaded sheets.
    static LobbyPopupView* createWithFrameName(const std::string& frameName);
    // The frame from a picture file (a downloaded event or promotion picture).
    static LobbyPopupView* createWithFile(const std::string& path);

    engine::Sprite* getFrame() const { return _frame; }
    engine::LayerColor* getShade() const { return _shade; }

protected:
    LobbyPopupView() = default;

private:
    bool initPopup(engine::Sprite* frame);

    engine::Sprite* _frame = nullptr;
    engine::LayerColor* _shade = nullptr;
};
