#pragma once

#include <sys/types.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Vector.h"

namespace engine {

class Action;
class Node;

// Steps the running actions once a frame (the Director calls update after the scheduler). A node is retained
// while it has actions and released when its last one is done or removed. Actions and their callbacks may
// add or remove any actions, and remove their own node, while update runs: removed actions are not stepped
// again, and actions added meanwhile take their first step in the next frame. Every action is stopped when it
// ends or is removed.
class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    // Starts the action on the target. paused only applies when the target has no actions yet; otherwise the
    // target keeps its paused state.
    void addAction(Action* action, Node* target, bool paused);

    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);

    Action* getActionByTag(int tag, const Node* target) const;
    ssize_t getNumberOfRunningActionsInTarget(const Node* target) const;
    ssize_t getNumberOfRunningActions() const;
    // True while an action of a target that is not paused runs: the next frame will differ.
    bool hasActiveActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    // Pauses every target that has actions and returns them, for resumeTargets.
    Vector<Node*> pauseAllRunningActions();
    void resumeTargets(const Vector<Node*>& targets);

    void update(float dt);

private:
    struct Element {
        RefPtr<Node> target;
        std::vector<RefPtr<Action>> actions;  // empty slots are removed actions waiting for the end of update
        bool paused = false;
    };

    Element* find(const Node* target) const;
    // Takes actions out of their slots (any tag for INVALID_TAG) into _taken.
    void takeActions(Element* element, int tag, bool allWithTag);
    void takeAt(Element* element, size_t index);
    // Drops empty slots and targets without actions, and lets the taken actions go; waits for the end of
    // update when called inside it, so that no action stepping now is destroyed under its own step.
    void compactNow();

    std::vector<std::unique_ptr<Element>> _elements;  // in the order targets got their first action
    std::unordered_map<const Node*, Element*> _byTarget;
    // Let go once the lists are consistent again, because an action's destructor may call back in.
    std::vector<RefPtr<Action>> _taken;
    bool _hasEmptySlots = false;
    bool _updating = false;
};

}  // namespace engine
