/*
 * Holds the shop's fixed tables and answers questions about them: which tab to open, how many
 * pages it has and whether a player can pay for a row. The shop view builds its buttons from the
 * product rows, and a potion row points into the potion table by index. Both tables are constant
 * and live as long as the program, so references and pointers to their rows stay valid. Prices
 * here serve display and the local check.
 */
#include "Classes/Shop/ShopCatalogue.h"

#include "Classes/Protocol/UserPacket.h"

namespace {

using C = ShopCurrency;

// The position in this table is the number used by ShopProduct::potion and by the slots of the
// inventory strip, so inserting or moving a row means renumbering the products. The count fields
// do not run on: the fourth and fifth potions read item_7 and item_8.
const PotionKind kPotions[] = {
    {"c_potion_1.png", &UserFields::item_1, "Combine Potion", "Used for increasing card skill level.",
     "Are you sure you want to buy combine potions?"},
    {"c_potion_2.png", &UserFields::item_2, "Evolve Potion", "Used for incresing card star.",
     "Are you sure you want to buy Evolve potions?"},
    {"c_potion_3.png", &UserFields::item_3, "Enhance Potion", "Used for increasing card stats.",
     "Are you sure you want to buy Enhance potions?"},
    {"c_potion_4.png", &UserFields::item_7, "Energy Potion", "Used for recharging energy points.",
     "Are you sure you want to buy Energy potions?"},
    {"c_potion_5.png", &UserFields::item_8, "Battle Potion", "Used for recharging battle points.",
     "Are you sure you want to buy Battle potions?"},
};

// The price is a display text and cost the number compared, so "1,000" and 1000 must be changed
// together. Product ids have to be unique, because the view looks its buttons up by them. Centres
// are evenly spaced on a page: 145 apart on the first potion page, 215 on the second, 148 for
// coins and 178 for gems, so an added button means spacing the page anew. Potion rows leave
// amountY at 0, as their amount is placed by the view.
const ShopProduct kProducts[] = {
    {1, 0, 70, "shop_potion_btn_1.png", 0, "x 5", "1,000", C::kCoins, 1000,
     "com.kestrum.orvanta.iap.combine.potion005"},
    {1, 0, 215, "shop_potion_btn_1.png", 0, "x 12", "2,000", C::kCoins, 2000,
     "com.kestrum.orvanta.iap.combine.potion012"},
    {1, 0, 360, "shop_potion_btn_1.png", 1, "x 5", "1,000", C::kCoins, 1000,
     "com.kestrum.orvanta.iap.evolution.potion005"},
    {1, 0, 505, "shop_potion_btn_1.png", 1, "x 12", "2,000", C::kCoins, 2000,
     "com.kestrum.orvanta.iap.evolution.potion012"},
    {1, 0, 650, "shop_potion_btn_1.png", 2, "x 5", "2,500", C::kCoins, 2500,
     "com.kestrum.orvanta.iap.enhance.potion005"},
    {1, 0, 795, "shop_potion_btn_1.png", 2, "x 12", "5,000", C::kCoins, 5000,
     "com.kestrum.orvanta.iap.enhance.potion012"},
    {1, 1, 127.5f, "shop_potion_btn_2.png", 3, "x 5", "5", C::kGems, 5,
     "com.kestrum.orvanta.iap.energy.potion005"},
    {1, 1, 342.5f, "shop_potion_btn_2.png", 3, "x 12", "10", C::kGems, 10,
     "com.kestrum.orvanta.iap.energy.potion012"},
    {1, 1, 557.5f, "shop_potion_btn_2.png", 4, "x 5", "5", C::kGems, 5,
     "com.kestrum.orvanta.iap.battle.potion005"},
    {1, 1, 772.5f, "shop_potion_btn_2.png", 4, "x 12", "10", C::kGems, 10,
     "com.kestrum.orvanta.iap.battle.potion012"},
    {2, 0, 76.5f, "shop_coin_btn_1.png", -1, "1,000", "$1.99", C::kStore, 0, "com.kestrum.orvanta.iap.coins1",
     294},
    {2, 0, 224.5f, "shop_coin_btn_2.png", -1, "5,000", "$4.99", C::kStore, 0,
     "com.kestrum.orvanta.iap.coins2", 294},
    {2, 0, 372.5f, "shop_coin_btn_3.png", -1, "10,900", "$9.99", C::kStore, 0,
     "com.kestrum.orvanta.iap.coins3", 289},
    {2, 0, 520.5f, "shop_coin_btn_4.png", -1, "22,800", "$19.99", C::kStore, 0,
     "com.kestrum.orvanta.iap.coins4", 289},
    {2, 0, 668.5f, "shop_coin_btn_5.png", -1, "60,000", "$49.99", C::kStore, 0,
     "com.kestrum.orvanta.iap.coins5", 289},
    {2, 0, 816.5f, "shop_coin_btn_6.png", -1, "130,000", "$99.99", C::kStore, 0,
     "com.kestrum.orvanta.iap.coins6", 289},
    {3, 0, 90, "shop_gem_btn_1.png", -1, "5", "$4.99", C::kStore, 0, "com.kestrum.orvanta.iap.gems0", 289},
    {3, 0, 268, "shop_gem_btn_2.png", -1, "10", "$9.99", C::kStore, 0, "com.kestrum.orvanta.iap.gems1", 289},
    {3, 0, 446, "shop_gem_btn_3.png", -1, "25", "$19.99", C::kStore, 0, "com.kestrum.orvanta.iap.gems2", 289},
    {3, 0, 624, "shop_gem_btn_4.png", -1, "65", "$49.99", C::kStore, 0, "com.kestrum.orvanta.iap.gems3", 289},
    {3, 0, 802, "shop_gem_btn_5.png", -1, "140", "$99.99", C::kStore, 0, "com.kestrum.orvanta.iap.gems4",
     289},
};

}  // namespace

int shopTabFor(int requested) {
    // The result is always 1, 2 or 3: a request for 0 or 9 gives 3, just as 3 itself does.
    return requested == kShopTabPotions || requested == kShopTabCoins ? requested : kShopTabGems;
}

std::span<const PotionKind> potionKinds() {
    return kPotions;
}

std::span<const ShopProduct> shopProducts() {
    return kProducts;
}

int shopPageCount(int tab) {
    int pages = 0;
    for (const ShopProduct& product : kProducts) {
        // Takes the highest page number plus one. Potions use pages 0 and 1 and give 2, coins and
        // gems give 1, and a tab without rows gives 0. A page number left out in between would
        // still be counted.
        if (product.tab == tab && product.page + 1 > pages) pages = product.page + 1;
    }
    return pages;
}

bool canAfford(const ShopProduct& product, const UserFields& user) {
    switch (product.currency) {
        case ShopCurrency::kCoins:
            // An exact balance is enough: 1000 coins pay for a row that costs 1000, 999 do not.
            return user.coins >= product.cost;
        case ShopCurrency::kGems:
            return user.cash >= product.cost;
        case ShopCurrency::kStore:
            return true;
    }
    // Reached only by a value outside the enumeration, which is refused.
    return false;
}

const char* shortfallMessage(ShopCurrency currency) {
    // Everything but gems gets the coins text. The shop view asks only about coin and gem rows,
    // since store rows leave for the store before the check.
    return currency == ShopCurrency::kGems ? "Not Enough Gems" : "Not Enough Coins";
}
