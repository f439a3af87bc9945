#pragma once

#include "engine/core/EventListener.h"

namespace engine {
class Node;
}

namespace lxui {

// Registers a one-by-one listener at scene-graph priority (front-most node asked first) that hands the
// touches to the owner's onTouchBegan / Moved / Ended / Cancelled. The listener is retained for the owner.
template <class Owner>
engine::EventListenerTouchOneByOne* listenToTouches(Owner* owner, bool swallows);

// Removes the listener from the dispatcher, releases it and clears the handle; nothing for null.
void stopListening(engine::EventListenerTouchOneByOne*& listener);

// The registration step of listenToTouches.
void registerListener(engine::EventListenerTouchOneByOne* listener, engine::Node* owner);

template <class Owner>
engine::EventListenerTouchOneByOne* listenToTouches(Owner* owner, bool swallows) {
    using engine::Event;
    using engine::Touch;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->retain();
    listener->setSwallowTouches(swallows);
    listener->onTouchBegan = [owner](Touch* t, Event* e) { return owner->onTouchBegan(t, e); };
    listener->onTouchMoved = [owner](Touch* t, Event* e) { owner->onTouchMoved(t, e); };
    listener->onTouchEnded = [owner](Touch* t, Event* e) { owner->onTouchEnded(t, e); };
    listener->onTouchCancelled = [owner](Touch* t, Event* e) { owner->onTouchCancelled(t, e); };
    registerListener(listener, owner);
    return listener;
}

}  // namespace lxui
