#pragma once

#include <functional>
#include <string>

#include "Classes/Common/Popups.h"
#include "Classes/Common/StatusBars.h"
#include "Classes/CommonUtil.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

namespace engine {
class Scene;
}  // namespace engine

class CommonView;

// The base of every scene layer: a design-resolution root that takes the scene's content. The status
// bars, the popups and the loading indicator, the shop and settings, the downloads and the enciphered
// settings each live in their own room; the layer owns them and offers their operations under the
// names every scene calls.
class CommonLayer : public engine::Layer {
public:
    // Tags of the status-bar panels and their parts, under the root.
    using enum StatusBars::Tag;
    static constexpr int kPopupZOrder = Popups::kZOrder;

    bool init() override;
    void onEnter() override;

    // ---- the root takes the scene's nodes
    engine::Node* getRoot() const { return _root; }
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
    // Fills each bar whose flag is set: standard, then battle, then lobby.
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
    CommonView* getLoadingView() const { return _popups.loadingView(); }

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

    const CommonUtil& getCommonUtil() const { return _commonUtil; }

    bool isStatusBar = false;
    bool isBattleBar = false;
    bool isBattleBarWide = false;
    bool isLobbyBarOrigin = false;
    bool isLobbyBar = true;

protected:
    CommonLayer();
    ~CommonLayer() override = default;

    // A scene's way onto the stage: the bars it shows, then the common enter step that builds and fills
    // them.
    void enterWithBars(bool statusBar, bool battleBar, bool lobbyBar);
    // The scene's main view: a new common view centred in the root at z 0; null when it cannot be made.
    CommonView* addMainView(int tag = engine::Node::INVALID_TAG);

    CommonUtil _commonUtil;
    engine::Sprite* _root = nullptr;

private:
    static void installHooks();

    StatusBars _statusBars;
    Popups _popups;
};
