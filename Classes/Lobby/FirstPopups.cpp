/*
 * Runs the chain of popups that greets the player in the lobby: promotions first, then events,
 * then the offer to write a review. Each popup's close button starts the next step, so the chain
 * is carried by callbacks and an index into the list held in StaticVars. The event button enters
 * the same chain at the events. Buying from an event goes through the platform's purchase call,
 * and the answer is parsed here and laid into the shared user and card packets. The shared
 * s_isShowShop flag is raised at the start and has to be cleared wherever the chain can end.
 */
#include "Classes/Lobby/FirstPopups.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "Classes/Common/Texts.h"
#include "Classes/CommonLayer.h"
#include "Classes/Config.h"
#include "Classes/Lobby/LobbyPopupView.h"
#include "Classes/Lobby/LobbyTags.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Protocol/ResponseParser.h"
#include "Classes/Settings/SharedDownloads.h"
#include "Classes/StaticVars.h"
#include "bridge/VrkLibController.h"
#include "libs/LxLib/ui/LxButton.h"

using namespace engine;

namespace {

const char* const kCardsExceeded = "Cards exceeded.\nPlease sell your cards.";

// A percent draw for the popups' odds.
int drawPercent() {
    // Gives 0 to 99, so a test of "draw < 30" holds for 30 of the 100 values.
    return std::rand() % 100;
}

// The user fields a purchase answer carries; the others keep the values the game already has.
constexpr int UserFields::*kPurchaseInts[] = {
    &UserFields::user_id,
    &UserFields::need_exp,
    &UserFields::init_exp,
    &UserFields::exp,
    &UserFields::level,
    &UserFields::coins,
    &UserFields::cash,
    &UserFields::slot_size,
    &UserFields::card_limit,
    &UserFields::energy_point,
    &UserFields::battle_point,
    &UserFields::item_1,
    &UserFields::item_2,
    &UserFields::item_3,
    &UserFields::item_4,
    &UserFields::item_5,
    &UserFields::item_6,
    &UserFields::item_7,
    &UserFields::item_8,
    &UserFields::available_mission,
    &UserFields::available_mission_type,
    &UserFields::available_mission_sub_type,
    &UserFields::win_count,
    &UserFields::lose_count,
    &UserFields::got_first_dragon,
    &UserFields::review,
};
// The text fields of the same answer. A field in neither table keeps its old value after a
// purchase, so a new field in the answer has to be added to one of them.
constexpr std::string UserFields::*kPurchaseTexts[] = {
    &UserFields::user_code,    &UserFields::facebook_id, &UserFields::facebook_name,
    &UserFields::facebook_pic, &UserFields::bundle_id,
};

// A new user packet: the present one with the purchase answer's fields laid over it.
UserPacket* purchasedUser(const UserPacket& answer, const UserPacket* present) {
    // Works on a clone, so the present packet stays untouched until the caller swaps the new one
    // in. Without a present packet the fields outside the tables keep what create gives them.
    UserPacket* user = present ? present->clone() : UserPacket::create();
    for (int UserFields::*field : kPurchaseInts) user->*field = answer.*field;
    for (std::string UserFields::*field : kPurchaseTexts) user->*field = answer.*field;
    return user;
}

// A popup whose frame is a downloaded picture, with its close button; null without the picture.
LobbyPopupView* showPicturePopup(CommonLayer* layer, const std::string& picture, int tag, const Vec2& closeAt,
                                 const std::function<void(LobbyPopupView*)>& onClose) {
    // The picture has to be in the cache first, since the view is then made from the cached file's
    // path.
    if (!CommonLayer::loadEventImage(picture)) return nullptr;
    LobbyPopupView* view =
        LobbyPopupView::createWithFile(SharedDownloads::cachePath(SharedDownloads::kEventFolder, picture));
    if (!view) return nullptr;
    layer->addChild(view, 1, tag);
    // The button only calls onClose; removing the view is left to that callback, which also
    // decides what comes next.
    LxButton* close = LxButton::create(
        layer, "btn_close.png", [view, onClose](LxButton*) { onClose(view); }, kButtonTypeScale);
    if (close) {
        close->setPosition(closeAt);
        view->getFrame()->addChild(close, 2);
    }
    return view;
}

// Keeps the pictures of a fresh list in the cache before they are shown.
template <class List>
void preloadPictures(const List& list) {
    for (auto* item : list.list)
        if (!item->picture.empty()) CommonLayer::loadEventImage(item->picture);
}

}  // namespace

