#pragma once

#include "engine/scene/Scene.h"

namespace engine {

// A scene that shows the way from the running scene to a new one over a duration, then makes the
// director run the new scene. The outgoing scene gets onExitTransitionDidStart when the transition
// starts and onExit when it ends; the incoming scene gets onEnter when it starts and
// onEnterTransitionDidFinish when it ends. Touches are not dispatched while it runs.
class TransitionScene : public Scene {
public:
    static TransitionScene* create(float duration, Scene* scene);
    virtual bool initWithDuration(float duration, Scene* scene);

    Scene* getInScene() const { return _inScene; }
    Scene* getOutScene() const { return _outScene; }
    float getDuration() const { return _duration; }

    // Ends the transition: the director runs the incoming scene from the next scene change on.
    void finish();
    // Hides the outgoing scene and shows the incoming one.
    void hideOutShowIn();

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    // Draws both scenes, then the transition's own children over them.
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    TransitionScene();
    ~TransitionScene() override;

    // Whether the incoming scene is drawn above the outgoing one.
    virtual void sceneOrder() { _isInSceneOnTop = true; }

private:
    friend class Director;
    // The director names the scene actually replaced, in case it changed since creation.
    void setOutScene(Scene* scene);

    Scene* _inScene = nullptr;
    Scene* _outScene = nullptr;
    float _duration = 0;
    bool _isInSceneOnTop = true;
    bool _isSendCleanupToScene = false;
    bool _finished = false;
};

}  // namespace engine
