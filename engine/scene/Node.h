#pragma once

#include <sys/types.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Vector.h"

namespace engine {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class Touch;
struct QuadCommand;
struct QuadVertex;

// Member-function timer callbacks, as CC_SCHEDULE_SELECTOR(Class::method) makes them.
using SEL_SCHEDULE = void (Ref::*)(float);

// Flags passed down the visit: the parent's world transform changed since the last frame.
enum : uint32_t { FLAGS_TRANSFORM_DIRTY = 1u << 0, FLAGS_CONTENT_SIZE_DIRTY = 1u << 1 };

// The base of everything on screen: a transform, a colour, children ordered by local z, and a lifecycle
// that follows the running scene. Engine thread only.
class Node : public Ref {
public:
    static const int INVALID_TAG = -1;

    static Node* create();
    virtual bool init();
    ~Node() override;

    // ---- children
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    template <typename T>
    T getChildByName(const std::string& name) const {
        return static_cast<T>(getChildByName(name));
    }
    virtual Vector<Node*>& getChildren() { return _children; }
    virtual const Vector<Node*>& getChildren() const { return _children; }
    virtual ssize_t getChildrenCount() const { return static_cast<ssize_t>(_children.size()); }

    // A new parent means a new world place, whatever the transforms compare like.
    virtual void setParent(Node* parent) {
        dropKeptQuad();
        _parent = parent;
        _transformUpdated = true;
    }
    virtual Node* getParent() { return _parent; }
    virtual const Node* getParent() const { return _parent; }

    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child);
    virtual void removeChild(Node* child, bool cleanup);
    virtual void removeChildByTag(int tag);
    virtual void removeChildByTag(int tag, bool cleanup);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);

    // Children are kept sorted by local z; equal z keeps the order in which they were added or reordered.
    virtual void reorderChild(Node* child, int localZOrder);
    virtual void sortAllChildren();
    virtual void setLocalZOrder(int localZOrder);
    virtual int getLocalZOrder() const { return _localZOrder; }
    void setZOrder(int localZOrder) { setLocalZOrder(localZOrder); }
    int getZOrder() const { return getLocalZOrder(); }
    unsigned int getOrderOfArrival() const { return _orderOfArrival; }

    // The scene this node is in, or null.
    Scene* getScene() const;

    // ---- geometry
    virtual void setPosition(const Vec2& position);
    virtual void setPosition(float x, float y);
    virtual const Vec2& getPosition() const { return _position; }
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x);
    virtual float getPositionX() const { return _position.x; }
    virtual void setPositionY(float y);
    virtual float getPositionY() const { return _position.y; }

    // Anchor in 0..1 of the content size; the point of the node that sits at its position.
    virtual void setAnchorPoint(const Vec2& anchorPoint);
    virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
    virtual const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
    // When set, the position places the node's local origin rather than its anchor (layers and scenes).
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    void ignoreAnchorPointForPosition(bool ignore) { setIgnoreAnchorPointForPosition(ignore); }
    virtual bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    virtual void setContentSize(const Size& contentSize);
    virtual const Size& getContentSize() const { return _contentSize; }

    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    // The x scale; meaningful when both scales are equal.
    virtual float getScale() const { return _scaleX; }
    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const { return _scaleX; }
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const { return _scaleY; }

    // Degrees, clockwise.
    virtual void setRotation(float rotation);
    virtual float getRotation() const { return _rotation; }

    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }

    // The node's rectangle in its parent's space.
    virtual Rect getBoundingBox() const;

    // ---- colour and opacity; the displayed values include the parents' when cascading is enabled
    virtual void setOpacity(uint8_t opacity);
    virtual uint8_t getOpacity() const { return _realOpacity; }
    virtual uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setCascadeOpacityEnabled(bool enabled);

    virtual void setColor(const Color3B& color);
    virtual const Color3B& getColor() const { return _realColor; }
    virtual const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    virtual void setCascadeColorEnabled(bool enabled);

    // ---- identity and user data
    virtual void setTag(int tag) { _tag = tag; }
    virtual int getTag() const { return _tag; }
    virtual void setName(const std::string& name) { _name = name; }
    virtual const std::string& getName() const { return _name; }
    virtual void setUserData(void* userData) { _userData = userData; }
    virtual void* getUserData() { return _userData; }
    // Retained while set.
    virtual void setUserObject(Ref* userObject);
    virtual Ref* getUserObject() { return _userObject; }

    // ---- lifecycle
    virtual bool isRunning() const { return _running; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops the actions and timers of this node and all its children.
    virtual void cleanup();

    // ---- transforms: node space has its origin at the bottom-left of the content, y up
    virtual AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToParentAffineTransform() const { return getNodeToParentTransform(); }
    virtual AffineTransform getParentToNodeTransform() const;
    virtual AffineTransform getNodeToWorldTransform() const;
    AffineTransform getNodeToWorldAffineTransform() const { return getNodeToWorldTransform(); }
    virtual AffineTransform getWorldToNodeTransform() const;

    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The AR forms measure node space from the anchor point instead of the bottom-left.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(Touch* touch) const;

    // ---- timers; a node that is not running keeps its timers paused until it enters
    virtual void update(float delta);
    void scheduleUpdate();
    // Lower priorities run first.
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void schedule(const std::function<void(float)>& callback, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat,
                  float delay, const std::string& key);
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, float interval);
    void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    bool isScheduled(const std::string& key) const;
    bool isScheduled(SEL_SCHEDULE selector) const;
    void unschedule(const std::string& key);
    void unschedule(SEL_SCHEDULE selector);
    void unscheduleAllCallbacks();
    void unscheduleAllSelectors() { unscheduleAllCallbacks(); }

    // Pauses or resumes this node's timers, actions and touch listeners (not its children's).
    virtual void pause();
    virtual void resume();

    // ---- actions, run by the director's action manager
    virtual Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag);
    ssize_t getNumberOfRunningActions() const;

    virtual Scheduler* getScheduler() const { return _scheduler; }
    virtual void setScheduler(Scheduler* scheduler);
    virtual ActionManager* getActionManager() const { return _actionManager; }
    virtual void setActionManager(ActionManager* actionManager);
    virtual EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }

    // ---- drawing
    // Draws this node and its children: children with negative z first, then the node, then the rest.
    virtual void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags);
    // Draws the node itself with its world transform; a plain node draws nothing.
    virtual void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags);