// The summon step may be empty; it is tested before it is called.
FirstPopups::FirstPopups(CommonLayer* layer, SummonStep summon)
    : LobbyPart(layer), _summon(std::move(summon)) {}

// ---- promotions

void FirstPopups::showFirstPopups() {
    StaticVars::s_isShowShop = true;
    _promotionShown = false;
    // A promotion list already received is shown again without asking the server.
    if (StaticVars::s_promotionPacket && !StaticVars::s_promotionPacket->list.empty()) {
        showPromotion(0);
        return;
    }
    send(Endpoint::kCheckPromotion, {},
         [this](const Response& response) { onResponseCheckPromotion(response); });
}

void FirstPopups::onResponseCheckPromotion(const Response& response) {
    auto* promotions = response.packet<PromotionListPacket>("PROMOTION_PACKET");
    if (response.success && promotions) {
        // Only a good answer replaces the shared list. After a failed one, the test below still
        // sees the list as it was, and with none the chain goes on to the events.
        StaticVars::replace(StaticVars::s_promotionPacket,
                            static_cast<const PromotionListPacket*>(promotions));
        preloadPictures(*promotions);
    }
    if (StaticVars::s_promotionPacket && !StaticVars::s_promotionPacket->list.empty()) {
        showPromotion(0);
    } else {
        requestCheckEvent(false);
    }
}

void FirstPopups::showPromotion(int index) {
    PromotionListPacket* promotions = StaticVars::s_promotionPacket;
    const int count = promotions ? static_cast<int>(promotions->list.size()) : 0;
    for (; index < count; ++index) {
        StaticVars::s_isShowShop = false;
        PromotionPacket* promotion = promotions->list.at(index);
        if (drawPercent() < promotion->open_probability) continue;
        LobbyPopupView* view = showPicturePopup(_layer, promotion->picture, LobbyTags::kTagPromotionView,
                                                Vec2(880, 560), [this, index](LobbyPopupView* shown) {
                                                    // The next popup is opened before this one is
                                                    // removed: removal can destroy the button that owns
                                                    // this callback, and with it the captured index.
                                                    showPromotion(index + 1);
                                                    shown->removeFromParentAndCleanup(true);
                                                });
        // A picture that cannot be loaded ends the chain here, with no further promotion and no
        // event check. The flag was already cleared above.
        if (!view) return;
        // Tells onResponseCheckEvent to leave the badge count alone.
        _promotionShown = true;
        Sprite* frame = view->getFrame();
        LxButton* ok = LxButton::create(
            _layer, "btn_promotion_ok.png", [this, index](LxButton*) { openPromotion(index); },
            kButtonTypeScale);
        if (ok) {
            ok->setPosition(frame->getContentSize().width / 2, 64);
            frame->addChild(ok, 2);
        }
        // One popup at a time: the close button resumes the loop at index + 1.
        return;
    }
    requestCheckEvent(false);
}

void FirstPopups::openPromotion(int index) {
    PromotionListPacket* promotions = StaticVars::s_promotionPacket;
    // The list may have been replaced since the popup was shown, so the index is checked again at
    // the tap.
    if (!promotions || index >= static_cast<int>(promotions->list.size())) return;
    // The reference keeps the promotion, and so its URL, alive until the answer arrives.
    RefPtr<PromotionPacket> promotion(promotions->list.at(index));
    // The page opens whatever the answer says; the request only reports the tap.
    send(Endpoint::kSetPromotionGameFromLobby,
         {VrkLibController::getDeviceID(), promotion->promotion_game_id, Config::shared().promotionId},
         [promotion](const Response&) { VrkLibController::openURL(promotion->url, false); });
}

// ---- events

void FirstPopups::onEventButton() {
    StaticVars::s_isShowShop = true;
    requestCheckEvent(true);
}

