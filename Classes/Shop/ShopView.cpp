/*
 * Runs the shop popup: three tabs over a paged product list, plus a strip of owned potions on the
 * potions tab. Choosing a tab swaps the background and rebuilds the list from the catalogue,
 * recording its buttons by product id. A press on a coin or gem row goes through a local price
 * check, a question and a server request; a store row goes straight to the platform purchase. Both
 * ways end by refreshing the display from the current user packet in StaticVars. Loading is
 * started before each purchase call and ended in its answer, and pending callbacks hold a
 * reference to the view.
 */
#include "Classes/Shop/ShopView.h"

#include <memory>

#include "Classes/Common/Fonts.h"
#include "Classes/Common/NodeFactory.h"
#include "Classes/Common/Texts.h"
#include "Classes/CommonLayer.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Protocol/RequestEnvelope.h"
#include "Classes/Settings/ViewParts.h"
#include "Classes/Shop/ShopCatalogue.h"
#include "Classes/StaticVars.h"
#include "bridge/VrkLibController.h"
#include "engine/action/ActionInterval.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/ui/LxButton.h"
#include "libs/LxLib/ui/LxScrollView.h"

using namespace engine;
using viewparts::place;

namespace {

const char* const kTooltipFont = fonts::kVerdanaBold;
// Used for the list's visible area and for each page, so one page fills the list. The x values in
// the catalogue are measured within this width of 890.
const Size kPageSize(890, 360);

struct TabLook {
    const char* background;
    const char* title;
    const char* buttonText;
    float buttonX;
};
// Tab numbers start at 1, so tab n has its look at index n - 1; the order must follow ShopTab.
const TabLook kTabs[] = {
    {"shop_potion_bg.png", "shop_potion_text.png", "POTIONS", 149},
    {"shop_coin_bg.png", "shop_coin_text.png", "COINS", 432},
    {"shop_gem_bg.png", "shop_gem_text.png", "GEMS", 715},
};

// One x per slot, in the order of potionKinds().
const float kStripPotionX[ShopView::kPotionCount] = {226, 356, 486, 616, 756};

// Where the parts of a potion button go, by what pays for it.
struct PotionButtonLook {
    const char* currencyIcon;
    Vec2 icon, amount, price;
};
const PotionButtonLook kCoinPotionLook = {"c_coin.png", Vec2(30, 70), Vec2(70, 208), Vec2(87, 65)};
const PotionButtonLook kGemPotionLook = {"c_cash.png", Vec2(77, 70), Vec2(102.5f, 208), Vec2(114, 65)};

Sprite* frameSprite(const char* name) {
    return Sprite::createWithSpriteFrameName(name);
}

Label* tooltipLabel(const char* text, float size, float width) {
    Label* label = Label::createWithTTF(text, kTooltipFont, size);
    if (!label) return nullptr;
    label->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    label->setAlignment(TextHAlignment::CENTER);
    label->setMaxLineWidth(width);
    // Starts invisible like the bubble it belongs to; the text has its own fade actions and is not
    // left to follow the bubble.
    label->setOpacity(0);
    return label;
}

void fadeOutNow(Node* node) {
    if (!node) return;
    // A sequence from an earlier showBriefly may still be running, and its later steps would work
    // against this fade.
    node->stopAllActions();
    node->runAction(FadeOut::create(0.2f));
}

void showBriefly(Node* node) {
    if (!node) return;
    node->stopAllActions();
    node->runAction(
        Sequence::create(FadeIn::create(0.3f), DelayTime::create(1.5f), FadeOut::create(0.2f), nullptr));
}

}  // namespace

ShopView* ShopView::show(CommonLayer* layer, int tab) {
    if (!layer) return nullptr;
    // Raised before the view is built and taken back if building fails, so the flag does not stay
    // set without a shop on the layer.
    StaticVars::s_isShowShop = true;
    auto* view = new ShopView();
    if (!viewparts::showOver(layer, view, view->initShop(layer, tab))) {
        StaticVars::s_isShowShop = false;
        return nullptr;
    }
    return view;
}

