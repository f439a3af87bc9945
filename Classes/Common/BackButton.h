#pragma once

namespace engine {
class Node;
}  // namespace engine
class CommonLayer;
class LxButton;

// The way back to the lobby that the summon scene and the arena show: "c_btn_back2.png" (scale
// feedback) in the top-right corner of the 960-wide design area, z 7; a press fades to the lobby. Null
// when the frame is missing.
LxButton* addBackToLobbyButton(CommonLayer* layer, engine::Node* view, int tag);
