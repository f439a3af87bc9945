/*
 * Checks the ownership rules the engine rests on, then the geometry helpers. Reference counts are
 * read directly while a local pool is cleared by hand, which leaves only the references held by
 * retain calls, containers or RefPtr. Live object counts are compared with the count at the start,
 * so objects that already exist do not matter.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Geometry.h"
#include "engine/base/Map.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Vector.h"

using namespace engine;

namespace {
struct Probe : Ref {
    // The new object's one reference belongs to the pool, so a caller that wants it past the next
    // clear must retain it first.
    static Probe* create() { return static_cast<Probe*>((new Probe())->autorelease()); }
};
}  // namespace

TEST(Ref, AutoreleaseDrainsOnceAndRetainKeepsAlive) {
    long before = Ref::liveCount();
    AutoreleasePool pool;
    Probe* kept = Probe::create();
    Probe* dropped = Probe::create();
    kept->retain();
    EXPECT_EQ(Ref::liveCount(), before + 2);
    pool.clear();
    EXPECT_EQ(Ref::liveCount(), before + 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    (void)dropped;
    kept->release();
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST(Ref, ContainersHoldAndReleaseTheirElements) {
    long before = Ref::liveCount();
    {
        AutoreleasePool pool;
        Vector<Probe*> list;
        Map<std::string, Probe*> byName;
        Probe* a = Probe::create();
        list.pushBack(a);
        byName.insert("a", a);
        // Three references become two: one from the list and one from the map.
        pool.clear();  // only the containers hold it now
        EXPECT_EQ(a->getReferenceCount(), 2u);
        EXPECT_EQ(byName.at("missing"), nullptr);
        Vector<Probe*> copy = list;  // copies share the element
        EXPECT_EQ(a->getReferenceCount(), 3u);
        // The map lets go of the first probe (3 to 2) and holds the new one, which the pool also
        // holds until the block ends.
        byName.insert("a", Probe::create());  // replacing releases the old value
        EXPECT_EQ(a->getReferenceCount(), 2u);
        // Only the copied list still refers to the probe, which shows that erasing from one list
        // leaves its copy alone.
        list.eraseObject(a);
        EXPECT_EQ(a->getReferenceCount(), 1u);
    }
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST(Ref, RefPtrOwnsOneReference) {
    long before = Ref::liveCount();
    {
        AutoreleasePool pool;
        RefPtr<Probe> owner = Probe::create();
        // Drops the pool's reference; the probe lives on through the RefPtr alone.
        pool.clear();
        ASSERT_NE(owner.get(), nullptr);
        EXPECT_EQ(owner->getReferenceCount(), 1u);
        RefPtr<Probe> second = owner;
        EXPECT_EQ(owner->getReferenceCount(), 2u);
        second = nullptr;
        EXPECT_EQ(owner->getReferenceCount(), 1u);
    }
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST(Geometry, TransformsComposeAndInvert) {
    // The rightmost transform is applied to the point first: scale, then rotation, then
    // translation.
    AffineTransform t = AffineTransform::translation(10, 20).concat(AffineTransform::rotation(90)).concat(
        AffineTransform::scale(2, 3));
    Vec2 p = t.apply(Vec2(1, 1));
    // scale to (2,3), rotate 90 degrees clockwise to (3,-2), move by (10,20)
    EXPECT_NEAR(p.x, 13, 1e-4);
    EXPECT_NEAR(p.y, 18, 1e-4);
    Vec2 back = t.invert().apply(p);
    EXPECT_NEAR(back.x, 1, 1e-4);
    EXPECT_NEAR(back.y, 1, 1e-4);
    // The overlap runs from (5,5) to (10,10), so it is 5 wide and 5 high. Rectangles that do not
    // meet give the zero rectangle.
    EXPECT_EQ(Rect(0, 0, 10, 10).intersection(Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5));
    EXPECT_EQ(Rect(0, 0, 1, 1).intersection(Rect(5, 5, 1, 1)), Rect::ZERO);
}
