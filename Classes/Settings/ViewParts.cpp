/*
 * Finishes and positions nodes for several popups, tolerating missing children so that callers can
 * pass on the result of a failed create call.
 */
#include "Classes/Settings/ViewParts.h"

#include "Classes/Common/NodeFactory.h"
#include "Classes/CommonLayer.h"
#include "Classes/CommonView.h"

using namespace engine;

namespace viewparts {

bool showOver(CommonLayer* layer, CommonView* view, bool built) {
    if (!keepIfBuilt(view, built)) return false;
    layer->addChild(view, CommonLayer::kPopupZOrder);
    return true;
}

Node* place(Node* parent, Node* child, int z, const Vec2& position) {
    if (!parent || !child) return child;
    child->setPosition(position);
    parent->addChild(child, z);
    return child;
}

Vec2 topRightCorner(const Node* frame, const Node* button) {
    const Size& f = frame->getContentSize();
    const Size& b = button->getContentSize();
    // For a 900 by 600 frame and a 60 by 60 button the centre is (868, 567), leaving 2 at the
    // right and 3 at the top.
    return Vec2(f.width - b.width / 2 - 2, f.height - b.height / 2 - 3);
}

}  // namespace viewparts
