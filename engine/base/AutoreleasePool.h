#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Ref;

// Objects handed over by autorelease(); each gets one release() when the pool is drained.
// The director drains the current pool after every frame. Engine thread only.
class AutoreleasePool {
public:
    AutoreleasePool();
    ~AutoreleasePool();
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    void addObject(Ref* object);
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return _objects.size(); }

    // The innermost pool alive; a process-wide one exists from the first call on.
    static AutoreleasePool& current();

private:
    std::vector<Ref*> _objects;
};

}  // namespace engine
