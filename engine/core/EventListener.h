#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Event;
class EventCustom;
class Node;
class Touch;

// Something that wants events; added to the event dispatcher, which holds a reference while it is in.
class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, CUSTOM };

    Type getType() const { return _type; }
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }
    // Paused with its node: while the node is paused or off the stage the listener is not called.
    bool isPaused() const { return _paused; }
    bool isRegistered() const { return _isRegistered; }
    Node* getAssociatedNode() const { return _node; }
    // A fixed priority of 0 means scene-graph priority.
    int getFixedPriority() const { return _fixedPriority; }
    virtual bool checkAvailable() const = 0;
    virtual EventListener* clone() const = 0;

protected:
    explicit EventListener(Type type) : _type(type) {}

private:
    friend class EventDispatcher;

    Type _type;
    bool _isEnabled = true;
    bool _paused = false;
    bool _isRegistered = false;
    Node* _node = nullptr;
    int _fixedPriority = 0;
    unsigned long _order = 0;  // registration order, for stable ties
};

// Touches one at a time: a listener whose onTouchBegan returns true claims the touch and receives its
// moved, ended and cancelled calls; with swallowing on, a claimed touch is offered to nobody after it.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool needSwallow) { _needSwallow = needSwallow; }
    bool isSwallowTouches() const { return _needSwallow; }

    bool checkAvailable() const override { return static_cast<bool>(onTouchBegan); }
    EventListenerTouchOneByOne* clone() const override;

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}

    bool _needSwallow = false;
    std::vector<Touch*> _claimedTouches;
};

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName,
                                       const std::function<void(EventCustom*)>& callback);

    const std::string& getEventName() const { return _eventName; }
    bool checkAvailable() const override { return static_cast<bool>(_onCustomEvent); }
    EventListenerCustom* clone() const override;

private:
    friend class EventDispatcher;
    EventListenerCustom(const std::string& eventName, const std::function<void(EventCustom*)>& callback)
        : EventListener(Type::CUSTOM), _eventName(eventName), _onCustomEvent(callback) {}

    std::string _eventName;
    std::function<void(EventCustom*)> _onCustomEvent;
};

}  // namespace engine
