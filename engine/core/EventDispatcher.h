#pragma once

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/core/Event.h"

namespace engine {

class EventListener;
class EventListenerCustom;
class Node;
class Touch;

// Hands touches and custom events to listeners. Scene-graph listeners are asked front-most node first
// (reverse drawing order of the running scene); fixed-priority listeners below 0 come before them and
// those above 0 after. Listeners of nodes that are off the stage, paused, or under an invisible node are
// skipped. Adding or removing listeners while an event is dispatched is safe. Engine thread only.
class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // The listener is bound to the node and paused or resumed with it.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // priority must not be 0.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    // While disabled nothing is dispatched (during scene transitions).
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

    // Feeds one touch in world points; returns whether a listener claimed it (began) or was holding it.
    // A began for an id already down cancels the old touch first; other codes for an unknown id are ignored.
    bool dispatchTouch(EventTouch::EventCode code, int touchId, const Vec2& location);
    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);

    // Touches that are down now, and the number of listeners registered.
    size_t getActiveTouchCount() const { return _activeTouches.size(); }
    size_t getListenerCount() const;
    bool hasEventListener(const EventListener* listener) const;

private:
    void addListener(EventListener* listener);
    std::vector<EventListener*> touchListenersInOrder() const;
    bool dispatchTouchEvent(EventTouch* event, Touch* touch);
    void releaseTouch(int touchId);
    void dropClaims(Touch* touch);
    void updateListeners();
    void forEachMatching(Node* target, bool recursive, const std::function<void(EventListener*)>& fn);
    // Numbers the visible nodes of the tree in drawing order.
    static void collectDrawOrder(const Node* node, std::unordered_map<const Node*, size_t>& order,
                                 size_t& next);

    std::vector<EventListener*> _listeners;  // registered; each holds one reference
    std::vector<EventListener*> _toAdd;      // added while dispatching
    std::map<int, Touch*> _activeTouches;
    int _inDispatch = 0;
    bool _isEnabled = true;
    unsigned long _nextOrder = 0;
};

}  // namespace engine
