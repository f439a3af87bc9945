/*
 * Connects touch listeners to the engine's event dispatcher and takes them off again, keeping the
 * engine calls out of the header template.
 */
#include "libs/LxLib/ui/TouchListener.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"

namespace lxui {

void registerListener(engine::EventListenerTouchOneByOne* listener, engine::Node* owner) {
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                  owner);
}

void stopListening(engine::EventListenerTouchOneByOne*& listener) {
    if (!listener) return;
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    // Balances the retain in listenToTouches, and comes after the removal so the dispatcher is
    // handed a live listener.
    listener->release();
    listener = nullptr;
}

}  // namespace lxui