protected:
    Node();

    // The world transform of the last visit.
    const AffineTransform& getModelViewTransform() const { return _modelViewTransform; }
    // Changes whenever the world transform of the last visit does.
    uint32_t getModelViewSerial() const { return _modelViewSerial; }
    // Works out the flags for this node from its parent's and caches the world transform, which is worked
    // out again only when the node, or the transform it is drawn under, changed since the last visit.
    uint32_t processParentFlags(const AffineTransform& parentTransform, uint32_t parentFlags);
    void markTransformDirty() {
        _transformDirty = _inverseDirty = true;
        _transformUpdated = true;
        if (_keptQuad) markKeptQuadMoved();
    }
    // Offers the quad as all this node draws until something drops it (see _keptQuad): its corners are the
    // positions of `local` under this node's world transform, so a parent can place it again when only the
    // transform changed. Only a class whose visit and draw are known to do nothing else, and that keeps this
    // class's node-to-parent transform, may offer one.
    void keepQuad(QuadCommand* quad, const QuadVertex* local) {
        _keptQuad = quad;
        _keptLocal = local;
    }
    // Withdraws the kept quad: the next frame visits the node.
    void dropKeptQuad() {
        if (_keptQuad) withdrawKeptQuad();
    }
    // Applies the displayed colour and opacity to the children when cascading is on.
    void updateCascadeOpacity();
    void updateCascadeColor();
    virtual void updateColor() {}

    // What every frame's visit reads, and what moving a node changes, comes first, so that a large scene and
    // one where many nodes move are walked through few cache lines.
    bool _visible = true;
    bool _contentSizeDirty = true;
    bool _reorderChildDirty = false;
    uint8_t _displayedOpacity = 255;
    Color3B _displayedColor;

