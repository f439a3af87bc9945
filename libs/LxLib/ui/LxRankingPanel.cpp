/*
 * Turns touches into movement of one content node and draws that node clipped to the panel. A drag
 * moves the content directly; a release works out a landing place and starts an eased move towards
 * it, which the next touch stops. Adding rows extends the running lengths that the edges are
 * derived from, so direction and margin have to be set before rows are added. A visit draws the
 * rows first and culls them afterwards, so a culling result shapes the next frame.
 */
#include "libs/LxLib/ui/LxRankingPanel.h"

#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/action/ActionEase.h"
#include "engine/action/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/core/Touch.h"
#include "engine/render/Renderer.h"
#include "libs/LxLib/ui/LxButton.h"
#include "libs/LxLib/ui/LxRankingList.h"
#include "libs/LxLib/ui/TouchListener.h"
#include "libs/LxLib/ui/ViewRect.h"

using namespace engine;

namespace {

constexpr float kRubberBand = 3.0f;
// A row may lie this many of its own lengths outside the view and still count as near.
constexpr float kCullRows = 4.0f;
constexpr float kSlowSpeed = 10.0f;
constexpr float kThrowSeconds = 3.0f;
constexpr float kSettleSeconds = 0.2f;
constexpr float kPageSeconds = 0.3f;
constexpr float kPageBackSeconds = 0.1f;
constexpr float kPageTurn = 0.2f;

int64_t wallClockMs() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return static_cast<int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

// The static is built on first use, so setClock also works during static initialisation; while it
// holds no function, now() falls back to wall-clock time.
LxRankingPanel::Clock& clockSource() {
    static LxRankingPanel::Clock clock;
    return clock;
}

void enableButtonsBelow(Node* node, bool enable) {
    for (Node* child : node->getChildren()) {
        if (auto* button = dynamic_cast<LxButton*>(child)) button->setEnable(enable);
        enableButtonsBelow(child, enable);
    }
}

}  // namespace

void LxRankingPanel::setClock(Clock clock) {
    clockSource() = std::move(clock);
}

int64_t LxRankingPanel::now() {
    const Clock& clock = clockSource();
    return clock ? clock() : wallClockMs();
}

