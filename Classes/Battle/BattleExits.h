#pragma once

namespace engine {
class Scene;
}  // namespace engine

// Where a battle leads once its last popup closes: a won mission back to the area's field map, a lost one
// to the area's mission map, a battle against another player to the arena.
engine::Scene* battleExitScene(int mode, bool won);
