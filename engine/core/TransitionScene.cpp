/*
 * Runs two scenes together for a while. initWithDuration retains both, onEnter notifies them and
 * switches touches off, draw visits them in stacking order, and finish asks the director to run
 * the incoming one. When the director leaves this scene, onExit switches touches on again and
 * sends the scenes their closing calls.
 */
#include "engine/core/TransitionScene.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/render/TextureCache.h"
#include "engine/render/TextureCollector.h"

namespace engine {

TransitionScene::TransitionScene() = default;

TransitionScene::~TransitionScene() {
    // initWithDuration can fail before either scene is set, and create then deletes the object,
    // hence the null checks.
    if (_inScene) _inScene->release();
    if (_outScene) _outScene->release();
}

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
    auto* transition = new TransitionScene();
    if (transition->initWithDuration(duration, scene)) {
        return static_cast<TransitionScene*>(transition->autorelease());
    }
    delete transition;
    return nullptr;
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    if (!scene || !Scene::init()) {
        logLine("TransitionScene: no scene to move to");
        return false;
    }
    Scene* running = Director::getInstance()->getRunningScene();
    if (running == scene) {
        logLine("TransitionScene: the scene is already running");
        return false;
    }
    _duration = duration > 0 ? duration : 0;
    _inScene = scene;
    _inScene->retain();
    // With nothing running, an empty scene takes the outgoing part, as the methods below use
    // _outScene without a null check.
    _outScene = running ? running : Scene::create();
    _outScene->retain();
    sceneOrder();
    return true;
}

void TransitionScene::setOutScene(Scene* scene) {
    // The incoming scene is refused, since one scene would then be both leaving and arriving.
    if (!scene || scene == _outScene || scene == _inScene) return;
    scene->retain();
    _outScene->release();
    _outScene = scene;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    _eventDispatcher->setEnabled(false);
    _outScene->onExitTransitionDidStart();
    _inScene->onEnter();
}

void TransitionScene::onExit() {
    Scene::onExit();
    _eventDispatcher->setEnabled(true);
    _outScene->onExit();
    _inScene->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (_isSendCleanupToScene) _outScene->cleanup();
}

void TransitionScene::hideOutShowIn() {
    _inScene->setVisible(true);
    _outScene->setVisible(false);
    // The scene going out is drawn no more: only what the one coming in shows keeps its pixels, so the
    // two scenes' pictures are never in memory at once.
    TextureCollector shown;
    _inScene->visit(&shown, AffineTransform::IDENTITY, 0);
    TextureCache::getInstance()->releasePixelsExcept(shown.textures());
}

// A second call does nothing, so the replacement is asked for at most once.
void TransitionScene::finish() {
    if (_finished) return;
    _finished = true;
    _inScene->setVisible(true);
    // A subclass may have moved, scaled or turned the scenes, so both go back to a neutral pose.
    _inScene->setPosition(0, 0);
    _inScene->setScale(1);
    _inScene->setRotation(0);
    _outScene->setVisible(false);
    _outScene->setPosition(0, 0);
    _outScene->setScale(1);
    _outScene->setRotation(0);

    Director* director = Director::getInstance();
    // A scene change asked for meanwhile ends this transition by itself.
    if (director->getRunningScene() == this && !director->isSceneChangePending()) {
        // Set before the replacement is asked for, because cleanup reads it later to decide
        // whether the outgoing scene is cleaned up too.
        _isSendCleanupToScene = director->isSendCleanupToScene();
        director->replaceScene(_inScene);
    }
    // Undoes the hiding above, so the scene is not left invisible if it is shown again.
    _outScene->setVisible(true);
}

void TransitionScene::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
    Scene* first = _isInSceneOnTop ? _outScene : _inScene;
    Scene* second = _isInSceneOnTop ? _inScene : _outScene;
    first->visit(renderer, transform, flags);
    second->visit(renderer, transform, flags);
}

}  // namespace engine
