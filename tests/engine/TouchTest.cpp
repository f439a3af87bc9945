/*
 * Sends touches and custom events through the engine's event dispatcher and checks which listeners
 * are called, and in what order. A touch runs from BEGAN over MOVED to ENDED under one id, and a
 * listener whose began callback returns true claims it and hears the later phases. Recorder
 * listeners write one word per call into a shared list, which the tests compare with the expected
 * calls. Ids matter: a second BEGAN under an id that is still down cancels the first touch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Touch.h"
#include "engine/scene/Node.h"
#include "tests/engine/CoreTestSupport.h"

using namespace engine;
class TouchTest : public coretest::EngineTest {};
using Code = EventTouch::EventCode;

namespace {

// Listeners that write "<name>.<phase>" for every call they get.
struct Recorder {
    // Listeners keep a plain pointer to the Recorder, so it has to outlive the dispatches that
    // reach them.
    std::vector<std::string> calls;

    // Returns the listener unregistered, so a test can still swap a callback or pick the kind of
    // priority. claim is what onTouchBegan answers and decides whether the later phases arrive;
    // swallow has an effect only together with a claim.
    EventListenerTouchOneByOne* make(const std::string& name, bool claim, bool swallow) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        listener->onTouchBegan = [this, name, claim](Touch*, Event*) {
            calls.push_back(name + ".began");
            return claim;
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { calls.push_back(name + ".moved"); };
        listener->onTouchEnded = [this, name](Touch*, Event*) { calls.push_back(name + ".ended"); };
        listener->onTouchCancelled = [this, name](Touch*, Event*) { calls.push_back(name + ".cancelled"); };
        return listener;
    }
    // By default the listener claims without swallowing, so nodes behind it hear the same touch.
    void listenOn(Node* node, const std::string& name, bool claim = true, bool swallow = false) {
        node->getEventDispatcher()->addEventListenerWithSceneGraphPriority(make(name, claim, swallow), node);
    }
};

// z orders the children of one parent among themselves, a higher value being further in front.
Node* child(Node* parent, int z) {
    Node* node = Node::create();
    parent->addChild(node, z);
    return node;
}

EventDispatcher* dispatcher() {
    return Director::getInstance()->getEventDispatcher();
}

// Uses one id for both phases, so a claimed touch is let go again and the same id can serve the
// next tap.
void tap(int id = 0, Vec2 at = Vec2(10, 10)) {
    dispatcher()->dispatchTouch(Code::BEGAN, id, at);
    dispatcher()->dispatchTouch(Code::ENDED, id, at);
}

}  // namespace

TEST_F(TouchTest, FrontMostNodeIsAskedFirst) {
    Scene* scene = runScene();
    // Drawing order: a2 (z -1 under A), A, a1, B, b1; so the front-most order is the reverse.
    Node* A = child(scene, 0);
    Node* a1 = child(A, 0);
    Node* a2 = child(A, -1);
    Node* B = child(scene, 1);
    Node* b1 = child(B, 0);
    Recorder rec;
    // Registered in an order unrelated to the drawing order.
    rec.listenOn(a2, "a2", false);
    rec.listenOn(B, "B", false);
    rec.listenOn(A, "A", false);
    rec.listenOn(b1, "b1", false);
    rec.listenOn(a1, "a1", false);
    // Since all five decline, the question travels through the whole tree and the dispatch reports
    // false.
    EXPECT_FALSE(dispatcher()->dispatchTouch(Code::BEGAN, 0, Vec2(1, 1)));
    EXPECT_EQ(rec.calls,
              (std::vector<std::string>{"b1.began", "B.began", "a1.began", "A.began", "a2.began"}));

    // Reordering changes who is in front.
    rec.calls.clear();
    // B falls behind A with its subtree, so b1 still comes right before B. The z of a2 is also -1
    // but counts only among A's children.
    B->setLocalZOrder(-1);
    // Touch 0 was not ended here, so this one takes another id.
    dispatcher()->dispatchTouch(Code::BEGAN, 1, Vec2(1, 1));
    EXPECT_EQ(rec.calls,
              (std::vector<std::string>{"a1.began", "A.began", "a2.began", "b1.began", "B.began"}));
}

TEST_F(TouchTest, ClaimingAndSwallowing) {
    struct Case {
        const char* name;
        bool frontClaims, frontSwallows, backClaims;
        std::vector<std::string> expected;
        bool handled;
    };
    const std::vector<Case> cases = {
        {"swallowed claim stops at the front",
         true,
         true,
         true,
         {"front.began", "front.moved", "front.ended"},
         true},
        {"claim without swallowing is shared",
         true,
         false,
         true,
         {"front.began", "back.began", "front.moved", "back.moved", "front.ended", "back.ended"},
         true},
        {"declined touch passes on even when swallowing",
         false,
         true,
         true,
         {"front.began", "back.began", "back.moved", "back.ended"},
         true},
        {"nobody claims", false, false, false, {"front.began", "back.began"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* scene = runScene();
        Node* back = child(scene, 0);
        Node* front = child(scene, 1);
        Recorder rec;
        rec.listenOn(front, "front", c.frontClaims, c.frontSwallows);
        rec.listenOn(back, "back", c.backClaims, false);
        // One claim is enough for true: in the declined case the front says no, the back says yes,
        // and the touch counts as handled.
        EXPECT_EQ(dispatcher()->dispatchTouch(Code::BEGAN, 3, Vec2(5, 5)), c.handled);
        // The later phases go to claimers only, which is why a declining listener shows nothing
        // after its began.
        dispatcher()->dispatchTouch(Code::MOVED, 3, Vec2(6, 6));
        dispatcher()->dispatchTouch(Code::ENDED, 3, Vec2(7, 7));
        EXPECT_EQ(rec.calls, c.expected);
        EXPECT_EQ(dispatcher()->getActiveTouchCount(), 0u);
        // Resets the director while rec is still alive, because the listeners point to it.
        director()->reset();
    }
}

TEST_F(TouchTest, ListenersOfHiddenOrOffStageNodesAreSkipped) {
    Scene* scene = runScene();
    Node* parent = child(scene, 0);
    Node* leaf = child(parent, 0);
    // Without a parent it is off the stage, so its listener has to stay silent although nothing
    // hides it.
    Node* detached = Node::create();
    Node* shown = child(scene, -1);
    Recorder rec;
    rec.listenOn(leaf, "leaf");
    rec.listenOn(detached, "detached");
    rec.listenOn(shown, "shown");

    struct Case {
        const char* name;
        bool parentVisible, leafVisible;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"all visible", true, true, {"leaf.began", "shown.began", "leaf.ended", "shown.ended"}},
        {"invisible ancestor", false, true, {"shown.began", "shown.ended"}},
        {"invisible node", true, false, {"shown.began", "shown.ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.calls.clear();
        // Visibility counts along the whole path upwards: leaf is skipped when parent is hidden,
        // even with its own flag set.
        parent->setVisible(c.parentVisible);
        leaf->setVisible(c.leafVisible);
        tap();
        EXPECT_EQ(rec.calls, c.expected);
    }

    // Off the stage: removed without cleanup, then back.
    parent->setVisible(true);
    leaf->setVisible(true);
    // Keeps parent alive while no tree holds it; release() at the end gives this reference back.
    parent->retain();
    // Passing false keeps the listeners registered: leaf answers again below without being
    // registered anew.
    parent->removeFromParentAndCleanup(false);
    rec.calls.clear();
    tap();
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"shown.began", "shown.ended"}));
    scene->addChild(parent);
    rec.calls.clear();
    tap();
    EXPECT_EQ(rec.calls.front(), "leaf.began");
    parent->release();
}

// Negative priorities run before the scene graph and positive ones after it, lower numbers first:
// -20, -10, graph, 10. Registration follows another order, so the result has to come from sorting.
// Zero is turned down, and its listener shows up nowhere.
TEST_F(TouchTest, FixedPrioritiesSurroundTheSceneGraph) {
    Scene* scene = runScene();
    Node* node = child(scene, 0);
    Recorder rec;
    rec.listenOn(node, "graph", false);
    dispatcher()->addEventListenerWithFixedPriority(rec.make("late", false, false), 10);
    dispatcher()->addEventListenerWithFixedPriority(rec.make("early", false, false), -10);
    dispatcher()->addEventListenerWithFixedPriority(rec.make("earlier", false, false), -20);
    dispatcher()->addEventListenerWithFixedPriority(rec.make("zero", false, false), 0);  // refused
    dispatcher()->dispatchTouch(Code::BEGAN, 0, Vec2::ZERO);
    EXPECT_EQ(rec.calls,
              (std::vector<std::string>{"earlier.began", "early.began", "graph.began", "late.began"}));
}

TEST_F(TouchTest, RemovingListenersDuringDispatchIsSafe) {
    Scene* scene = runScene();
    Node* back = child(scene, 0);
    Node* front = child(scene, 1);
    Recorder rec;
    rec.listenOn(back, "back");
    auto* self = EventListenerTouchOneByOne::create();
    // Runs inside the dispatch and takes away its own listener as well as that of the node behind,
    // together with that node. The captures by reference hold because the test's locals outlive
    // both taps.
    self->onTouchBegan = [&](Touch*, Event*) {
        rec.calls.push_back("front.began");
        dispatcher()->removeEventListener(self);
        dispatcher()->removeEventListenersForTarget(back);
        back->removeFromParent();  // the node goes too
        return true;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(self, front);
    size_t before = dispatcher()->getListenerCount();
    tap();
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"front.began"}));
    EXPECT_EQ(dispatcher()->getListenerCount(), before - 2);
    // Lets the pool drop the removed node, so the second tap would expose a dispatcher that still
    // holds on to it.
    frame();
    tap();
    EXPECT_EQ(rec.calls.size(), 1u);
}

TEST_F(TouchTest, ListenersAddedDuringDispatchWaitForTheNextTouch) {
    Scene* scene = runScene();
    Node* node = child(scene, 0);
    Recorder rec;
    auto* first = EventListenerTouchOneByOne::create();
    first->onTouchBegan = [&](Touch*, Event*) {
        rec.calls.push_back("first.began");
        // The new listener sits on the same node and first declines, so only the rule for late
        // listeners keeps it from being asked within this touch.
        rec.listenOn(node, "added", false);
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(first, node);
    dispatcher()->dispatchTouch(Code::BEGAN, 0, Vec2::ZERO);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"first.began"}));
    // Left in place, first would add yet another listener during the next touch.
    dispatcher()->removeEventListener(first);
    dispatcher()->dispatchTouch(Code::BEGAN, 1, Vec2::ZERO);
    EXPECT_EQ(rec.calls.back(), "added.began");
}

TEST_F(TouchTest, DestroyedNodesTakeTheirListenersAlong) {
    Scene* scene = runScene();
    size_t before = dispatcher()->getListenerCount();
    Node* node = child(scene, 0);
    Recorder rec;
    rec.listenOn(node, "n");
    EXPECT_EQ(dispatcher()->getListenerCount(), before + 1);
    node->removeFromParent();
    frame();  // the pool lets the node go
    EXPECT_EQ(dispatcher()->getListenerCount(), before);
    tap();
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(TouchTest, TouchLocationsAndOddSequences) {
    Scene* scene = runScene();
    Node* node = child(scene, 0);
    // With the node at (100, 100), a touch at (115, 130) lies at (15, 30) in its space. The delta
    // is counted from the previous location, (110, 120), and gives (5, 10).
    node->setPosition(100, 100);
    std::vector<Vec2> local;
    std::vector<Vec2> deltas;
    Recorder rec;
    auto* listener = rec.make("n", true, true);
    // Replaces the recording callback, so moves land in local and deltas and leave no word in
    // rec.calls.
    listener->onTouchMoved = [&](Touch* touch, Event* event) {
        EXPECT_EQ(event->getCurrentTarget(), node);
        local.push_back(node->convertTouchToNodeSpace(touch));
        deltas.push_back(touch->getDelta());
        EXPECT_EQ(touch->getStartLocation(), Vec2(110, 120));
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);

    EXPECT_FALSE(dispatcher()->dispatchTouch(Code::MOVED, 9, Vec2(1, 1))) << "unknown touch";
    EXPECT_FALSE(dispatcher()->dispatchTouch(Code::ENDED, 9, Vec2(1, 1)));
    dispatcher()->dispatchTouch(Code::BEGAN, 1, Vec2(110, 120));
    dispatcher()->dispatchTouch(Code::MOVED, 1, Vec2(115, 130));
    EXPECT_EQ(local, (std::vector<Vec2>{Vec2(15, 30)}));
    EXPECT_EQ(deltas, (std::vector<Vec2>{Vec2(5, 10)}));

    // The same id going down again cancels the touch that was still down.
    dispatcher()->dispatchTouch(Code::BEGAN, 1, Vec2(110, 120));
    // The cancel comes before the new began, so the listener has closed the old touch when the id
    // starts over.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"n.began", "n.cancelled", "n.began"}));
    EXPECT_EQ(dispatcher()->getActiveTouchCount(), 1u);

    dispatcher()->setEnabled(false);
    EXPECT_FALSE(dispatcher()->dispatchTouch(Code::ENDED, 1, Vec2(110, 120)));
    EXPECT_EQ(dispatcher()->getActiveTouchCount(), 0u) << "an ended touch is let go even while disabled";
}

TEST_F(TouchTest, AHandlerMayEndTheTouchItIsHandling) {
    Scene* scene = runScene();
    Node* node = child(scene, 0);
    Recorder rec;
    auto* listener = rec.make("n", true, true);
    // Ends the touch from within its own began, before the claim has been returned. That is why no
    // ended call follows, while the claim still makes the outer dispatch report true.
    listener->onTouchBegan = [&](Touch* touch, Event*) {
        rec.calls.push_back("n.began");
        dispatcher()->dispatchTouch(Code::ENDED, touch->getID(), touch->getLocation());
        return touch->getID() == 4;  // the touch is still readable after it ended
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    EXPECT_TRUE(dispatcher()->dispatchTouch(Code::BEGAN, 4, Vec2(1, 1)));
    EXPECT_EQ(dispatcher()->getActiveTouchCount(), 0u);
    dispatcher()->dispatchTouch(Code::ENDED, 4, Vec2(1, 1));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"n.began"}));
}

TEST_F(TouchTest, CustomEventsReachTheirNamedListeners) {
    std::vector<std::string> got;
    // The event carries just the address, which the listener casts back to int*, so payload has to
    // live through the dispatch.
    int payload = 7;
    EventListenerCustom* background = dispatcher()->addCustomEventListener("background", [&](EventCustom* e) {
        got.push_back(e->getEventName() + ":" + std::to_string(*static_cast<int*>(e->getUserData())));
    });
    ASSERT_NE(background, nullptr);
    dispatcher()->addCustomEventListener("foreground", [&](EventCustom*) { got.push_back("foreground"); });
    dispatcher()->dispatchCustomEvent("background", &payload);
    dispatcher()->dispatchCustomEvent("nobody listens");
    EXPECT_EQ(got, (std::vector<std::string>{"background:7"}));
    // Removes by name and leaves "foreground" in place; of the next two dispatches just the second
    // adds a word.
    dispatcher()->removeCustomEventListeners("background");
    dispatcher()->dispatchCustomEvent("background", &payload);
    dispatcher()->dispatchCustomEvent("foreground");
    EXPECT_EQ(got, (std::vector<std::string>{"background:7", "foreground"}));
}
