#pragma once

namespace engine {
class Scene;
}  // namespace engine

// Replaces the running scene through a 0.5 s fade through white; a null scene changes nothing.
void replaceSceneWithFade(engine::Scene* scene);
