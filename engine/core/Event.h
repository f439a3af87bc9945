#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Node;
class Touch;

// What a listener is called with; the current target is the node of the listener being called.
class Event : public Ref {
public:
    enum class Type { TOUCH, CUSTOM };

    explicit Event(Type type) : _type(type) {}
    Type getType() const { return _type; }
    // Later listeners are not called for this event.
    void stopPropagation() { _isStopped = true; }
    bool isStopped() const { return _isStopped; }
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* target) { _currentTarget = target; }

private:
    Type _type;
    bool _isStopped = false;
    Node* _currentTarget = nullptr;
};

class EventTouch : public Event {
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };

    EventTouch() : Event(Type::TOUCH) {}
    EventCode getEventCode() const { return _eventCode; }
    void setEventCode(EventCode code) { _eventCode = code; }
    const std::vector<Touch*>& getTouches() const { return _touches; }
    void setTouches(const std::vector<Touch*>& touches) { _touches = touches; }

private:
    EventCode _eventCode = EventCode::BEGAN;
    std::vector<Touch*> _touches;
};

// A named event with an opaque payload, for messages such as the app going to the background.
class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName) : Event(Type::CUSTOM), _eventName(eventName) {}
    const std::string& getEventName() const { return _eventName; }
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

private:
    std::string _eventName;
    void* _userData = nullptr;
};

}  // namespace engine
