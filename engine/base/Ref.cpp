#include "engine/base/Ref.h"

#include <cassert>

#include "engine/base/AutoreleasePool.h"

namespace engine {

std::atomic<long> Ref::s_liveCount{0};

Ref::Ref() { ++s_liveCount; }

Ref::~Ref() { --s_liveCount; }

void Ref::retain() {
    assert(_referenceCount > 0);
    ++_referenceCount;
}

void Ref::release() {
    assert(_referenceCount > 0);
    if (--_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().addObject(this);
    return this;
}

long Ref::liveCount() { return s_liveCount.load(); }

}  // namespace engine
