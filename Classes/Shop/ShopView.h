#pragma once

#include <array>
#include <map>
#include <string>

#include "Classes/CommonView.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class CommonLayer;
class LxButton;
class LxScrollView;
struct Response;
struct ShopProduct;

// The shop: potions bought with coins or gems through the game server, coins and gems bought in the store
// through the host. Opened over any scene layer; purchases refresh the layer's bars and the potion counts
// in place. While it shows, StaticVars::s_isShowShop keeps the scene's foreground reload away.
class ShopView : public CommonView {
public:
    static constexpr int kPotionCount = 5;

    // Builds the shop on the tab (1 potions, 2 coins, anything else gems) and adds it to the layer.
    static ShopView* show(CommonLayer* layer, int tab);

    // Fills the list with the tab's pages and shows the inventory strip only on the potions tab.
    void setShopScrollView(int tab);
    void requestBuyItem(const std::string& productId);
    void onResponseBuyItem(const Response& response);
    // The store's verdict: "error", or the game server's answer for the purchase.
    void onDidPurchase(const std::string& result);
    // Clears the shop flag and takes the view away; nothing else is refreshed.
    void close();

    int getTab() const { return _tab; }
    engine::Sprite* getFrame() const { return _frame; }
    LxScrollView* getList() const { return _list; }
    engine::Sprite* getStrip() const { return _strip; }
    engine::Sprite* getTabBackground(int tab) const;
    LxButton* getTabButton(int tab) const;
    LxButton* getCloseButton() const { return _closeButton; }
    LxButton* getPotionButton(int potion) const { return _potionButtons.at(potion); }
    engine::Label* getCountLabel(int potion) const { return _countLabels.at(potion); }
    engine::Sprite* getBubble(int potion) const { return _bubbles.at(potion); }
    engine::Label* getBubbleName(int potion) const { return _bubbleNames.at(potion); }
    engine::Label* getBubbleDescription(int potion) const { return _bubbleDescriptions.at(potion); }
    // The button of a product on the list now showing; null when its tab is not showing.
    LxButton* getProductButton(const std::string& productId) const;

protected:
    ShopView() = default;

private:
    bool initShop(CommonLayer* layer, int tab);
    void addTabs();
    void addInventoryStrip();
    void addPotionSlot(int potion, float x);
    void addCloseButton();
    void selectTab(int tab);
    void showTooltip(int potion);
    void fillPage(engine::Sprite* page, int tab, int pageIndex);
    LxButton* makeProductButton(const ShopProduct& product);
    void decoratePotionButton(LxButton* button, const ShopProduct& product);
    void decorateStoreButton(LxButton* button, const ShopProduct& product);
    void onProductPressed(const ShopProduct& product);
    void buyWithStore(const ShopProduct& product);
    void refreshCounts();

    CommonLayer* _layer = nullptr;  // the scene layer the shop lies on; it outlives the view
    int _tab = 0;
    engine::Sprite* _frame = nullptr;
    LxScrollView* _list = nullptr;
    engine::Sprite* _strip = nullptr;
    LxButton* _closeButton = nullptr;
    std::array<engine::Sprite*, 3> _tabBackgrounds{};
    std::array<LxButton*, 3> _tabButtons{};
    std::array<LxButton*, kPotionCount> _potionButtons{};
    std::array<engine::Label*, kPotionCount> _countLabels{};
    std::array<engine::Sprite*, kPotionCount> _bubbles{};
    std::array<engine::Label*, kPotionCount> _bubbleNames{};
    std::array<engine::Label*, kPotionCount> _bubbleDescriptions{};
    std::map<std::string, LxButton*> _productButtons;
};