private:
    bool _transformUpdated = true;
    mutable bool _transformDirty = true;
    mutable bool _inverseDirty = true;

protected:
    int _localZOrder = 0;
    Node* _parent = nullptr;

private:
    struct KeptQuads;

    // While set, this node's whole visit is drawing this quad: a parent whose own transform is the one the
    // node was last visited under draws it straight away. Everything that could change the drawing drops it.
    QuadCommand* _keptQuad = nullptr;
    const QuadVertex* _keptLocal = nullptr;
    uint32_t _indexInParent = 0;    // where the parent holds _keptQuad, when it does
    uint32_t _modelViewSerial = 0;  // counts the changes of _modelViewTransform
    uint32_t _visitedParentSerial = 0;

protected:
    float _rotation = 0;
    float _scaleX = 1, _scaleY = 1;
    Vec2 _position;
    Vec2 _anchorPointInPoints;
    bool _ignoreAnchorPointForPosition = false;

private:
    mutable AffineTransform _transform;
    const Node* _visitedParent = nullptr;  // when _visitedParentTransform was the parent's own, at this count
    AffineTransform _modelViewTransform;
    AffineTransform _visitedParentTransform;  // what _modelViewTransform was worked out under

protected:
    Vector<Node*> _children;

private:
    // The quads the children keep, so that a frame in which they did not change need not visit them.
    std::unique_ptr<KeptQuads> _childQuads;
    mutable AffineTransform _inverse;

protected:
    Vec2 _anchorPoint;
    Size _contentSize;

    unsigned int _orderOfArrival = 0;

    int _tag = INVALID_TAG;
    std::string _name;
    void* _userData = nullptr;
    Ref* _userObject = nullptr;

    uint8_t _realOpacity = 255;
    Color3B _realColor;
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;

    bool _running = false;
    bool _isTransitionFinished = false;

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;

private:
    friend class EventDispatcher;  // walks the real children in drawing order, whatever subclasses forward

    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, bool cleanup);
    void reorderOwnChild(Node* child, int localZOrder);
    // Drawing sorts the node's own children even when a subclass points sortAllChildren elsewhere.
    void sortOwnChildren();
    // Visits the children from index i on (only those below z 0 when belowOnly), drawing the quads they
    // keep instead when settled; returns where it stopped.
    size_t visitChildren(Renderer* renderer, size_t i, uint32_t flags, bool belowOnly, bool settled);
    // The kept quads laid out for the children as they are now.
    KeptQuads& layOutChildQuads();
    // After children came, went or moved in the order, the kept quads are laid out again.
    void forgetChildQuads();
    void withdrawKeptQuad();
    void markKeptQuadMoved();
    // What this class's getNodeToParentTransform returns, kept until the node changes.
    const AffineTransform& ownNodeToParentTransform() const;
    // Works out the world transform under the parent again and places the kept quad under it.
    void placeKeptQuad(const Node& parent);
    // Places again the kept quads of the children from..to (a run whose quads stand) that moved.
    void placeMovedQuads(KeptQuads& kept, size_t from, size_t to);
    bool offersQuadUnder(const Node* parent) const {
        return _keptQuad && _visitedParent == parent && _visitedParentSerial == parent->_modelViewSerial &&
               _children.empty();
    }
    void addChildHelper(Node* child, int localZOrder, const int* tag, const std::string* name);

    static unsigned int s_globalOrderOfArrival;
};

}  // namespace engine

#ifndef CC_SCHEDULE_SELECTOR
#define CC_SCHEDULE_SELECTOR(_SELECTOR) static_cast<engine::SEL_SCHEDULE>(&_SELECTOR)
#endif
#ifndef schedule_selector
#define schedule_selector(_SELECTOR) CC_SCHEDULE_SELECTOR(_SELECTOR)
#endif
