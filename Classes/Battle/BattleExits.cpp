#include "Classes/Battle/BattleExits.h"

#include "Classes/Scenes/ArenaScene.h"
#include "Classes/Scenes/LobbyScene.h"

engine::Scene* battleExitScene(int mode, bool won) {
    (void)won;
    // A battle against another player, the lobby's revenge included, comes back to the arena.
    if (mode <= 0) return ArenaScene::scene();
    return LobbyScene::scene();
}
