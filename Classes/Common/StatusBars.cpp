/*
 * Builds the top bar's panels under the root, writes the user packet into them and counts energy
 * or battle points up as time passes. Two constant tables drive it: one gives the panel offsets
 * per layout, the other the packet fields and timer key per countdown. Panels are found again by
 * tag at each fill, so no pointers to them are kept and a missing panel or part is skipped. A tick
 * changes the shared packets in StaticVars first and then calls the refresh callback, through
 * which the owner fills the bars again. The root must be set before build().
 */
#include "Classes/Common/StatusBars.h"

#include <algorithm>
#include <cmath>

#include "Classes/Common/Fonts.h"
#include "Classes/Common/NodeFactory.h"
#include "Classes/CommonUtil.h"
#include "Classes/Protocol/UserPacket.h"
#include "Classes/StaticVars.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/ui/LxButton.h"

using namespace engine;

namespace {

// Distance from the root's top edge to the top edge of each panel.
constexpr float kBarTopGap = 20;
// Shop tabs handed to openShop by the coin and the gem panel.
constexpr int kCoinsTab = 2;
constexpr int kGemsTab = 3;

// The panels' horizontal offsets from the root's centre, by layout.
struct LayoutRow {
    StatusBars::Layout layout;
    // The energy offset also places the battle panel, which takes the energy panel's position and
    // tag.
    float exp, energy, coins, gems;
    bool battlePoints;
};
constexpr LayoutRow kLayouts[] = {
    {StatusBars::Layout::kStandard, -350, -151, 55, 271, false},
    {StatusBars::Layout::kLobby, -350, -118, 118, 359, false},
    {StatusBars::Layout::kBattleWide, -350, -118, 118, 359, true},
    {StatusBars::Layout::kBattleNarrow, -350, -143, 59, 271, true},
};

// What each countdown counts down and fills: one point every secondsPerPoint until the maximum.
struct CountdownRow {
    StatusBars::Countdown countdown;
    // Pointers to members let one countDown() serve both countdowns, on whichever packet it is
    // given.
    int UserFields::*time;
    int UserFields::*points;
    int maxPoints;
    int secondsPerPoint;
    // The host's timer is started and stopped under this key, so the two countdowns need different
    // ones.
    const char* timerKey;
};
const CountdownRow kCountdowns[] = {
    {StatusBars::Countdown::kEnergy, &UserFields::energy_time, &UserFields::energy_point,
     StatusBars::kEnergyMax, 300, "energy_timer"},
    {StatusBars::Countdown::kBattle, &UserFields::battle_time, &UserFields::battle_point,
     StatusBars::kBattleMax, 900, "battle_timer"},
};

// A countdown without a row gets the first one, energy, so a new enum value needs its row here.
const CountdownRow& rowOf(StatusBars::Countdown countdown) {
    for (const CountdownRow& row : kCountdowns)
        if (row.countdown == countdown) return row;
    return kCountdowns[0];
}

// Falls back to the standard layout when no row matches.
const LayoutRow& rowOf(StatusBars::Layout layout) {
    for (const LayoutRow& row : kLayouts)
        if (row.layout == layout) return row;
    return kLayouts[0];
}

// The first two of these tags have the same numbers as the energy bar and icon. They do not
// collide because a root holds either the energy or the battle panel, never both from one build.
constexpr int kBattlePointTags[] = {StatusBars::kTagBattlePoint1, StatusBars::kTagBattlePoint2,
                                    StatusBars::kTagBattlePoint3};

Sprite* frameSprite(const char* frameName) {
    return Sprite::createWithSpriteFrameName(frameName);
}

void addTo(Node* parent, Node* child, int z, int tag, const Vec2& position) {
    // A child that could not be made is skipped here, so callers may pass a factory's result
    // straight in as long as the position does not depend on it.
    if (!parent || !child) return;
    child->setPosition(position);
    parent->addChild(child, z, tag);
}

template <class T>
T* childOf(Node* parent, int tag) {
    // The cast gives null for a wrong type as well as a missing child, so a shared tag that names
    // a battle point is not treated as an energy bar.
    return parent ? dynamic_cast<T*>(parent->getChildByTag(tag)) : nullptr;
}

void setLabel(Node* parent, int tag, const std::string& text) {
    if (auto* label = childOf<Label>(parent, tag)) label->setString(text);
}

void setBar(Node* parent, int tag, float percentage) {
    if (auto* bar = childOf<ProgressTimer>(parent, tag)) bar->setPercentage(percentage);
}

// One second off the time until full; the points follow from what is left, in the current and the
// origin packet alike. False when nothing changed.
bool countDown(const CountdownRow& row) {
    UserPacket* user = StaticVars::s_userPacket;
    if (!user) return false;
    user->*row.time -= 1;
    // At zero the time stays zero and the points are left untouched. The step from 1 to 0 still
    // passes below and sets the points to their maximum.
    if (user->*row.time < 0) {
        user->*row.time = 0;
        return false;
    }
    // Each started interval counts as one missing point. With 300 seconds per energy point, 601
    // seconds left give ceil(2.003) = 3 missing and 27 of 30 points; one second later, 600 give 2
    // missing and 28 points.
    const double missing =
        std::ceil(std::max(0.0, static_cast<double>(user->*row.time) / row.secondsPerPoint));
    const int value = row.maxPoints - static_cast<int>(missing);
    user->*row.points = value;
    // Only the points go to the origin packet, since the countdown text is read from the current
    // packet even when the lobby shows origin values.
    if (StaticVars::s_originUserPacket) StaticVars::s_originUserPacket->*row.points = value;
    // True for every second taken off, also when the points stay the same, so the countdown text
    // is refreshed as well.
    return true;
}

// Hours and minutes until full, rounded up to the minute.
std::string countdownText(int seconds) {
    if (seconds <= 0) return "00:00";
    // Adding 59 before the division rounds up: 61 seconds become 2 minutes, \"00:02\", and 3600
    // stay 60 minutes, \"01:00\".
    const int minutes = (seconds + 59) / 60;
    return stringf("%02d:%02d", minutes / 60, minutes % 60);
}

}  // namespace

