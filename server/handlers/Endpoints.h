#pragma once

#include <string>
#include <vector>

#include "server/handlers/Context.h"

namespace server {

using Handler = Outcome (*)(Context&, const Fields&, JsonOut&);

enum class Site { kGame, kPromotion };
enum class Body { kCipher, kPlain };

// One endpoint: where it lives, which form field carries its payload and the payload's fields.
// Field kinds: 'i' a decimal int, 's' any text, 'n' non-empty text, 'r' the rest of the fields joined by
// "::".
struct Endpoint {
    Site site;
    const char* path;  // below the site's base, without a leading slash
    const char* field;
    Body body;
    const char* fields;
    Handler handler;
};

const std::vector<Endpoint>& endpoints();

// Checks a split payload against its field kinds (joining a trailing 'r'); false when it does not fit.
bool validateFields(const char* kinds, std::vector<std::string>& values);

// Handlers, grouped by the file that holds them.
namespace handlers {
Outcome checkMaintenance(Context&, const Fields&, JsonOut&);
Outcome loginUser(Context&, const Fields&, JsonOut&);
Outcome checkUserName(Context&, const Fields&, JsonOut&);
Outcome setRewardFromGame(Context&, const Fields&, JsonOut&);
Outcome checkNewDragon(Context&, const Fields&, JsonOut&);
Outcome checkEvent(Context&, const Fields&, JsonOut&);
Outcome checkPromotion(Context&, const Fields&, JsonOut&);
Outcome setApnsToken(Context&, const Fields&, JsonOut&);
Outcome setBadgeCount(Context&, const Fields&, JsonOut&);

Outcome reload(Context&, const Fields&, JsonOut&);
Outcome getUserNews(Context&, const Fields&, JsonOut&);
Outcome deleteUserNews(Context&, const Fields&, JsonOut&);
Outcome updateUserReview(Context&, const Fields&, JsonOut&);
Outcome updateDragonSlot(Context&, const Fields&, JsonOut&);
Outcome buyItems(Context&, const Fields&, JsonOut&);
Outcome verifyReceipt(Context&, const Fields&, JsonOut&);
Outcome fillEnergy(Context&, const Fields&, JsonOut&);
Outcome fillBattle(Context&, const Fields&, JsonOut&);

Outcome checkMission(Context&, const Fields&, JsonOut&);
Outcome getMission(Context&, const Fields&, JsonOut&);
Outcome startMission(Context&, const Fields&, JsonOut&);
Outcome giveupMission(Context&, const Fields&, JsonOut&);
Outcome doMission(Context&, const Fields&, JsonOut&);
Outcome finishMission(Context&, const Fields&, JsonOut&);
Outcome nextMission(Context&, const Fields&, JsonOut&);

Outcome combineCards(Context&, const Fields&, JsonOut&);
Outcome evolveCard(Context&, const Fields&, JsonOut&);
Outcome enhanceCard(Context&, const Fields&, JsonOut&);
Outcome restoreCard(Context&, const Fields&, JsonOut&);
Outcome sellCards(Context&, const Fields&, JsonOut&);
Outcome summon1(Context&, const Fields&, JsonOut&);
Outcome summon2(Context&, const Fields&, JsonOut&);
Outcome summon3(Context&, const Fields&, JsonOut&);
Outcome summon4(Context&, const Fields&, JsonOut&);
Outcome summon5(Context&, const Fields&, JsonOut&);
Outcome summon6(Context&, const Fields&, JsonOut&);

Outcome getArenaList(Context&, const Fields&, JsonOut&);
Outcome startBattle(Context&, const Fields&, JsonOut&);
Outcome startRevenge(Context&, const Fields&, JsonOut&);
Outcome addUserRevenge(Context&, const Fields&, JsonOut&);

Outcome setUserGame(Context&, const Fields&, JsonOut&);
Outcome checkGameReward(Context&, const Fields&, JsonOut&);
Outcome setPromotionGame(Context&, const Fields&, JsonOut&);
Outcome getGameList(Context&, const Fields&, JsonOut&);
}  // namespace handlers

}  // namespace server
