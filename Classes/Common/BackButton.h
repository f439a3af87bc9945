#pragma once

#include <functional>

namespace engine {
class Node;
class Ref;
}  // namespace engine
class CommonLayer;
class LxButton;

// "c_btn_back2.png" (scale feedback) in the top-right corner of the 960-wide design area, at z with the
// tag; a press runs onTap. Null when the frame is missing.
LxButton* addBackButton(engine::Ref* target, engine::Node* view, int z, int tag,
                        const std::function<void()>& onTap);
// The way back to the lobby that the summon scene and the arena show: "c_btn_back2.png" (scale
// feedback) in the top-right corner of the 960-wide design area, z 7; a press fades to the lobby. Null
// when the frame is missing.
LxButton* addBackToLobbyButton(CommonLayer* layer, engine::Node* view, int tag);
