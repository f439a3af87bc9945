/*
 * Checks the actions themselves, apart from director and scene: the values they end on, how long
 * they last, when their callbacks fire, the shape of the eases, cloning and reversing. ActionRun
 * is the common ground; it owns a node and a manager, start() hands over an action and step()
 * moves time. Large tables of cases are run through several frame patterns, because a result must
 * not depend on how time is cut into frames. Actions come from create() and stay in the
 * autorelease pool until an ActionRun is destroyed or a test empties the pool, so pointers to them
 * stay usable within a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "engine/action/Actions.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

using namespace engine;

namespace {

// Runs one action on a fresh node with an action manager of its own, so each frame time is exactly the one
// the test gives.
class ActionRun {
public:
    // The new manager already carries one reference and the RefPtr adds its own; release() gives
    // the first back, so that the member is the sole owner.
    ActionRun() : _node(Node::create()), _manager(new ActionManager()) { _manager->release(); }
    ~ActionRun() {
        // Stops whatever still runs, then empties the pool, so that actions of one run do not pile
        // up through the many runs of a table.
        _manager->removeAllActions();
        AutoreleasePool::current().clear();
    }
    Node* node() const { return _node; }
    // Added unpaused, because this node is not in a scene that could set it going by entering.
    void start(Action* action) { _manager->addAction(action, _node, false); }
    bool running() const { return _manager->getNumberOfRunningActionsInTarget(_node) > 0; }
    void step(float dt) { _manager->update(dt); }
    // Steps through the frame times until the action is done; returns the frames taken.
    int runThrough(const std::vector<float>& frames) {
        int count = 0;
        for (float dt : frames) {
            // Tested before the step, so frames after the end are not counted: a 0.5 s action
            // given frames of 0.3 s returns 2 however many frames are offered. If the frames run
            // out first, their full number is returned and running() is still true.
            if (!running()) break;
            step(dt);
            ++count;
        }
        return count;
    }

private:
    RefPtr<Node> _node;
    RefPtr<ActionManager> _manager;
};

// Uneven frames, one huge frame, a steady 60 per second, and a mix with a zero and a tiny frame.
// The shortest pattern adds up to about 3.3 s, so an action added to the tables must end sooner
// than that, or the checks for having finished fail.
const std::vector<std::vector<float>> kFramePatterns = {
    {0.016f, 0.5f, 0.001f, 3.0f},
    {1000.0f},
    std::vector<float>(400, 1.0f / 60.0f),
    {0.3f, 0.0f, 0.0001f, 0.25f, 0.7f, 0.05f, 2.0f},
};

// One row of the table: setUp puts the node in its starting state, make builds a new action for
// each frame pattern, and check looks at the node after the action has ended.
struct EndCase {
    const char* name;
    std::function<void(Node*)> setUp;
    std::function<Action*()> make;
    std::function<void(Node*)> check;
};

// Compares floats for equality on purpose: an end value that is merely close counts as a failure.
void expectPosition(Node* node, float x, float y) {
    EXPECT_EQ(node->getPositionX(), x);
    EXPECT_EQ(node->getPositionY(), y);
}

void expectScale(Node* node, float x, float y) {
    EXPECT_EQ(node->getScaleX(), x);
    EXPECT_EQ(node->getScaleY(), y);
}

}  // namespace

TEST(Action, EveryActionEndsExactlyOnItsEndValueWhateverTheFrames) {
    auto none = [](Node*) {};
    // Some rows rest on rules of the action. RotateTo takes the shorter turn: from 0 to 270 it
    // ends at -90, and from 350 to -30 it turns back 20 degrees to 330. OrbitCamera multiplies the
    // starting scale by a cosine, so a scale of 2 becomes 0 at 90 degrees and -2 at 180.
    const EndCase cases[] = {
        {"MoveTo", [](Node* n) { n->setPosition(0.3f, 0.7f); },
         [] {
             return MoveTo::create(1.3f, {100.1f, -7.3f});
         },
         [](Node* n) { expectPosition(n, 100.1f, -7.3f); }},
        {"MoveBy", [](Node* n) { n->setPosition(1.1f, 2.2f); },
         [] {
             // The expected value is one float addition of start and distance. Rounding errors
             // piled up over 400 small steps would show here.
             return MoveBy::create(0.7f, {10.1f, 20.2f});
         },
         [](Node* n) { expectPosition(n, 1.1f + 10.1f, 2.2f + 20.2f); }},
        {"ScaleTo uniform", none, [] { return ScaleTo::create(0.5f, 2.5f); },
         [](Node* n) { expectScale(n, 2.5f, 2.5f); }},
        {"ScaleTo x/y", none, [] { return ScaleTo::create(0.5f, 1.5f, 0.25f); },
         [](Node* n) { expectScale(n, 1.5f, 0.25f); }},
        {"ScaleBy", [](Node* n) { n->setScale(0.5f, 0.7f); },
         [] { return ScaleBy::create(0.9f, 2.0f, 3.0f); },
         [](Node* n) { expectScale(n, 1.0f, 0.7f * 3.0f); }},
        {"RotateTo", none, [] { return RotateTo::create(1.0f, 90.0f); },
         [](Node* n) { EXPECT_EQ(n->getRotation(), 90.0f); }},
        {"RotateTo the short way", none, [] { return RotateTo::create(1.0f, 270.0f); },
         [](Node* n) { EXPECT_EQ(n->getRotation(), -90.0f); }},
        {"RotateTo across zero", [](Node* n) { n->setRotation(350.0f); },
         [] { return RotateTo::create(1, -30.0f); }, [](Node* n) { EXPECT_EQ(n->getRotation(), 330.0f); }},
        {"RotateBy", [](Node* n) { n->setRotation(10.0f); }, [] { return RotateBy::create(0.8f, -45.5f); },
         [](Node* n) { EXPECT_EQ(n->getRotation(), 10.0f - 45.5f); }},
        {"FadeIn", [](Node* n) { n->setOpacity(0); }, [] { return FadeIn::create(0.4f); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"FadeOut", [](Node* n) { n->setOpacity(200); }, [] { return FadeOut::create(0.4f); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"FadeTo", none, [] { return FadeTo::create(0.3f, 77); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 77); }},
        {"TintTo", none, [] { return TintTo::create(0.6f, 10, 20, 30); },
         [](Node* n) {
             EXPECT_EQ(n->getColor(), (Color3B{10, 20, 30}));
         }},
        {"OrbitCamera edge on", [](Node* n) { n->setScale(2.0f); },
         [] { return OrbitCamera::create(0.5f, 1, 0, 0, 90, 0, 0); },
         [](Node* n) { expectScale(n, 0.0f, 2.0f); }},
        {"OrbitCamera to the back", [](Node* n) { n->setScale(2.0f); },
         [] { return OrbitCamera::create(0.5f, 1, 0, 0, 180, 0, 0); },
         [](Node* n) { expectScale(n, -2.0f, 2.0f); }},
        {"OrbitCamera tilted", [](Node* n) { n->setScale(2.0f); },
         [] { return OrbitCamera::create(0.5f, 1, 0, 0, 90, 90, 0); },
         [](Node* n) { expectScale(n, 2.0f, 0.0f); }},
        {"card flip", [](Node* n) { n->setScale(1.5f, 1.25f); },
         [] {
             // The first quarter turn narrows x to 0; the second starts at 270 degrees and ends at
             // 360, where the cosine is 1 again, so both scales must come back to 1.5 and 1.25.
             return Sequence::create(OrbitCamera::create(0.25f, 1, 0, 0, 90, 0, 0),
                                     OrbitCamera::create(0.25f, 1, 0, 270, 90, 0, 0), nullptr);
         },
         [](Node* n) { expectScale(n, 1.5f, 1.25f); }},
        {"Sequence", none,
         [] {
             // Each part works on a different property, so the check shows that a finished part
             // keeps its end value while later ones run.
             return Sequence::create(MoveTo::create(0.2f, {5, 6}), ScaleTo::create(0.3f, 4),
                                     FadeOut::create(0.1f), nullptr);
         },
         [](Node* n) {
             expectPosition(n, 5, 6);
             expectScale(n, 4, 4);
             EXPECT_EQ(n->getOpacity(), 0);
         }},
        {"Spawn", none,
         [] {
             // The rotation is done after 0.25 s and has to stay at 30 for the remaining 0.75 s of
             // the move.
             return Spawn::create(MoveBy::create(1.0f, {3, 4}), RotateBy::create(0.25f, 30), nullptr);
         },
         [](Node* n) {
             expectPosition(n, 3, 4);
             EXPECT_EQ(n->getRotation(), 30.0f);
         }},
        {"Repeat", [](Node* n) { n->setPosition(0.5f, 0); },
         [] {
             // Every round starts where the one before stopped: 0.5 + 5 * 1.0 = 5.5.
             return Repeat::create(MoveBy::create(0.2f, {1.0f, 0}), 5);
         },
         [](Node* n) { expectPosition(n, 5.5f, 0); }},
        {"EaseBackOut", none,
         [] {
             // This curve runs past the target and comes back, so the last step must set the
             // target itself and not a point of the overshoot.
             return EaseBackOut::create(MoveTo::create(0.5f, {7.7f, 8.8f}));
         },
         [](Node* n) { expectPosition(n, 7.7f, 8.8f); }},
        {"EaseBackIn", none,
         [] {
             return EaseBackIn::create(MoveTo::create(0.5f, {7.7f, 8.8f}));
         },
         [](Node* n) { expectPosition(n, 7.7f, 8.8f); }},
        {"EaseExponentialIn", none,
         [] {
             return EaseExponentialIn::create(MoveTo::create(0.5f, {7.7f, 8.8f}));
         },
         [](Node* n) { expectPosition(n, 7.7f, 8.8f); }},
        {"EaseExponentialOut", none, [] { return EaseExponentialOut::create(ScaleTo::create(0.5f, 0.3f)); },
         [](Node* n) { expectScale(n, 0.3f, 0.3f); }},
        {"EaseSineIn", none, [] { return EaseSineIn::create(FadeTo::create(0.5f, 3)); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 3); }},
        {"Speed", none,
         [] {
             // At four times the speed the 2 s move is over after 0.5 s of frame time.
             return Speed::create(MoveTo::create(2.0f, {9, 9}), 4.0f);
         },
         [](Node* n) { expectPosition(n, 9, 9); }},
        {"Show", [](Node* n) { n->setVisible(false); }, [] { return Show::create(); },
         [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"Hide", none, [] { return Hide::create(); }, [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
        {"Place", none,
         [] {
             return Place::create({-3, 4});
         },
         [](Node* n) { expectPosition(n, -3, 4); }},
        {"DelayTime", [](Node* n) { n->setPosition(1, 2); }, [] { return DelayTime::create(0.5f); },
         [](Node* n) { expectPosition(n, 1, 2); }},
    };
    for (const EndCase& c : cases) {
        for (size_t p = 0; p < kFramePatterns.size(); ++p) {
            SCOPED_TRACE(std::string(c.name) + ", frame pattern " + std::to_string(p));
            ActionRun run;
            // Must come before start(), since relative actions take their starting values from the
            // node as they find it.
            c.setUp(run.node());
            Action* action = c.make();
            ASSERT_NE(action, nullptr);
            run.start(action);
            run.runThrough(kFramePatterns[p]);
            // Stops here if the action has not ended, as the end values would mean nothing yet.
            ASSERT_FALSE(run.running());
            c.check(run.node());
        }
    }
}

TEST(Action, IntervalFinishesOnTheFrameThatReachesItsDuration) {
    struct Case {
        float duration;
        float dt;
        int frames;
    } cases[] = {
        {1.0f, 1.0f / 60.0f, 60}, {0.75f, 1.0f / 60.0f, 45}, {1.8f, 1.0f / 60.0f, 108},
        {0.5f, 0.3f, 2},          {0.0f, 0.016f, 1},         {2.0f, 5.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("duration " + std::to_string(c.duration) + ", dt " + std::to_string(c.dt));
        ActionRun run;
        run.start(MoveTo::create(c.duration, {100, 0}));
        // More frames are offered than a row needs, so the count is decided by the action. Sixty
        // float steps of 1/60 need not add up to exactly 1.0, yet the answer must be 60 and not
        // 61. A duration of 0 still takes one frame.
        EXPECT_EQ(run.runThrough(std::vector<float>(1000, c.dt)), c.frames);
        EXPECT_EQ(run.node()->getPositionX(), 100.0f);
    }
}

TEST(Action, SequenceLastsTheSumOfItsPartsAndRunsEachInstantOnce) {
    std::vector<std::string> calls;
    auto call = [&calls](const char* name) {
        return CallFunc::create([&calls, name] { calls.push_back(name); });
    };
    ActionRun run;
    // The parts last 0.2 + 0.3 + 0.1 + 0.4 = 1.0 s and the calls add nothing. The moves therefore
    // end at 0.2 and 0.5 s, the fade at 0.6 s, and "end" is due at 1.0 s.
    Sequence* sequence = Sequence::create(
        call("start"), MoveTo::create(0.2f, {10, 0}), call("a"), MoveBy::create(0.3f, {0, 30}), call("b"),
        call("c"), FadeOut::create(0.1f), DelayTime::create(0.4f), call("end"), nullptr);
    EXPECT_FLOAT_EQ(sequence->getDuration(), 1.0f);
    run.start(sequence);

    run.step(0.016f);
    EXPECT_EQ(calls, (std::vector<std::string>{"start"}));
    // 0.016 s of a 0.2 s move is 8 percent of the way, 0.8 of 10.
    EXPECT_FLOAT_EQ(run.node()->getPositionX(), 10 * 0.016f / 0.2f);

    run.step(0.5f);  // passes both moves and three calls, into the fade
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "a", "b", "c"}));
    expectPosition(run.node(), 10, 30);
    // The clock stands at 0.516 s, so the fade has had 0.016 of its 0.1 s, or 16 percent: 255 *
    // 0.84 is about 214. The tolerance of 1 allows for opacity being a whole number.
    EXPECT_NEAR(run.node()->getOpacity(), 255 * (1 - 0.16), 1);

    // A tiny step inside the fade, to show that calls already passed do not fire a second time.
    run.step(0.001f);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "a", "b", "c"}));
    EXPECT_TRUE(run.running());

    run.step(3.0f);  // everything else in one frame, in order
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "a", "b", "c", "end"}));
    expectPosition(run.node(), 10, 30);
    EXPECT_EQ(run.node()->getOpacity(), 0);
    EXPECT_FALSE(run.running());
}

TEST(Action, CompositeDurationsAndCallsPerRound) {
    int calls = 0;
    // Makes a new action at each use, all of them adding to the same counter.
    auto count = [&calls] { return CallFunc::create([&calls] { ++calls; }); };
    // Expected durations follow from the parts: a sequence adds them up, a spawn takes the
    // longest, a repeat multiplies by its rounds, and an instant counts as 0.
    struct Case {
        const char* name;
        std::function<FiniteTimeAction*()> make;
        float duration;
        int callsAtEnd;
    } cases[] = {
        {"sequence of instants", [&] { return Sequence::create(count(), count(), count(), nullptr); }, 0, 3},
        {"empty sequence", [] { return Sequence::create(nullptr); }, 0, 0},
        {"list ended by NULL", [&] { return Spawn::create(count(), DelayTime::create(0.2f), NULL); }, 0.2f,
         1},
        {"vector sequence",
         [&] {
             Vector<FiniteTimeAction*> parts{DelayTime::create(0.25f), count(), DelayTime::create(0.5f)};
             return Sequence::createWithVector(parts);
         },
         0.75f, 1},
        {"spawn",
         [&] { return Spawn::create(DelayTime::create(0.3f), count(), DelayTime::create(0.7f), nullptr); },
         0.7f, 1},
        {"repeat",
         [&] { return Repeat::create(Sequence::create(DelayTime::create(0.1f), count(), nullptr), 4); }, 0.4f,
         4},
        {"repeat of an instant", [&] { return Repeat::create(count(), 3); }, 0, 3},
        {"eased sequence ending in a call",
         [&] {
             // The curve goes beyond 1 before it settles, so the sequence may see its end more
             // than once; the call must still fire a single time.
             return EaseBackOut::create(Sequence::create(MoveBy::create(0.5f, {1, 0}), count(), nullptr));
         },
         0.5f, 1},
        {"nested",
         [&] {
             // Two rounds of a 0.2 s spawn make 0.4 s and two calls, and the call after them makes
             // three.
             return Sequence::create(
                 Repeat::create(Spawn::create(count(), DelayTime::create(0.2f), nullptr), 2), count(),
                 nullptr);
         },
         0.4f, 3},
    };
    for (const Case& c : cases) {
        for (size_t p = 0; p < kFramePatterns.size(); ++p) {
            SCOPED_TRACE(std::string(c.name) + ", frame pattern " + std::to_string(p));
            // The counter is shared by all rows and patterns, so it starts from 0 for every run.
            calls = 0;
            ActionRun run;
            FiniteTimeAction* action = c.make();
            EXPECT_FLOAT_EQ(action->getDuration(), c.duration);
            run.start(action);
            run.runThrough(kFramePatterns[p]);
            EXPECT_FALSE(run.running());
            EXPECT_EQ(calls, c.callsAtEnd);
        }
    }
}

TEST(Action, RepeatForeverCarriesTheRestOfARoundIntoTheNext) {
    int rounds = 0;
    ActionRun run;
    run.start(RepeatForever::create(
        Sequence::create(MoveBy::create(0.5f, {1, 0}), CallFunc::create([&] { ++rounds; }), nullptr)));
    // One round takes 0.5 s; the other 0.25 s belong to the second round, which is then half done:
    // 1 + 0.5 = 1.5. Dropping the rest would leave the node at 1.
    run.step(0.75f);
    EXPECT_EQ(rounds, 1);
    EXPECT_FLOAT_EQ(run.node()->getPositionX(), 1.5f);
    run.step(0.25f);
    EXPECT_EQ(rounds, 2);
    EXPECT_FLOAT_EQ(run.node()->getPositionX(), 2.0f);
    // One more second in small frames, which is two more rounds. Rounding in the sum must not hold
    // back the fourth call.
    for (int i = 0; i < 60; ++i) run.step(1.0f / 60.0f);
    EXPECT_EQ(rounds, 4);
    EXPECT_TRUE(run.running());
}

TEST(Action, EasesFollowTheirCurves) {
    const float pi = std::numbers::pi_v<float>;
    struct Case {
        const char* name;
        std::function<ActionInterval*(ActionInterval*)> wrap;
        // Fractions of the way at a quarter and at half of the time. EaseIn with rate 2 gives 0.25
        // squared = 0.0625. EaseBackIn gives about -0.064 at a quarter, so the node is then behind
        // its start, near -64 of 1000.
        float atQuarter, atHalf;
    } cases[] = {
        {"EaseBackIn", [](ActionInterval* a) { return EaseBackIn::create(a); },
         0.0625f * (2.70158f * 0.25f - 1.70158f), 0.25f * (2.70158f * 0.5f - 1.70158f)},
        {"EaseBackOut", [](ActionInterval* a) { return EaseBackOut::create(a); },
         0.5625f * (2.70158f * -0.75f + 1.70158f) + 1, 0.25f * (2.70158f * -0.5f + 1.70158f) + 1},
        {"EaseExponentialIn", [](ActionInterval* a) { return EaseExponentialIn::create(a); },
         std::pow(2.0f, -7.5f), 1.0f / 32},
        {"EaseExponentialOut", [](ActionInterval* a) { return EaseExponentialOut::create(a); },
         1 - std::pow(2.0f, -2.5f), 1 - 1.0f / 32},
        {"EaseExponentialInOut", [](ActionInterval* a) { return EaseExponentialInOut::create(a); },
         0.5f * std::pow(2.0f, -5.0f), 0.5f},
        {"EaseSineIn", [](ActionInterval* a) { return EaseSineIn::create(a); }, 1 - std::cos(pi / 8),
         1 - std::cos(pi / 4)},
        {"EaseSineOut", [](ActionInterval* a) { return EaseSineOut::create(a); }, std::sin(pi / 8),
         std::sin(pi / 4)},
        {"EaseSineInOut", [](ActionInterval* a) { return EaseSineInOut::create(a); },
         0.5f * (1 - std::cos(pi / 4)), 0.5f},
        {"EaseIn", [](ActionInterval* a) { return EaseIn::create(a, 2); }, 0.0625f, 0.25f},
        {"EaseOut", [](ActionInterval* a) { return EaseOut::create(a, 2); }, 0.5f, std::sqrt(0.5f)},
        {"EaseInOut", [](ActionInterval* a) { return EaseInOut::create(a, 2); }, 0.125f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionRun run;
        // Moving from 0 to 1000 makes the position a thousand times the value of the curve, which
        // keeps the tolerance of 0.001 strict.
        run.start(c.wrap(MoveTo::create(1.0f, {1000, 0})));
        run.step(0.0f);
        // The exponential curve would give 2 to the power of -10 at time 0, almost 1 of 1000, so
        // the start has to be exact by itself.
        EXPECT_EQ(run.node()->getPositionX(), 0.0f);
        run.step(0.25f);
        EXPECT_NEAR(run.node()->getPositionX(), 1000 * c.atQuarter, 1e-3);
        run.step(0.25f);
        EXPECT_NEAR(run.node()->getPositionX(), 1000 * c.atHalf, 1e-3);
        run.step(0.5f);
        // The same holds at the end: 1 - 1/1024 would leave EaseExponentialOut near 999, and exact
        // equality does not allow that.
        EXPECT_EQ(run.node()->getPositionX(), 1000.0f);
        EXPECT_FALSE(run.running());
    }
}

TEST(Action, ClonesRunOnTheirOwnAndReversesUndo) {
    ActionRun first, second;
    first.node()->setPosition(1, 1);
    second.node()->setPosition(1, 1);
    Sequence* original = Sequence::create(MoveBy::create(0.5f, {10, 0}), ScaleBy::create(0.5f, 2), nullptr);
    first.start(original);
    // At 0.6 s the move is over and the scaling has begun.
    first.step(0.6f);
    // Cloned in the middle of a run, the copy must still begin at its own start and not at 0.6 s.
    // Both runs then reach position 1 + 10 = 11 and scale 2.
    second.start(original->clone());
    second.step(2.0f);
    first.step(2.0f);
    for (ActionRun* run : {&first, &second}) {
        expectPosition(run->node(), 11, 1);
        expectScale(run->node(), 2, 2);
    }
    // Applied to the node the clone has moved: the scale goes from 2 back to 1 and the position
    // from 11 back to 1.
    second.start(original->reverse());
    second.step(2.0f);
    expectPosition(second.node(), 1, 1);
    expectScale(second.node(), 1, 1);
    // A move to a fixed point does not say where it came from, so there is nothing to reverse to
    // and the result is null.
    EXPECT_EQ(MoveTo::create(1, {0, 0})->reverse(), nullptr);
}

TEST(Action, FactoriesRefuseMissingActions) {
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(Speed::create(nullptr, 2), nullptr);
    EXPECT_EQ(EaseSineIn::create(nullptr), nullptr);
    EXPECT_EQ(EaseIn::create(nullptr, 2), nullptr);
    // Here a null is refused, unlike in the variadic create(), where null ends the list and
    // Sequence::create(nullptr) is a valid empty sequence.
    EXPECT_EQ(Sequence::createWithTwoActions(DelayTime::create(1), nullptr), nullptr);
    EXPECT_EQ(Spawn::createWithTwoActions(nullptr, DelayTime::create(1)), nullptr);
    // No ActionRun exists in this test to empty the pool, so the delays made above are let go by
    // hand.
    AutoreleasePool::current().clear();
}

TEST(Action, MoveByStacksWithOtherMoves) {
    ActionRun run;
    run.start(MoveBy::create(1.0f, {10, 0}));
    run.start(MoveBy::create(1.0f, {0, 20}));
    // Both moves are half done and each has added its own share: 5 in x and 10 in y.
    run.step(0.5f);
    expectPosition(run.node(), 5, 10);
    run.node()->setPosition(run.node()->getPosition() + Vec2(100, 0));  // a drag meanwhile
    // From (105, 10) the remaining halves lead to (110, 20). A MoveBy therefore has to respect
    // changes made between its steps; one that set start plus fraction would throw the drag away
    // and end at x = 10.
    run.step(0.5f);
    expectPosition(run.node(), 110, 20);
}
