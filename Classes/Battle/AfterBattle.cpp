#include "Classes/Battle/AfterBattle.h"

#include "Classes/Battle/BattleChoreography.h"
#include "Classes/Common/AfterPlay/CardLevelUpPopup.h"
#include "Classes/Common/AfterPlay/ItemPopup.h"
#include "Classes/Common/AfterPlay/LevelUpBanner.h"
#include "Classes/Common/AfterPlay/PopupArt.h"
#include "Classes/Common/AfterPlay/UserLevelUp.h"
#include "Classes/CommonView.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Scenes/BattleScene.h"
#include "Classes/StaticVars.h"
#include "engine/action/ActionInterval.h"
#include "engine/base/Geometry.h"

using namespace engine;

namespace {

// An arena win hands out coins and the chips and potions of the reward record; its gems and first three
// potions are not shown.
struct ArenaReward {
    RewardKind kind;
    int ArenaRewardFields::*gain;
};
constexpr ArenaReward kArenaRewards[] = {
    {RewardKind::kCoins, &ArenaRewardFields::coins},  {RewardKind::kItem4, &ArenaRewardFields::item_4},
    {RewardKind::kItem5, &ArenaRewardFields::item_5}, {RewardKind::kItem6, &ArenaRewardFields::item_6},
    {RewardKind::kItem7, &ArenaRewardFields::item_7}, {RewardKind::kItem8, &ArenaRewardFields::item_8},
};

const Size kWinSpray(300, 100);

}  // namespace

void AfterBattle::celebrate(Node* view, const Vec2& at) {
    if (!view) return;
    LevelUpBanner::bursts(view, at, view, at, kWinSpray);
    view->runAction(battle::shakeAction());
}

void AfterBattle::offerBlackList(const std::function<void()>& onYes, const std::function<void()>& onNo) {
    if (!PopupArt::openQuestion(_scene, kBlackListTitle, kBlackListMessage, onYes, onNo) && onNo) onNo();
}

void AfterBattle::start() {
    // A mission battle shows the values from before it until the popups have been seen.
    if (!_scene->isPvp()) _scene->setStatusLobbyBarData(true);
    const DoMissionPacket* step = StaticVars::s_domissionPacket;
    if (step && step->is_levelup != 0) {
        // The result banner has had its time; the level-up banner lands where it stood, never over it.
        if (Node* view = _scene->getBattleView()) view->removeChildByTag(BattleScene::kTagBanner);
        UserLevelUp::Steps steps;
        steps.rebuildLists = [this] { rebuildLists(); };
        steps.showCardLevelUps = [this] { showLevelupPopup(0); };
        UserLevelUp::play(_scene, _scene->getBattleView(), steps);
        return;
    }
    rebuildLists();
    showLevelupPopup(0);
}

void AfterBattle::rebuildLists() {
    _levelUps.rebuild(StaticVars::s_dragonPacket, StaticVars::s_originDragonPacket);
}

void AfterBattle::showLevelupPopup(int index) {
    for (size_t i = index < 0 ? 0 : static_cast<size_t>(index); i < _levelUps.size(); ++i) {
        // Without the card as it was there is no gain to show.
        if (!_levelUps.before(i) || !_levelUps.levelRose(i)) continue;
        const int next = static_cast<int>(i) + 1;
        if (CardLevelUpPopup::show(_scene, _levelUps.after(i), _levelUps.before(i),
                                   [this, next] { showLevelupPopup(next); }))
            return;
    }
    if (!collectRewards()) {
        _scene->leaveBattle();
        return;
    }
    showItemPopup(0);
}

bool AfterBattle::collectRewards() {
    _rewards.clear();
    if (_scene->isPvp()) return collectArenaRewards();
    const DoMissionPacket* step = StaticVars::s_domissionPacket;
    const UserPacket* user = StaticVars::s_userPacket;
    if (step && user) _rewards = RewardTable::missionRewards(*step, *user, true);
    return true;
}

bool AfterBattle::collectArenaRewards() {
    const DoMissionPacket* step = StaticVars::s_domissionPacket;
    const ArenaRewardPacket* reward = StaticVars::s_arenaRewardPacket;
    const ArenaDailyPacket* daily = StaticVars::s_arenaDailyPacket;
    const UserPacket* user = StaticVars::s_userPacket;
    // A win without the day's record has no streak to measure; it goes back to the arena like a loss.
    if (!step || step->battle_win != 1 || !reward || !daily || !user) return false;
    if (daily->win_streak < reward->win_streak) {
        _rewards.push_back(RewardTable::entry(RewardKind::kCoins, reward->coins,
                                              user->*RewardTable::row(RewardKind::kCoins).total, true));
        return true;
    }
    for (const ArenaReward& row : kArenaRewards) {
        const int gain = reward->*row.gain;
        if (gain > 0)
            _rewards.push_back(
                RewardTable::entry(row.kind, gain, user->*RewardTable::row(row.kind).total, true));
    }
    return true;
}

void AfterBattle::showItemPopup(int index) {
    for (size_t i = index < 0 ? 0 : static_cast<size_t>(index); i < _rewards.size(); ++i) {
        _scene->getCommonUtil().playEffect("sound/item_drop.mp3");
        const int next = static_cast<int>(i) + 1;
        if (ItemPopup::show(_scene, _rewards[i], [this, next] { showItemPopup(next); })) return;
    }
    _scene->leaveBattle();
}
