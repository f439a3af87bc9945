#include "Classes/Settings/ViewParts.h"

#include "Classes/Common/NodeFactory.h"
#include "Classes/CommonLayer.h"
#include "Classes/CommonView.h"
#include "engine/action/ActionEase.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"

using namespace engine;

namespace viewparts {

bool addVeiledFrame(CommonView* view, Node* frame) {
    if (!view || !frame) return false;
    const Size& size = view->getContentSize();
    place(view, LayerColor::create(Color4B(0, 0, 0, 150), size.width, size.height), 0, Vec2::ZERO);
    place(view, frame, 1, Vec2(size.width / 2, size.height / 2));
    return true;
}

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

Label* bitmapLabel(const char* font, const std::string& text) {
    Label* label = Label::createWithBMFont(font, text);
    if (label) label->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return label;
}

Vec2 topRightCorner(const Node* frame, const Node* button) {
    const Size& f = frame->getContentSize();
    const Size& b = button->getContentSize();
    return Vec2(f.width - b.width / 2 - 2, f.height - b.height / 2 - 3);
}

void popIn(Node* frame, float seconds) {
    if (!frame) return;
    frame->setScale(0);
    frame->runAction(EaseBackOut::create(ScaleTo::create(seconds, 1.0f)));
}

}  // namespace viewparts
