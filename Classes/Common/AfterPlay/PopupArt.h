#pragma once

#include <functional>
#include <string>

#include "engine/base/Geometry.h"

namespace engine {
class Label;
class Node;
class Sprite;
}  // namespace engine
class CommonLayer;
class CommonView;
class LobbyPopupView;

// The look the after-play popups share: a dimmed view whose frame grows in, a title across its top, and
// the YES / NO pair of the questions.
namespace PopupArt {

// A popup view on the layer at z with the frame grown from 0 to 1; null when the frame is missing.
LobbyPopupView* open(CommonLayer* layer, const std::string& frame, int z, int tag = -1);
// A bitmap label with the anchor at the position on the parent; null when the font is missing.
engine::Label* addLabel(engine::Node* parent, const char* font, const std::string& text,
                        const engine::Vec2& position, const engine::Vec2& anchor = engine::Vec2(0.5f, 0.5f));
// The title: font 30, centred, as wide as the frame less 60, 27 below the frame's top.
engine::Label* addTitle(engine::Sprite* frame, const std::string& title);
// A sprite centred at the position on the parent, holding a second picture at its middle (null: none).
engine::Sprite* addHolder(engine::Node* parent, const std::string& frame, const engine::Vec2& position,
                          const std::string& inner = "");
// "YES" and "NO" on "c_s_btn.png" beside each other at height 52; each runs its callback, then closes the
// view.
void addYesNo(CommonLayer* layer, CommonView* view, engine::Sprite* frame, const std::function<void()>& onYes,
              const std::function<void()>& onNo);
// A YES / NO question at z 1001 on "popup_2.png": the title, and the message in font 25 anchored at its left
// middle at (16, 177), as wide as the frame less 32. Null when the frame is missing.
LobbyPopupView* openQuestion(CommonLayer* layer, const std::string& title, const std::string& message,
                             const std::function<void()>& onYes, const std::function<void()>& onNo);
// One button with its label, 5 below its middle; pressing runs the callback and then closes the view.
void addCloseButton(CommonLayer* layer, CommonView* view, engine::Sprite* frame, const std::string& picture,
                    const engine::Vec2& position, const char* font, const std::string& text,
                    const std::function<void()>& onPress);

}  // namespace PopupArt