void FirstPopups::requestCheckEvent(bool fromButton) {
    // fromButton travels with the request, because the answer's handler and showEvent act
    // differently for a player who asked for the events.
    send(Endpoint::kCheckEvent, {},
         [this, fromButton](const Response& response) { onResponseCheckEvent(response, fromButton); });
}

void FirstPopups::onResponseCheckEvent(const Response& response, bool fromButton) {
    auto* events = response.packet<EventListPacket>("EVENT_PACKET");
    if (response.success && events) {
        StaticVars::replace(StaticVars::s_eventPacket, static_cast<const EventListPacket*>(events));
        preloadPictures(*events);
    }
    // Read from the shared list and not from the answer, so events received earlier still show
    // when this request fails.
    const bool any = StaticVars::s_eventPacket && !StaticVars::s_eventPacket->list.empty();
    if (fromButton) {
        if (any) {
            showEvent(0, true);
        } else {
            // With nothing to show, the flag raised by onEventButton is released here, or it would
            // stay set with no popup open.
            StaticVars::s_isShowShop = false;
        }
        return;
    }
    // The badge count is reset here unless a promotion showing has already done it.
    if (!_promotionShown) _layer->reSetBadgeCount(0);
    if (any) {
        showEvent(0, false);
    } else {
        StaticVars::s_isShowShop = false;
        offerReview();
    }
}

void FirstPopups::showEvent(int index, bool fromButton) {
    EventListPacket* events = StaticVars::s_eventPacket;
    const int count = events ? static_cast<int>(events->list.size()) : 0;
    for (; index < count; ++index) {
        EventPacket* event = events->list.at(index);
        // A player who pressed the button gets every event in turn; the random draw applies only
        // to the automatic chain.
        if (!fromButton && drawPercent() < event->open_probability) continue;
        LobbyPopupView* view =
            showPicturePopup(_layer, event->picture, LobbyTags::kTagEventView, Vec2(840, 530),
                             [this, index, fromButton](LobbyPopupView* shown) {
                                 // Opened before the removal for the same reason as with
                                 // promotions: the callback's captures may go with the closed
                                 // view.
                                 showEvent(index + 1, fromButton);
                                 shown->removeFromParentAndCleanup(true);
                             });
        if (!view) {
            // Without its picture nothing more is shown, and the lobby must not stay held as if a popup
            // were open: its foreground reloads would be skipped for good.
            StaticVars::s_isShowShop = false;
            return;
        }
        // Every product needs a place for its button; one without is not offered.
        const size_t buttons = std::min(event->product_id.size(), event->button_position.size());
        // With three products and two positions only the first two get a button. The product
        // number i is captured by value, as the loop is over when a button is tapped.
        for (size_t i = 0; i < buttons; ++i) {
            LxButton* buy = LxButton::create(
                _layer, "btn_event_buy.png",
                [this, index, i](LxButton*) { buyFromEvent(index, static_cast<int>(i)); }, kButtonTypeScale);
            if (!buy) continue;
            buy->setPosition(event->button_position[i]);
            view->getFrame()->addChild(buy, 2);
        }
        return;
    }
    // Reached when no event is left, for instance when closing the last of three calls this with
    // index 3. The flag is released before the review is offered.
    StaticVars::s_isShowShop = false;
    offerReview();
}

void FirstPopups::buyFromEvent(int eventIndex, int productIndex) {
    EventListPacket* events = StaticVars::s_eventPacket;
    const UserPacket* user = StaticVars::s_userPacket;
    // Both indexes were fixed when the popup was drawn, so they are checked against the lists as
    // they are at the tap.
    if (!events || !user || eventIndex >= static_cast<int>(events->list.size())) return;
    RefPtr<EventPacket> event(events->list.at(eventIndex));
    if (productIndex >= static_cast<int>(event->product_id.size())) return;
    const int owned =
        StaticVars::s_dragonPacket ? static_cast<int>(StaticVars::s_dragonPacket->list.size()) : 0;
    // The cards the event brings must fit under the limit before any payment starts: with a limit
    // of 50 and 48 owned, an event of 2 cards passes and one of 3 gives the warning.
    if (user->card_limit < owned + event->event_count) {
        _layer->showPopup(texts::kWarning, kCardsExceeded, nullptr);
        return;
    }
    _layer->startLoading();
    // The purchase answers later, so the callback holds its own references to the layer and the
    // event.
    RefPtr<CommonLayer> keep(_layer);
    VrkLibController::purchase(event->product_id[productIndex], user->user_id,
                               [this, keep, event](const std::string& answer) {
                                   // The loading display ends first, for every answer; an "error"
                                   // answer then leaves without a message.
                                   keep->endLoading();
                                   if (answer == "error") return;
                                   // The event's type decides how the answer is read: a summon
                                   // also brings a card list and the newly built cards, other
                                   // events just the user.
                                   if (event->event_type == "Summon") {
                                       onResponseSummon(answer);
                                   } else {
                                       onResponseEvent(answer);
                                   }
                               });
}

