/*
 * Creates and copies the two kinds of listener; each result is autoreleased, so it lasts only if
 * the caller retains it or registers it with the dispatcher.
 */
#include "engine/core/EventListener.h"

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return static_cast<EventListenerTouchOneByOne*>((new EventListenerTouchOneByOne())->autorelease());
}

// Takes over the handlers and the swallow flag only. Node, priority, claims and registration start
// at their defaults, so the copy can be added separately.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() const {
    auto* copy = new EventListenerTouchOneByOne();
    copy->onTouchBegan = onTouchBegan;
    copy->onTouchMoved = onTouchMoved;
    copy->onTouchEnded = onTouchEnded;
    copy->onTouchCancelled = onTouchCancelled;
    copy->_needSwallow = _needSwallow;
    return static_cast<EventListenerTouchOneByOne*>(copy->autorelease());
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback) {
    return static_cast<EventListenerCustom*>((new EventListenerCustom(eventName, callback))->autorelease());
}

EventListenerCustom* EventListenerCustom::clone() const {
    return static_cast<EventListenerCustom*>(
        (new EventListenerCustom(_eventName, _onCustomEvent))->autorelease());
}

}  // namespace engine