bool ShopView::initShop(CommonLayer* layer, int tab) {
    if (!CommonView::init()) return false;
    _layer = layer;
    _frame = frameSprite("shop_bg.png");
    if (!addVeiledFrame(this, _frame)) return false;
    _frame->setScale(0);

    const Size& frame = _frame->getContentSize();
    _list = LxScrollView::create(layer->getCommonUtil().scale, kPageSize);
    // Unlike most parts, the list is required: setShopScrollView uses it without a check.
    if (!_list) return false;
    _list->setDirection(SCROLL_DIRECTION_HORIZONTAL);
    _list->setScrollEase(true);
    _list->setPagable(true);
    place(_frame, _list, 5, Vec2(frame.width / 2, 210));

    addTabs();
    addInventoryStrip();
    // Comes after the tabs and the strip, because it shows one of the backgrounds and hides the
    // strip on other tabs. The number is normalised first, as selectTab compares it directly and
    // an unknown one would leave every background hidden.
    selectTab(shopTabFor(tab));
    addCloseButton();
    popIn(_frame, 0.3f);
    return true;
}

// The z values form the layering: tab buttons at 0, backgrounds at 2 with the chosen one raised to
// 3, captions at 4 and the list at 5. Captions therefore stay readable above whichever background
// is in front.
void ShopView::addTabs() {
    const Size& frame = _frame->getContentSize();
    for (int i = 0; i < 3; ++i) {
        const TabLook& look = kTabs[i];
        if (Sprite* background = frameSprite(look.background)) {
            const Size& bg = background->getContentSize();
            place(background, frameSprite(look.title), 0, Vec2(bg.width / 2, bg.height - 110));
            // All backgrounds start hidden; selectTab reveals the chosen one.
            background->setVisible(false);
            _tabBackgrounds[i] = background;
            place(_frame, background, 2, Vec2(frame.width / 2, frame.height / 2));
        }
        // A copy for the callback, which needs the tab number long after the loop variable is
        // gone.
        const int tab = i + 1;
        LxButton* button = LxButton::createWithSpriteFrameName(
            this, "shop_tab_btn.png", [this, tab](LxButton*) { selectTab(tab); }, kButtonTypeTint);
        const Vec2 at(look.buttonX, frame.height - 41);
        _tabButtons[i] = button;
        place(_frame, button, 0, at);
        place(_frame, bitmapLabel(fonts::kOutline33, look.buttonText), 4, Vec2(at.x, at.y - 5));
    }
}

void ShopView::addInventoryStrip() {
    _strip = frameSprite("shop_potion_bottom.png");
    // Without the strip there are no slots, and the shop goes on without them: setShopScrollView
    // checks the strip before using it.
    if (!_strip) return;
    const Size& strip = _strip->getContentSize();
    // Half the height is added to the centre, so the strip's lower edge lies 10 above the frame's.
    place(_frame, _strip, 5, Vec2(_frame->getContentSize().width / 2, 10 + strip.height / 2));
    if (Label* title = bitmapLabel(fonts::kOutline30, "Current Inventory")) {
        title->setMaxLineWidth(145);
        title->setAlignment(TextHAlignment::CENTER);
        title->setColor(Color3B::WHITE);
        place(_strip, title, 1, Vec2(98, strip.height / 2 - 5));
    }
    for (int potion = 0; potion < kPotionCount; ++potion) addPotionSlot(potion, kStripPotionX[potion]);
    refreshCounts();
}

