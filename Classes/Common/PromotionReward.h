#pragma once

#include <functional>

#include "Classes/Protocol/RequestEnvelope.h"

class CommonLayer;

// The promotion server's reward check, which the loading scene runs after the login reload and the lobby
// after each reload. "promotion/checkGameReward" goes out with the device and the game's promotion id;
// its answer first resets the badge count. A reward shows the native "Reward" alert, whose OK fetches
// the user packet. The scenes fill in what follows.
struct PromotionReward {
    std::function<void()> onNoReward;                   // the check failed or found nothing; may be empty
    std::function<void(const Response&)> onUserPacket;  // the answer to the user packet, good or not
};

void checkPromotionReward(CommonLayer* layer, PromotionReward steps);
