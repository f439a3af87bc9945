#pragma once

#include <vector>

#include <cstdint>
#include <functional>

#include "engine/scene/LayerColor.h"

namespace engine {
class Touch;
class Event;
class EventListenerTouchOneByOne;
}  // namespace engine

class LxRankingList;

enum SCROLL_DIRECTION {
    SCROLL_DIRECTION_HORIZONTAL = 0,
    SCROLL_DIRECTION_VERTICAL = 1,
};

// The engine of a scroll view: follows the finger with rubber-band edges, throws with inertia, snaps pages,
// clips to its rectangle and hides rows that lie far outside it.
class LxRankingPanel : public engine::LayerColor {
public:
    static constexpr int kListTag = 1000;

    static LxRankingPanel* create(float scaleX, float scaleY, const engine::Size& size);

    // Milliseconds of wall-clock time by default; tests put the virtual clock here.
    using Clock = std::function<int64_t()>;
    static void setClock(Clock clock);
    static int64_t now();

    void addRankChild(engine::Node* row, int z, int tag);
    void removeAllRankNode();
    const engine::Vector<engine::Node*>& getRankChildren() const;
    // The content node (tag 1000), or null when something removed it.
    LxRankingList* getRankList() const { return list(); }
    // Places a paged list on page n at once.
    void setRankChild(int n);
    void setEnableTouch(bool enable);
    bool isEnableTouch() const { return _touchEnabled; }
    void setDidScrollFunc(std::function<void(int)> func) { _didScroll = std::move(func); }
    void setDirection(SCROLL_DIRECTION direction) { _direction = direction; }
    SCROLL_DIRECTION getDirection() const { return _direction; }
    void setPagable(bool pagable) { _pagable = pagable; }
    void setScrollEase(bool ease) { _ease = ease; }
    void setMargin(float margin) { _margin = margin; }
    float getMargin() const { return _margin; }
    bool containsTouchLocation(engine::Touch* touch) const;

    float getMaxPosition() const { return _maxPosition; }
    float getMaxHeight() const { return _maxHeight; }
    float getMaxWidth() const { return _maxWidth; }
    float getChildCount() const { return _childCount; }
    bool isTracking() const { return _tracking; }

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);

    void onEnter() override;
    void onExit() override;
    void visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform,
               uint32_t parentFlags) override;

protected:
    LxRankingPanel() = default;
    ~LxRankingPanel() override;
    bool initPanel(float scaleX, float scaleY, const engine::Size& size);

private:
    struct Throw {
        float target;
        float duration;
    };
    LxRankingList* list() const;
    float axisCoordinate(engine::Touch* touch) const;
    float contentAxisPosition() const;
    bool isBeyondEdge() const;
    Throw verticalThrow(float distance, float duration, bool fingerDown) const;
    Throw horizontalThrow(float distance, float duration, bool fingerLeft) const;
    Throw pagedThrow(bool fingerLeft) const;
    void cullRows();
    // Whether a row at the content offset lies near enough to the view to be drawn.
    bool isRowNear(const engine::Node* row, const engine::Vec2& content) const;
    // Gives the row and its pictures the visibility; a row that stays hidden is not touched again.
    static void showRow(engine::Node* row, bool visible);
    void cullEveryRow(const engine::Vec2& content);
    void cullRowsNearView(const engine::Vec2& content);
    engine::Rect clipRect() const;

    // The scissor state found when the clip began, put back when it ends.
    bool _outerScissorOn = false;
    // Where the content stood when rows were last culled.
    bool _cullDirty = true;
    bool _settled = true;  // the content stood still at the last pass
    engine::Vec2 _culledOffset;
    // Each row's place along the scroll axis as the last full pass found it, growing in child order; empty
    // when the rows do not lie in order, which leaves every moved frame to look at every row.
    std::vector<float> _rowPlaces;
    float _widestReach = 0;
    size_t _nearFirst = 0, _nearEnd = 0;  // the rows the last pass looked at near the view
    engine::Rect _outerScissorRect;

    bool _touchEnabled = true;
    bool _tracking = false;
    int64_t _beganTime = 0;
    int64_t _lastMoveTime = 0;
    float _startCoordinate = 0;
    float _delta = 0;
    float _lastCoordinate = 0;
    float _childCount = 0;
    float _maxPosition = 0;
    float _maxHeight = 0;
    float _maxWidth = 0;
    float _margin = 0;
    SCROLL_DIRECTION _direction = SCROLL_DIRECTION_VERTICAL;
    std::function<void(int)> _didScroll;
    bool _ease = true;
    float _scaleX = 1;
    float _scaleY = 1;
    bool _pagable = false;
    engine::EventListenerTouchOneByOne* _touchListener = nullptr;
};
