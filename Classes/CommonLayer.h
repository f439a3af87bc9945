#pragma once

#include <functional>
#include <string>

#include "Classes/CommonUtil.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

namespace engine {
class Scene;
}  // namespace engine

class CommonView;
class LxScrollView;
class UserPacket;

// The base of every scene layer: a design-resolution root that takes the scene's content, the status
// bars and their countdowns, the popups and the loading indicator, and the fade between scenes.
class CommonLayer : public engine::Layer {
public:
    // Tags of the status-bar panels and their parts, under the root.
    enum StatusTag {
        kTagExpPanel = 100010,
        kTagExpBar = 100011,
        kTagLevelBadge = 100012,
        kTagUserName = 100013,
        kTagExpLabel = 100014,
        kTagLevelLabel = 1000121,
        kTagEnergyPanel = 100020,
        kTagEnergyBar = 100021,
        kTagEnergyIcon = 100022,
        kTagEnergyLabel = 100024,
        kTagCountdown = 100025,
        kTagBattlePoint1 = 100021,
        kTagBattlePoint2 = 100022,
        kTagBattlePoint3 = 100023,
        kTagCoinPanel = 100030,
        kTagCoinIcon = 100032,
        kTagCoinPlus = 100033,
        kTagCoinLabel = 100034,
        kTagGemPanel = 100040,
        kTagGemIcon = 100042,
        kTagGemPlus = 100043,
        kTagGemLabel = 100044,
    };
    static constexpr int kPopupZOrder = 1001;
    static constexpr int kEnergyMax = 30;
    static constexpr int kBattleMax = 3;

    bool init() override;
    void onEnter() override;

    // ---- the root takes the scene's nodes
    engine::Node* getRoot() const { return m_root; }
    engine::Node* getChildByTag(int tag) const override;
    engine::Vector<engine::Node*>& getChildren() override;
    const engine::Vector<engine::Node*>& getChildren() const override;
    void removeFromParent() override;
    void removeFromParentAndCleanup(bool cleanup) override;
    void removeChild(engine::Node* child) override;
    void removeChild(engine::Node* child, bool cleanup) override;
    void removeChildByTag(int tag) override;
    void removeChildByTag(int tag, bool cleanup) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(engine::Node* child, int localZOrder) override;
    void sortAllChildren() override;
    const engine::Size& getContentSize() const override;

    // Plain nodes go on the layer itself; views are centred in the root.
    using engine::Layer::addChild;
    virtual void addChild(CommonView* view, int localZOrder, int tag);
    virtual void addChild(CommonView* view, int localZOrder);
    virtual void addChild(CommonView* view);

    // Each scene refreshes its server data here; the base does nothing.
    virtual void reload();

    // ---- status bars
    void setStatusBar();
    void setStatusLobbyBar();
    void setStatusBattleBar(bool wide);
    void setStatusBarData();
    void setStatusLobbyBarData(bool showOrigin);
    void setStatusBattleBarData();
    void refreshStatus();

    // One-second ticks of the energy and battle-point countdowns, and their timers.
    void energy_timer(float dt);
    void battle_timer(float dt);
    void scheduleEnergyTimer();
    void unscheduleEnergyTimer();
    void scheduleBattleTimer();
    void unscheduleBattleTimer();

    // The shop opens on a tab (1 potions, 2 coins, 3 gems).
    virtual void showShop(int tab);
    void showSetting();
    void showGameList();

    // ---- shared downloads and the badge
    // Fetches an event or promotion picture into the cache unless it is there; true when it is cached.
    static bool loadEventImage(const std::string& url);
    static std::string makeURL(const std::string& path);
    void reSetBadgeCount(int count);

    // ---- popups and the loading indicator
    void showPopup(const std::string& title, const std::string& message, engine::TextHAlignment alignment,
                   const std::function<void()>& callback);
    void showPopup(const std::string& title, const std::string& message,
                   const std::function<void()>& callback);
    void showPopup(const std::string& message, const std::function<void()>& callback);
    void showPopupYN(const std::string& title, const std::string& message, engine::TextHAlignment alignment,
                     const std::function<void()>& yesCallback, const std::function<void()>& noCallback);
    void showPopupYN(const std::string& title, const std::string& message,
                     const std::function<void()>& yesCallback, const std::function<void()>& noCallback);
    void showPopupYN(const std::string& message, const std::function<void()>& yesCallback,
                     const std::function<void()>& noCallback);
    // "Warning" / "Network Error", centred, the callback on its button.
    void showNetworkError(const std::function<void()>& callback);
    void startLoading();
    void endLoading();
    CommonView* getLoadingView() const { return m_loadingView; }

    // ---- scenes and enciphered settings
    static void replaceFadeScene(engine::Scene* scene);
    static void setUserDefaultString(const std::string& key, const std::string& value);
    static void setUserDefaultBool(const std::string& key, bool value);
    static void setUserDefaultInt(const std::string& key, int value);
    static void setUserDefaultFloat(const std::string& key, float value);
    static std::string getUserDefaultString(const std::string& key);
    static bool getUserDefaultBool(const std::string& key);
    static int getUserDefaultInt(const std::string& key);
    static float getUserDefaultFloat(const std::string& key);

    const CommonUtil& getCommonUtil() const { return m_commonUtil; }
    static void installHooks();

    bool isStatusBar = false;
    bool isBattleBar = false;
    bool isBattleBarWide = false;
    bool isLobbyBarOrigin = false;
    bool isLobbyBar = true;

protected:
    CommonLayer() = default;
    ~CommonLayer() override;

    CommonUtil m_commonUtil;
    engine::Sprite* m_root = nullptr;

    // The shop's potion counts (combine, evolve, enhance, energy, battle), while the shop shows.
    engine::Label* m_shopCombineLabel = nullptr;
    engine::Label* m_shopEvolveLabel = nullptr;
    engine::Label* m_shopEnhanceLabel = nullptr;
    engine::Label* m_shopEnergyLabel = nullptr;
    engine::Label* m_shopBattleLabel = nullptr;
    CommonView* m_loadingView = nullptr;
    engine::Node* m_shopView = nullptr;
    LxScrollView* m_shopList = nullptr;

private:
    struct BarOffsets {
        float exp, energy, coins, gems;
    };
    void buildBar(const BarOffsets& offsets, bool battlePoints);
    void buildExpPanel(float dx);
    void buildEnergyPanel(float dx);
    void buildBattlePanel(float dx);
    void buildMoneyPanel(float dx, int panelTag, const char* iconFrame, int iconTag, float iconDx,
                         int plusTag, int labelTag, int shopTab);
    engine::Vec2 panelPosition(engine::Node* panel, float dx) const;
    engine::Node* findInRoot(int tag) const;
    void fillExpPanel(const UserPacket& user);
    void fillEnergyPanel(const UserPacket& user);
    void fillCountdown(int seconds);
    void fillMoneyPanels(const UserPacket& user);
    void fillBattlePoints(int points);
};
