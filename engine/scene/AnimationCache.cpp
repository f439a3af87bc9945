/*
 * Holds one animation registry, created on the first getInstance call; destroyInstance deletes it
 * and clears the pointer, so the next getInstance starts an empty one.
 */
#include "engine/scene/AnimationCache.h"

#include "engine/scene/Animation.h"

namespace engine {

namespace {
AnimationCache* s_instance = nullptr;
}

AnimationCache* AnimationCache::getInstance() {
    if (!s_instance) s_instance = new AnimationCache();
    return s_instance;
}

void AnimationCache::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    _animations.insert(name, animation);
}

}  // namespace engine
