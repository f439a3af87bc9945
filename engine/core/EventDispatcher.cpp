/*
 * Keeps the registered listeners and the touches that are down, and calls listeners for both kinds
 * of event. dispatchTouch tracks a touch by id, wraps it in an event and offers it to the
 * listeners, sorted anew for that event; only those that claimed it at began get the rest. Custom
 * events go to listeners with the same name, in list order. While _inDispatch is above 0,
 * additions wait in _toAdd and removals from _listeners only clear a flag; updateListeners settles
 * both once the outermost dispatch ends.
 */
#include "engine/core/EventDispatcher.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/EventListener.h"
#include "engine/core/Touch.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    for (auto& entry : _activeTouches) entry.second->release();
    for (EventListener* listener : _listeners) listener->release();
    for (EventListener* listener : _toAdd) listener->release();
}

// ---- registration

void EventDispatcher::addListener(EventListener* listener) {
    // A fresh number on each registration puts a listener that is added again behind others of
    // equal priority or on the same node.
    listener->_order = ++_nextOrder;
    // Removed and added again during the same dispatch: it is still in the list.
    if (std::find(_listeners.begin(), _listeners.end(), listener) != _listeners.end()) {
        // Its list entry still holds the reference taken the first time, so another retain here
        // would leak it.
        listener->_isRegistered = true;
        return;
    }
    listener->retain();
    listener->_isRegistered = true;
    // A listener added by a handler does not see the current event; it joins the list when the
    // outermost dispatch ends.
    if (_inDispatch > 0) {
        _toAdd.push_back(listener);
    } else {
        _listeners.push_back(listener);
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || !listener->checkAvailable() || listener->_isRegistered) {
        logLine("EventDispatcher: listener not added (missing, incomplete or already registered)");
        return;
    }
    listener->_node = node;
    listener->_fixedPriority = 0;
    listener->_paused = !node->isRunning();
    addListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    // 0 is refused because touchListenersInOrder takes it to mean scene-graph order and would look
    // up the node, which is null here.
    if (!listener || fixedPriority == 0 || !listener->checkAvailable() || listener->_isRegistered) {
        logLine(
            "EventDispatcher: listener not added (missing, incomplete, priority 0 or already registered)");
        return;
    }
    listener->_node = nullptr;
    listener->_fixedPriority = fixedPriority;
    listener->_paused = false;
    addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(
    const std::string& eventName, const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    addEventListenerWithFixedPriority(listener, 1);
    return listener->_isRegistered ? listener : nullptr;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->_isRegistered) return;
    listener->_isRegistered = false;
    listener->_node = nullptr;
    // Claims go too, or a listener added again later would still receive the moves of a touch it
    // claimed before.
    if (auto* touch = dynamic_cast<EventListenerTouchOneByOne*>(listener)) touch->_claimedTouches.clear();
    auto pending = std::find(_toAdd.begin(), _toAdd.end(), listener);
    if (pending != _toAdd.end()) {
        _toAdd.erase(pending);
        listener->release();
        return;
    }
    // During a dispatch the entry and its reference stay, because the loops there hold raw
    // pointers to the listener.
    if (_inDispatch == 0) updateListeners();
}

void EventDispatcher::forEachMatching(Node* target, bool recursive,
                                      const std::function<void(EventListener*)>& fn) {
    if (!target) return;
    // Matches are gathered first because fn may be removeEventListener, which erases from the very
    // lists being walked.
    std::vector<EventListener*> matching;
    for (auto* list : {&_listeners, &_toAdd}) {
        for (EventListener* listener : *list) {
            if (listener->_isRegistered && listener->_node == target) matching.push_back(listener);
        }
    }
    for (EventListener* listener : matching) fn(listener);
    if (!recursive) return;
    Vector<Node*> children = target->_children;
    for (Node* child : children) forEachMatching(child, true, fn);
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    forEachMatching(target, recursive, [this](EventListener* listener) { removeEventListener(listener); });
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    std::vector<EventListener*> matching;
    for (auto* list : {&_listeners, &_toAdd}) {
        for (EventListener* listener : *list) {
            auto* custom = dynamic_cast<EventListenerCustom*>(listener);
            if (custom && custom->_isRegistered && custom->_eventName == eventName)
                matching.push_back(custom);
        }
    }
    for (EventListener* listener : matching) removeEventListener(listener);
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> all = _listeners;
    all.insert(all.end(), _toAdd.begin(), _toAdd.end());
    for (EventListener* listener : all) removeEventListener(listener);
    // Outside a dispatch the touches are forgotten too, so later moves or ends for those ids make
    // dispatchTouch return false.
    if (_inDispatch == 0) {
        for (auto& entry : _activeTouches) entry.second->release();
        _activeTouches.clear();
    }
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    forEachMatching(target, recursive, [](EventListener* listener) { listener->_paused = true; });
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    forEachMatching(target, recursive, [](EventListener* listener) { listener->_paused = false; });
}

