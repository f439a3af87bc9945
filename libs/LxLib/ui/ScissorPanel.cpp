/*
 * Limits the drawing of a node's subtree to its on-screen rectangle by queueing one renderer
 * command before the subtree and one after it. The first command narrows the scissor and records
 * what was there in _nested and _savedRect; the second uses both to put it back, so the two must
 * run as a pair and in this order.
 */
#include "libs/LxLib/ui/ScissorPanel.h"

#include <algorithm>

#include "engine/render/Renderer.h"
#include "libs/LxLib/ui/ViewRect.h"

using namespace engine;

ScissorPanel* ScissorPanel::create(const Size& size) {
    auto* panel = new ScissorPanel();
    if (!panel->initWithColor(Color4B(0, 0, 0, 0), size.width, size.height)) {
        delete panel;
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

Rect ScissorPanel::getViewRect() const {
    return lxui::worldViewRect(this);
}

void ScissorPanel::onBeforeDraw(Renderer* renderer) {
    _nested = false;
    Rect rect = getViewRect();
    if (!renderer->isScissorEnabled()) {
        renderer->setScissorEnabled(true);
        renderer->setScissorRect(rect);
        return;
    }
    // Someone further out is already clipping, so its rectangle is kept for onAfterDraw to restore
    // instead of switching the scissor off.
    _nested = true;
    _savedRect = renderer->getScissorRect();
    if (!rect.intersectsRect(_savedRect)) return;
    // The overlap takes the larger of the lower edges and the smaller of the upper ones: spans 0
    // to 100 and 60 to 200 give 60 to 100, a width of 40.
    float left = std::max(rect.getMinX(), _savedRect.getMinX());
    float bottom = std::max(rect.getMinY(), _savedRect.getMinY());
    float right = std::min(rect.getMaxX(), _savedRect.getMaxX());
    float top = std::min(rect.getMaxY(), _savedRect.getMaxY());
    renderer->setScissorRect(Rect(left, bottom, right - left, top - bottom));
}

void ScissorPanel::onAfterDraw(Renderer* renderer) {
    if (_nested) {
        renderer->setScissorRect(_savedRect);
    } else {
        renderer->setScissorEnabled(false);
    }
}

void ScissorPanel::beforeDraw(Renderer* renderer) {
    // Queued rather than run at once, because the children's draw commands also run after visit,
    // and the scissor must change between them.
    renderer->addCustomCommand(this, [this, renderer] { onBeforeDraw(renderer); });
}

void ScissorPanel::afterDraw(Renderer* renderer) {
    renderer->addCustomCommand(this, [this, renderer] { onAfterDraw(renderer); });
}

void ScissorPanel::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    uint32_t flags = processParentFlags(parentTransform, parentFlags);
    beforeDraw(renderer);
    sortAllChildren();
    size_t i = 0;
    // Children with a negative z order go behind the panel's own layer and the rest in front; the
    // loop after draw carries on from the same index, which relies on the sort above.
    for (; i < _children.size() && _children.at(i)->getLocalZOrder() < 0; ++i) {
        _children.at(i)->visit(renderer, getModelViewTransform(), flags);
    }
    draw(renderer, getModelViewTransform(), flags);
    for (; i < _children.size(); ++i) _children.at(i)->visit(renderer, getModelViewTransform(), flags);
    afterDraw(renderer);
}
