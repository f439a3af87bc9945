#pragma once

#include <functional>
#include <vector>

#include "Classes/Common/AfterPlay/LevelUpCards.h"
#include "Classes/Common/AfterPlay/RewardTable.h"
#include "engine/base/Geometry.h"

namespace engine {
class Node;
}  // namespace engine
class BattleScene;

// What follows the result banner: the black-list offer after a lost challenge, the player's level-up with
// its slot notices and the arena offer, one popup per deck card that gained a level, one per reward, and
// the way out. Everything it shows comes from the packets the battle's answer left in StaticVars.
class AfterBattle {
public:
    static constexpr const char* kBlackListTitle = "Defeated";
    static constexpr const char* kBlackListMessage =
        "List your enemy on the black list.\nReward wil be given when revenge succeeds.\nDo you want to list "
        "the opponent on the black list?";

    explicit AfterBattle(BattleScene* scene) : _scene(scene) {}

    // The light bursts and the shake of the view when the battle is won.
    void celebrate(engine::Node* view, const engine::Vec2& at);
    void offerBlackList(const std::function<void()>& onYes, const std::function<void()>& onNo);

    // The chain from its start: the player's level-up when there is one, else the card level-ups.
    void start();
    void showLevelupPopup(int index);
    void showItemPopup(int index);

    const LevelUpCards& levelUps() const { return _levelUps; }
    const std::vector<RewardEntry>& rewards() const { return _rewards; }

private:
    void rebuildLists();
    // False when the battle ends without rewards to show (a lost or unrecorded arena battle).
    bool collectRewards();
    bool collectArenaRewards();

    BattleScene* _scene;
    LevelUpCards _levelUps;
    std::vector<RewardEntry> _rewards;
};
