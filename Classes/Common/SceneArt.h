#pragma once

#include <functional>

namespace engine {
class Node;
class Ref;
class Sprite;
}  // namespace engine
class CommonUtil;
class LxButton;

// What many scenes draw alike over their main view.

// "c_blur.png" stretched over the whole window, its height by extraHeight more, centred on the view and
// lowered by drop; null when the frame is missing.
engine::Sprite* addBlurCover(engine::Node* view, const CommonUtil& util, int z, float extraHeight = 0.1f,
                             float drop = 0);
// "c_btn_back2.png" (scale feedback) in the view's top-right corner, 480 right of the centre; null when the
// frame is missing.
LxButton* addBackButton(engine::Ref* target, engine::Node* view, int z, int tag,
                        const std::function<void()>& onTap);
