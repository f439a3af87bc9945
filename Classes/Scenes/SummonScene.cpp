/*
 * Sells new cards for chips and gems and plays the show that reveals them. A tap on an offer is
 * checked against the player's packets, and only an affordable one with room for the cards is sent
 * to the offer's own endpoint. A successful answer refreshes the chip counts, puts up a fresh
 * overlay and hands it with the dealt cards to _show, which calls back to have the overlay closed.
 * The user and card packets in StaticVars are shared state, so counts and checks read them anew
 * each time.
 */
#include "Classes/Scenes/SummonScene.h"

#include "Classes/Common/BackButton.h"
#include "Classes/Common/Fonts.h"
#include "Classes/Common/Texts.h"
#include "Classes/Common/UserReload.h"
#include "Classes/Common/WindowBlur.h"
#include "Classes/CommonView.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/StaticVars.h"
#include "Classes/Summon/SummonOffers.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/ui/LxButton.h"
#include "libs/LxLib/ui/LxScrollView.h"

using namespace engine;

namespace {

constexpr int kGemTab = 3;
const Color3B kCostColour(87, 32, 0);
const Size kListSize(960, 455);

// The summon's own pacing and sounds over the shared summon show; the overlay stays under the card
// popups and goes with the last one.
SummonShow::Style summonStyle() {
    SummonShow::Style style;
    style.firstCardSeconds = 6.9f;
    style.endSeconds = 0.3f;
    style.wooshSound = "sound/woosh.mp3";
    style.closeViewAtFirstCard = false;
    style.shadeZ = 1;
    style.popupZ = 1;
    style.popupTag = SummonScene::kTagNewCardView;
    return style;
}

// One chip on the bottom bar: its icon's x and the label that counts it.
struct ChipPlace {
    const char* icon;
    float x;
    // A pointer to member names which label to fill without tying the table to one scene. The
    // table is static and shared, while this->* picks the label of the scene being built.
    Label* SummonScene::*label;
};

}  // namespace

SummonScene::SummonScene() : _show(this, summonStyle()) {}

void SummonScene::onEnter() {
    enterWithBars(true, false, false);
    reload();
}

void SummonScene::reload() {
    // The base layer reloads first, then the user data is asked for again.
    CommonLayer::reload();
    requestUserReload(this);
}

// ---- the main view

void SummonScene::initMainView() {
    _mainView = addMainView(kTagMainView);
    // The steps below place their nodes by the size of the main view, so nothing can be built
    // without it.
    if (!_mainView) return;
    addBackground();
    addBottomBar();
    addBackToLobbyButton(this, _mainView, kTagBackButton);
    addOffers();
}

void SummonScene::addBackground() {
    const Size& size = _mainView->getContentSize();
    if (Sprite* background = Sprite::create("summon_bg.jpg")) {
        background->setPosition(size.width / 2, size.height / 2);
        _mainView->addChild(background, 0);
    }
    addWindowBlur(_mainView, _commonUtil);
}

void SummonScene::addBottomBar() {
    Sprite* bar = Sprite::createWithSpriteFrameName("summon_bottom_bar.png");
    if (!bar) return;
    const Size& own = bar->getContentSize();
    // Half the bar's own height is added so that its lower edge stands 30 above the bottom of the
    // view.
    bar->setPosition(_mainView->getContentSize().width / 2, 30 + own.height / 2);
    _mainView->addChild(bar, 3, kTagBottomBar);
    static const ChipPlace kChips[] = {
        {"gold_chip.png", 652, &SummonScene::_goldLabel},
        {"silver_chip.png", 386, &SummonScene::_silverLabel},
        {"bronze_chip.png", 108, &SummonScene::_bronzeLabel},
    };
    for (const ChipPlace& chip : kChips) {
        Sprite* icon = Sprite::createWithSpriteFrameName(chip.icon);
        // A chip whose icon or label cannot be made is skipped; its label pointer stays null and
        // setChipLabels passes over it.
        if (!icon) continue;
        icon->setPosition(chip.x, own.height / 2);
        bar->addChild(icon, 1);
        Label* count = Label::createWithBMFont(fonts::kOutline40, "0");
        if (!count) continue;
        count->setAnchorPoint(Vec2(0.5f, 0.5f));
        // The count is centred 15 past the icon's right edge and grows to both sides. A gold icon
        // 60 wide puts it at 652 + 30 + 15 = 697.
        count->setPosition(chip.x + icon->getContentSize().width / 2 + 15, own.height / 2 - 5);
        bar->addChild(count, 2);
        this->*chip.label = count;
    }
    // Replaces the "0" placeholders at once when the user packet is already there.
    setChipLabels();
}

void SummonScene::setChipLabels() {
    const UserPacket* user = StaticVars::s_userPacket;
    if (!user) return;
    // Gold, silver and bronze are counted by item_6, item_5 and item_4, in falling order. A new
    // chip needs an entry here as well as in the bar's table.
    const std::pair<Label*, int> kCounts[] = {
        {_goldLabel, user->item_6}, {_silverLabel, user->item_5}, {_bronzeLabel, user->item_4}};
    for (const auto& [label, count] : kCounts)
        if (label) label->setString(stringf("%d", count));
}

void SummonScene::addOffers() {
    // The list must exist before the first offer is built, because offerItem hands it to the
    // button.
    _list = LxScrollView::create(_commonUtil.scale, kListSize);
    if (!_list) return;
    const Size& size = _mainView->getContentSize();
    _list->setPosition(size.width / 2, size.height / 2 - 10);
    _list->setScrollEase(true);
    _list->setDirection(SCROLL_DIRECTION_HORIZONTAL);
    _mainView->addChild(_list, 2, kTagList);
    for (const SummonOffers::Offer& offer : SummonOffers::all())
        if (Node* item = offerItem(offer)) _list->addChildNode(item);
}