LxRankingPanel* LxRankingPanel::create(float scaleX, float scaleY, const Size& size) {
    auto* panel = new LxRankingPanel();
    if (!panel->initPanel(scaleX, scaleY, size)) {
        delete panel;
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

bool LxRankingPanel::initPanel(float scaleX, float scaleY, const Size& size) {
    if (!initWithColor(Color4B(100, 100, 100, 0), size.width, size.height)) return false;
    LxRankingList* list = LxRankingList::create(size);
    if (!list) return false;
    addChild(list, 0, kListTag);
    _scaleX = scaleX;
    _scaleY = scaleY;
    return true;
}

LxRankingPanel::~LxRankingPanel() {
    lxui::stopListening(_touchListener);
}

LxRankingList* LxRankingPanel::list() const {
    return dynamic_cast<LxRankingList*>(getChildByTag(kListTag));
}

// Places the row after the earlier ones and extends the scroll range. Vertical rows run down from
// the top: in a view 400 high with margin 10, two rows 100 high land at y 345 and 235.
// _maxPosition depends on the direction: vertically it is the highest content offset, here 220 -
// 400 = -180 and so negative while the rows fit; horizontally it is the full length of the rows.
void LxRankingPanel::addRankChild(Node* row, int z, int tag) {
    if (!row || !list()) return;
    const Size& view = getContentSize();
    const Size& size = row->getContentSize();
    if (_direction == SCROLL_DIRECTION_VERTICAL) {
        row->setPosition(view.width / 2, view.height - (_maxHeight + size.height / 2) - _margin / 2);
        _childCount += 1;
        _maxHeight += size.height + _margin;
        _maxPosition = _maxHeight - view.height;
    } else {
        row->setPosition(_maxWidth + size.width / 2 - _margin / 2, view.height / 2);
        _childCount += 1;
        _maxWidth += size.width + _margin;
        _maxPosition = _maxWidth;
    }
    list()->addChild(row, z, tag);
    _cullDirty = true;
}

void LxRankingPanel::removeAllRankNode() {
    if (list()) {
        // A throw still gliding would carry the refilled list on to where the old rows were going.
        list()->stopAllActions();
        list()->removeAllChildrenWithCleanup(true);
        list()->setPosition(Vec2::ZERO);
    }
    _childCount = 0;
    _maxPosition = 0;
    _maxHeight = 0;
    _maxWidth = 0;
    // The margin goes too, so it has to be set again before refilling.
    _margin = 0;
    _delta = 0;
    _startCoordinate = 0;
    _lastCoordinate = 0;
    _beganTime = 0;
    _lastMoveTime = 0;
    _cullDirty = true;
}

const Vector<Node*>& LxRankingPanel::getRankChildren() const {
    static const Vector<Node*> noRows;
    LxRankingList* content = list();
    return content ? content->getChildren() : noRows;
}

// In a view 300 wide, page 2 puts the content at x -600. The page number is not clamped; a running
// throw is stopped so that it cannot carry the content off the page.
void LxRankingPanel::setRankChild(int n) {
    if (!list()) return;
    list()->stopAllActions();
    list()->setPosition(-n * getContentSize().width, list()->getPosition().y);
}

void LxRankingPanel::setEnableTouch(bool enable) {
    _touchEnabled = enable;
    if (list()) enableButtonsBelow(list(), enable);
    _cullDirty = true;
}

bool LxRankingPanel::containsTouchLocation(Touch* touch) const {
    return lxui::worldViewRect(this).containsPoint(touch->getLocation());
}

// World coordinates are divided by the panel's scale to give content units: at scale 2 a finger
// moving 20 drags the content by 10.
float LxRankingPanel::axisCoordinate(Touch* touch) const {
    Vec2 location = touch->getLocation();
    return _direction == SCROLL_DIRECTION_VERTICAL ? location.y / _scaleY : location.x / _scaleX;
}

// Uses the list without a null check, so callers have to make sure first that it exists.
float LxRankingPanel::contentAxisPosition() const {
    Vec2 position = list()->getPosition();
    return _direction == SCROLL_DIRECTION_VERTICAL ? position.y : position.x;
}

// The content may rest between 0 and _maxPosition vertically, but between width - _maxPosition and
// 0 horizontally: rows 900 long in a view 300 wide give -600 to 0.
bool LxRankingPanel::isBeyondEdge() const {
    float position = contentAxisPosition();
    if (_direction == SCROLL_DIRECTION_VERTICAL) return position < 0 || position > _maxPosition;
    return position > 0 || position < getContentSize().width - _maxPosition;
}

bool LxRankingPanel::onTouchBegan(Touch* touch, Event*) {
    Node* scrollView = getParent();
    if ((scrollView && !scrollView->isVisible()) || !_touchEnabled || !list()) return false;
    if (!containsTouchLocation(touch)) {
        _tracking = false;
        return false;
    }
    list()->stopAllActions();
    // Without this reset, a tap that never moves would be thrown with the last step of the
    // previous drag.
    _delta = 0;
    _tracking = true;
    _beganTime = now();
    _startCoordinate = _lastCoordinate = axisCoordinate(touch);
    return true;
}

void LxRankingPanel::onTouchMoved(Touch* touch, Event*) {
    if (!_touchEnabled || !_tracking || !list()) return;
    float coordinate = axisCoordinate(touch);
    _delta = _lastCoordinate - coordinate;
    // The edge is tested before the step is applied, so the step that crosses it moves in full and
    // later ones are damped: 12 units become 4.
    if (_ease && isBeyondEdge()) _delta /= kRubberBand;
    Vec2 position = list()->getPosition();
    if (_direction == SCROLL_DIRECTION_VERTICAL) {
        position.y -= _delta;
    } else {
        position.x -= _delta;
    }
    list()->setPosition(position);
    _lastCoordinate = coordinate;
    _lastMoveTime = now();
}

// A downward finger lowers the offset as far as 0; an upward one raises it as far as _maxPosition,
// or returns it to 0 when the rows are shorter than the view. A throw cut off by an edge takes a
// third of the time: from 50, a distance of 150 downwards would reach -100, so it ends at 0 in 1
// second instead of 3.
LxRankingPanel::Throw LxRankingPanel::verticalThrow(float distance, float duration, bool fingerDown) const {
    float y = contentAxisPosition();
    if (fingerDown) {
        float target = y - distance;
        return target < 0 ? Throw{0, duration / 3} : Throw{target, duration};
    }
    if (_maxPosition < 0) return {0, duration / 3};
    if (y + distance > _maxPosition) return {_maxPosition, duration / 3};
    return {y + distance, duration};
}

// Offsets run negative here. With rows 900 long in a view 300 wide the last offset is -600, so a
// throw of 200 to the left from -500 stops there and not at -700.
LxRankingPanel::Throw LxRankingPanel::horizontalThrow(float distance, float duration, bool fingerLeft) const {
    float x = contentAxisPosition();
    float width = getContentSize().width;
    if (fingerLeft) {
        if (_maxPosition <= width) return {0, duration / 3};
        float target = x - distance;
        float last = width - _maxPosition;
        return target < last ? Throw{last, duration / 3} : Throw{target, duration};
    }
    float target = x + distance;
    return target > 0 ? Throw{0, duration / 3} : Throw{target, duration};
}

LxRankingPanel::Throw LxRankingPanel::pagedThrow(bool fingerLeft) const {
    float x = contentAxisPosition();
    float width = getContentSize().width;
    float pages = std::fabs(x) / width;
    float whole = std::floor(pages);
    float fraction = pages - whole;
    if (fingerLeft) {
        if (_maxPosition <= width) return {0, kPageBackSeconds};
        // std::round takes halves away from zero, so a fraction past the threshold is replaced by
        // a half to reach the next page. With pages 300 wide, x -390 is page 1.3 and goes on to
        // -600, while -330 is page 1.1 and falls back to -300.
        float page = std::round(whole + (fraction > kPageTurn ? 0.5f : fraction));
        float target = std::max(-page * width, -(_maxPosition - width));
        return {target, kPageSeconds};
    }
    // On the way back a fraction below 0.8 is replaced by 0.2, which rounds down: x -210, page
    // 0.7, returns to page 0, while -270, page 0.9, settles on page 1.
    float page = std::round(whole + (fraction < 1 - kPageTurn ? kPageTurn : fraction));
    float target = -page * width;
    if (target + x > 0) return {0, kPageBackSeconds};
    return {target, kPageSeconds};
}

void LxRankingPanel::onTouchEnded(Touch* touch, Event*) {
    if (!_touchEnabled || !_tracking || !list()) return;
    _tracking = false;
    float coordinate = axisCoordinate(touch);
    _lastCoordinate = coordinate;
    // Time runs from the touch to its last move. The floor of 50 ms prevents a division by zero
    // and covers a tap, where _lastMoveTime still belongs to an earlier drag and the difference is
    // negative. A last step of 4 units after 100 ms gives speed 20, distance 60 and a 3 second
    // glide.
    float elapsed = static_cast<float>(std::max<int64_t>(50, _lastMoveTime - _beganTime));
    float speed = std::fabs(_delta) * 500 / elapsed;
    float distance = 3 * speed;
    float duration = speed > kSlowSpeed ? kThrowSeconds : kSettleSeconds;
    // Direction comes from the whole drag, while the speed comes from its last step alone.
    bool towardsStart = _startCoordinate - coordinate > 0;

    Throw result{};
    if (_direction == SCROLL_DIRECTION_VERTICAL) {
        result = verticalThrow(distance, duration, towardsStart);
    } else if (_pagable) {
        result = pagedThrow(towardsStart);
    } else {
        result = horizontalThrow(distance, duration, towardsStart);
    }
    Vec2 target = _direction == SCROLL_DIRECTION_VERTICAL ? Vec2(0, result.target) : Vec2(result.target, 0);
    list()->runAction(EaseExponentialOut::create(MoveTo::create(result.duration, target)));

    if (_didScroll) {
        bool paged = _direction == SCROLL_DIRECTION_HORIZONTAL && _pagable;
        // The callback runs when the throw starts, not when it lands, and gets the page being
        // headed for: target -600 with pages 300 wide reports 2.
        int page = paged ? static_cast<int>(std::fabs(result.target) / getContentSize().width) : 0;
        _didScroll(page);
    }
}

// A lost touch settles the list as a release at the last known place would.
void LxRankingPanel::onTouchCancelled(Touch* touch, Event* event) {
    onTouchEnded(touch, event);
}

void LxRankingPanel::onEnter() {
    LayerColor::onEnter();
    if (!_touchListener) _touchListener = lxui::listenToTouches(this, true);
}

void LxRankingPanel::onExit() {
    lxui::stopListening(_touchListener);
    LayerColor::onExit();
}

// A moved list looks only at the rows near the view: the rows lie in child order along the scroll axis,
// so the ones within reach are found by a binary search over their places. Whenever rows come or go, and
// once the content has come to rest, every row is looked at again (a row the game moved by itself is
// found then).
void LxRankingPanel::cullRows() {
    LxRankingList* rows = list();
    const Vec2 content = rows->getPosition();
    const bool still = content == _culledOffset;
    // Nothing moved and no row came or went since the last pass: every row keeps the visibility it was given.
    if (!_cullDirty && still && _settled && rows->hasShownRows()) return;
    const bool everyRow = _cullDirty || still || !rows->hasShownRows() || _rowPlaces.empty() ||
                          _rowPlaces.size() != rows->getChildren().size();
    _cullDirty = false;
    // With rows in order, offsets 0, 30, 30, 30 on successive frames give a near pass on the
    // second, a full pass on the third that marks the content settled, and the early return on the
    // fourth.
    _settled = still;
    _culledOffset = content;
    if (everyRow) {
        cullEveryRow(content);
    } else {
        cullRowsNearView(content);
    }
}

// Tests the row's position plus the content offset against the view stretched by the reach at both
// ends: a row 100 high in a view 400 high is near from -400 to 800. Across the axis it must lie
// within the view itself.
bool LxRankingPanel::isRowNear(const Node* row, const Vec2& content) const {
    const Size& view = getContentSize();
    const Vec2& p = row->getPosition();
    const Size& size = row->getContentSize();
    if (_direction == SCROLL_DIRECTION_VERTICAL) {
        float reach = kCullRows * size.height;
        return p.x >= 0 && p.x <= view.width && p.y >= -reach - content.y &&
               p.y <= view.height + reach - content.y;
    }
    float reach = kCullRows * size.width;
    return p.y >= 0 && p.y <= view.height && p.x >= -reach - content.x &&
           p.x <= view.width + reach - content.x;
}

// Only sprites directly below the row follow it. A near row passes its visibility down on each
// pass that looks at it, so a sprite hidden separately inside it is shown again.
void LxRankingPanel::showRow(Node* row, bool visible) {
    if (!visible && !row->isVisible()) return;
    row->setVisible(visible);
    for (Node* child : row->getChildren()) {
        if (dynamic_cast<Sprite*>(child)) child->setVisible(visible);
    }
}

// Besides setting visibility, the full pass rebuilds what the quick pass depends on: the places,
// the widest reach and the index range spanning the near rows, which may also enclose rows that
// are not near.
void LxRankingPanel::cullEveryRow(const Vec2& content) {
    const bool vertical = _direction == SCROLL_DIRECTION_VERTICAL;
    const Size& view = getContentSize();
    LxRankingList* rows = list();
    std::vector<Node*> shown;
    _rowPlaces.clear();
    _widestReach = 0;
    bool inOrder = true;
    size_t index = 0;
    _nearFirst = _nearEnd = 0;
    for (Node* row : rows->getChildren()) {
        const bool near = isRowNear(row, content);
        if (near) {
            if (shown.empty()) _nearFirst = index;
            _nearEnd = index + 1;
            shown.push_back(row);
        }
        ++index;
        showRow(row, near);
        // Vertical rows run downwards, horizontal ones to the right; a row off the view across the axis
        // is never near, wherever the content goes, which the search cannot tell.
        const Vec2& p = row->getPosition();
        const float place = vertical ? -p.y : p.x;
        const bool across = vertical ? p.x >= 0 && p.x <= view.width : p.y >= 0 && p.y <= view.height;
        inOrder = inOrder && across && (_rowPlaces.empty() || place >= _rowPlaces.back());
        _rowPlaces.push_back(place);
        const Size& size = row->getContentSize();
        _widestReach = std::max(_widestReach, kCullRows * (vertical ? size.height : size.width));
    }
    // Empty places make cullRows choose the full pass for moved content, since a binary search
    // needs them in non-decreasing order.
    if (!inOrder) _rowPlaces.clear();
    rows->setShownRows(std::move(shown));
}

// Solves the test in isRowNear for a row's place, using the widest reach so that no near row is
// missed. In a view 400 high with a reach of 400 and content at y 1000, places 200 to 1400
// qualify; isRowNear then decides by each row's own size. The indices from the last pass still
// fit, because a changed child list forgets the shown rows and leads cullRows to the full pass.
void LxRankingPanel::cullRowsNearView(const Vec2& content) {
    const bool vertical = _direction == SCROLL_DIRECTION_VERTICAL;
    const Size& view = getContentSize();
    // The places a near row can have, whatever its own size.
    const float low = vertical ? content.y - view.height - _widestReach : -_widestReach - content.x;
    const float high = vertical ? content.y + _widestReach : view.width + _widestReach - content.x;
    const size_t first = std::lower_bound(_rowPlaces.begin(), _rowPlaces.end(), low) - _rowPlaces.begin();
    const size_t end = std::upper_bound(_rowPlaces.begin(), _rowPlaces.end(), high) - _rowPlaces.begin();
    const Vector<Node*>& children = list()->getChildren();
    // Rows the last pass looked at that are out of reach now are hidden.
    for (size_t i = _nearFirst; i < _nearEnd; ++i) {
        if (i < first || i >= end) showRow(children.at(i), false);
    }
    std::vector<Node*> shown;
    for (size_t i = first; i < end; ++i) {
        Node* row = children.at(i);
        const bool near = isRowNear(row, content);
        if (near) shown.push_back(row);
        showRow(row, near);
    }
    _nearFirst = first;
    _nearEnd = end;
    list()->setShownRows(std::move(shown));
}

// The size comes from the scale given at creation, not from the node's transform, so the two have
// to agree for the clip to fit.
Rect LxRankingPanel::clipRect() const {
    const Size& view = getContentSize();
    Vec2 centre = convertToWorldSpace(Vec2(view.width / 2, view.height / 2));
    float width = view.width * _scaleX;
    float height = view.height * _scaleY;
    return Rect(centre.x - width / 2, centre.y - height / 2, width, height);
}

void LxRankingPanel::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    if (!list()) {
        logLine("Node NULL");
        LayerColor::visit(renderer, parentTransform, parentFlags);
        return;
    }
    uint32_t flags = processParentFlags(parentTransform, parentFlags);
    const Rect clip = clipRect();
    // The outer scissor state is read when the command runs, so it reflects what earlier commands
    // have set. Both commands capture this and share the saved state through members, so the panel
    // has to stay alive until they have run.
    renderer->addCustomCommand(this, [this, renderer, clip] {
        _outerScissorOn = renderer->isScissorEnabled();
        _outerScissorRect = renderer->getScissorRect();
        renderer->setScissorEnabled(true);
        renderer->setScissorRect(clip);
    });
    sortAllChildren();
    for (Node* child : _children) child->visit(renderer, getModelViewTransform(), flags);
    // The list's own visit above drops its shown rows when a z order has changed, which makes this
    // pass look at every row again.
    cullRows();
    draw(renderer, getModelViewTransform(), flags);
    // An enclosing clip stays in force for whatever is drawn after the list.
    renderer->addCustomCommand(this, [this, renderer] {
        if (_outerScissorOn) {
            renderer->setScissorRect(_outerScissorRect);
        } else {
            renderer->setScissorEnabled(false);
        }
    });
}
