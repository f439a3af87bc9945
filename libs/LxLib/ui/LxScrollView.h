/*
 * Gives scenes a scrolling list behind a small interface: rows go in through addChildNode, the
 * setters shape how the list moves, and setDidScrollFunc registers a callback that takes an int.
 * Instances come from create, since the constructor is protected.
 */
#pragma once

#include <functional>

#include "engine/scene/LayerColor.h"
#include "libs/LxLib/ui/LxRankingPanel.h"

namespace engine {
class Touch;
}

// The list widget scenes create and position: an invisible layer whose panel (tag 2000) does the work.
class LxScrollView : public engine::LayerColor {
public:
    static constexpr int kPanelTag = 2000;

    static LxScrollView* create(float scale, const engine::Size& size);
    static LxScrollView* create(float scaleX, float scaleY, const engine::Size& size);

    void setDirection(SCROLL_DIRECTION direction);
    void setPagable(bool pagable);
    void setScrollEase(bool ease);
    void setMargin(float margin);

    void addChildNode(engine::Node* row);
    void addChildNode(engine::Node* row, int z);
    void addChildNode(engine::Node* row, int z, int tag);
    void removeAllRowNode();
    // Hands out a const reference, so callers can look through the rows but add or remove them
    // only through this class. Don't keep the reference longer than the layer.
    const engine::Vector<engine::Node*>& getChildrenNode() const;

    engine::Vec2 getOffset() const;
    void setOffset(const engine::Vec2& offset);
    void setRowIndex(int n);
    void setEnableTouch(bool enable);
    void setDidScrollFunc(std::function<void(int)> func);
    bool containsTouchLocation(engine::Touch* touch) const;

    LxRankingPanel* getPanel() const;

protected:
    LxScrollView() = default;
};
