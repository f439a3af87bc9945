#include "Classes/Battle/BattleExits.h"

#include "Classes/Common/AfterPlay/ArenaInvitation.h"
#include "Classes/Scenes/LobbyScene.h"

engine::Scene* battleExitScene(int mode, bool won) {
    if (mode <= 0) return ArenaInvitation::arenaScene();
    (void)won;
    return LobbyScene::scene();
}
