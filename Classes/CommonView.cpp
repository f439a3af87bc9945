/*
 * Sizes a view to the design canvas and claims the touches that land on it while it is on stage.
 * The listener's life follows the stage: onEnter registers it, and both onExit and the destructor
 * let it go.
 */
#include "Classes/CommonView.h"

#include "Classes/Common/NodeFactory.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Touch.h"
#include "libs/LxLib/ui/TouchListener.h"

using namespace engine;

CommonView* CommonView::create() {
    auto* view = new CommonView();
    return keepIfBuilt(view, view->init());
}

bool CommonView::init() {
    if (!Sprite::init()) return false;
    _commonUtil.setScreenSize();
    setContentSize(_commonUtil.designSize);
    return true;
}

CommonView::~CommonView() {
    removeListener();
}

void CommonView::onEnter() {
    Sprite::onEnter();
    // Entering again with a listener still held would register a second one and lose the pointer
    // to the first.
    if (_touchListener) return;
    _touchListener = EventListenerTouchOneByOne::create();
    _touchListener->retain();
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](Touch* touch, Event*) {
        Node* parent = getParent();
        // The bounding box is in the parent's coordinates, so the touch is converted to them
        // first. Returning true claims the touch, and swallowing then keeps it from listeners
        // behind.
        Vec2 point = parent ? parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
        return getBoundingBox().containsPoint(point);
    };
    _touchListener->onTouchMoved = [](Touch*, Event*) {};
    _touchListener->onTouchEnded = [](Touch*, Event*) {};
    _touchListener->onTouchCancelled = [](Touch*, Event*) {};
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener,
                                                                                          this);
}

void CommonView::onExit() {
    removeListener();
    Sprite::onExit();
}

void CommonView::removeListener() {
    lxui::stopListening(_touchListener);
}