// Builds the button, the count badge and the tooltip of one potion. They are siblings on the
// strip, with the badge above the button and the bubble above both. The potion number must be a
// valid index into potionKinds(), which is not checked here.
void ShopView::addPotionSlot(int potion, float x) {
    const PotionKind& kind = potionKinds()[potion];
    const Size& strip = _strip->getContentSize();
    LxButton* button = LxButton::createWithSpriteFrameName(
        this, kind.icon, [this, potion](LxButton*) { showTooltip(potion); }, kButtonTypeTint);
    if (button) button->setScale(0.7f);
    _potionButtons[potion] = button;
    place(_strip, button, 1, Vec2(x, strip.height / 2));

    if (Sprite* badge = frameSprite("shop_count_bg.png")) {
        const Size& b = badge->getContentSize();
        // The "0" is a placeholder that addInventoryStrip replaces through refreshCounts once all
        // slots exist.
        _countLabels[potion] = bitmapLabel(fonts::kOutline30, "0");
        place(badge, _countLabels[potion], 1, Vec2(b.width / 2, b.height / 2));
        place(_strip, badge, 2, Vec2(x + 60, 15 + b.height / 2));
    }

    Sprite* bubble = frameSprite("speech_bubble.png");
    if (!bubble) return;
    const Size& b = bubble->getContentSize();
    bubble->setOpacity(0);
    _bubbles[potion] = bubble;
    _bubbleNames[potion] = tooltipLabel(kind.name, 22, b.width - 10);
    place(bubble, _bubbleNames[potion], 1, Vec2(b.width / 2, b.height / 2 + 35));
    _bubbleDescriptions[potion] = tooltipLabel(kind.description, 18, b.width - 10);
    if (_bubbleDescriptions[potion]) _bubbleDescriptions[potion]->setColor(Color3B::BLACK);
    place(bubble, _bubbleDescriptions[potion], 1, Vec2(b.width / 2, b.height / 2 - 5));
    // Places the bubble's lower edge 20 above the middle of the strip: with a strip 100 high and a
    // bubble 80 high the centre is at 110 and the lower edge at 70.
    place(_strip, bubble, 3, Vec2(x, strip.height / 2 + b.height / 2 + 20));
}

void ShopView::addCloseButton() {
    _closeButton = LxButton::createWithSpriteFrameName(
        this, "setting_btn_close.png", [this](LxButton*) { close(); }, kButtonTypeTint);
    if (_closeButton) place(_frame, _closeButton, 6, viewparts::topRightCorner(_frame, _closeButton));
}

// Counterpart of show: the flag raised there is lowered here, so code that dismisses the shop
// should go through this method instead of removing the view itself.
void ShopView::close() {
    StaticVars::s_isShowShop = false;
    removeFromParentAndCleanup(true);
}

void ShopView::selectTab(int tab) {
    for (int i = 0; i < 3; ++i) {
        Sprite* background = _tabBackgrounds[i];
        if (!background) continue;
        const bool chosen = i + 1 == tab;
        background->setVisible(chosen);
        // Visibility alone would do for the picture, but the chosen background is also moved in
        // front of the others, still below the captions.
        _frame->reorderChild(background, chosen ? 3 : 2);
    }
    setShopScrollView(tab);
}

void ShopView::showTooltip(int potion) {
    // Every tooltip is sent away first, the pressed one included; showBriefly then stops that
    // fresh fade and starts its own sequence. Pressing a second potion thus lets the first bubble
    // vanish within 0.2 seconds.
    for (int i = 0; i < kPotionCount; ++i) {
        fadeOutNow(_bubbles[i]);
        fadeOutNow(_bubbleNames[i]);
        fadeOutNow(_bubbleDescriptions[i]);
    }
    showBriefly(_bubbles[potion]);
    showBriefly(_bubbleNames[potion]);
    showBriefly(_bubbleDescriptions[potion]);
}

Sprite* ShopView::getTabBackground(int tab) const {
    return tab >= 1 && tab <= 3 ? _tabBackgrounds[tab - 1] : nullptr;
}

LxButton* ShopView::getTabButton(int tab) const {
    return tab >= 1 && tab <= 3 ? _tabButtons[tab - 1] : nullptr;
}

LxButton* ShopView::getProductButton(const std::string& productId) const {
    // Finds only products of the tab now shown, because the map is rebuilt with every tab change.
    auto it = _productButtons.find(productId);
    return it == _productButtons.end() ? nullptr : it->second;
}

