#pragma once

#include <vector>

#include "engine/scene/Node.h"

// The moving content of a scroll view; its children are the rows, in the order they were added.
// Once the panel has culled the rows, only the rows it left visible are visited, so a long list costs
// about what its visible part costs.
class LxRankingList : public engine::Node {
public:
    static LxRankingList* create(const engine::Size& size);

    // The rows left visible by the last cull, in child order; forgotten whenever rows come or go.
    void setShownRows(std::vector<engine::Node*> rows);
    void forgetShownRows();
    bool hasShownRows() const { return _shownValid; }

    using engine::Node::removeChild;
    void addChild(engine::Node* child) override;
    void addChild(engine::Node* child, int localZOrder) override;
    void addChild(engine::Node* child, int localZOrder, int tag) override;
    void addChild(engine::Node* child, int localZOrder, const std::string& name) override;
    void removeChild(engine::Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(engine::Node* child, int localZOrder) override;
    void visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform,
               uint32_t parentFlags) override;

protected:
    LxRankingList() = default;

private:
    std::vector<engine::Node*> _shown;
    bool _shownValid = false;
};
