/*
 * Keeps a stack of living pools, pushed on construction and taken off on destruction, so
 * autoreleased objects go to the newest one. Pools store plain pointers without retaining and
 * release once per entry, so an object added twice is released twice.
 */
#include "engine/base/AutoreleasePool.h"

#include <algorithm>

#include "engine/base/Ref.h"

namespace engine {

namespace {
std::vector<AutoreleasePool*>& poolStack() {
    static std::vector<AutoreleasePool*> stack;
    return stack;
}
}  // namespace

AutoreleasePool::AutoreleasePool() { poolStack().push_back(this); }

AutoreleasePool::~AutoreleasePool() {
    clear();
    auto& stack = poolStack();
    // Removed by value rather than popped, so pools may be destroyed in a different order than
    // they were made.
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
}

void AutoreleasePool::addObject(Ref* object) { _objects.push_back(object); }

void AutoreleasePool::clear() {
    // A release may autorelease more objects; they wait for the next drain.
    std::vector<Ref*> drained;
    // After the swap, releases can append to _objects without upsetting the loop's iterators.
    drained.swap(_objects);
    for (Ref* object : drained) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

AutoreleasePool& AutoreleasePool::current() {
    auto& stack = poolStack();
    if (stack.empty()) {
        // The constructor pushes the new pool, which makes stack.back() below valid.
        static AutoreleasePool* processPool = new AutoreleasePool();  // lives as long as the process
        (void)processPool;
    }
    return *stack.back();
}

}  // namespace engine
