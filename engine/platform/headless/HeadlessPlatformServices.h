#pragma once

#include <memory>

namespace engine {

class PlatformServices;

// No display: no message box shows and no link opens; the host says so in its own words.
std::unique_ptr<PlatformServices> createHeadlessPlatformServices();

}  // namespace engine
