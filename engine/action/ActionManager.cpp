/*
 * Keeps the running actions grouped by node and steps them once per update. addAction puts an
 * action into a slot of the node's element, which _elements owns and _byTarget finds by node.
 * Removals, and update when an action is done, go through takeAt, which leaves an empty slot and
 * parks the action in _taken. compactNow then drops empty slots and elements, but waits while
 * _updating is set, so indexes stay valid during the walk.
 */
#include "engine/action/ActionManager.h"

#include <utility>

#include "engine/action/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    removeAllActions();
}

// Compares the pointer only and does not read the node, so a null or unknown target gives nullptr.
ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = _byTarget.find(target);
    return it == _byTarget.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* element = find(target);
    if (!element) {
        auto fresh = std::make_unique<Element>();
        fresh->target = target;
        element = fresh.get();
        _elements.push_back(std::move(fresh));
        _byTarget[target] = element;
    }
    bool hasLiveActions = false;
    for (const auto& slot : element->actions) {
        if (slot.get() == action) {
            logLine("ActionManager: the action already runs on this node");
            return;
        }
        hasLiveActions = hasLiveActions || slot;
    }
    // During update an element may hold nothing but empty slots, since compaction waits. Such a
    // node counts as having no actions, so the new paused value replaces the old one.
    if (!hasLiveActions) element->paused = paused;
    element->actions.emplace_back(action);
    action->startWithTarget(target);
}

void ActionManager::takeAt(Element* element, size_t index) {
    // The slot is cleared before stop runs, so code called from stop no longer finds this action
    // and cannot take it twice.
    RefPtr<Action> action = std::move(element->actions[index]);
    element->actions[index] = nullptr;
    _hasEmptySlots = true;
    // Stopped, so that a sequence in the middle of its update runs nothing more.
    if (action->getTarget()) action->stop();
    _taken.push_back(std::move(action));
}

void ActionManager::takeActions(Element* element, int tag, bool allWithTag) {
    for (size_t i = 0; i < element->actions.size(); ++i) {
        Action* action = element->actions[i];
        if (!action || (tag != Action::INVALID_TAG && action->getTag() != tag)) continue;
        takeAt(element, i);
        if (!allWithTag) return;
    }
}

void ActionManager::removeAllActions() {
    for (size_t i = 0; i < _elements.size(); ++i) takeActions(_elements[i].get(), Action::INVALID_TAG, true);
    compactNow();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* element = find(target);
    if (!element) return;
    takeActions(element, Action::INVALID_TAG, true);
    compactNow();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* element = find(action->getOriginalTarget());
    if (!element) return;
    for (size_t i = 0; i < element->actions.size(); ++i) {
        if (element->actions[i].get() == action) {
            takeAt(element, i);
            break;
        }
    }
    compactNow();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* element = find(target);
    // INVALID_TAG matches any action in takeActions, so it is turned away here instead of removing
    // whichever action comes first.
    if (!element || tag == Action::INVALID_TAG) return;
    takeActions(element, tag, false);
    compactNow();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Element* element = find(target);
    if (!element || tag == Action::INVALID_TAG) return;
    takeActions(element, tag, true);
    compactNow();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* element = find(target);
    if (!element || tag == Action::INVALID_TAG) return nullptr;
    for (const auto& action : element->actions) {
        if (action && action->getTag() == tag) return action;
    }
    return nullptr;
}

ssize_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* element = find(target);
    if (!element) return 0;
    ssize_t count = 0;
    // Empty slots are skipped: three slots with one action taken count as 2, even in the middle of
    // an update. Paused actions count too.
    for (const auto& action : element->actions) count += action ? 1 : 0;
    return count;
}

ssize_t ActionManager::getNumberOfRunningActions() const {
    ssize_t count = 0;
    for (const auto& element : _elements) count += getNumberOfRunningActionsInTarget(element->target);
    return count;
}

bool ActionManager::hasActiveActions() const {
    for (const auto& element : _elements) {
        if (element->paused) continue;
        for (const auto& action : element->actions) {
            if (action) return true;
        }
    }
    return false;
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* element = find(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* element = find(target)) element->paused = false;
}

Vector<Node*> ActionManager::pauseAllRunningActions() {
    Vector<Node*> paused;
    for (const auto& element : _elements) {
        // Targets already paused are left out, so resumeTargets on the result wakes only those
        // this call paused.
        if (element->paused || getNumberOfRunningActionsInTarget(element->target) == 0) continue;
        element->paused = true;
        paused.pushBack(element->target.get());
    }
    return paused;
}

void ActionManager::resumeTargets(const Vector<Node*>& targets) {
    for (Node* target : targets) resumeTarget(target);
}

void ActionManager::update(float dt) {
    if (_updating) return;
    _updating = true;
    // Elements and slots are visited by index: callbacks may append to either list. Nothing taken off
    // meanwhile is let go before the end, so the action in hand stays alive through its own step.
    const size_t elementCount = _elements.size();
    // A node that gets its first action during the walk lies past elementCount and waits for the
    // next update.
    for (size_t e = 0; e < elementCount; ++e) {
        Element* element = _elements[e].get();
        // With two slots here, an action added to this node by the first one's step lands at index
        // 2 and waits for the next update. A step that pauses the node ends the walk before the
        // next slot.
        const size_t actionCount = element->actions.size();
        for (size_t i = 0; i < actionCount && !element->paused; ++i) {
            Action* action = element->actions[i].get();
            if (!action) continue;
            action->step(dt);
            // The step may have removed its own action, which leaves the slot null; taking it
            // again would call through an empty pointer.
            if (element->actions[i].get() == action && action->isDone()) takeAt(element, i);
        }
    }
    _updating = false;
    compactNow();
}

void ActionManager::compactNow() {
    if (_updating) return;
    // Releasing a node or an action can run destructors that call back in, so that happens once the lists
    // are consistent: the nodes first, then the actions.
    std::vector<RefPtr<Action>> taken;
    // Swapped into a local, so calls arriving from destructors fill a fresh _taken. Locals are
    // destroyed in reverse order, so released, declared after taken, goes first.
    taken.swap(_taken);
    std::vector<RefPtr<Node>> released;
    if (std::exchange(_hasEmptySlots, false)) {
        for (auto& element : _elements) {
            std::erase_if(element->actions, [](const RefPtr<Action>& action) { return !action; });
            if (!element->actions.empty()) continue;
            // The map entry goes while target still holds the pointer; after the move below there
            // is no key left to erase by.
            _byTarget.erase(element->target.get());
            released.push_back(std::move(element->target));
            element.reset();
        }
        std::erase_if(_elements, [](const std::unique_ptr<Element>& element) { return !element; });
    }
}

}  // namespace engine
