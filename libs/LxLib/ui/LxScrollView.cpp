/*
 * Wraps a scrolling panel as a tagged child and forwards its calls to it, looking the panel up
 * each time. When the panel is gone, setters do nothing and getters answer with empty, zero or
 * false values. Rows end up in the panel's content node and not among this view's own children;
 * direction and margin have to be set before rows are added, because each row is placed on
 * arrival.
 */
#include "libs/LxLib/ui/LxScrollView.h"

#include "libs/LxLib/ui/LxRankingList.h"

using namespace engine;

namespace {
const Vector<Node*>& noRows() {
    static const Vector<Node*> empty;
    return empty;
}
}  // namespace

LxScrollView* LxScrollView::create(float scale, const Size& size) {
    return create(scale, scale, size);
}

LxScrollView* LxScrollView::create(float scaleX, float scaleY, const Size& size) {
    auto* view = new LxScrollView();
    if (!view->initWithColor(Color4B(255, 255, 255, 0), size.width, size.height)) {
        delete view;
        return nullptr;
    }
    LxRankingPanel* panel = LxRankingPanel::create(scaleX, scaleY, size);
    if (!panel) {
        // The view is not autoreleased yet, so a failure here has to delete it directly.
        delete view;
        return nullptr;
    }
    view->setIgnoreAnchorPointForPosition(false);
    view->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    panel->setPosition(Vec2::ZERO);
    view->addChild(panel, 0, kPanelTag);
    view->autorelease();
    return view;
}

// The qualified call uses the base class lookup even if getChildByTag is overridden. The cast is
// unchecked, so nothing but the panel may carry kPanelTag.
LxRankingPanel* LxScrollView::getPanel() const {
    return static_cast<LxRankingPanel*>(LayerColor::getChildByTag(kPanelTag));
}

void LxScrollView::setDirection(SCROLL_DIRECTION direction) {
    if (auto* panel = getPanel()) panel->setDirection(direction);
}

void LxScrollView::setPagable(bool pagable) {
    if (auto* panel = getPanel()) panel->setPagable(pagable);
}

void LxScrollView::setScrollEase(bool ease) {
    if (auto* panel = getPanel()) panel->setScrollEase(ease);
}

void LxScrollView::setMargin(float margin) {
    if (auto* panel = getPanel()) panel->setMargin(margin);
}

// The shorter overloads take z order and tag from the row itself; a null row gets defaults here
// and is then ignored by the panel.
void LxScrollView::addChildNode(Node* row) {
    addChildNode(row, row ? row->getLocalZOrder() : 0);
}

void LxScrollView::addChildNode(Node* row, int z) {
    addChildNode(row, z, row ? row->getTag() : Node::INVALID_TAG);
}

void LxScrollView::addChildNode(Node* row, int z, int tag) {
    if (auto* panel = getPanel()) panel->addRankChild(row, z, tag);
}

void LxScrollView::removeAllRowNode() {
    if (auto* panel = getPanel()) panel->removeAllRankNode();
}

const Vector<Node*>& LxScrollView::getChildrenNode() const {
    auto* panel = getPanel();
    return panel ? panel->getRankChildren() : noRows();
}

Vec2 LxScrollView::getOffset() const {
    auto* panel = getPanel();
    return panel && panel->getRankList() ? panel->getRankList()->getPosition() : Vec2::ZERO;
}

// Sets the content position as given, without clamping it or stopping a running throw; setRowIndex
// does stop one.
void LxScrollView::setOffset(const Vec2& offset) {
    auto* panel = getPanel();
    if (panel && panel->getRankList()) panel->getRankList()->setPosition(offset);
}

void LxScrollView::setRowIndex(int n) {
    if (auto* panel = getPanel()) panel->setRankChild(n);
}

void LxScrollView::setEnableTouch(bool enable) {
    if (auto* panel = getPanel()) panel->setEnableTouch(enable);
}

void LxScrollView::setDidScrollFunc(std::function<void(int)> func) {
    if (auto* panel = getPanel()) panel->setDidScrollFunc(std::move(func));
}

bool LxScrollView::containsTouchLocation(Touch* touch) const {
    auto* panel = getPanel();
    return panel && panel->containsTouchLocation(touch);
}
