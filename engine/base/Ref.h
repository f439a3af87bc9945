#pragma once

#include <atomic>
#include <cassert>

namespace engine {

// Intrusive reference count. A new object starts at one; release() at zero deletes it.
// autorelease() hands one reference to the pool that is drained after the current frame.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    // Inline: a frame retains and releases often enough for the calls to show.
    void retain() {
        assert(_referenceCount > 0);
        ++_referenceCount;
    }
    void release() {
        assert(_referenceCount > 0);
        if (--_referenceCount == 0) delete this;
    }
    Ref* autorelease();
    unsigned int getReferenceCount() const { return _referenceCount; }

    // Objects alive right now, for leak checks in tests.
    static long liveCount();

protected:
    Ref();

private:
    unsigned int _referenceCount = 1;
    static std::atomic<long> s_liveCount;
};

}  // namespace engine
