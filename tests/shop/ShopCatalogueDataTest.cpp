// The shop's product rows against data/products.json, which the server sells from: a price, amount or
// currency changed on one side only fails here.
#include <gtest/gtest.h>

#include <string>

#include "BuildSettings.h"
#include "Classes/Protocol/UserPacket.h"
#include "Classes/Shop/ShopCatalogue.h"
#include "libs/GameData/Catalogue.h"

namespace {

// "1,000" -> 1000, "x 12" -> 12; -1 for anything else.
int numberIn(const std::string& text) {
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digits += c;
        else if (c != ',' && c != 'x' && c != ' ')
            return -1;
    }
    // Commas, spaces and "x" are skipped, so "x 12" leaves "12"; a text without digits, such as
    // "x", gives -1 instead of making stoi throw.
    return digits.empty() ? -1 : std::stoi(digits);
}

// A failed read or parse is reported with its error, but the products are still returned, empty or
// incomplete.
gamedata::Products loadProducts() {
    std::string text, error;
    gamedata::Products products;
    EXPECT_TRUE(
        gamedata::readDataFile(std::string(ORVANTA_SOURCE_DIR) + "/data/products.json", &text, &error))
        << error;
    EXPECT_TRUE(gamedata::parseProducts(text, &products, &error)) << error;
    return products;
}

}  // namespace

TEST(ShopCatalogueData, EveryRowSellsWhatTheServerSellsAtTheSamePrice) {
    const gamedata::Products products = loadProducts();
    // Pointers to the player's item counters. Items are numbered from 1, so item 3 is at items[2].
    int UserFields::*const items[] = {&UserFields::item_1, &UserFields::item_2, &UserFields::item_3,
                                      &UserFields::item_4, &UserFields::item_5, &UserFields::item_6,
                                      &UserFields::item_7, &UserFields::item_8};
    // Each potion row must find its product, so with distinct ids equal totals mean that no
    // product is left over.
    size_t potionRows = 0;
    for (const ShopProduct& row : shopProducts()) {
        SCOPED_TRACE(row.productId);
        if (row.currency == ShopCurrency::kStore) {
            const gamedata::StoreProduct* store = nullptr;
            for (const auto& p : products.store)
                if (p.productId == row.productId) store = &p;
            ASSERT_NE(store, nullptr);
            // The tab decides what a store product gives: on the coins tab the shown amount must
            // match coins and cash must be 0, on another tab the other way round.
            EXPECT_EQ(numberIn(row.amount), row.tab == kShopTabCoins ? store->coins : store->cash);
            EXPECT_EQ(row.tab == kShopTabCoins ? store->cash : store->coins, 0);
            // Store rows end here; the potion checks below do not apply to them.
            continue;
        }
        ++potionRows;
        const gamedata::PotionProduct* potion = nullptr;
        for (const auto& p : products.potions)
            if (p.productId == row.productId) potion = &p;
        ASSERT_NE(potion, nullptr);
        // The price is held twice in a row, as the number cost and as the displayed text, and both
        // must match the server's.
        EXPECT_EQ(row.cost, potion->price);
        EXPECT_EQ(numberIn(row.price), potion->price);
        EXPECT_EQ(numberIn(row.amount), potion->amount);
        EXPECT_EQ(row.currency == ShopCurrency::kGems, potion->paidWithCash);
        // Checked before potionKinds() is indexed with it, and fatal, so a wrong index never
        // reaches the next line.
        ASSERT_TRUE(row.potion >= 0 && row.potion < static_cast<int>(potionKinds().size()));
        // Compares pointers to members, not amounts: the potion shown in the row and the item the
        // server hands out must be the same counter.
        EXPECT_EQ(potionKinds()[row.potion].count, items[potion->item - 1]);
    }
    // And the server sells no potion pack the shop does not show.
    EXPECT_EQ(potionRows, products.potions.size());
}
