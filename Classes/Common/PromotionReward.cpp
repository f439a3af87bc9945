/*
 * Chains up to three asynchronous steps: the reward check, the native alert and, once OK is
 * pressed, the fetch of the user packet. A failed check ends the chain in onNoReward; a good one
 * leads on to onUserPacket.
 */
#include "Classes/Common/PromotionReward.h"

#include "Classes/Common/Texts.h"
#include "Classes/CommonLayer.h"
#include "Classes/Config.h"
#include "Classes/StaticVars.h"
#include "bridge/VrkLibController.h"

using namespace engine;

namespace {

void fetchUserPacket(CommonLayer* layer, const std::function<void(const Response&)>& onUserPacket) {
    RequestEnvelope::send(Endpoint::kGetUserPacket, {currentUserId()}, layer,
                          [onUserPacket](const Response& response) {
                              // An empty callback is allowed: the packet is still requested and
                              // its answer dropped here.
                              if (onUserPacket) onUserPacket(response);
                          });
}

}  // namespace

// The layer is each request's target and the alert's OK keeps it, so it outlives both answers.
void checkPromotionReward(CommonLayer* layer, PromotionReward steps) {
    if (!layer) return;
    RequestEnvelope::send(
        Endpoint::kCheckGameReward, {VrkLibController::getDeviceID(), Config::shared().promotionId}, layer,
        [layer, steps](const Response& response) {
            layer->reSetBadgeCount(0);
            if (!response.success) {
                if (steps.onNoReward) steps.onNoReward();
                return;
            }
            RefPtr<CommonLayer> keep(layer);
            VrkLibController::showAlert(
                "Reward", "You've got rewards", "", nullptr, texts::kOk,
                [keep, onUserPacket = steps.onUserPacket] { fetchUserPacket(keep.get(), onUserPacket); });
        });
}
