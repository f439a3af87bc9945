/*
 * Tracks how many objects are alive and passes autoreleased ones to the current pool without
 * touching their count.
 */
#include "engine/base/Ref.h"

#include "engine/base/AutoreleasePool.h"

namespace engine {

std::atomic<long> Ref::s_liveCount{0};

Ref::Ref() {
    ++s_liveCount;
}

Ref::~Ref() {
    --s_liveCount;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().addObject(this);
    return this;
}

long Ref::liveCount() {
    return s_liveCount.load();
}

}  // namespace engine