// ---- the review

void FirstPopups::offerReview() {
    const UserPacket* user = StaticVars::s_userPacket;
    const ReviewPacket* review = StaticVars::s_reviewPacket;
    // Offered from level 3 on, while the user's review field is 0 and the server has the review
    // switched on with status 1.
    if (!user || !review || user->level <= 2 || user->review != 0 || review->review_status != 1) return;
    // A review_for_open of 30 lets the draws 0 to 29 through and stops 30 to 99; 0 never offers
    // it.
    if (drawPercent() >= review->review_for_open) return;
    std::string text = review->review_noti;
    // The text can hold a backslash followed by the letter n as two characters; each pair becomes
    // a real line break.
    replaceString(text, "\\n", "\n");
    const std::string url = review->review_url;
    RefPtr<CommonLayer> keep(_layer);
    VrkLibController::showAlert(
        "Review", text, "Yes",
        [this, keep, url] {
            send(Endpoint::kUpdateUserReview, {userId()}, ResponseHandler());
            // Set locally without waiting for the answer, so the offer does not come back while
            // this user packet is in use. Choosing the other button leaves it at 0, and the offer
            // can come again.
            if (StaticVars::s_userPacket) StaticVars::s_userPacket->review = 1;
            VrkLibController::openURL(url, false);
        },
        texts::kLater, nullptr);
}

// ---- purchase answers

void FirstPopups::onResponseSummon(const std::string& answer) {
    std::unique_ptr<PacketMap> packets(
        ResponseParser::parse(kParseResult | kParseUser | kParseDragonList | kParseBuild, answer.c_str()));
    auto* result = packetAt<ResultPacket>(packets.get(), "RESULT_PACKET");
    if (result && result->status == 0) {
        StaticVars::replaceUserPacket(packetAt<UserPacket>(packets.get(), "USER_PACKET"));
        auto* build = packetAt<DragonListPacket>(packets.get(), "BUILD_PACKET");
        // The summon step receives just the built cards, or an empty list, while the shared card
        // list is still the one from before the purchase; that list is replaced last. The user
        // packet is already new when refreshStatus runs.
        if (_summon) _summon(build ? build->list : Vector<DragonPacket*>());
        _layer->refreshStatus();
        StaticVars::replaceDragonPacket(packetAt<DragonListPacket>(packets.get(), "DRAGONLIST_PACKET"));
        return;
    }
    // Status 2 carries a message from the server for the player; any other failure, including a
    // missing result, is reported as a network error.
    if (result && result->status == 2) {
        _layer->showPopup(texts::kWarning, result->message, TextHAlignment::LEFT, nullptr);
        return;
    }
    _layer->showNetworkError(nullptr);
}

void FirstPopups::onResponseEvent(const std::string& answer) {
    std::unique_ptr<PacketMap> packets(ResponseParser::parse(kParseResult | kParseUser, answer.c_str()));
    if (!packets) return;
    util().playEffect("sound/buy_success.mp3");
    auto* result = packetAt<ResultPacket>(packets.get(), "RESULT_PACKET");
    auto* user = packetAt<UserPacket>(packets.get(), "USER_PACKET");
    if (!result || result->status != 0 || !user) return;
    // The answer's user holds only part of the fields, so it is merged and not put in place
    // directly, which would lose the others.
    StaticVars::replaceUserPacket(purchasedUser(*user, StaticVars::s_userPacket));
    showLobbyBar(_layer);
}
