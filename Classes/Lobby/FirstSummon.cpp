/*
 * Plays a summon over the lobby and does what has to follow it. start() puts a fresh view on the
 * layer and hands it to the SummonShow together with the cards and finish() as the closing step.
 * finish() then turns to the server only for a user whose got_first_dragon is still 0. The view is
 * not stored but looked up on the layer by its tag.
 */
#include "Classes/Lobby/FirstSummon.h"

#include "Classes/CommonLayer.h"
#include "Classes/CommonView.h"
#include "Classes/Lobby/LobbyTags.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/StaticVars.h"

using namespace engine;

namespace {

SummonShow::Style lobbyStyle() {
    SummonShow::Style style;
    style.popupTag = LobbyTags::kTagNewCardView;
    return style;
}

}  // namespace

FirstSummon::FirstSummon(CommonLayer* layer) : LobbyPart(layer), _show(layer, lobbyStyle()) {}

CommonView* FirstSummon::view() const {
    return dynamic_cast<CommonView*>(_layer->getChildByTag(LobbyTags::kTagFirstSummonView));
}

void FirstSummon::start(const Vector<DragonPacket*>& cards) {
    // view() finds its node by tag, so the old view has to go before another one is added under
    // the same tag.
    if (CommonView* old = view()) old->removeFromParentAndCleanup(true);
    CommonView* fresh = CommonView::create();
    if (!fresh) return;
    _layer->addChild(fresh, 1, LobbyTags::kTagFirstSummonView);
    _show.play(fresh, cards, [this] { finish(); });
}

void FirstSummon::summonAnimation() {
    _show.animate(view());
}

void FirstSummon::showDragonPopup(int index) {
    _show.showCard(index);
}

void FirstSummon::finish() {
    const UserPacket* user = StaticVars::s_userPacket;
    if (!user || user->got_first_dragon != 0) return;
    requestCheckNewDragon();
    _layer->isLobbyBar = true;
    _layer->setStatusLobbyBar();
    _layer->setStatusLobbyBarData(false);
}

void FirstSummon::requestCheckNewDragon() {
    send(Endpoint::kCheckNewDragon, {userId()},
         [this](const Response& response) { onResponseGetDragon(response); });
}

void FirstSummon::onResponseGetDragon(const Response& response) {
    // On success the envelope has made the answer's user packet current.
    if (response.success) return;
    // Status 2 brings a message for the player and is not repeated; other failures pass on a
    // callback that sends the request again.
    if (response.status == 2) {
        auto* result = response.packet<ResultPacket>("RESULT_PACKET");
        _layer->showPopup(result ? result->title : "", response.message, TextHAlignment::CENTER, nullptr);
        return;
    }
    _layer->showNetworkError([this] { requestCheckNewDragon(); });
}