Node* SummonScene::offerItem(const SummonOffers::Offer& offer) {
    // The tap handler keeps a pointer to the offer, not a copy, so the offers must outlive the
    // buttons.
    const SummonOffers::Offer* chosen = &offer;
    LxButton* button = LxButton::createWithSpriteFrameName(
        this, offer.picture, [this, chosen](LxButton*) { pressOffer(*chosen); }, kButtonTypeTint);
    if (!button) return nullptr;
    button->setScrollView(_list);
    const Size& own = button->getContentSize();
    Node* item = Node::create();
    // The 115 of extra height is the room below the picture for the cost strip and the
    // description. For a 200x300 picture the item is 210x415: the picture is centred at y 265 and
    // ends at 115, the strip is centred at 95, and with a strip 40 high the description is centred
    // at 45.
    item->setContentSize(Size(own.width + 10, own.height + 115));
    item->setAnchorPoint(Vec2(0.5f, 0.5f));
    const float width = item->getContentSize().width;
    button->setPosition(width / 2, item->getContentSize().height - own.height / 2);
    item->addChild(button, 1);

    Sprite* cost = Sprite::createWithSpriteFrameName("summon_cost_bg.png");
    // The description is placed from the strip, so without a strip the item shows its picture
    // alone, which can still be pressed.
    if (!cost) return item;
    cost->setPosition(width / 2, button->getPositionY() - own.height / 2 - 20);
    item->addChild(cost, 1);
    const float costHeight = cost->getContentSize().height;
    if (Sprite* icon = Sprite::createWithSpriteFrameName(offer.costIcon)) {
        icon->setScale(offer.costIconScale);
        icon->setPosition(32, costHeight / 2);
        cost->addChild(icon, 1);
    }
    if (Label* price = Label::createWithBMFont(fonts::kOutline25, offer.costText)) {
        price->setAnchorPoint(Vec2(0.5f, 0.5f));
        price->setColor(kCostColour);
        price->setPosition(32 + 40, costHeight / 2 - 5);
        cost->addChild(price, 2);
    }
    // The picture's width is the wrapping width, which keeps a long description from running under
    // its neighbours.
    if (Label* description = Label::createWithBMFont(fonts::kSonsieOutline15, offer.description,
                                                     TextHAlignment::CENTER, static_cast<int>(own.width))) {
        description->setAnchorPoint(Vec2(0.5f, 0.5f));
        description->setPosition(width / 2, cost->getPositionY() - costHeight / 2 - 30);
        item->addChild(description, 1);
    }
    return item;
}

// ---- summoning

void SummonScene::pressOffer(const SummonOffers::Offer& offer) {
    const UserPacket* user = StaticVars::s_userPacket;
    if (!user) return;
    // A missing card packet counts as no cards, so it does not block the summon by itself.
    const int cards =
        StaticVars::s_dragonPacket ? static_cast<int>(StaticVars::s_dragonPacket->list.size()) : 0;
    switch (SummonOffers::check(offer, *user, cards)) {
        case SummonOffers::Verdict::kCardsExceeded:
            showPopup(texts::kWarning, SummonOffers::kCardsExceeded, nullptr);
            return;
        case SummonOffers::Verdict::kNotEnoughChips:
            showPopup(texts::kWarning, SummonOffers::shortOfChips(offer.purse), TextHAlignment::CENTER,
                      nullptr);
            return;
        case SummonOffers::Verdict::kNotEnoughGems:
            // Too few gems is the one refusal with a way out: YES opens the shop on its gem tab,
            // NO leaves everything as it is.
            showPopupYN(
                texts::kWarning, SummonOffers::kNotEnoughGems, [this] { showShop(kGemTab); }, nullptr);
            return;
        case SummonOffers::Verdict::kSend:
            requestSummon(offer.endpoint);
            return;
    }
}

void SummonScene::requestSummon(Endpoint endpoint) {
    // The endpoint alone says which summon is meant; the request carries just the user id.
    send(endpoint, {userId()}, &SummonScene::onResponseSummon);
}

void SummonScene::onResponseSummon(const Response& response) {
    if (!response.success) {
        // A refusal tells why; the chips and the cards stay as they were.
        if (response.status == 2) {
            showPopup(texts::kWarning, response.message, TextHAlignment::LEFT, nullptr);
        } else {
            // No follow-up action is given: the scene stays as it is and the player can press the
            // offer again.
            showNetworkError(nullptr);
        }
        return;
    }
    // The envelope has made the answer's user packet and card list current.
    setChipLabels();
    // An overlay left from an earlier summon goes first, so two never stack up. The pointer is
    // then overwritten even when create fails, so it does not keep pointing at the removed view.
    if (_overlayView) _overlayView->removeFromParentAndCleanup(true);
    _overlayView = CommonView::create();
    if (!_overlayView) return;
    addChild(_overlayView, 1, kTagOverlayView);
    Vector<DragonPacket*> cards;
    // An answer without BUILD_PACKET still plays the show, with an empty set of cards.
    if (auto* dealt = response.packet<DragonListPacket>("BUILD_PACKET")) cards = dealt->list;
    _show.play(_overlayView, cards, [this] { closeOverlay(); });
    setStatusBarData();
}

void SummonScene::summonAnimation() {
    // The overlay exists only between a successful summon and closeOverlay.
    _show.animate(_overlayView);
}

void SummonScene::showDragonPopup(int index) {
    _show.showCard(index);
}

void SummonScene::closeOverlay() {
    if (_overlayView) _overlayView->removeFromParentAndCleanup(true);
    // Clearing the pointer matters: the next summon tests it and would otherwise remove a view
    // that is already gone.
    _overlayView = nullptr;
}
