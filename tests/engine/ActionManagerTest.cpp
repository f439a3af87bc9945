/*
 * Checks how the action manager treats nodes that are removed, paused, taken off stage or freed
 * while their actions run. The fixture resets the shared director before and after each test and
 * puts an empty scene on it; frame() then moves time on by exactly the seconds given, so expected
 * positions are plain fractions of a move. Some tests go through the node's own runAction, others
 * hand actions straight to the manager to see what it does with a node that has no parent.
 * Lifetimes are observed through Probe, whose flag can still be read after the node is gone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/action/Actions.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// A node that tells when it is destroyed.
class Probe : public Node {
public:
    // The flag is written from the destructor, so it must outlive the node. The caller gets no
    // reference of its own: unless a parent or the manager takes the node, it goes when the pool
    // is emptied.
    static Probe* create(bool* destroyed) {
        Probe* probe = new Probe();
        probe->init();
        probe->_destroyed = destroyed;
        probe->autorelease();
        return probe;
    }
    ~Probe() override {
        if (_destroyed) *_destroyed = true;
    }

private:
    bool* _destroyed = nullptr;
};

// A running scene on the director's virtual clock; every frame steps the director's action manager.
class ActionManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        _scene = Scene::create();
        Director::getInstance()->runWithScene(_scene);
        // One frame lets the director take up the scene, as the next line checks, before a test
        // begins to measure time.
        frame(Director::kFrameSeconds);
        ASSERT_EQ(Director::getInstance()->getRunningScene(), _scene);
    }
    void TearDown() override { Director::getInstance()->reset(); }

    // The scene holds the returned node. A test that removes it and goes on using it must first
    // take a reference itself.
    Node* addNode() {
        Node* node = Node::create();
        _scene->addChild(node);
        return node;
    }
    static void frame(float dt) { Director::getInstance()->mainLoop(dt); }
    static ActionManager* manager() { return Director::getInstance()->getActionManager(); }

    // Not retained here; the director keeps it alive until the next reset.
    Scene* _scene = nullptr;
};

}  // namespace

TEST_F(ActionManagerTest, CleanupStopsTheActionsOfTheNodeAndItsChildren) {
    Node* parent = addNode();
    Node* child = Node::create();
    parent->addChild(child);
    for (Node* node : {parent, child}) {
        node->runAction(RepeatForever::create(RotateBy::create(1, 90)));
        node->runAction(MoveBy::create(1, {100, 0}));
    }
    frame(0.5f);
    EXPECT_EQ(child->getNumberOfRunningActions(), 2);
    // Removal drops the parent's hold on them, and both nodes are still read below.
    RefPtr<Node> keepParent(parent), keepChild(child);
    parent->removeFromParentAndCleanup(true);
    EXPECT_EQ(parent->getNumberOfRunningActions(), 0);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0);
    frame(0.5f);
    // Half of the 100 move and half of the 90 degree turn were done before the removal. Had the
    // actions gone on, another half second would have given 100 and 90.
    EXPECT_EQ(child->getPositionX(), 50.0f);
    EXPECT_EQ(child->getRotation(), 45.0f);
    EXPECT_EQ(parent->getPositionX(), 50.0f);
}

TEST_F(ActionManagerTest, ActionsWaitWhileTheirNodeIsOffStage) {
    Node* node = addNode();
    // Keeps the node alive while it has no parent; the release at the end of the test is its
    // counterpart.
    node->retain();
    node->runAction(MoveBy::create(1, {60, 0}));
    frame(0.5f);
    EXPECT_EQ(node->getPositionX(), 30.0f);
    // Without cleanup the action stays with the node but gets no time: the count remains 1 and the
    // position 30. Back on stage it runs its second half, 30 + 30 = 60, and ends.
    node->removeFromParentAndCleanup(false);
    frame(0.5f);
    EXPECT_EQ(node->getPositionX(), 30.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    _scene->addChild(node);
    frame(0.5f);
    EXPECT_EQ(node->getPositionX(), 60.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);

    Node* waiting = Node::create();  // runs only once it enters
    waiting->runAction(MoveTo::create(0.5f, {9, 9}));
    // Twice the length of the move, yet nothing happens before the node enters. With no parent and
    // no reference taken here, it is its pending action that keeps the node alive over this frame.
    frame(1.0f);
    EXPECT_EQ(waiting->getPositionX(), 0.0f);
    _scene->addChild(waiting);
    frame(1.0f);
    EXPECT_EQ(waiting->getPosition(), Vec2(9, 9));
    node->release();
}

TEST_F(ActionManagerTest, ANodeRemovedByItsOwnSequenceRunsNothingMoreAndIsFreed) {
    struct Case {
        const char* name;
        std::function<FiniteTimeAction*(Node*)> removal;
    } cases[] = {
        {"callback with cleanup",
         [](Node* node) { return CallFunc::create([node] { node->removeFromParentAndCleanup(true); }); }},
        {"RemoveSelf", [](Node*) { return RemoveSelf::create(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool destroyed = false;
        int later = 0;
        // Do not use this pointer after the frame below, which frees the node; the checks ask the
        // flag, the scene and the manager instead.
        Probe* node = Probe::create(&destroyed);
        _scene->addChild(node);
        node->runAction(Sequence::create(MoveBy::create(0.1f, {5, 0}), c.removal(node),
                                         CallFunc::create([&later] { ++later; }),
                                         MoveBy::create(0.1f, {5, 0}), nullptr));
        // A second action that would not end by itself, so the final count of 0 shows that the
        // removal took the node's other actions too.
        node->runAction(RepeatForever::create(RotateBy::create(1, 10)));
        frame(1.0f);  // one long frame reaches the removal and everything after it
        EXPECT_EQ(later, 0);
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(_scene->getChildrenCount(), 0);
        EXPECT_EQ(manager()->getNumberOfRunningActions(), 0);
    }
}

TEST_F(ActionManagerTest, CallbacksMayAddAndRemoveActionsWhileTheyRun) {
    Node* a = addNode();
    Node* b = addNode();
    Node* c = addNode();
    // The callback belongs to the node added first, so it runs before the other nodes are stepped
    // and its changes show within the same frame.
    a->runAction(CallFunc::create([a, b, c] {
        b->stopActionByTag(7);                     // not stepped again, not even this frame
        c->runAction(MoveBy::create(1, {60, 0}));  // first step next frame
        a->runAction(MoveBy::create(1, {0, 60}));
        a->stopAllActions();  // takes the rotation below too
        a->runAction(MoveBy::create(1, {0, 60}));
    }));
    a->runAction(RotateBy::create(1, 90));
    Action* tagged = MoveBy::create(1, {100, 0});
    tagged->setTag(7);
    b->runAction(tagged);
    b->runAction(MoveBy::create(1, {0, 40}));  // behind the removed one, still stepped

    frame(0.5f);
    EXPECT_EQ(a->getRotation(), 0.0f);
    EXPECT_EQ(b->getPositionX(), 0.0f);
    EXPECT_EQ(b->getPositionY(), 20.0f);
    EXPECT_EQ(b->getNumberOfRunningActions(), 1);
    EXPECT_EQ(c->getPositionX(), 0.0f);
    // Of all that was started on this node just the last move is left: the callback is done, and
    // the rotation and the first move went with stopAllActions.
    EXPECT_EQ(a->getNumberOfRunningActions(), 1);

    frame(0.5f);
    EXPECT_EQ(c->getPositionX(), 30.0f);
    // Half of one 60 move. Had the first move survived as well, the two would add up to 60.
    EXPECT_EQ(a->getPositionY(), 30.0f);
}

TEST_F(ActionManagerTest, NodesAreRetainedWhileTheyHaveActions) {
    bool destroyed = false;
    Probe* node = Probe::create(&destroyed);  // on no stage: only the pool and then the manager hold it
    // The last argument says the target is not paused, so the actions run although the node has
    // not entered a scene.
    manager()->addAction(Sequence::create(DelayTime::create(0.5f), MoveBy::create(0.5f, {1, 0}), nullptr),
                         node, false);
    manager()->addAction(DelayTime::create(0.25f), node, false);
    frame(0.1f);
    EXPECT_FALSE(destroyed);
    // One reference for two actions: the manager holds a target once, not once per action.
    EXPECT_EQ(node->getReferenceCount(), 1u);
    // At 0.6 s the 0.25 s delay is over and the sequence goes on. At 1.1 s the sequence, 1.0 s
    // long, is over too, and the node goes with its last action.
    frame(0.5f);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 1);
    frame(0.5f);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 0);

    bool dropped = false;
    Probe* other = Probe::create(&dropped);
    manager()->addAction(RepeatForever::create(RotateBy::create(1, 1)), other, false);
    frame(0.1f);
    EXPECT_FALSE(dropped);
    // The flag is set by this call itself, with no further frame in between.
    manager()->removeAllActions();
    EXPECT_TRUE(dropped);
}

TEST_F(ActionManagerTest, PauseResumeAndLookups) {
    Node* node = addNode();
    Node* other = addNode();
    Action* move = MoveBy::create(1, {60, 0});
    move->setTag(1);
    Action* spin = RotateBy::create(1, 60);
    spin->setTag(2);
    Action* fade = FadeOut::create(1);
    // The same tag as the rotation, on purpose: a lookup returns the one added first, while
    // removal by tag takes both, 3 - 2 = 1.
    fade->setTag(2);
    node->runAction(move);
    node->runAction(spin);
    node->runAction(fade);
    other->runAction(MoveBy::create(1, {60, 0}));

    EXPECT_EQ(manager()->getActionByTag(1, node), move);
    EXPECT_EQ(manager()->getActionByTag(2, node), spin);
    EXPECT_EQ(manager()->getActionByTag(3, node), nullptr);
    EXPECT_EQ(manager()->getActionByTag(1, other), nullptr);
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 3);

    manager()->pauseTarget(node);
    frame(0.5f);
    EXPECT_EQ(node->getPositionX(), 0.0f);
    EXPECT_EQ(other->getPositionX(), 30.0f);
    manager()->resumeTarget(node);

    // The returned list is what resumeTargets needs later. Both nodes are in it, since the first
    // was resumed just before.
    Vector<Node*> paused = manager()->pauseAllRunningActions();
    EXPECT_EQ(paused.size(), 2u);
    frame(0.5f);
    EXPECT_EQ(other->getPositionX(), 30.0f);
    manager()->resumeTargets(paused);

    manager()->removeAllActionsByTag(2, node);
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 1);
    manager()->removeAction(move);
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 0);
    // The first node lost its actions before a single step reached them, so it is unchanged. The
    // other one, paused at 30, finishes at 60.
    frame(0.5f);
    EXPECT_EQ(node->getPositionX(), 0.0f);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(other->getPositionX(), 60.0f);

    manager()->addAction(nullptr, node, false);  // nothing to run: ignored
    manager()->addAction(MoveBy::create(1, {1, 1}), nullptr, false);
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 0);
}
