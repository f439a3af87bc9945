/*
 * Guards, sends and answers the user reload in one function. The tick stops before the request
 * leaves and restarts after the bars are refreshed.
 */
#include "Classes/Common/UserReload.h"

#include "Classes/CommonLayer.h"
#include "Classes/StaticVars.h"

bool requestUserReload(CommonLayer* layer, UserReload reload) {
    if (!layer || StaticVars::s_isShowShop) return false;
    if (reload.energyTick) layer->unscheduleEnergyTimer();
    // The handler takes its own copy of the options, since the answer arrives after this function
    // has returned and its parameter is gone.
    auto handler = [layer, reload](const Response& response) {
        if (!response.success) {
            if (reload.onFailure)
                reload.onFailure();
            else
                layer->showNetworkError(nullptr);
            return;
        }
        if (reload.refreshBars)
            reload.refreshBars();
        else
            layer->refreshStatus();
        if (reload.energyTick) layer->scheduleEnergyTimer();
        if (reload.onSuccess) reload.onSuccess(response);
    };
    // The layer is the request's target, so it outlives the answer.
    return RequestEnvelope::send(reload.endpoint, {currentUserId()}, layer, handler) != nullptr;
}
