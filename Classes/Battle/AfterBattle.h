#pragma once

#include <functional>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
}  // namespace engine
class BattleScene;

// What follows the result banner: the black-list offer after a lost challenge, the player's level-up
// with its slot notices, one popup per card that gained a level, one per reward, and the way out.
class AfterBattle {
public:
    explicit AfterBattle(BattleScene* scene) : _scene(scene) {}

    // The light bursts over the view when the battle is won.
    void celebrate(engine::Node* view, const engine::Vec2& at);
    void offerBlackList(const std::function<void()>& onYes, const std::function<void()>& onNo);

    void start();
    void showLevelupPopup(int index);
    void showItemPopup(int index);

private:
    BattleScene* _scene;
};
