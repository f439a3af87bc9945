#include "app/GameLaunch.h"

#include "engine/core/Director.h"
#include "engine/platform/Application.h"
#include "engine/scene/Scene.h"

namespace {
// Until the game's delegate lands: an empty first scene.
class EmptyGame : public engine::Application {
public:
    bool applicationDidFinishLaunching() override {
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
        return true;
    }
};
}  // namespace

std::unique_ptr<engine::Application> createGameApplication() {
    return std::make_unique<EmptyGame>();
}