// ---- the list

void ShopView::setShopScrollView(int tab) {
    _tab = shopTabFor(tab);
    if (_strip) _strip->setVisible(_tab == kShopTabPotions);
    // The rows and the map are emptied together; otherwise the map would keep pointers to buttons
    // whose pages have been taken out of the list.
    _list->removeAllRowNode();
    _productButtons.clear();
    for (int page = 0; page < shopPageCount(_tab); ++page) {
        Sprite* node = Sprite::create();
        if (!node) continue;
        node->setContentSize(kPageSize);
        fillPage(node, _tab, page);
        _list->addChildNode(node);
    }
}

void ShopView::fillPage(Sprite* page, int tab, int pageIndex) {
    for (const ShopProduct& product : shopProducts()) {
        if (product.tab != tab || product.page != pageIndex) continue;
        LxButton* button = makeProductButton(product);
        if (!button) continue;
        // Keeps the button's upper edge 20 below the page's: a button 300 high has its centre at
        // 360 - 150 - 20 = 190, whatever picture the row uses.
        const float y = kPageSize.height - button->getContentSize().height / 2 - 20;
        place(page, button, 1, Vec2(product.x, y));
        _productButtons[product.productId] = button;
    }
    // Only the potions tab has a second page, so only its pages get an arrow.
    if (tab != kShopTabPotions) return;
    Sprite* arrow = frameSprite("shop_arrow.png");
    if (!arrow) return;
    const float w = arrow->getContentSize().width;
    // Laid out for two pages: the first has the arrow at its right edge, the other has it turned
    // round at its left edge.
    if (pageIndex == 0) {
        place(page, arrow, 2, Vec2(kPageSize.width - w / 2 - 5, kPageSize.height / 2 + 40));
    } else {
        arrow->setRotation(180);
        place(page, arrow, 2, Vec2(w / 2 + 5, kPageSize.height / 2 + 40));
    }
}

LxButton* ShopView::makeProductButton(const ShopProduct& product) {
    // The callback keeps a pointer to the row, not a copy. That holds only for rows from
    // shopProducts(), whose table outlives the buttons; a temporary product must not be passed in.
    const ShopProduct* row = &product;
    LxButton* button = LxButton::createWithSpriteFrameName(
        this, product.picture, [this, row](LxButton*) { onProductPressed(*row); }, kButtonTypeTint);
    if (!button) return nullptr;
    button->setScrollView(_list);
    // A potion index of -1 marks coins and gems, which have no potion icon and take the height of
    // their amount from the row.
    if (product.potion >= 0) {
        decoratePotionButton(button, product);
    } else {
        decorateStoreButton(button, product);
    }
    return button;
}

void ShopView::decoratePotionButton(LxButton* button, const ShopProduct& product) {
    const Size& s = button->getContentSize();
    const PotionButtonLook& look = product.currency == ShopCurrency::kGems ? kGemPotionLook : kCoinPotionLook;
    place(button, frameSprite(potionKinds()[product.potion].icon), 1, Vec2(s.width / 2, s.height / 2 + 21));
    place(button, frameSprite(look.currencyIcon), 1, look.icon);
    place(button, bitmapLabel(fonts::kOutline25, product.amount), 2, look.amount);
    place(button, bitmapLabel(fonts::kOutline20, product.price), 2, look.price);
    place(button, bitmapLabel(fonts::kOutline20, "BUY"), 2, Vec2(s.width / 2, 26));
}

void ShopView::decorateStoreButton(LxButton* button, const ShopProduct& product) {
    const Size& s = button->getContentSize();
    place(button, bitmapLabel(fonts::kOutline25, product.amount), 2, Vec2(s.width / 2, product.amountY));
    place(button, bitmapLabel(fonts::kOutline20, product.price), 2, Vec2(s.width / 2, 65));
    place(button, bitmapLabel(fonts::kOutline20, "BUY"), 2, Vec2(s.width / 2, 26));
}

// ---- purchases

