// The shop over a scene: tabs and pages, the price checks, potions bought through the game server, coins
// and gems bought in the store through the host, and the refresh of the bars and counts in place.
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "Classes/AppDelegate.h"
#include "Classes/Common/PopupView.h"
#include "Classes/Shop/ShopCatalogue.h"
#include "Classes/Shop/ShopView.h"
#include "engine/audio/recording/RecordingAudioEngine.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/ui/LxButton.h"
#include "libs/LxLib/ui/LxScrollView.h"
#include "tests/shop/ShopStage.h"
#include "tests/support/LayoutBoxes.h"
#include "tests/support/ScriptedHost.h"

using namespace engine;
using Kind = RecordingAudioEngine::Kind;

namespace {

// The first of these two costs 1,000 coins and lies on the first potion page, the second costs 5
// gems and lies on the second page, so between them they cover both purses and both pages.
const char* const kCombine5 = "com.kestrum.orvanta.iap.combine.potion005";
const char* const kEnergy5 = "com.kestrum.orvanta.iap.energy.potion005";

// A null node or one that is not a label gives "<no label>", so a missing label fails the
// comparison with a readable value instead of crashing the test.
std::string text(Node* node) {
    auto* label = dynamic_cast<Label*>(node);
    return label ? label->getString() : "<no label>";
}

// Helpers that drive the shop as a player would and read back the text it shows. A test sets the
// purse through user() before openShop, then presses a product, answers the popup and compares
// counts and bars.
class ShopTest : public ShopStage {
protected:
    ShopView* openShop(int tab) {
        ShopView* shop = ShopView::show(layer, tab);
        // Taps and box measurements need the final scale, which the tab test below expects to be 1
        // by this time.
        harness.advance(0.4f);  // the frame has grown to full size
        return shop;
    }
    // Taps a product, paging the list to the page it lies on first.
    void pressProduct(ShopView* shop, const std::string& productId) {
        // An id that the catalogue lacks leaves the list where it was.
        for (const ShopProduct& product : shopProducts()) {
            if (productId == product.productId) shop->getList()->setRowIndex(product.page);
        }
        // One frame lets the list take up its new row before the button is asked for and tapped.
        harness.frame();
        LxButton* button = shop->getProductButton(productId);
        // ASSERT needs a void function and ends only this helper, so the calling test still runs
        // its own checks after a failure here.
        ASSERT_NE(nullptr, button) << productId;
        harness.tap(button);
    }
    // The texts come in strip order, from potion 0 upwards, which is the order the expected lists
    // are written in.
    std::vector<std::string> counts(ShopView* shop) const {
        std::vector<std::string> shown;
        for (int i = 0; i < ShopView::kPotionCount; ++i) shown.push_back(text(shop->getCountLabel(i)));
        return shown;
    }
    // The bar is compared as shown text, thousands separator included: 15000 coins read "15,000".
    std::string coinBar() const { return text(harness.find("100030/100034")); }
    std::string gemBar() const { return text(harness.find("100040/100044")); }
};

}  // namespace

