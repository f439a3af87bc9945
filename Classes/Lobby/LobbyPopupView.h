#pragma once

#include <string>

#include "Classes/CommonView.h"

namespace engine {
class Label;
}  // namespace engine

// The texts the lobby writes on its views and buttons.
namespace LobbyArt {
// A bitmap-font label anchored at its centre.
engine::Label* centredLabel(const char* font, const std::string& text);
// A popup title in the title font, centred `below` the frame's top edge (wrapped at lineWidth when set).
void addTitle(engine::Sprite* frame, const std::string& text, float below, float lineWidth = 0);
}  // namespace LobbyArt

// A full-screen popup of the lobby: the dimmed scene and a frame at the view's centre that grows in.
class LobbyPopupView : public CommonView {
public:
    // The frame from a sprite frame of the loaded sheets.
    static LobbyPopupView* createWithFrameName(const std::string& frameName);
    // The frame from a picture file (a downloaded event or promotion picture).
    static LobbyPopupView* createWithFile(const std::string& path);

    engine::Sprite* getFrame() const { return _frame; }

protected:
    LobbyPopupView() = default;

private:
    static LobbyPopupView* createWithFrame(engine::Sprite* frame);
    bool initPopup(engine::Sprite* frame);

    engine::Sprite* _frame = nullptr;
};
