/*
 * Exercises scene-tree nodes: drawing order, coordinate conversion, lifecycle events, timers and
 * actions across removal, lookup, refused additions, and the opacity and colour cascade. Where
 * drawing or time matters, a test takes a scene from runScene(), attaches a small subtree, steps
 * it with frame() or director()->advance(), then reads the headless renderer's record, the journal
 * or its own counters. Tests of plain tree state work on detached nodes. Marker leaves a trace in
 * the record when drawn, while Forwarding reroutes some child operations to another node.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/action/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "tests/engine/CoreTestSupport.h"

using namespace engine;
class NodeTest : public coretest::EngineTest {};
using coretest::Journaling;

namespace {

std::vector<int> tagsInDrawOrder(HeadlessRenderer* renderer) {
    std::vector<int> tags;
    for (const Node* node : renderer->getDrawnNodes()) tags.push_back(node->getTag());
    return tags;
}

// A node that draws one flat quad so the headless record shows when it was visited.
class Marker : public Node {
public:
    static Marker* create(int tag) {
        auto* m = new Marker();
        m->init();
        m->setTag(tag);
        m->setContentSize(Size(1, 1));
        return static_cast<Marker*>(m->autorelease());
    }
    // The four corners collapse onto the node's transformed origin, since the tests look at the
    // order of the record and not at shapes. Setting quad.node is what lets the record name this
    // marker.
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t) override {
        QuadCommand quad;
        quad.node = this;
        for (auto& v : quad.vertices) v.position = transform.apply(Vec2::ZERO);
        renderer->drawQuad(quad);
    }
};

// A container that sends removeChild to another node, as layers that keep their content under a root do.
class Forwarding : public Node {
public:
    static Forwarding* create(Node* elsewhere) {
        auto* f = new Forwarding();
        f->init();
        f->_elsewhere = elsewhere;
        return static_cast<Forwarding*>(f->autorelease());
    }
    // addChild() is not overridden, so a child added here has this node as its parent, while
    // removal, sorting and getChildren() go to _elsewhere. Code that reaches the children through
    // these virtual methods sees the other node's list, which the two forwarding tests build on.
    void removeChild(Node* child, bool cleanup) override { _elsewhere->removeChild(child, cleanup); }
    void sortAllChildren() override { _elsewhere->sortAllChildren(); }
    Vector<Node*>& getChildren() override { return _elsewhere->getChildren(); }

private:
    // Held without retain(), so the target must outlive the calls forwarded to it.
    Node* _elsewhere = nullptr;
};

}  // namespace

// Children with negative z are drawn before their parent, the rest after it, and equal z keeps the
// order of arrival. In the second case, z values 2, 1, 2, 1 for tags 1 to 4 give the parent's 0,
// then 2 and 4, then 1 and 3.
TEST_F(NodeTest, ChildrenDrawByZWithEqualZInInsertionOrder) {
    struct Step {
        int tag;
        int z;
    };
    struct Case {
        const char* name;
        std::vector<Step> adds;
        // Applied in turn after the adds. A reorder counts as a fresh arrival even when z is
        // unchanged, so giving tag 1 its old z of 0 puts it after 2 and 3.
        std::vector<std::pair<int, int>> reorders;  // tag, new z
        std::vector<int> expected;                  // tags in drawing order; 0 is the parent
    };
    const std::vector<Case> cases = {
        {"equal z keeps insertion order", {{1, 0}, {2, 0}, {3, 0}}, {}, {0, 1, 2, 3}},
        {"lower z first, ties by insertion", {{1, 2}, {2, 1}, {3, 2}, {4, 1}}, {}, {0, 2, 4, 1, 3}},
        {"negative z before the parent", {{1, 0}, {2, -1}, {3, -1}}, {}, {2, 3, 0, 1}},
        {"reorder to the same z moves to the end", {{1, 0}, {2, 0}, {3, 0}}, {{1, 0}}, {0, 2, 3, 1}},
        {"reorder below zero", {{1, 0}, {2, 0}}, {{2, -5}}, {2, 0, 1}},
    };
    Scene* scene = runScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Marker* parent = Marker::create(0);
        for (const Step& s : c.adds) parent->addChild(Marker::create(s.tag), s.z);
        for (auto [tag, z] : c.reorders) parent->reorderChild(parent->getChildByTag(tag), z);
        scene->addChild(parent);
        frame();
        EXPECT_EQ(tagsInDrawOrder(headless()), c.expected);
        // The cases share one scene, so a parent left in it would add its tags to the next record.
        parent->removeFromParent();
    }
}

TEST_F(NodeTest, SetLocalZOrderOnAChildReordersItsParent) {
    Scene* scene = runScene();
    Marker* parent = Marker::create(0);
    Marker* a = Marker::create(1);
    Marker* b = Marker::create(2);
    parent->addChild(a, 3);
    parent->addChild(b, 5);
    scene->addChild(parent);
    a->setLocalZOrder(9);
    frame();
    EXPECT_EQ(tagsInDrawOrder(headless()), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(a->getLocalZOrder(), 9);
}

// A point passes through scale, rotation and position at each level, and positive angles turn
// clockwise. For the scaled and turned parent, local (4, 0) halves to (2, 0), the child's position
// makes it (12, 0), the parent's scale (24, 0), its quarter turn (0, -24) and its position (100,
// 76).
TEST_F(NodeTest, TransformsUnderScaledAndRotatedParents) {
    struct Case {
        const char* name;
        Vec2 parentPos;
        float parentScaleX, parentScaleY, parentRotation;
        Vec2 childPos;
        float childScale, childRotation;
        Vec2 local;     // point in the child's node space
        Vec2 expected;  // the same point in the world
    };
    // Parents have content size 100 x 50 and anchor (0, 0); children have no content, so anchors do not move.
    const std::vector<Case> cases = {
        {"plain offsets add", {10, 20}, 1, 1, 0, {5, 5}, 1, 0, {1, 2}, {16, 27}},
        {"scaled parent scales child offsets", {10, 20}, 2, 3, 0, {5, 5}, 1, 0, {1, 1}, {22, 38}},
        {"parent turned 90 clockwise", {100, 50}, 1, 1, 90, {10, 0}, 1, 0, {0, 0}, {100, 40}},
        {"both turned 90 add up to 180", {0, 0}, 1, 1, 90, {0, 0}, 1, 90, {1, 0}, {-1, 0}},
        {"scaled and turned parent, scaled child", {100, 100}, 2, 2, 90, {10, 0}, 0.5f, 0, {4, 0}, {100, 76}},
        {"mirrored parent", {50, 0}, -1, 1, 0, {10, 10}, 1, 0, {1, 0}, {39, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = Node::create();
        parent->setContentSize(Size(100, 50));
        parent->setPosition(c.parentPos);
        parent->setScale(c.parentScaleX, c.parentScaleY);
        parent->setRotation(c.parentRotation);
        Node* child = Node::create();
        child->setPosition(c.childPos);
        child->setScale(c.childScale);
        child->setRotation(c.childRotation);
        parent->addChild(child);

        Vec2 world = child->convertToWorldSpace(c.local);
        EXPECT_NEAR(world.x, c.expected.x, 1e-3);
        EXPECT_NEAR(world.y, c.expected.y, 1e-3);
        // The way back needs an invertible transform, so a new case must keep its scales non-zero.
        Vec2 back = child->convertToNodeSpace(world);
        EXPECT_NEAR(back.x, c.local.x, 1e-3);
        EXPECT_NEAR(back.y, c.local.y, 1e-3);
    }
}

TEST_F(NodeTest, AnchorPointsBoundingBoxAndArForms) {
    Node* node = Node::create();
    node->setContentSize(Size(40, 20));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(100, 100);
    node->setScale(2);
    // Scale 2 turns 40 x 20 into 80 x 40, and the centred anchor sits at (100, 100), so the corner
    // is at (100 - 40, 100 - 20).
    EXPECT_EQ(node->getBoundingBox(), Rect(60, 80, 80, 40));
    // The AR forms measure from the anchor, so their zero maps to (100, 100), while the plain form
    // measures from the bottom-left corner at (60, 80).
    EXPECT_TRUE(node->convertToWorldSpaceAR(Vec2::ZERO).fuzzyEquals(Vec2(100, 100), 1e-4f));
    EXPECT_TRUE(node->convertToNodeSpaceAR(Vec2(100, 100)).fuzzyEquals(Vec2::ZERO, 1e-4f));
    EXPECT_TRUE(node->convertToNodeSpace(Vec2(60, 80)).fuzzyEquals(Vec2::ZERO, 1e-4f));

    // Layers place their bottom-left corner at the position whatever the anchor.
    Layer* layer = Layer::create();
    layer->setContentSize(Size(40, 20));
    layer->setPosition(10, 10);
    EXPECT_EQ(layer->getBoundingBox(), Rect(10, 10, 40, 20));
    node->setRotation(90);
    Rect turned = node->getBoundingBox();
    EXPECT_NEAR(turned.size.width, 40, 1e-3);
    EXPECT_NEAR(turned.size.height, 80, 1e-3);
}

// Each phase passes through the whole subtree, parent before child, before the next phase starts.
// The nodes write to one shared journal, so a single comparison checks both which events fired and
// their order.
TEST_F(NodeTest, LifecycleFollowsTheRunningTree) {
    Scene* scene = runScene();
    auto* parent = Journaling<Node>::create("p", &journal);
    auto* child = Journaling<Node>::create("c", &journal);
    parent->addChild(child);
    EXPECT_TRUE(journal.empty()) << "nothing runs off the stage";
    EXPECT_FALSE(child->isRunning());

    scene->addChild(parent);
    EXPECT_EQ(journal, (std::vector<std::string>{"p.enter", "c.enter", "p.enterDone", "c.enterDone"}));
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(child->isRunning());

    journal.clear();
    // Removal drops the tree's reference, and the checks below still read the parent and the child
    // it holds, so the test keeps a reference of its own until release().
    parent->retain();
    parent->removeFromParentAndCleanup(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"p.exitStart", "c.exitStart", "p.exit", "c.exit",
                                                 "p.cleanup", "c.cleanup"}));
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(parent->getParent(), nullptr);
    parent->release();
}

TEST_F(NodeTest, CleanupStopsActionsAndTimersRecursively) {
    Scene* scene = runScene();
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    int ticks = 0;
    for (Node* n : {parent, child}) {
        // The move lasts 5 seconds so that it is still under way at the later checks. The timer
        // has no interval and fires once a frame, so one frame gives two ticks for two nodes.
        n->runAction(MoveBy::create(5, Vec2(100, 0)));
        n->schedule([&ticks](float) { ++ticks; }, "tick");
    }
    frame();
    EXPECT_EQ(ticks, 2);
    ASSERT_EQ(child->getNumberOfRunningActions(), 1);

    parent->retain();
    parent->removeFromParentAndCleanup(true);
    for (Node* n : {parent, child}) {
        EXPECT_EQ(n->getNumberOfRunningActions(), 0);
        EXPECT_FALSE(n->isScheduled("tick"));
    }
    Vec2 where = child->getPosition();
    // Returning to the stage for half a second tells stopped from paused: paused work would
    // resume, moving the child and raising ticks above 2.
    scene->addChild(parent);
    director()->advance(0.5f);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(child->getPosition(), where);
    parent->release();
}

TEST_F(NodeTest, RemovedWithoutCleanupPausesAndResumesOnReturn) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    int ticks = 0;
    node->schedule([&ticks](float) { ++ticks; }, "tick");
    node->runAction(MoveBy::create(1, Vec2(60, 0)));
    frame();
    EXPECT_EQ(ticks, 1);

    node->retain();
    // Passing false suspends the timer and the action but keeps them, so time spent off the stage
    // changes neither ticks nor position.
    node->removeFromParentAndCleanup(false);
    Vec2 where = node->getPosition();
    director()->advance(0.25f);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(node->getPosition(), where);

    scene->addChild(node);
    director()->advance(0.25f);
    // advance() steps 60 frames a second, so 0.25 seconds adds 15 ticks to the 1 from before.
    EXPECT_EQ(ticks, 16);
    EXPECT_GT(node->getPositionX(), where.x);
    node->release();
}

TEST_F(NodeTest, TimersOfANodeOffTheStageWaitUntilItEnters) {
    Scene* scene = runScene();
    Node* node = Node::create();
    node->retain();
    int ticks = 0;
    node->schedule([&ticks](float) { ++ticks; }, 0.1f, "tick");
    director()->advance(1);
    EXPECT_EQ(ticks, 0);
    scene->addChild(node);
    director()->advance(1);
    // One second at an interval of 0.1 gives 10. A total of 20 would mean that the second spent
    // waiting off the stage had been made up.
    EXPECT_EQ(ticks, 10);
    node->release();
}

TEST_F(NodeTest, LookupAndRemovalByTagAndName) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    parent->addChild(a, 0, 7);
    parent->addChild(b, 0, std::string("bee"));
    EXPECT_EQ(parent->getChildByTag(7), a);
    EXPECT_EQ(parent->getChildByName("bee"), b);
    EXPECT_EQ(parent->getChildByName<Node*>("bee"), b);
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
    EXPECT_EQ(parent->getChildByName(""), nullptr);

    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
    EXPECT_EQ(a->getParent(), nullptr);
    parent->removeChildByTag(7);  // a second time is harmless
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0);
}

TEST_F(NodeTest, BadAdditionsAreRefusedAndLogged) {
    std::vector<std::string> lines;
    setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* other = Node::create();
    parent->addChild(child);
    other->addChild(child);   // already has a parent
    child->addChild(parent);  // would make a cycle
    parent->addChild(nullptr);
    parent->addChild(parent);
    // The sink holds a reference to the local lines, so it must be taken away before the test
    // returns.
    setLogSink(nullptr);
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(parent->getParent(), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 1);
    EXPECT_EQ(lines.size(), 4u);
}

TEST_F(NodeTest, RemoveFromParentWorksUnderAParentThatForwardsRemoval) {
    Scene* scene = runScene();
    Node* elsewhere = Node::create();
    Forwarding* parent = Forwarding::create(elsewhere);
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    // If this went through the parent's virtual removeChild(), it would end at elsewhere, which
    // does not hold the child, and the child would stay attached.
    child->removeFromParent();
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0);
    EXPECT_FALSE(child->isRunning());
}

TEST_F(NodeTest, AParentThatForwardsItsChildrenStillDrawsItsOwnInZOrder) {
    Scene* scene = runScene();
    Node* elsewhere = Node::create();
    Forwarding* parent = Forwarding::create(elsewhere);
    scene->addChild(parent);
    // The z values arrive out of order so that sorting is needed. elsewhere has no children, so
    // drawing through getChildren() would record nothing.
    parent->addChild(Marker::create(1), 5);
    parent->addChild(Marker::create(2), -1);
    parent->addChild(Marker::create(3), 0);
    frame();
    EXPECT_EQ(tagsInDrawOrder(headless()), (std::vector<int>{2, 3, 1}));
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhenEnabled) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    EXPECT_FALSE(parent->isCascadeOpacityEnabled());
    EXPECT_FALSE(parent->isCascadeColorEnabled());
    parent->setOpacity(128);
    parent->setColor(Color3B(255, 0, 0));
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);

    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    child->setOpacity(128);
    // Opacities multiply as fractions of 255: 128 * 128 / 255 is about 64.25, shown as 64. The
    // child's own value stays 128, so it can show again once the cascade is switched off.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 0));

    Node* late = Node::create();
    parent->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 128);

    parent->removeChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 255) << "a removed child no longer shows its old parent's fade";
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
}

TEST_F(NodeTest, UserObjectIsHeldWhileSet) {
    Node* node = Node::create();
    node->retain();
    Node* payload = Node::create();
    node->setUserObject(payload);
    // Read after setting, so the count includes the node's hold, and clearing the object must drop
    // exactly that one.
    unsigned int held = payload->getReferenceCount();
    node->setUserObject(nullptr);
    EXPECT_EQ(payload->getReferenceCount(), held - 1);
    int data = 5;
    node->setUserData(&data);
    EXPECT_EQ(node->getUserData(), &data);
    node->release();
}