StatusBars::StatusBars(Node* host, std::function<void(int)> openShop, std::function<void()> refresh)
    : _host(host), _openShop(std::move(openShop)), _refresh(std::move(refresh)) {}

// ---- building

void StatusBars::build(Layout layout) {
    // The experience panel stands for the whole bar: while it is there nothing is built, even for
    // another layout, so the first layout built wins.
    if (!_root || panel(kTagExpPanel)) return;
    const LayoutRow& row = rowOf(layout);
    buildExpPanel(row.exp);
    if (row.battlePoints) {
        buildBattlePanel(row.energy);
    } else {
        buildEnergyPanel(row.energy);
    }
    // The icon offset of -20 lets the coin stick out past the panel's left edge, while the gem
    // starts flush with it.
    buildMoneyPanel(row.coins, kTagCoinPanel, "c_coin.png", kTagCoinIcon, -20, kTagCoinPlus, kTagCoinLabel,
                    kCoinsTab);
    buildMoneyPanel(row.gems, kTagGemPanel, "c_cash.png", kTagGemIcon, 0, kTagGemPlus, kTagGemLabel,
                    kGemsTab);
}

void StatusBars::place(Node* panel, int tag, float dx) {
    const Size& root = _root->getContentSize();
    // A panel 60 high on a root of 960 by 640 with dx -350 gets its centre at x 480 - 350 = 130
    // and y 640 - 30 - 20 = 590.
    const Vec2 at(root.width / 2 + dx, root.height - panel->getContentSize().height / 2 - kBarTopGap);
    addTo(_root, panel, 1, tag, at);
}

Node* StatusBars::panel(int tag) const {
    return _root ? _root->getChildByTag(tag) : nullptr;
}

void StatusBars::buildExpPanel(float dx) {
    Sprite* panel = frameSprite("c_exp_bg.png");
    // A missing background frame leaves out this panel alone; the others are still built.
    if (!panel) return;
    const Size size = panel->getContentSize();

    if (Sprite* badge = frameSprite("c_level_bg.png")) {
        const Size badgeSize = badge->getContentSize();
        Label* level = bitmapLabel(fonts::kOutline30, "1");
        if (level) level->setColor(Color3B::WHITE);
        // The level label hangs under the badge, not the panel, so fillExp() has to go through the
        // badge to find it.
        addTo(badge, level, 0, kTagLevelLabel, Vec2(3 + badgeSize.width / 2, badgeSize.height / 2 - 5));
        addTo(panel, badge, 1, kTagLevelBadge, Vec2(0, size.height / 2 + 5));
    }
    if (ProgressTimer* bar = leftFilledBar("c_exp_bar.png", 0)) {
        addTo(panel, bar, 0, kTagExpBar,
              Vec2(size.width / 2 - 2, size.height - bar->getContentSize().height / 2 - 4));
    }
    if (Label* name = Label::createWithSystemFont("", fonts::kDroidSans, 20)) {
        name->setColor(Color3B::BLACK);
        // Anchored at its right edge, the name grows to the left and keeps its distance from the
        // panel's border.
        name->setAnchorPoint(Vec2(1, 0.5f));
        addTo(panel, name, 0, kTagUserName, Vec2(size.width - 15, 16));
    }
    addTo(panel, bitmapLabel(fonts::kOutline25, "0", Vec2(1, 0.5f)), 2, kTagExpLabel,
          Vec2(size.width - 20, size.height / 2 + 6));
    place(panel, kTagExpPanel, dx);
}

