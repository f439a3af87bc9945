/*
 * Keeps the rows that the panel's last cull left visible and, while that record holds, visits just
 * those instead of the whole child list. The panel fills it at the end of a culling pass. The
 * overrides that add, remove or reorder children clear it before calling the base class, so the
 * raw row pointers are not used after a row has gone, and visits cover all children until the
 * panel has culled again.
 */
#include "libs/LxLib/ui/LxRankingList.h"

#include <utility>

using namespace engine;

LxRankingList* LxRankingList::create(const Size& size) {
    auto* list = new LxRankingList();
    if (!list->init()) {
        delete list;
        return nullptr;
    }
    list->setAnchorPoint(Vec2::ZERO);
    list->setPosition(Vec2::ZERO);
    list->setContentSize(size);
    list->autorelease();
    return list;
}

void LxRankingList::setShownRows(std::vector<Node*> rows) {
    _shown = std::move(rows);
    _shownValid = true;
}

// The flag is separate from the vector because an empty but valid record means no row is near the
// view, while an invalid one means all rows must be visited.
void LxRankingList::forgetShownRows() {
    _shown.clear();
    _shownValid = false;
}

void LxRankingList::addChild(Node* child) {
    forgetShownRows();
    Node::addChild(child);
}

void LxRankingList::addChild(Node* child, int localZOrder) {
    forgetShownRows();
    Node::addChild(child, localZOrder);
}

void LxRankingList::addChild(Node* child, int localZOrder, int tag) {
    forgetShownRows();
    Node::addChild(child, localZOrder, tag);
}

void LxRankingList::addChild(Node* child, int localZOrder, const std::string& name) {
    forgetShownRows();
    Node::addChild(child, localZOrder, name);
}

void LxRankingList::removeChild(Node* child, bool cleanup) {
    forgetShownRows();
    Node::removeChild(child, cleanup);
}

void LxRankingList::removeAllChildrenWithCleanup(bool cleanup) {
    forgetShownRows();
    Node::removeAllChildrenWithCleanup(cleanup);
}

void LxRankingList::reorderChild(Node* child, int localZOrder) {
    forgetShownRows();
    Node::reorderChild(child, localZOrder);
}

void LxRankingList::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    // A changed z order changes the drawing order the panel saw.
    if (_reorderChildDirty) forgetShownRows();
    if (!_shownValid) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    if (!_visible) return;
    uint32_t flags = processParentFlags(parentTransform, parentFlags);
    sortAllChildren();
    // The list itself draws nothing; the rows keep their child order.
    for (Node* row : _shown) row->visit(renderer, getModelViewTransform(), flags);
}