size_t EventDispatcher::getListenerCount() const {
    size_t count = 0;
    // Entries removed during a dispatch are still in _listeners and must not be counted. _toAdd
    // needs no such check, because removal erases from it directly.
    for (const EventListener* listener : _listeners) count += listener->_isRegistered ? 1 : 0;
    return count + _toAdd.size();
}

bool EventDispatcher::hasEventListener(const EventListener* listener) const {
    if (!listener || !listener->_isRegistered) return false;
    return std::find(_listeners.begin(), _listeners.end(), listener) != _listeners.end() ||
           std::find(_toAdd.begin(), _toAdd.end(), listener) != _toAdd.end();
}

// Runs only at dispatch depth 0. Removed entries give up their reference, then the pending ones
// are appended in the order they were added, keeping the reference addListener already took.
void EventDispatcher::updateListeners() {
    _listeners.erase(std::remove_if(_listeners.begin(), _listeners.end(),
                                    [](EventListener* listener) {
                                        if (listener->_isRegistered) return false;
                                        listener->release();
                                        return true;
                                    }),
                     _listeners.end());
    _listeners.insert(_listeners.end(), _toAdd.begin(), _toAdd.end());
    _toAdd.clear();
}

// ---- order

void EventDispatcher::collectDrawOrder(const Node* node, std::unordered_map<const Node*, size_t>& order,
                                       size_t& next) {
    // An invisible node ends the walk for its whole subtree: nothing in it gets a number, so no
    // scene-graph listener in it is asked for touches.
    if (!node->_visible) return;
    std::vector<const Node*> children(node->_children.begin(), node->_children.end());
    std::stable_sort(children.begin(), children.end(), [](const Node* a, const Node* b) {
        return a->_localZOrder < b->_localZOrder ||
               (a->_localZOrder == b->_localZOrder && a->_orderOfArrival < b->_orderOfArrival);
    });
    size_t i = 0;
    // Children with negative z are drawn before their parent. In a tree whose root has leaf
    // children at z -1, 0 and 2, the first child gets 0, the root 1 and the others 2 and 3;
    // touches are then offered in the order 3, 2, 1, 0.
    for (; i < children.size() && children[i]->_localZOrder < 0; ++i)
        collectDrawOrder(children[i], order, next);
    order[node] = next++;
    for (; i < children.size(); ++i) collectDrawOrder(children[i], order, next);
}

std::vector<EventListener*> EventDispatcher::touchListenersInOrder() const {
    // Built anew for each event, so it follows changes in the tree. With no running scene it stays
    // empty and only fixed-priority listeners remain.
    std::unordered_map<const Node*, size_t> drawOrder;
    size_t next = 0;
    if (Scene* running = Director::getInstance()->getRunningScene())
        collectDrawOrder(running, drawOrder, next);

    std::vector<EventListener*> before, sceneGraph, after;
    for (EventListener* listener : _listeners) {
        if (listener->_type != EventListener::Type::TOUCH_ONE_BY_ONE || !listener->_isRegistered) continue;
        if (listener->_fixedPriority < 0) {
            before.push_back(listener);
        } else if (listener->_fixedPriority > 0) {
            after.push_back(listener);
        } else if (drawOrder.count(listener->_node) && listener->_node->isRunning()) {
            // Only nodes that have a number may enter this list, since drawOrder.at() in the sort
            // below would throw for others.
            sceneGraph.push_back(listener);
        }
    }
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        return a->_fixedPriority < b->_fixedPriority ||
               (a->_fixedPriority == b->_fixedPriority && a->_order < b->_order);
    };
    std::sort(before.begin(), before.end(), byPriority);
    std::sort(after.begin(), after.end(), byPriority);
    // Front-most first; listeners of one node in the order they were added.
    std::sort(sceneGraph.begin(), sceneGraph.end(),
              [&drawOrder](const EventListener* a, const EventListener* b) {
                  size_t oa = drawOrder.at(a->_node), ob = drawOrder.at(b->_node);
                  return oa > ob || (oa == ob && a->_order < b->_order);
              });
    before.insert(before.end(), sceneGraph.begin(), sceneGraph.end());
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

// ---- dispatch

