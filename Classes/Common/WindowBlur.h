#pragma once

namespace engine {
class Node;
class Sprite;
}  // namespace engine
class CommonUtil;

// The haze the scenes lay over their background: "c_blur.png" at the view's centre, z 2 unless said
// otherwise, stretched to cover the whole window whatever its shape. A screen may stretch it a little
// further down (extraScaleY) or shift it (offsetY). Null when the frame is missing.
engine::Sprite* addWindowBlur(engine::Node* view, const CommonUtil& util, float extraScaleY = 0,
                              float offsetY = 0, int z = 2);
