#pragma once

#include "Classes/Common/NodeFactory.h"
#include "Classes/CommonLayer.h"
#include "Classes/Protocol/RequestEnvelope.h"
#include "Classes/StaticVars.h"

// The factories and the first build step every scene layer shares. Self, the scene class, gives
// initMainView(), which builds its view, and befriends this class so that its constructor stays protected:
//   scene()  a new engine scene holding a new layer; null when either cannot be made;
//   create() the auto-released layer, or null when its init fails; both pass their arguments (a map's
//            area, a battle's mode) on to Self's constructor;
//   init()   the common layer's initialisation, the scene's music when it has one, then initMainView().
//            A scene with more to start in its init overrides it and begins with CommonLayer::init().
//   send()   a request from this layer (its target, so the layer outlives the answer) whose answer goes to
//            one of Self's handlers.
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
    using Handler = void (Self::*)(const Response&);

    // Null when the fields do not fit the endpoint: nothing is sent and the handler is not called.
    LxURLRequest* send(Endpoint endpoint, const Payload& fields, Handler handler) {
        return RequestEnvelope::send(endpoint, fields, this, [this, handler](const Response& response) {
            (static_cast<Self*>(this)->*handler)(response);
        });
    }
    static int userId() { return currentUserId(); }

    // music: the background music the scene plays from its init on; none when null.
    explicit SceneLayerOf(const char* music = nullptr) : _music(music) {}

private:
    const char* _music;
};
