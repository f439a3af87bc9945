#pragma once

#include <memory>

namespace engine {
class Application;
}

// The game's application object, which builds the first scene at launch.
std::unique_ptr<engine::Application> createGameApplication();
