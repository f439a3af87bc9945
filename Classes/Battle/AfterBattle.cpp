#include "Classes/Battle/AfterBattle.h"

#include "Classes/Scenes/BattleScene.h"

void AfterBattle::celebrate(engine::Node*, const engine::Vec2&) {}

void AfterBattle::offerBlackList(const std::function<void()>& onYes, const std::function<void()>& onNo) {
    _scene->showPopupYN("Defeated", "Do you want to list the opponent on the black list?", onYes, onNo);
}

void AfterBattle::start() {
    showLevelupPopup(0);
}

void AfterBattle::showLevelupPopup(int) {
    showItemPopup(0);
}

void AfterBattle::showItemPopup(int) {
    _scene->leaveBattle();
}
