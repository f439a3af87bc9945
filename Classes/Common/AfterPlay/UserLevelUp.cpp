/*
 * Chains the steps of a player's level-up through callbacks: banner, notice, slot notice, then the
 * arena offer or the card level-ups. Each stage starts the next from its own end or its OK button,
 * so the steps are copied into the closures.
 */
#include "Classes/Common/AfterPlay/UserLevelUp.h"

#include "Classes/Common/AfterPlay/ArenaInvitation.h"
#include "Classes/Common/AfterPlay/LevelUpBanner.h"
#include "Classes/Common/AfterPlay/SlotNotices.h"
#include "Classes/CommonLayer.h"
#include "Classes/Protocol/UserPacket.h"
#include "Classes/StaticVars.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace UserLevelUp {

void showSlotNotice(CommonLayer* layer, int level, const std::function<void()>& showCardLevelUps) {
    const SlotNotice* notice = SlotNotices::forLevel(level);
    // Without a notice there is no OK to wait for, so the sequence moves on at once.
    if (!notice) {
        if (showCardLevelUps) showCardLevelUps();
        return;
    }
    layer->showPopup(SlotNotices::kTitle, notice->message, TextHAlignment::LEFT,
                     [layer, then = notice->then, showCardLevelUps] {
                         if (then == SlotNotice::Then::kArenaInvitation) {
                             ArenaInvitation::show(layer, showCardLevelUps);
                         } else if (showCardLevelUps) {
                             showCardLevelUps();
                         }
                     });
}

void play(CommonLayer* layer, Node* view, const Steps& steps) {
    if (!layer) return;
    LevelUpBanner::play(view, layer->getCommonUtil(), LevelUpBanner::kUserLevelUp, [layer, view, steps] {
        if (steps.bannerShown) steps.bannerShown();
        layer->showPopup(kTitle, kMessage, TextHAlignment::CENTER, [layer, view, steps] {
            if (steps.rebuildLists) steps.rebuildLists();
            // The level is read when OK is pressed, after the lists are rebuilt. Without a user
            // packet it is 0, which matches no notice.
            const int level = StaticVars::s_userPacket ? StaticVars::s_userPacket->level : 0;
            showSlotNotice(layer, level, steps.showCardLevelUps);
            // The banner is found by its tag because it may never have been made.
            if (Node* banner = view ? view->getChildByTag(LevelUpBanner::kTag) : nullptr)
                banner->removeFromParentAndCleanup(true);
        });
    });
}

}  // namespace UserLevelUp
