#pragma once

#include "Classes/Common/NodeFactory.h"
#include "Classes/CommonLayer.h"

// The factories and the first build step every scene layer shares. Self, the scene class, gives
// initMainView(), which builds its view, and befriends this class so that its constructor stays protected:
//   scene()  a new engine scene holding a new layer; null when either cannot be made;
//   create() the auto-released layer, or null when its init fails; both pass their arguments (a map's
//            area, a battle's mode) on to Self's constructor;
//   init()   the common layer's initialisation, the scene's music when it has one, then initMainView().
//            A scene with more to start in its init overrides it and begins with CommonLayer::init().
template <class Self>
class SceneLayerOf : public CommonLayer {
public:
    template <class... Args>
    static engine::Scene* scene(Args... args) {
        return sceneWith(create(args...));
    }

    template <class... Args>
    static Self* create(Args... args) {
        auto* layer = new Self(args...);
        return keepIfBuilt(layer, layer->init());
    }

    bool init() override {
        if (!CommonLayer::init()) return false;
        if (_music) _commonUtil.playBackgroundMusic(_music);
        static_cast<Self*>(this)->initMainView();
        return true;
    }

protected:
    // music: the background music the scene plays from its init on; none when null.
    explicit SceneLayerOf(const char* music = nullptr) : _music(music) {}

private:
    const char* _music;
};