void ShopView::onProductPressed(const ShopProduct& product) {
    // Store rows skip both the local check and the question, and must leave here: their potion
    // index of -1 would be used for the confirmation text below.
    if (product.currency == ShopCurrency::kStore) {
        buyWithStore(product);
        return;
    }
    const UserPacket* user = StaticVars::s_userPacket;
    // A missing user packet is treated like an empty purse and gets the same message.
    if (!user || !canAfford(product, *user)) {
        _layer->showPopup(texts::kWarning, shortfallMessage(product.currency), TextHAlignment::LEFT, [] {});
        return;
    }
    // The question can outlast the shop, so its callback holds the view and its own copy of the
    // product id.
    RefPtr<ShopView> self(this);
    std::string productId = product.productId;
    _layer->showPopupYN(
        "Shop", potionKinds()[product.potion].confirmation, TextHAlignment::LEFT,
        [self, productId] { self->requestBuyItem(productId); }, [] {});
}

void ShopView::requestBuyItem(const std::string& productId) {
    const int userId = currentUserId();
    _layer->startLoading();
    RefPtr<ShopView> self(this);
    LxURLRequest* sent = RequestEnvelope::send(
        Endpoint::kBuyItems, {userId, productId}, _layer,
        [self](const Response& response) { self->onResponseBuyItem(response); }, false);
    // Without a request onResponseBuyItem will not run, so the loading state and the error message
    // are handled here.
    if (!sent) {
        _layer->endLoading();
        _layer->showNetworkError([] {});
    }
}

void ShopView::onResponseBuyItem(const Response& response) {
    // Ended before the result is looked at, so that success and failure both release the layer.
    _layer->endLoading();
    if (!response.success) {
        _layer->showNetworkError([] {});
        return;
    }
    // The envelope has already made the answer's user packet current and kept the old one as origin.
    _layer->getCommonUtil().playEffect("sound/get_potion.mp3");
    // Status and counts are both drawn from the user packet, so they show the new amounts only
    // because it was replaced before this point.
    _layer->refreshStatus();
    refreshCounts();
}

void ShopView::buyWithStore(const ShopProduct& product) {
    const UserPacket* user = StaticVars::s_userPacket;
    _layer->startLoading();
    RefPtr<ShopView> self(this);
    // onDidPurchase works through the raw _layer pointer, and holding the view does not hold the
    // layer. The second reference keeps the layer alive until the store answers.
    RefPtr<CommonLayer> layer(_layer);
    VrkLibController::purchase(product.productId, user ? user->user_id : 0,
                               [self, layer](const std::string& result) { self->onDidPurchase(result); });
}

void ShopView::onDidPurchase(const std::string& result) {
    _layer->endLoading();
    // Returns without a message or sound; only the loading state has been ended.
    if (result == "error") return;
    _layer->getCommonUtil().playEffect("sound/buy_success.mp3");
    std::unique_ptr<PacketMap> packets(ResponseParser::parse(kParseResult | kParseUser, result.c_str()));
    auto* outcome = packetAt<ResultPacket>(packets.get(), "RESULT_PACKET");
    auto* user = packetAt<UserPacket>(packets.get(), "USER_PACKET");
    // The user packet is replaced only when the result packet is present with status 0 and a user
    // packet came along; in any other case the current one stays.
    if (outcome && outcome->status == 0 && user) StaticVars::setLoginUserPacket(user);
    // The potion counts are not redrawn, because every store row in the catalogue sells coins or
    // gems.
    _layer->refreshStatus();
}

void ShopView::refreshCounts() {
    const UserPacket* user = StaticVars::s_userPacket;
    // Without a user packet the labels keep their last texts, which is "0" right after building.
    if (!user) return;
    for (int potion = 0; potion < kPotionCount; ++potion) {
        // The member pointer in the potion table selects the field, so slot 3 shows item_7. Slots
        // whose badge could not be made have no label and are passed over.
        if (Label* label = _countLabels[potion])
            label->setString(stringf("%d", user->*potionKinds()[potion].count));
    }
}
