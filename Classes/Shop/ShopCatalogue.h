#pragma once

#include <span>
#include <string>

struct UserFields;

// The shop's tabs; any other number opens the gems tab.
enum ShopTab : int { kShopTabPotions = 1, kShopTabCoins = 2, kShopTabGems = 3 };
int shopTabFor(int requested);

// What a product row is paid with: in-game coins or gems through the game server, or real money in the store.
enum class ShopCurrency { kCoins, kGems, kStore };

// One of the five potions the player holds, in the order of the inventory strip.
struct PotionKind {
    const char* icon;
    int UserFields::*count;
    const char* name;
    const char* description;
    const char* confirmation;  // the question before buying it
};
std::span<const PotionKind> potionKinds();

// One button of the product list.
struct ShopProduct {
    int tab;
    int page;  // 0-based page of the tab
    float x;   // the button's centre on its page
    const char* picture;
    int potion;  // index into potionKinds(), or -1 for coins and gems
    const char* amount;
    const char* price;
    ShopCurrency currency;
    int cost;  // what the local price check asks for; 0 for store rows
    const char* productId;
    float amountY = 0;  // coins and gems rows: the height of their amount text
};
std::span<const ShopProduct> shopProducts();

// The number of pages a tab fills.
int shopPageCount(int tab);
// The local price check: the player's coins or gems against the row's cost; store rows always pass.
bool canAfford(const ShopProduct& product, const UserFields& user);
// "Not Enough Coins" or "Not Enough Gems".
const char* shortfallMessage(ShopCurrency currency);
