#include "Classes/Battle/BattleExits.h"

#include "Classes/Scenes/LobbyScene.h"

engine::Scene* battleExitScene(int mode, bool won) {
    (void)mode;
    (void)won;
    return LobbyScene::scene();
}