void StatusBars::buildEnergyPanel(float dx) {
    Sprite* panel = frameSprite("c_common_bg.png");
    if (!panel) return;
    const Size size = panel->getContentSize();
    addTo(panel, leftFilledBar("c_energy_bar.png", 0), 0, kTagEnergyBar,
          Vec2(size.width / 2 - 2, size.height / 2));
    if (Sprite* icon = frameSprite("c_energy.png")) {
        addTo(panel, icon, 1, kTagEnergyIcon, Vec2(icon->getContentSize().width / 2 - 20, size.height / 2));
    }
    addTo(panel, bitmapLabel(fonts::kOutline25, "0/30", Vec2(1, 0.5f)), 2, kTagEnergyLabel,
          Vec2(size.width - 20, size.height / 2 - 5));
    addTo(panel, bitmapLabel(fonts::kOutline15, "00:00", Vec2(1, 1)), 0, kTagCountdown,
          Vec2(size.width - 20, 0));
    // The battle panel uses this same tag, which lets fillCountdown() write to whichever of the
    // two stands.
    place(panel, kTagEnergyPanel, dx);
}

void StatusBars::buildBattlePanel(float dx) {
    Sprite* panel = frameSprite("c_common_bg.png");
    if (!panel) return;
    const Size size = panel->getContentSize();
    addTo(panel, frameSprite("c_battle.png"), 1, Node::INVALID_TAG, Vec2(5, size.height / 2));

    // Made only to measure the width of a point; without the frame the width counts as 0.
    Sprite* probe = frameSprite("c_b_point.png");
    const float p = probe ? probe->getContentSize().width : 0;
    // Slot centres from the right edge: the third at 25 points in, each earlier one a point and a gap left.
    const float xs[] = {size.width - p / 2 - 25 - 2 * p - 20, size.width - p / 2 - 25 - p - 10,
                        size.width - p / 2 - 25};
    for (int i = 0; i < kBattleMax; ++i) {
        const Vec2 at(xs[i], size.height / 2);
        // The empty slot stays visible under its point, so hiding the point in fillBattlePoints()
        // reveals it.
        addTo(panel, frameSprite("c_b_point_bg.png"), 0, Node::INVALID_TAG, at);
        addTo(panel, frameSprite("c_b_point.png"), 1, kBattlePointTags[i], at);
    }
    addTo(panel, bitmapLabel(fonts::kOutline15, "00:00", Vec2(1, 1)), 0, kTagCountdown,
          Vec2(size.width - 20, 0));
    place(panel, kTagEnergyPanel, dx);
}

void StatusBars::buildMoneyPanel(float dx, int panelTag, const char* iconFrame, int iconTag, float iconDx,
                                 int plusTag, int labelTag, int shopTab) {
    // The closure keeps the address of this object, so the bars must live as long as the buttons
    // can be tapped. The panel and its plus button share it and open the same tab.
    auto openShop = [this, shopTab](LxButton*) {
        if (_openShop) _openShop(shopTab);
    };
    LxButton* panel =
        LxButton::createWithSpriteFrameName(_host, "c_common_bg.png", openShop, kButtonTypeTint);
    if (!panel) return;
    const Size size = panel->getContentSize();
    if (Sprite* icon = frameSprite(iconFrame)) {
        addTo(panel, icon, 1, iconTag, Vec2(icon->getContentSize().width / 2 + iconDx, size.height / 2));
    }
    // Stays 0 when the plus button cannot be made, and the amount then ends at the panel's right
    // edge.
    float plusWidth = 0;
    if (LxButton* plus =
            LxButton::createWithSpriteFrameName(_host, "c_btn_plus.png", openShop, kButtonTypeTint)) {
        plusWidth = plus->getContentSize().width;
        // The 28 pushes the button partly over the panel's right border: 40 wide on a panel of
        // 200, it is centred at 208.
        addTo(panel, plus, 1, plusTag, Vec2(size.width - plusWidth / 2 + 28, size.height / 2));
    }
    if (Label* label = bitmapLabel(fonts::kOutline25, "0", Vec2(1, 0.5f))) {
        label->setAlignment(TextHAlignment::RIGHT);
        addTo(panel, label, 2, labelTag, Vec2(size.width - plusWidth / 2, size.height / 2 - 5));
    }
    place(panel, panelTag, dx);
}