bool EventDispatcher::dispatchTouch(EventTouch::EventCode code, int touchId, const Vec2& location) {
    auto active = _activeTouches.find(touchId);
    Touch* touch = nullptr;
    if (code == EventTouch::EventCode::BEGAN) {
        if (active != _activeTouches.end())
            dispatchTouch(EventTouch::EventCode::CANCELLED, touchId, location);
        touch = new Touch();
        touch->setTouchInfo(touchId, location);
        _activeTouches[touchId] = touch;
    } else {
        if (active == _activeTouches.end()) return false;
        touch = active->second;
        touch->setTouchInfo(touchId, location);
    }

    // A handler may end this very touch by feeding another event; keep it alive until this one is done.
    RefPtr<Touch> hold(touch);
    bool handled = false;
    // Disabling stops only the listener calls. The touch is still recorded above and released
    // below, so the map stays in step with the touches that are down.
    if (_isEnabled) {
        EventTouch event;
        event.setEventCode(code);
        event.setTouches({touch});
        handled = dispatchTouchEvent(&event, touch);
    }
    if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED)
        releaseTouch(touchId);
    return handled;
}

bool EventDispatcher::dispatchTouchEvent(EventTouch* event, Touch* touch) {
    ++_inDispatch;
    bool handled = false;
    const EventTouch::EventCode code = event->getEventCode();
    for (EventListener* base : touchListenersInOrder()) {
        auto* listener = static_cast<EventListenerTouchOneByOne*>(base);
        // The order was fixed before the first call, and an earlier handler may have removed,
        // disabled or paused this listener since.
        if (!listener->_isRegistered || !listener->_isEnabled || listener->_paused) continue;
        event->setCurrentTarget(listener->_node);
        auto& claimed = listener->_claimedTouches;
        bool claimedNow = false;
        if (code == EventTouch::EventCode::BEGAN) {
            claimedNow = listener->onTouchBegan && listener->onTouchBegan(touch, event);
            // If the handler removed its own listener, the claims were already cleared and must
            // stay so. The touch still counts as handled, and swallowing still applies.
            if (claimedNow && listener->_isRegistered) claimed.push_back(touch);
        } else {
            auto it = std::find(claimed.begin(), claimed.end(), touch);
            if (it == claimed.end()) continue;
            claimedNow = true;
            // Erased before the handler runs: the handler may remove the listener, which clears
            // the claims and would invalidate the iterator.
            if (code != EventTouch::EventCode::MOVED) claimed.erase(it);
            const auto& handler = code == EventTouch::EventCode::MOVED   ? listener->onTouchMoved
                                  : code == EventTouch::EventCode::ENDED ? listener->onTouchEnded
                                                                         : listener->onTouchCancelled;
            if (handler) handler(touch, event);
        }
        handled = handled || claimedNow;
        // With A in front of B and A swallowing, a claim by A at began means B is not asked and
        // has no claim to later moves. If A returns false, B is asked next.
        if ((claimedNow && listener->_needSwallow) || event->isStopped()) break;
    }
    // A handler that dispatches another event takes the count from 1 to 2 and back. Only at 0 may
    // removed listeners be released, as outer loops can still point at them.
    if (--_inDispatch == 0) updateListeners();
    return handled;
}

void EventDispatcher::releaseTouch(int touchId) {
    auto it = _activeTouches.find(touchId);
    if (it == _activeTouches.end()) return;
    Touch* touch = it->second;
    _activeTouches.erase(it);
    dropClaims(touch);
    touch->release();
}

// Listeners that were paused, disabled or cut off by stopPropagation still hold their claim when a
// touch ends. Left in place, that pointer would outlive the touch and could match a later Touch
// created at the same address.
void EventDispatcher::dropClaims(Touch* touch) {
    for (auto* list : {&_listeners, &_toAdd}) {
        for (EventListener* listener : *list) {
            if (auto* one = dynamic_cast<EventListenerTouchOneByOne*>(listener)) {
                auto& claimed = one->_claimedTouches;
                claimed.erase(std::remove(claimed.begin(), claimed.end(), touch), claimed.end());
            }
        }
    }
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event || !_isEnabled) return;
    if (event->getType() == Event::Type::TOUCH) {
        auto* touchEvent = static_cast<EventTouch*>(event);
        for (Touch* touch : touchEvent->getTouches()) {
            if (touch) dispatchTouchEvent(touchEvent, touch);
        }
        return;
    }
    auto* custom = static_cast<EventCustom*>(event);
    ++_inDispatch;
    std::vector<EventListener*> listeners = _listeners;
    for (EventListener* listener : listeners) {
        auto* target = dynamic_cast<EventListenerCustom*>(listener);
        if (!target || !target->_isRegistered || !target->_isEnabled || target->_paused) continue;
        if (target->_eventName != custom->getEventName()) continue;
        // Null for a fixed-priority listener, which includes those added through
        // addCustomEventListener.
        event->setCurrentTarget(target->_node);
        target->_onCustomEvent(custom);
        if (event->isStopped()) break;
    }
    if (--_inDispatch == 0) updateListeners();
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData) {
    // The event lives on the stack for this one call, so a handler must not keep the pointer. The
    // payload is passed through as given and not freed here.
    EventCustom event(eventName);
    event.setUserData(optionalUserData);
    dispatchEvent(&event);
}

}  // namespace engine
