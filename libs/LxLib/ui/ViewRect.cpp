/*
 * Works out where a node lies on screen by walking up its parents and multiplying their scales;
 * rotation does not enter into the size.
 */
#include "libs/LxLib/ui/ViewRect.h"

#include "engine/scene/Node.h"

namespace lxui {

engine::Rect worldViewRect(const engine::Node* node) {
    engine::Vec2 origin = node->convertToWorldSpace(engine::Vec2::ZERO);
    float scaleX = 1;
    float scaleY = 1;
    for (const engine::Node* n = node; n; n = n->getParent()) {
        scaleX *= n->getScaleX();
        scaleY *= n->getScaleY();
    }
    const engine::Size& size = node->getContentSize();
    float width = size.width * scaleX;
    float height = size.height * scaleY;
    // A mirrored node extends left of its origin: x 100 with width -50 becomes x 50 with width 50.
    if (width < 0) {
        origin.x += width;
        width = -width;
    }
    if (height < 0) {
        origin.y += height;
        height = -height;
    }
    return engine::Rect(origin.x, origin.y, width, height);
}

}  // namespace lxui
