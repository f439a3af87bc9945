#pragma once

#include <string>

#include "engine/base/Map.h"

namespace engine {

class Animation;

// Animations kept by name for the process.
class AnimationCache {
public:
    static AnimationCache* getInstance();
    static void destroyInstance();

    void addAnimation(Animation* animation, const std::string& name);
    // Null for a name never added.
    Animation* getAnimation(const std::string& name) const { return _animations.at(name); }
    void removeAnimation(const std::string& name) { _animations.erase(name); }

private:
    AnimationCache() = default;
    Map<std::string, Animation*> _animations;
};

}  // namespace engine
