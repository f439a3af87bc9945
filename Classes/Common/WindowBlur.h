#pragma once

namespace engine {
class Node;
class Sprite;
}  // namespace engine
class CommonUtil;

// The haze the lobby and the summon scene lay over their background: "c_blur.png" at the view's centre,
// z 2, stretched to cover the whole window whatever its shape. A screen may stretch it a little further
// down (extraScaleY) or shift it (offsetY). Null when the frame is missing.
engine::Sprite* addWindowBlur(engine::Node* view, const CommonUtil& util, float extraScaleY = 0,
                              float offsetY = 0);