TEST_F(ShopTest, OpensOnTheAskedTabWithTheInventoryStripOnlyOnPotions) {
    // Tabs run from 1 to 3, and the last two rows ask for one below and one above that range: both
    // 0 and 7 end on tab 3. Pages and buttons are what the shown tab must hold, such as 10 potions
    // over 2 pages.
    struct Case {
        int asked, shown;
        bool strip;
        size_t pages, buttons;
    } cases[] = {
        {1, 1, true, 2, 10}, {2, 2, false, 1, 6}, {3, 3, false, 1, 5},
        {0, 3, false, 1, 5}, {7, 3, false, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tab " + std::to_string(c.asked));
        ShopView* shop = openShop(c.asked);
        ASSERT_NE(nullptr, shop);
        // The flag has to follow each show and close, because the foreground reload depends on it.
        EXPECT_TRUE(StaticVars::s_isShowShop);
        EXPECT_EQ(c.shown, shop->getTab());
        EXPECT_EQ(c.strip, shop->getStrip()->isVisible());
        EXPECT_EQ(c.pages, shop->getList()->getChildrenNode().size());
        // The sum runs over the whole catalogue, and products of the other tabs have no button, so
        // a leftover from another tab would raise the count.
        size_t buttons = 0;
        for (const ShopProduct& product : shopProducts())
            buttons += shop->getProductButton(product.productId) != nullptr;
        EXPECT_EQ(c.buttons, buttons);
        for (int tab = 1; tab <= 3; ++tab) {
            EXPECT_EQ(tab == c.shown, shop->getTabBackground(tab)->isVisible());
            // The chosen background is also drawn above the other two, with order 3 against 2.
            EXPECT_EQ(tab == c.shown ? 3 : 2, shop->getTabBackground(tab)->getLocalZOrder());
        }
        EXPECT_FLOAT_EQ(1.0f, shop->getFrame()->getScale());
        shop->close();
        EXPECT_FALSE(StaticVars::s_isShowShop);
    }
}

// The strip's title wraps between its words, never inside one, and stays on the strip left of the first
// potion; every count stays on its badge's row without running into the next potion.
TEST_F(ShopTest, TheInventoryStripKeepsItsTitleWholeAndItsTextsApart) {
    ShopView* shop = openShop(1);
    ASSERT_NE(nullptr, shop);
    Label* title = harness.findLabel("Current Inventory", shop);
    ASSERT_NE(nullptr, title);
    // Two words must give exactly two lines: a break inside a word would make a third, and no
    // wrapping would leave one.
    EXPECT_EQ(2, title->getStringNumLines()) << "one line a word";
    // World boxes put nodes with different parents into one coordinate space, so they can be
    // compared directly.
    const Rect titleBox = layout::worldBox(title);
    EXPECT_TRUE(layout::inside(titleBox, layout::worldBox(shop->getStrip()))) << layout::describe(title);
    for (int potion = 0; potion < 5; ++potion) {
        SCOPED_TRACE(potion);
        EXPECT_FALSE(layout::overlap(titleBox, layout::worldBox(shop->getPotionButton(potion))))
            << layout::describe(title);
        Label* count = shop->getCountLabel(potion);
        ASSERT_NE(nullptr, count);
        EXPECT_FALSE(layout::overlap(titleBox, layout::worldBox(count)));
        // The last potion has no neighbour on its right to run into.
        if (potion + 1 < 5) {
            EXPECT_FALSE(
                layout::overlap(layout::worldBox(count), layout::worldBox(shop->getPotionButton(potion + 1))))
                << layout::describe(count);
        }
    }
}

TEST_F(ShopTest, TabButtonsSwitchTheListAndTheStrip) {
    ShopView* shop = openShop(2);
    // Starting on coins means that the strip and the potion list must both be brought in by the
    // tap, not by the opening.
    ASSERT_FALSE(shop->getStrip()->isVisible());
    ASSERT_NE(nullptr, shop->getProductButton("com.kestrum.orvanta.iap.coins1"));

    harness.tap(shop->getTabButton(1));
    EXPECT_EQ(1, shop->getTab());
    EXPECT_TRUE(shop->getStrip()->isVisible());
    EXPECT_TRUE(shop->getTabBackground(1)->isVisible());
    EXPECT_FALSE(shop->getTabBackground(2)->isVisible());
    // The coin products must be gone and not merely covered, so the list is checked for the old
    // tab's button as well as for the new one's.
    EXPECT_EQ(nullptr, shop->getProductButton("com.kestrum.orvanta.iap.coins1"));
    EXPECT_NE(nullptr, shop->getProductButton(kCombine5));
    EXPECT_NE(nullptr, harness.findLabel("x 12", shop));

    harness.tap(shop->getTabButton(3));
    EXPECT_EQ(3, shop->getTab());
    EXPECT_FALSE(shop->getStrip()->isVisible());
    EXPECT_NE(nullptr, shop->getProductButton("com.kestrum.orvanta.iap.gems0"));
    EXPECT_NE(nullptr, harness.findLabel("$99.99", shop));
}

TEST_F(ShopTest, APotionPageIsOneRowSoADragTurnsExactlyOnePage) {
    ShopView* shop = openShop(1);
    LxScrollView* list = shop->getList();
    const Vec2 centre = SceneHarness::centreOf(list);
    // The finger moves 600 units to the left in 6 steps over 0.3 seconds, less than a page; the
    // list covers the rest of the 890 by itself during the following second.
    harness.drag(centre + Vec2(300, 0), centre - Vec2(300, 0), 6, 0.3f);
    harness.advance(1.0f);
    EXPECT_NEAR(-890, list->getOffset().x, 0.5);
    // The gem potions of the second page now take a press.
    user().cash = 0;
    harness.tap(shop->getProductButton(kEnergy5));
    ASSERT_NE(nullptr, harness.topPopup());
    EXPECT_EQ("Not Enough Gems", harness.topPopup()->getMessage());
}

TEST_F(ShopTest, TheStripShowsTheFivePotionCounts) {
    // The counts all differ, so a label that reads the wrong item shows up in the comparison.
    user().item_1 = 3;
    user().item_2 = 4;
    user().item_3 = 5;
    user().item_7 = 7;
    user().item_8 = 8;
    user().item_4 = 99;  // not a shop potion
    ShopView* shop = openShop(1);
    EXPECT_EQ((std::vector<std::string>{"3", "4", "5", "7", "8"}), counts(shop));
}

TEST_F(ShopTest, PriceChecksUseTheLocalPurseAndAskBeforeBuying) {
    // The rows sit on both sides of a price: 999 coins are refused and 1,000 accepted, 4 gems are
    // refused and 5 accepted. Some refused rows fill the other purse, such as 100,000 coins beside
    // 4 gems, to show that one currency does not stand in for the other.
    struct Case {
        const char* product;
        int coins, gems;
        const char* title;
        const char* message;
    } cases[] = {
        {kCombine5, 999, 0, "Warning", "Not Enough Coins"},
        {kCombine5, 1000, 0, "Shop", "Are you sure you want to buy combine potions?"},
        {"com.kestrum.orvanta.iap.enhance.potion012", 4999, 100, "Warning", "Not Enough Coins"},
        {"com.kestrum.orvanta.iap.evolution.potion012", 2000, 0, "Shop",
         "Are you sure you want to buy Evolve potions?"},
        {kEnergy5, 100000, 4, "Warning", "Not Enough Gems"},
        {kEnergy5, 0, 5, "Shop", "Are you sure you want to buy Energy potions?"},
        {"com.kestrum.orvanta.iap.battle.potion012", 0, 10, "Shop",
         "Are you sure you want to buy Battle potions?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.product) + " with " + std::to_string(c.coins) + " coins, " +
                     std::to_string(c.gems) + " gems");
        // The purse is set anew for each row before the shop opens, so no row depends on the one
        // before it.
        user().coins = c.coins;
        user().cash = c.gems;
        ShopView* shop = openShop(1);
        pressProduct(shop, c.product);
        PopupView* popup = harness.topPopup();
        ASSERT_NE(nullptr, popup);
        EXPECT_EQ(c.title, popup->getTitle());
        EXPECT_EQ(c.message, popup->getMessage());
        EXPECT_EQ(TextHAlignment::LEFT, popup->getAlignment());
        // NO (or OK) closes it and nothing is bought.
        EXPECT_TRUE(harness.pressPopupButton(std::string(c.title) == "Shop" ? "NO" : "OK"));
        EXPECT_TRUE(harness.popups().empty());
        EXPECT_FALSE(loadingShows());
        shop->close();
    }
    // A request sent by mistake gets a moment to reach the stub server before the count is taken.
    harness.advance(0.1f);
    EXPECT_EQ(0u, server.count("order/buyItems"));
}

TEST_F(ShopTest, BuyingAPotionSendsItsProductAndRefreshesCountsAndBarsInPlace) {
    // The answer is held until the indicator has been seen: the frame after the press could otherwise
    // already run a quick answer.
    std::promise<void> indicatorSeen;
    // A shared_future can be copied, so the handler that captures it can be copied too.
    std::shared_future<void> release = indicatorSeen.get_future().share();
    // The answer fits one purchase: 15,000 coins less the price of 1,000 leave 14,000, and 1
    // potion plus the 5 bought make 6.
    const std::string answer =
        fixtures::okWithUser().set("user_packet.coins", 14000).set("user_packet.item_1", 6).str();
    server.on("order/buyItems", [release, answer](const StubRequest&) {
        // The wait ends after 30 seconds at the latest, so the handler cannot block for good.
        release.wait_for(std::chrono::seconds(30));
        return StubReply{200, answer};
    });
    user().coins = 15000;
    user().item_1 = 1;
    ShopView* shop = openShop(1);
    ASSERT_EQ("15,000", coinBar());
    pressProduct(shop, kCombine5);
    // Both results are kept in variables and checked later, so that the answer is released before
    // a failed check can end the test.
    const bool pressed = harness.pressPopupButton("YES");
    const bool loading = loadingShows();
    indicatorSeen.set_value();
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(loading);
    // The indicator goes once the answer has been handled, so the request and the new values can
    // be read from here on.
    ASSERT_TRUE(harness.waitFor([&] { return !loadingShows(); }));

    auto sent = server.requestsTo("order/buyItems");
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("order_data", sent[0].field);
    EXPECT_TRUE(sent[0].enciphered);
    // The payload is the user id and the product id joined by "::".
    EXPECT_EQ("42::com.kestrum.orvanta.iap.combine.potion005", sent[0].payload);

    EXPECT_EQ("6", text(shop->getCountLabel(0)));
    EXPECT_EQ("14,000", coinBar());
    // A potion purchase changes the current packet only and the origin packet keeps 15,000, unlike
    // a store purchase, where both take the new values.
    EXPECT_EQ(14000, StaticVars::s_userPacket->coins);
    EXPECT_EQ(15000, StaticVars::s_originUserPacket->coins);
    ASSERT_NE(nullptr, harness.audio()->last(Kind::kPlayEffect));
    EXPECT_TRUE(isAsset(harness.audio()->last(Kind::kPlayEffect)->path, "sound/get_potion.mp3"));
    EXPECT_TRUE(harness.popups().empty());
    EXPECT_TRUE(StaticVars::s_isShowShop);
}

TEST_F(ShopTest, AFailedOrRefusedPotionPurchaseShowsNetworkErrorAndChangesNothing) {
    // The refused body carries 1 coin on purpose: if the shop took the packet in spite of the
    // refusal, the purse would drop from 15,000 to 1. The last row has a good status but a body
    // that cannot be parsed.
    struct Case {
        const char* name;
        int status;
        std::string body;
    } cases[] = {
        {"server error", 500, ""},
        {"refused", 200,
         fixtures::okWithUser().with("result_packet", "result_failed").set("user_packet.coins", 1).str()},
        {"not JSON", 200, "<html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.replyStatus("order/buyItems", c.status, c.body);
        // Coins and potion count are put back for each row, since the checks below compare with
        // these exact values.
        user().coins = 15000;
        user().item_1 = 1;
        ShopView* shop = openShop(1);
        pressProduct(shop, kCombine5);
        ASSERT_TRUE(harness.pressPopupButton("YES"));
        ASSERT_TRUE(harness.waitFor([&] { return !loadingShows(); }));
        PopupView* popup = harness.topPopup();
        ASSERT_NE(nullptr, popup);
        EXPECT_EQ("Warning", popup->getTitle());
        EXPECT_EQ("Network Error", popup->getMessage());
        // Centred text sets this popup apart from the price popups, which are aligned to the left.
        EXPECT_EQ(TextHAlignment::CENTER, popup->getAlignment());
        EXPECT_EQ(15000, StaticVars::s_userPacket->coins);
        EXPECT_EQ("1", text(shop->getCountLabel(0)));
        EXPECT_TRUE(harness.pressPopupButton("OK"));
        shop->close();
    }
}

TEST_F(ShopTest, StorePurchasesGoThroughTheHostAndTakeTheServersAnswer) {
    ShopView* shop = openShop(3);
    pressProduct(shop, "com.kestrum.orvanta.iap.gems2");
    // The scripted host holds the purchase until answerPurchase is called, so the indicator can be
    // checked while the store is still busy.
    ASSERT_EQ(1u, harness.host()->pendingPurchases().size());
    EXPECT_EQ("com.kestrum.orvanta.iap.gems2", harness.host()->pendingPurchases()[0].productId);
    EXPECT_EQ(42, harness.host()->pendingPurchases()[0].userId);
    EXPECT_TRUE(loadingShows());

    // The store gave up: the indicator goes and nothing is said or played.
    harness.audio()->clear();
    ASSERT_TRUE(harness.host()->answerPurchase("error"));
    harness.frame();
    EXPECT_FALSE(loadingShows());
    EXPECT_TRUE(harness.popups().empty());
    EXPECT_EQ(0, harness.audio()->count(Kind::kPlayEffect));
    EXPECT_EQ(120, StaticVars::s_userPacket->cash);

    // The server confirmed: both user members take the new packet and the bars follow.
    pressProduct(shop, "com.kestrum.orvanta.iap.gems2");
    ASSERT_TRUE(harness.host()->answerPurchase(fixtures::okWithUser().set("user_packet.cash", 145).str()));
    harness.frame();
    EXPECT_FALSE(loadingShows());
    EXPECT_EQ(145, StaticVars::s_userPacket->cash);
    EXPECT_EQ(145, StaticVars::s_originUserPacket->cash);
    EXPECT_EQ("145", gemBar());
    ASSERT_NE(nullptr, harness.audio()->last(Kind::kPlayEffect));
    EXPECT_TRUE(isAsset(harness.audio()->last(Kind::kPlayEffect)->path, "sound/buy_success.mp3"));
    // The purchase and its answer travel through the host alone, and the shop itself sends nothing
    // to the stub server.
    EXPECT_EQ(0u, server.requests().size());
}

TEST_F(ShopTest, ARefusedStorePurchaseKeepsThePlayer) {
    ShopView* shop = openShop(2);
    pressProduct(shop, "com.kestrum.orvanta.iap.coins6");
    EXPECT_EQ("com.kestrum.orvanta.iap.coins6", harness.host()->pendingPurchases().at(0).productId);
    // The refusal carries 999,999 coins, which would show in the packet and on the bar if the shop
    // took it.
    std::string refused =
        fixtures::okWithUser().with("result_packet", "result_refused").set("user_packet.coins", 999999).str();
    ASSERT_TRUE(harness.host()->answerPurchase(refused));
    harness.frame();
    EXPECT_FALSE(loadingShows());
    EXPECT_EQ(15000, StaticVars::s_userPacket->coins);
    EXPECT_EQ("15,000", coinBar());
}

TEST_F(ShopTest, PressingAPotionShowsOnlyItsTooltipForAWhile) {
    ShopView* shop = openShop(1);
    // The bubble, its name and its description are separate nodes that must show and hide
    // together, so their opacities are compared as one list.
    auto opacities = [&](int potion) {
        return std::vector<int>{shop->getBubble(potion)->getOpacity(),
                                shop->getBubbleName(potion)->getOpacity(),
                                shop->getBubbleDescription(potion)->getOpacity()};
    };
    const std::vector<int> hidden{0, 0, 0}, shown{255, 255, 255};
    for (int i = 0; i < ShopView::kPotionCount; ++i) EXPECT_EQ(hidden, opacities(i));
    EXPECT_EQ("Battle Potion", shop->getBubbleName(4)->getString());
    EXPECT_EQ("Used for incresing card star.", shop->getBubbleDescription(1)->getString());

    harness.tap(shop->getPotionButton(1));
    // Half a second is enough for the fade-in to reach 255.
    harness.advance(0.5f);
    for (int i = 0; i < ShopView::kPotionCount; ++i) EXPECT_EQ(i == 1 ? shown : hidden, opacities(i)) << i;

    // Another potion takes over at once.
    harness.tap(shop->getPotionButton(3));
    harness.advance(0.5f);
    // The earlier tooltip must be gone within the half second in which the new one appears.
    EXPECT_EQ(hidden, opacities(1));
    EXPECT_EQ(shown, opacities(3));
    // Together with the wait above this makes 2 seconds since the tap, by when the tooltip has
    // faded without another press.
    harness.advance(1.5f);
    EXPECT_EQ(hidden, opacities(3));
}

TEST_F(ShopTest, TheForegroundReloadStaysAwayWhileTheShopIsOpen) {
    AppDelegate app;
    // The reference keeps the shop alive after its close button takes it off the layer, so
    // getParent can still be called on it.
    RefPtr<ShopView> shop(openShop(1));
    // The round trip through the background would ask the layer for a reload, but the open shop's
    // flag holds it back. The same round trip after closing gives exactly one.
    app.applicationDidEnterBackground();
    app.applicationWillEnterForeground();
    EXPECT_EQ(0, layer->reloadRequests);

    harness.tap(shop->getCloseButton());
    EXPECT_FALSE(StaticVars::s_isShowShop);
    EXPECT_EQ(nullptr, shop->getParent());
    app.applicationDidEnterBackground();
    app.applicationWillEnterForeground();
    EXPECT_EQ(1, layer->reloadRequests);
}
