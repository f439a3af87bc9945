/*
 * Implements the scene tree: ownership and order of children, transforms, cascading colour and
 * opacity, the enter and exit lifecycle, and forwarding of timers and actions to shared services.
 * Setters mostly record a change, and a visit from the parent then refreshes the world transform
 * and draws negative-z children, the node itself and the other children. Children that offer a
 * kept quad are replayed from their parent's arrays without a visit until something withdraws the
 * quad. World transforms carry a serial number, by which children and kept quads notice that a
 * parent has moved.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/action/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Touch.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace engine {

// One counter for all nodes; it orders siblings of equal z by when they were added or last
// reordered.
unsigned int Node::s_globalOrderOfArrival = 0;

// The quads of the children that draw nothing but a kept quad, by their place among the children (null
// where a child must be visited), as drawn under this node's world transform of count `serial`.
struct Node::KeptQuads {
    // Compared with the live child list before a slot is used, so a list that changed meanwhile is
    // noticed.
    std::vector<const Node*> children;  // the children they were laid out for
    std::vector<const QuadCommand*> quads;
    std::vector<uint8_t> moved;  // the child's transform changed since its quad was placed
    size_t below = 0;            // children with a negative z, drawn before the node itself
    // The node's world transform serial at the last visit; a different one means the quads were
    // placed under an old transform.
    uint32_t serial = 0;
    // Cleared when the children are sorted or removed, which makes the next visit build the arrays
    // anew.
    bool valid = false;
};

// The services are retained, so the destructor can still call them after the director has let them
// go.
Node::Node() {
    Director* director = Director::getInstance();
    _scheduler = director->getScheduler();
    _scheduler->retain();
    _actionManager = director->getActionManager();
    _actionManager->retain();
    _eventDispatcher = director->getEventDispatcher();
    _eventDispatcher->retain();
}

Node::~Node() {
    if (_userObject) _userObject->release();
    // A child may outlive this node through other references, and its parent pointer must not
    // dangle.
    for (Node* child : _children) child->_parent = nullptr;
    // Actions, timers and listeners refer to this node by address, so they are removed before the
    // services are released.
    stopAllActions();
    unscheduleAllCallbacks();
    _eventDispatcher->removeEventListenersForTarget(this);
    _eventDispatcher->release();
    _actionManager->release();
    _scheduler->release();
}

Node* Node::create() {
    Node* node = new Node();
    if (node->init()) return static_cast<Node*>(node->autorelease());
    delete node;
    return nullptr;
}

bool Node::init() {
    return true;
}

// ---- children

void Node::addChild(Node* child) {
    addChildHelper(child, child ? child->_localZOrder : 0, nullptr, nullptr);
}

void Node::addChild(Node* child, int localZOrder) {
    addChildHelper(child, localZOrder, nullptr, nullptr);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    addChildHelper(child, localZOrder, &tag, nullptr);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    addChildHelper(child, localZOrder, nullptr, &name);
}

// The single way in for the addChild overloads; a null tag or name leaves the child's own value
// alone. All refusals come before any change, so a rejected child stays as it was.
void Node::addChildHelper(Node* child, int localZOrder, const int* tag, const std::string* name) {
    if (!child || child == this) {
        logLine("Node::addChild: no child to add");
        return;
    }
    if (child->_parent) {
        logLine("Node::addChild: the child already has a parent");
        return;
    }
    // Walks from this node to the root: if the child is found there, adding it would close a loop,
    // and upward walks would never end.
    for (Node* p = this; p; p = p->_parent) {
        if (p == child) {
            logLine("Node::addChild: a node cannot become its own descendant");
            return;
        }
    }
    insertChild(child, localZOrder);
    if (tag) child->setTag(*tag);
    if (name) child->setName(*name);
    // The parent is set before the enter events, so their handlers can already use it.
    child->setParent(this);
    child->markTransformDirty();
    // A child added to a running node catches up on the events it missed, including the end of the
    // transition if that has passed.
    if (_running) {
        child->onEnter();
        if (_isTransitionFinished) child->onEnterTransitionDidFinish();
    }
    // Recomputes from this node downwards, which also brings the new child under the inherited
    // colour.
    if (_cascadeColorEnabled) updateCascadeColor();
    if (_cascadeOpacityEnabled) updateCascadeOpacity();
}

void Node::insertChild(Node* child, int localZOrder) {
    // A node with children draws more than a quad.
    dropKeptQuad();
    // The child is only appended here; sorting waits for the next visit, so adding many children
    // costs one sort.
    _reorderChildDirty = true;
    _children.pushBack(child);
    child->_localZOrder = localZOrder;
    child->_orderOfArrival = ++s_globalOrderOfArrival;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : _children) {
        if (child->_tag == tag) return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (Node* child : _children) {
        if (child->_name == name) return child;
    }
    return nullptr;
}

// Null when the topmost node is not a Scene, as in a subtree that has not been added to one.
Scene* Node::getScene() const {
    const Node* top = this;
    while (top->_parent) top = top->_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(top));
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    Node* parent = _parent;
    if (!parent) return;
    // A parent that forwards removeChild elsewhere must still be able to let its own children go.
    RefPtr<Node> keep(this);
    parent->removeChild(this, cleanup);
    // Still having the same parent means that its removeChild did not let this node go, so it is
    // detached directly.
    if (_parent == parent) parent->detachChild(this, cleanup);
}

void Node::removeChild(Node* child) {
    removeChild(child, true);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->_parent != this) return;
    detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag) {
    removeChildByTag(tag, true);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

// The exit events and the cleanup run while the child still has its parent. Only then are the
// link, the inherited colours and the list entry removed. The local reference keeps the child
// alive throughout.
void Node::detachChild(Node* child, bool cleanup) {
    RefPtr<Node> keep(child);
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    if (child->_parent != this) return;  // its exit handlers moved it already
    child->setParent(nullptr);
    // Without a parent the factor is 255, which brings back the child's own opacity.
    if (_cascadeOpacityEnabled) child->updateDisplayedOpacity(255);
    if (_cascadeColorEnabled) child->updateDisplayedColor(Color3B::WHITE);
    _children.eraseObject(child);
    // Later children have moved down one place, so the arrays that run parallel to the list no
    // longer match.
    forgetChildQuads();
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Works on a copy, because exit handlers may change the list; the parent check skips children
    // that have left by then.
    Vector<Node*> children = _children;
    for (Node* child : children) {
        if (child->_parent == this) detachChild(child, cleanup);
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->_parent != this) return;
    reorderOwnChild(child, localZOrder);
}

// The fresh arrival number puts the child behind its equals. With A (1) and B (2) both at z 0,
// reordering A to 0 gives it 3, so it is drawn after B.
void Node::reorderOwnChild(Node* child, int localZOrder) {
    _reorderChildDirty = true;
    child->_orderOfArrival = ++s_globalOrderOfArrival;
    child->_localZOrder = localZOrder;
}

void Node::sortAllChildren() {
    sortOwnChildren();
}

void Node::sortOwnChildren() {
    if (!_reorderChildDirty) return;
    // std::sort does not keep the order of equal elements, so the arrival number breaks ties and
    // fixes the result.
    std::sort(_children.begin(), _children.end(), [](const Node* a, const Node* b) {
        return a->_localZOrder < b->_localZOrder ||
               (a->_localZOrder == b->_localZOrder && a->_orderOfArrival < b->_orderOfArrival);
    });
    _reorderChildDirty = false;
    forgetChildQuads();
}

void Node::setLocalZOrder(int localZOrder) {
    // With a parent the change must also mark its list for sorting; without one only the value is
    // stored.
    if (_parent) {
        _parent->reorderOwnChild(this, localZOrder);
    } else {
        _localZOrder = localZOrder;
    }
}

// ---- geometry

void Node::setPosition(const Vec2& position) {
    setPosition(position.x, position.y);
}

void Node::setPosition(float x, float y) {
    // Setting the same position again leaves the cached transforms and kept quads untouched.
    if (_position.x == x && _position.y == y) return;
    _position = Vec2(x, y);
    markTransformDirty();
}

void Node::getPosition(float* x, float* y) const {
    if (x) *x = _position.x;
    if (y) *y = _position.y;
}

void Node::setPositionX(float x) {
    setPosition(x, _position.y);
}

void Node::setPositionY(float y) {
    setPosition(_position.x, y);
}

void Node::setAnchorPoint(const Vec2& anchorPoint) {
    if (anchorPoint == _anchorPoint) return;
    _anchorPoint = anchorPoint;
    // The anchor in node units: size 200 x 100 with anchor (0.5, 0.5) gives (100, 50). It depends
    // on size and anchor, so setContentSize recomputes it too.
    _anchorPointInPoints = Vec2(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == _ignoreAnchorPointForPosition) return;
    _ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& contentSize) {
    if (contentSize == _contentSize) return;
    _contentSize = contentSize;
    _anchorPointInPoints = Vec2(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    // Stays set until the next visit, which passes it on to the children as a flag.
    _contentSizeDirty = true;
    markTransformDirty();
}

void Node::setScale(float scale) {
    setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY) {
    if (_scaleX == scaleX && _scaleY == scaleY) return;
    _scaleX = scaleX;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setScaleX(float scaleX) {
    setScale(scaleX, _scaleY);
}

void Node::setScaleY(float scaleY) {
    setScale(_scaleX, scaleY);
}

void Node::setRotation(float rotation) {
    if (_rotation == rotation) return;
    _rotation = rotation;
    markTransformDirty();
}

void Node::setVisible(bool visible) {
    if (visible == _visible) return;
    _visible = visible;
    // A parent replays kept quads without testing visibility, so a hidden node must withdraw its
    // quad to disappear.
    dropKeptQuad();
    if (_visible) markTransformDirty();
}

Rect Node::getBoundingBox() const {
    // The result is in the parent's space and includes this node's scale and rotation, not those
    // of its ancestors.
    return getNodeToParentTransform().apply(Rect(0, 0, _contentSize.width, _contentSize.height));
}

// ---- colour and opacity

void Node::setOpacity(uint8_t opacity) {
    // The displayed value set here is provisional; the next call mixes in the parent's.
    _displayedOpacity = _realOpacity = opacity;
    updateCascadeOpacity();
}

// Scales the node's own opacity by the parent's and hands the result down: 128 under 128 gives
// 16384 / 255, cut to 64. It starts from the stored own value each time, so repeated updates do
// not darken further.
void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255);
    dropKeptQuad();
    updateColor();
    if (_cascadeOpacityEnabled) {
        for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
    }
}

void Node::updateCascadeOpacity() {
    uint8_t parentOpacity = 255;
    // The parent counts only if it cascades; otherwise 255 leaves the node's own opacity
    // unchanged.
    if (_parent && _parent->isCascadeOpacityEnabled()) parentOpacity = _parent->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (_cascadeOpacityEnabled == enabled) return;
    _cascadeOpacityEnabled = enabled;
    if (enabled) {
        updateCascadeOpacity();
        return;
    }
    _displayedOpacity = _realOpacity;
    dropKeptQuad();
    // Frees the children from this node's opacity, leaving them with their own.
    for (Node* child : _children) child->updateDisplayedOpacity(255);
}

// Multiplies in int, so the product cannot overflow: 200 under 128 gives 25600 / 255, cut to 100.
// White, 255, changes nothing.
static uint8_t mixChannel(uint8_t own, uint8_t parent) {
    return static_cast<uint8_t>(own * parent / 255);
}

void Node::setColor(const Color3B& color) {
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

// Works like updateDisplayedOpacity, one channel at a time, so a parent can darken a child's
// colour but not brighten it.
void Node::updateDisplayedColor(const Color3B& parentColor) {
    _displayedColor =
        Color3B{mixChannel(_realColor.r, parentColor.r), mixChannel(_realColor.g, parentColor.g),
                mixChannel(_realColor.b, parentColor.b)};
    dropKeptQuad();
    updateColor();
    if (_cascadeColorEnabled) {
        for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
    }
}

void Node::updateCascadeColor() {
    Color3B parentColor = Color3B::WHITE;
    if (_parent && _parent->isCascadeColorEnabled()) parentColor = _parent->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (_cascadeColorEnabled == enabled) return;
    _cascadeColorEnabled = enabled;
    if (enabled) {
        updateCascadeColor();
        return;
    }
    _displayedColor = _realColor;
    dropKeptQuad();
    for (Node* child : _children) child->updateDisplayedColor(Color3B::WHITE);
}

// ---- user data

void Node::setUserObject(Ref* userObject) {
    // Retained before the old object is released, so setting the same object again cannot destroy
    // it.
    if (userObject) userObject->retain();
    if (_userObject) _userObject->release();
    _userObject = userObject;
}

// ---- lifecycle

void Node::onEnter() {
    _isTransitionFinished = false;
    // The lifecycle methods walk a copy of the list, since handlers may add or remove children,
    // and skip those that no longer belong here.
    Vector<Node*> children = _children;
    for (Node* child : children) {
        if (child->_parent == this) child->onEnter();
    }
    // Starts what was added before the node ran: schedule and runAction hand timers and actions
    // over paused until then.
    resume();
    _running = true;
}

void Node::onEnterTransitionDidFinish() {
    _isTransitionFinished = true;
    Vector<Node*> children = _children;
    for (Node* child : children) {
        if (child->_parent == this) child->onEnterTransitionDidFinish();
    }
}

void Node::onExitTransitionDidStart() {
    Vector<Node*> children = _children;
    for (Node* child : children) {
        if (child->_parent == this) child->onExitTransitionDidStart();
    }
}

// This node is paused and marked as not running before its children exit, the reverse of onEnter,
// where the children come first.
void Node::onExit() {
    pause();
    _running = false;
    Vector<Node*> children = _children;
    for (Node* child : children) {
        if (child->_parent == this) child->onExit();
    }
}

// Drops the actions and timers of the whole subtree. Event listeners are left alone; they are
// paused on exit and removed by the destructor.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    Vector<Node*> children = _children;
    for (Node* child : children) child->cleanup();
}

// ---- transforms

// Inline, so that the loops placing many moved quads work them out without a call each.
inline const AffineTransform& Node::ownNodeToParentTransform() const {
    // Cached until a setter marks it dirty, so repeated calls cost neither sines nor cosines.
    if (!_transformDirty) return _transform;
    float x = _position.x, y = _position.y;
    // Adding the anchor offset cancels the shift made below. With size 200 x 100, a middle anchor
    // and position (0, 0), the offset (100, 50) is added and subtracted again, so the corner stays
    // at (0, 0). At scale 2 the subtraction is (200, 100), and the node grows about its middle.
    if (_ignoreAnchorPointForPosition) {
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }
    float cs = 1, sn = 0;
    if (_rotation != 0) {
        // The minus sign makes positive degrees turn clockwise with y up: 90 gives cosine 0 and
        // sine -1, so the x axis points down.
        float radians = -_rotation * 3.14159265358979f / 180.0f;
        cs = std::cos(radians);
        sn = std::sin(radians);
    }
    // Scale applies before rotation, so each axis is stretched along the node's own direction.
    AffineTransform t{cs * _scaleX, sn * _scaleX, -sn * _scaleY, cs * _scaleY, x, y};
    // Move the anchor to the position.
    t.tx -= t.a * _anchorPointInPoints.x + t.c * _anchorPointInPoints.y;
    t.ty -= t.b * _anchorPointInPoints.x + t.d * _anchorPointInPoints.y;
    _transform = t;
    _transformDirty = false;
    return _transform;
}

AffineTransform Node::getNodeToParentTransform() const {
    return ownNodeToParentTransform();
}

AffineTransform Node::getParentToNodeTransform() const {
    // Both flags are needed: computing the forward transform clears _transformDirty while the
    // stored inverse is still old.
    if (_inverseDirty || _transformDirty) {
        _inverse = getNodeToParentTransform().invert();
        _inverseDirty = false;
    }
    return _inverse;
}

// Multiplies the transforms up to the root anew instead of using the one stored by the last visit,
// so positions set since then count.
AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = _parent; p; p = p->_parent) t = p->getNodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().invert();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

// Measures from the anchor instead of the corner: with the anchor at (100, 50), the node point
// (130, 60) becomes (30, 10).
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

Vec2 Node::convertTouchToNodeSpace(Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2::ZERO;
}

Vec2 Node::convertTouchToNodeSpaceAR(Touch* touch) const {
    return touch ? convertToNodeSpaceAR(touch->getLocation()) : Vec2::ZERO;
}

// ---- timers

void Node::update(float) {}

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
    // Paused while the node is not running; onEnter resumes it.
    _scheduler->scheduleUpdate(this, priority, !_running);
}

void Node::unscheduleUpdate() {
    _scheduler->unscheduleUpdate(this);
}

void Node::schedule(const std::function<void(float)>& callback, const std::string& key) {
    schedule(callback, 0, CC_REPEAT_FOREVER, 0, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    schedule(callback, interval, CC_REPEAT_FOREVER, 0, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat,
                    float delay, const std::string& key) {
    _scheduler->schedule(callback, this, interval, repeat, delay, !_running, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key) {
    schedule(callback, 0, 0, delay, key);
}

void Node::schedule(SEL_SCHEDULE selector) {
    schedule(selector, 0, CC_REPEAT_FOREVER, 0);
}

void Node::schedule(SEL_SCHEDULE selector, float interval) {
    schedule(selector, interval, CC_REPEAT_FOREVER, 0);
}

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay) {
    _scheduler->schedule(selector, this, interval, repeat, delay, !_running);
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) {
    schedule(selector, 0, 0, delay);
}

bool Node::isScheduled(const std::string& key) const {
    return _scheduler->isScheduled(key, this);
}

bool Node::isScheduled(SEL_SCHEDULE selector) const {
    return _scheduler->isScheduled(selector, this);
}

void Node::unschedule(const std::string& key) {
    _scheduler->unschedule(key, this);
}

void Node::unschedule(SEL_SCHEDULE selector) {
    _scheduler->unschedule(selector, this);
}

void Node::unscheduleAllCallbacks() {
    _scheduler->unscheduleAllForTarget(this);
}

void Node::pause() {
    _scheduler->pauseTarget(this);
    _actionManager->pauseTarget(this);
    _eventDispatcher->pauseEventListenersForTarget(this);
}

void Node::resume() {
    _scheduler->resumeTarget(this);
    _actionManager->resumeTarget(this);
    _eventDispatcher->resumeEventListenersForTarget(this);
}

void Node::setScheduler(Scheduler* scheduler) {
    if (!scheduler || scheduler == _scheduler) return;
    // Pending timers belong to the old scheduler and are dropped, not carried over; callers must
    // schedule them again.
    unscheduleAllCallbacks();
    scheduler->retain();
    _scheduler->release();
    _scheduler = scheduler;
}

// ---- actions

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // An action given to a node outside a running scene waits until the node enters.
    _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() {
    _actionManager->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (action) _actionManager->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    _actionManager->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) {
    return _actionManager->getActionByTag(tag, this);
}

ssize_t Node::getNumberOfRunningActions() const {
    return static_cast<ssize_t>(_actionManager->getNumberOfRunningActionsInTarget(this));
}

void Node::setActionManager(ActionManager* actionManager) {
    if (!actionManager || actionManager == _actionManager) return;
    // Running actions stay behind with the old manager, so they are stopped here.
    stopAllActions();
    actionManager->retain();
    _actionManager->release();
    _actionManager = actionManager;
}

// ---- drawing

uint32_t Node::processParentFlags(const AffineTransform& parentTransform, uint32_t parentFlags) {
    // The flag tells the children (and draw) whether this node's own world transform changed.
    uint32_t flags = parentFlags & ~FLAGS_TRANSFORM_DIRTY;
    // The parent's transform is checked as well as flagged: it may have changed in a frame this node was
    // not visited, and a visit from a subclass or a transition may hand down another transform without
    // saying so. The parent's own transform is known by its count of changes; any other is compared.
    const bool fromParent = _parent && &parentTransform == &_parent->_modelViewTransform;
    // For the parent's own transform two cheap comparisons suffice; a transform from elsewhere has
    // no serial and is compared by value.
    const bool parentChanged =
        fromParent ? _visitedParent != _parent || _visitedParentSerial != _parent->_modelViewSerial
                   : !(parentTransform == _visitedParentTransform);
    if (_transformUpdated || (parentFlags & FLAGS_TRANSFORM_DIRTY) || parentChanged) {
        const AffineTransform modelView = parentTransform.concat(getNodeToParentTransform());
        _visitedParentTransform = parentTransform;
        // A node shown again, or put back where it was, has not moved: what hangs under it stays as drawn.
        if (!(modelView == _modelViewTransform)) {
            flags |= FLAGS_TRANSFORM_DIRTY;
            _modelViewTransform = modelView;
            // Changes only together with the matrix value, so equal serials of one node mean an
            // equal transform.
            ++_modelViewSerial;
            dropKeptQuad();
        }
    }
    // Recorded even when the matrix came out the same, so the next visit can take the short way.
    _visitedParent = fromParent ? _parent : nullptr;
    _visitedParentSerial = fromParent ? _parent->_modelViewSerial : 0;
    if (_contentSizeDirty) flags |= FLAGS_CONTENT_SIZE_DIRTY;
    // Both flags are used up here, so a change is reported by one visit only.
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

// A hidden node returns before its flags are processed, so its changes stay pending until it is
// shown, and its subtree is skipped with it.
void Node::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (_children.empty()) {
        draw(renderer, _modelViewTransform, flags);
        return;
    }
    // Must come before the layout, which records the children by position and counts the leading
    // ones with negative z.
    sortOwnChildren();
    KeptQuads& kept = layOutChildQuads();
    // The kept quads stand while this node's world transform is the one they were drawn under.
    const bool settled = kept.serial == _modelViewSerial;
    kept.serial = _modelViewSerial;
    // Returns where the first pass stopped. For children at z -1, 0 and 2 it draws the first and
    // returns 1; after the node's own draw the second pass goes on from there.
    size_t i = visitChildren(renderer, 0, flags, true, settled);
    draw(renderer, _modelViewTransform, flags);
    visitChildren(renderer, i, flags, false, settled);
}

// Returns the existing arrays while they are valid and as long as the child list. Rebuilt ones
// hold no quads, so each child has to be visited once before it can be replayed.
Node::KeptQuads& Node::layOutChildQuads() {
    if (!_childQuads) _childQuads = std::make_unique<KeptQuads>();
    KeptQuads& kept = *_childQuads;
    if (kept.valid && kept.children.size() == _children.size()) return kept;
    kept.children.assign(_children.begin(), _children.end());
    kept.quads.assign(_children.size(), nullptr);
    kept.moved.assign(_children.size(), 0);
    kept.below = 0;
    while (kept.below < _children.size() && _children.at(kept.below)->_localZOrder < 0) ++kept.below;
    kept.valid = true;
    return kept;
}

void Node::forgetChildQuads() {
    if (_childQuads) _childQuads->valid = false;
}

// Makes the parent visit this node again instead of replaying its quad, by emptying its slot.
void Node::withdrawKeptQuad() {
    _keptQuad = nullptr;
    _keptLocal = nullptr;
    if (!_parent || !_parent->_childQuads) return;
    KeptQuads& kept = *_parent->_childQuads;
    // The stored index may be out of date after a sort or removal, so the slot is touched only if
    // it still names this node.
    if (_indexInParent < kept.quads.size() && kept.children[_indexInParent] == this)
        kept.quads[_indexInParent] = nullptr;
}

// Only sets a flag; the corners are placed again when the parent next replays its quads, however
// often the node moves before that.
void Node::markKeptQuadMoved() {
    if (!_parent || !_parent->_childQuads) return;
    KeptQuads& kept = *_parent->_childQuads;
    if (_indexInParent < kept.quads.size() && kept.children[_indexInParent] == this)
        kept.moved[_indexInParent] = 1;
}

inline void Node::placeKeptQuad(const Node& parent) {
    // What processParentFlags does for a node without children visited under its parent's own transform.
    // A node that keeps a quad uses this class's own node-to-parent transform (see keepQuad), so it is
    // taken without a virtual call and combined with the parent's in place.
    const AffineTransform& m = parent._modelViewTransform;
    const AffineTransform& o = ownNodeToParentTransform();
    const AffineTransform modelView{m.a * o.a + m.c * o.b,          m.b * o.a + m.d * o.b,
                                    m.a * o.c + m.c * o.d,          m.b * o.c + m.d * o.d,
                                    m.a * o.tx + m.c * o.ty + m.tx, m.b * o.tx + m.d * o.ty + m.ty};
    // The visit state is recorded before the early return, so a later ordinary visit does not take
    // the parent for changed.
    _visitedParentTransform = m;
    _visitedParent = &parent;
    _visitedParentSerial = parent._modelViewSerial;
    _transformUpdated = false;
    if (modelView == _modelViewTransform) return;
    _modelViewTransform = modelView;
    ++_modelViewSerial;
    // Starts from the untransformed corners each time, so errors do not add up from move to move.
    for (int i = 0; i < 4; ++i) _keptQuad->vertices[i].position = modelView.apply(_keptLocal[i].position);
}

void Node::placeMovedQuads(KeptQuads& kept, size_t from, size_t to) {
    // Most children of a busy parent stay put: their flags are passed over eight at a time. The moved ones
    // are taken in batches, their own transforms worked out first, so that the sines and cosines of one
    // batch overlap instead of each waiting for the one before.
    constexpr size_t kBatch = 32;
    Node* batch[kBatch];
    size_t count = 0;
    uint8_t* moved = kept.moved.data();
    auto flush = [&] {
        // The first loop fills the cached transforms that the second then finds ready.
        for (size_t b = 0; b < count; ++b) batch[b]->ownNodeToParentTransform();
        for (size_t b = 0; b < count; ++b) batch[b]->placeKeptQuad(*this);
        count = 0;
    };
    size_t k = from;
    while (k < to) {
        // Eight flags are tested only where eight remain: for 0 to 20, the groups at 0 and 8 can
        // be skipped whole, and 16 to 19 are read singly.
        if (k + 8 <= to) {
            uint64_t word;
            // A copy avoids the alignment and aliasing rules that reading the bytes through a
            // uint64_t pointer would break.
            std::memcpy(&word, moved + k, sizeof word);
            if (word == 0) {
                k += 8;
                continue;
            }
        }
        if (moved[k]) {
            moved[k] = 0;
            batch[count++] = _children.at(k);
            if (count == kBatch) flush();
        }
        ++k;
    }
    // Places the last batch, which is usually not full.
    flush();
}

// Draws children from index i and returns the index where it stopped: the first child not below
// the node when belowOnly is set, otherwise the end. A visit can change the child list, so each
// round checks the arrays against it again.
size_t Node::visitChildren(Renderer* renderer, size_t i, uint32_t flags, bool belowOnly, bool settled) {
    KeptQuads& kept = *_childQuads;
    while (i < _children.size()) {
        Node* child = _children.at(i);
        if (!kept.valid || i >= kept.quads.size() || kept.children[i] != child) {
            // The children changed behind the layout: the rest are visited as they come, and the next
            // visit lays the kept quads out again.
            kept.valid = false;
            if (belowOnly && child->_localZOrder >= 0) break;
            child->visit(renderer, _modelViewTransform, flags);
            ++i;
            continue;
        }
        if (belowOnly && i >= kept.below) break;
        // If this node has moved, the stored quads are in old places, so each child is visited and
        // stores its quad anew.
        if (settled && kept.quads[i]) {
            // A run of children that only draw the quads they keep, handed over without a visit.
            // The ones that only moved have their quads placed again on the way.
            const std::vector<Node*>& now = _children.data();
            // The smaller length keeps the scan inside both the arrays and the live list.
            const size_t end = std::min(belowOnly ? kept.below : kept.quads.size(), now.size());
            const QuadCommand* const* quads = kept.quads.data();
            const Node* const* children = kept.children.data();
            size_t j = i;
            while (j < end && quads[j] && children[j] == now[j]) ++j;
            // Must come before the renderer gets the run, or the moved quads would be drawn in
            // their old places. The run holds at least child i, whose slot was just checked, so
            // the loop moves forward.
            placeMovedQuads(kept, i, j);
            renderer->drawKeptQuads(&kept.quads[i], &kept.children[i], j - i);
            i = j;
            continue;
        }
        child->visit(renderer, _modelViewTransform, flags);
        // Checked again because the visit may have changed the children, and the slot could then
        // belong to another one.
        if (kept.valid && i < kept.quads.size() && kept.children[i] == child) {
            // Only a child that offers a quad under this parent fills its slot; the others keep
            // null and are visited each time.
            kept.quads[i] = child->offersQuadUnder(this) ? child->_keptQuad : nullptr;
            kept.moved[i] = 0;
            // Lets the child find its slot directly when it withdraws its quad or marks it as
            // moved.
            child->_indexInParent = static_cast<uint32_t>(i);
        }
        ++i;
    }
    return i;
}

void Node::draw(Renderer*, const AffineTransform&, uint32_t) {}

}  // namespace engine