// ---- filling

void StatusBars::fillName(const UserPacket& user) {
    setLabel(panel(kTagExpPanel), kTagUserName, user.user_name);
}

void StatusBars::fillExp(const UserPacket& user) {
    Node* exp = panel(kTagExpPanel);
    if (!exp) return;
    setLabel(exp->getChildByTag(kTagLevelBadge), kTagLevelLabel, stringf("%d", user.level));
    // A level without a threshold shows an empty bar rather than a division by zero.
    const float ratio =
        user.need_exp != 0 ? static_cast<float>(user.init_exp) / static_cast<float>(user.need_exp) : 0;
    setBar(exp, kTagExpBar, 100 * ratio);
    setLabel(exp, kTagExpLabel, toScoreString(user.exp));
}

void StatusBars::fillEnergy(const UserPacket& user) {
    Node* energy = panel(kTagEnergyPanel);
    // The float factor comes first so that the division is not done in integers: 15 of 30 points
    // fill 50 percent.
    setBar(energy, kTagEnergyBar, 100.0f * static_cast<float>(user.energy_point) / kEnergyMax);
    setLabel(energy, kTagEnergyLabel, stringf("%d/30", user.energy_point));
}

void StatusBars::fillCountdown(int seconds) {
    setLabel(panel(kTagEnergyPanel), kTagCountdown, countdownText(seconds));
}

void StatusBars::fillMoney(const UserPacket& user) {
    setLabel(panel(kTagCoinPanel), kTagCoinLabel, toScoreString(user.coins));
    setLabel(panel(kTagGemPanel), kTagGemLabel, toScoreString(user.cash));
}

void StatusBars::fillBattlePoints(int points) {
    // A count outside 0 to 3 leaves the points as they were last shown.
    if (points < 0 || points > kBattleMax) return;
    Node* battle = panel(kTagEnergyPanel);
    for (int i = 0; i < kBattleMax; ++i) {
        // With 2 points the first two slots are lit and the third is hidden.
        if (Node* point = childOf<Node>(battle, kBattlePointTags[i])) point->setVisible(i < points);
    }
}

void StatusBars::fillStandard() {
    fillLobby(false);
}

void StatusBars::fillLobby(bool showOrigin) {
    const UserPacket* user = StaticVars::s_userPacket;
    if (!user) return;
    // Without an origin packet the current values are shown even when the origin ones are asked
    // for.
    const UserPacket* values =
        showOrigin && StaticVars::s_originUserPacket ? StaticVars::s_originUserPacket : user;
    fillName(*user);
    fillExp(*values);
    fillEnergy(*values);
    fillCountdown(user->energy_time);
    fillMoney(*values);
}

void StatusBars::fillBattle() {
    const UserPacket* user = StaticVars::s_userPacket;
    if (!user) return;
    fillName(*user);
    fillExp(*user);
    fillBattlePoints(user->battle_point);
    fillCountdown(user->battle_time);
    fillMoney(*user);
}

// ---- countdowns

void StatusBars::tick(Countdown countdown) {
    // countDown() has already written the new values when the refresh runs, so the bars read the
    // updated packet.
    if (countDown(rowOf(countdown)) && _refresh) _refresh();
}

void StatusBars::startTick(Countdown countdown) {
    // Clears the key first, so that no more than one timer runs per countdown.
    stopTick(countdown);
    if (_host)
        _host->schedule([this, countdown](float) { tick(countdown); }, 1.0f, rowOf(countdown).timerKey);
}

void StatusBars::stopTick(Countdown countdown) {
    if (_host) _host->unschedule(rowOf(countdown).timerKey);
}
