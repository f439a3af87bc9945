#pragma once

#include <memory>

namespace engine {

class AudioEngine;

// Sound through SDL_mixer. When no audio device opens it logs once and stays silent.
std::unique_ptr<AudioEngine> createSdlAudioEngine();

}  // namespace engine
