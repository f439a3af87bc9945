#include "Classes/Battle/BattleExits.h"

#include "Classes/Scenes/ArenaScene.h"
#include "Classes/Scenes/FieldMapScene.h"
#include "Classes/Scenes/MissionMapScene.h"

engine::Scene* battleExitScene(int mode, bool won) {
    // A battle against another player, the lobby's revenge included, comes back to the arena.
    if (mode <= 0) return ArenaScene::scene();
    // A mission battle carries its area: on after a win, back to the area's missions after a loss.
    return won ? FieldMapScene::scene(mode) : MissionMapScene::scene(mode);
}
