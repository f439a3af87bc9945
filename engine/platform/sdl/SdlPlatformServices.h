#pragma once

#include <memory>

namespace engine {

class PlatformServices;

// Message boxes and links through SDL.
std::unique_ptr<PlatformServices> createSdlPlatformServices();

}  // namespace engine
