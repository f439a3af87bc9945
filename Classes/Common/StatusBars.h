#pragma once

#include <functional>

namespace engine {
class Node;
}  // namespace engine

class UserPacket;

// The status bar across the top of a scene (level and experience; energy or battle points with their
// countdown; coins; gems) and the one-second countdowns that feed it. A scene layer owns one; its panels
// go into the layer's root, its timers run on the layer, and the coin and gem panels open the shop.
class StatusBars {
public:
    // Tags of the panels and their parts, under the root.
    enum Tag {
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
    // Where the four panels stand; the battle layouts show battle points instead of energy.
    enum class Layout { kStandard, kLobby, kBattleWide, kBattleNarrow };
    enum class Countdown { kEnergy, kBattle };
    static constexpr int kEnergyMax = 30;
    static constexpr int kBattleMax = 3;

    // host: the layer whose timers run the countdowns and whose money panels call openShop with a shop
    // tab; refresh: what a countdown step that changed the points calls (the layer's bar refresh).
    StatusBars(engine::Node* host, std::function<void(int tab)> openShop, std::function<void()> refresh);

    // The node the panels go into; null once the layer's root has left it.
    void setRoot(engine::Node* root) { _root = root; }

    // Builds the four panels once per entry; a second call while they stand leaves them as they are.
    void build(Layout layout);
    // Write the user packet into the bars. The lobby form can show the values from before the latest
    // update (the origin packet); the name and the countdown always come from the current one.
    void fillStandard();
    void fillLobby(bool showOrigin);
    void fillBattle();

    // One second off the countdown; the bars are refreshed when the points changed.
    void tick(Countdown countdown);
    // A repeating one-second tick on the host; starting a running one starts it afresh.
    void startTick(Countdown countdown);
    void stopTick(Countdown countdown);

private:
    struct Offsets {
        float exp, energy, coins, gems;
    };
    void buildExpPanel(float dx);
    void buildEnergyPanel(float dx);
    void buildBattlePanel(float dx);
    void buildMoneyPanel(float dx, int panelTag, const char* iconFrame, int iconTag, float iconDx,
                         int plusTag, int labelTag, int shopTab);
    void place(engine::Node* panel, int tag, float dx);
    engine::Node* panel(int tag) const;
    void fillName(const UserPacket& user);
    void fillExp(const UserPacket& user);
    void fillEnergy(const UserPacket& user);
    void fillCountdown(int seconds);
    void fillMoney(const UserPacket& user);
    void fillBattlePoints(int points);

    engine::Node* _host;
    engine::Node* _root = nullptr;
    std::function<void(int)> _openShop;
    std::function<void()> _refresh;
};
