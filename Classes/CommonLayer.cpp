#include "Classes/CommonLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Classes/Common/LoadingView.h"
#include "Classes/Common/NetworkError.h"
#include "Classes/Common/PopupView.h"
#include "Classes/CommonView.h"
#include "Classes/Protocol/RequestEnvelope.h"
#include "Classes/Protocol/UserPacket.h"
#include "Classes/Settings/GameListView.h"
#include "Classes/Settings/SettingView.h"
#include "Classes/Settings/SharedDownloads.h"
#include "Classes/Shop/ShopView.h"
#include "Classes/StaticVars.h"
#include "engine/core/Director.h"
#include "engine/core/TransitionFade.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/crypto/EncryptUtil.h"
#include "libs/LxLib/ui/LxButton.h"

using namespace engine;

namespace {

const char* const kFont15 = "fonts/ChunkFive_outline_15.fnt";
const char* const kFont25 = "fonts/ChunkFive_outline_25.fnt";
const char* const kFont30 = "fonts/ChunkFive_outline_30.fnt";
constexpr float kBarTopGap = 20;
constexpr int kEnergySecondsPerPoint = 300;
constexpr int kBattleSecondsPerPoint = 900;
const char* const kEnergyTimerKey = "energy_timer";
const char* const kBattleTimerKey = "battle_timer";

Sprite* frameSprite(const char* frameName) {
    return Sprite::createWithSpriteFrameName(frameName);
}

// A horizontal bar that fills from the left.
ProgressTimer* leftFilledBar(const char* frameName) {
    Sprite* picture = frameSprite(frameName);
    if (!picture) return nullptr;
    ProgressTimer* bar = ProgressTimer::create(picture);
    if (!bar) return nullptr;
    bar->setType(ProgressTimer::Type::BAR);
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(0);
    return bar;
}

Label* bitmapLabel(const char* font, const std::string& text, const Vec2& anchor) {
    Label* label = Label::createWithBMFont(font, text);
    if (label) label->setAnchorPoint(anchor);
    return label;
}

void addTo(Node* parent, Node* child, int z, int tag, const Vec2& position) {
    if (!parent || !child) return;
    child->setPosition(position);
    parent->addChild(child, z, tag);
}

template <class T>
T* childOf(Node* parent, int tag) {
    return parent ? dynamic_cast<T*>(parent->getChildByTag(tag)) : nullptr;
}

void setLabel(Node* parent, int tag, const std::string& text) {
    if (auto* label = childOf<Label>(parent, tag)) label->setString(text);
}

void setBar(Node* parent, int tag, float percentage) {
    if (auto* bar = childOf<ProgressTimer>(parent, tag)) bar->setPercentage(percentage);
}

// Hours and minutes until full, rounded up to the minute.
std::string countdownText(int seconds) {
    if (seconds <= 0) return "00:00";
    int minutes = (seconds + 59) / 60;
    return stringf("%02d:%02d", minutes / 60, minutes % 60);
}

// One second off the time until full; the points follow from what is left. False when nothing changed.
bool tickCountdown(int UserFields::*time, int UserFields::*points, int maxPoints, int secondsPerPoint) {
    UserPacket* user = StaticVars::s_userPacket;
    if (!user) return false;
    user->*time -= 1;
    if (user->*time < 0) {
        user->*time = 0;
        return false;
    }
    int missing =
        static_cast<int>(std::ceil(std::max(0.0, static_cast<double>(user->*time) / secondsPerPoint)));
    int value = maxPoints - missing;
    user->*points = value;
    if (StaticVars::s_originUserPacket) StaticVars::s_originUserPacket->*points = value;
    return true;
}

}  // namespace

// The toolkit and the request envelope reach the game through these: the effects switch for clicks, and
// the loading indicator of the scene that sends a request.
void CommonLayer::installHooks() {
    LxButton::setEffectSwitch([] { return StaticVars::s_isEffectOn; });
    RequestEnvelope::setLoadingHooks(
        [](Ref* target) {
            if (auto* layer = dynamic_cast<CommonLayer*>(target)) layer->startLoading();
        },
        [](Ref* target) {
            if (auto* layer = dynamic_cast<CommonLayer*>(target)) layer->endLoading();
        });
}

CommonLayer::~CommonLayer() {
    if (m_loadingView) m_loadingView->release();
}

bool CommonLayer::init() {
    if (!Layer::init()) return false;
    isStatusBar = false;
    isBattleBar = false;
    isBattleBarWide = false;
    isLobbyBarOrigin = false;
    isLobbyBar = true;
    m_loadingView = nullptr;
    m_shopView = nullptr;
    m_shopList = nullptr;
    installHooks();
    m_commonUtil.setScreenSize();
    m_root = Sprite::create();
    if (!m_root) return false;
    m_root->setContentSize(m_commonUtil.designSize);
    const Size& win = m_commonUtil.winSize;
    m_root->setPosition(win.width / 2, win.height / 2);
    m_root->setScale(m_commonUtil.scale);
    Layer::addChild(m_root, 0);
    return true;
}

void CommonLayer::onEnter() {
    if (isStatusBar) {
        setStatusBar();
        setStatusBarData();
    }
    if (isBattleBar) {
        setStatusBattleBar(isBattleBarWide);
        setStatusBattleBarData();
    }
    if (isLobbyBar) {
        setStatusLobbyBar();
        setStatusLobbyBarData(isLobbyBarOrigin);
    }
    Layer::onEnter();
}

void CommonLayer::reload() {}

void CommonLayer::showShop(int tab) {
    ShopView::show(this, tab);
}

void CommonLayer::showSetting() {
    SettingView::show(this);
}

void CommonLayer::showGameList() {
    GameListView::show(this);
}

bool CommonLayer::loadEventImage(const std::string& url) {
    return SharedDownloads::loadEventImage(url);
}

std::string CommonLayer::makeURL(const std::string& path) {
    return SharedDownloads::makeURL(path);
}

void CommonLayer::reSetBadgeCount(int count) {
    SharedDownloads::reSetBadgeCount(count, this);
}

// ---- node operations on the root

Node* CommonLayer::getChildByTag(int tag) const {
    return m_root ? m_root->getChildByTag(tag) : Layer::getChildByTag(tag);
}

Vector<Node*>& CommonLayer::getChildren() {
    return m_root ? m_root->getChildren() : Layer::getChildren();
}

const Vector<Node*>& CommonLayer::getChildren() const {
    return m_root ? static_cast<const Node*>(m_root)->getChildren() : Layer::getChildren();
}

void CommonLayer::removeFromParent() {
    removeFromParentAndCleanup(true);
}

// The root leaves the layer; the layer itself stays in its scene.
void CommonLayer::removeFromParentAndCleanup(bool cleanup) {
    if (!m_root) return;
    Node* root = m_root;
    m_root = nullptr;
    Layer::removeChild(root, cleanup);
}

void CommonLayer::removeChild(Node* child) {
    if (m_root) m_root->removeChild(child);
}

void CommonLayer::removeChild(Node* child, bool cleanup) {
    if (m_root) m_root->removeChild(child, cleanup);
}

void CommonLayer::removeChildByTag(int tag) {
    if (m_root) m_root->removeChildByTag(tag);
}

void CommonLayer::removeChildByTag(int tag, bool cleanup) {
    if (m_root) m_root->removeChildByTag(tag, cleanup);
}

void CommonLayer::removeAllChildren() {
    if (m_root) m_root->removeAllChildren();
}

void CommonLayer::removeAllChildrenWithCleanup(bool cleanup) {
    if (m_root) m_root->removeAllChildrenWithCleanup(cleanup);
}

void CommonLayer::reorderChild(Node* child, int localZOrder) {
    if (m_root) m_root->reorderChild(child, localZOrder);
}

void CommonLayer::sortAllChildren() {
    Layer::sortAllChildren();
    if (m_root) m_root->sortAllChildren();
}

const Size& CommonLayer::getContentSize() const {
    return m_root ? m_root->getContentSize() : Layer::getContentSize();
}

void CommonLayer::addChild(CommonView* view, int localZOrder, int tag) {
    if (!view) return;
    if (!m_root) {
        Layer::addChild(view, localZOrder, tag);
        return;
    }
    const Size& size = m_root->getContentSize();
    view->setPosition(size.width / 2, size.height / 2);
    m_root->addChild(view, localZOrder, tag);
}

void CommonLayer::addChild(CommonView* view, int localZOrder) {
    addChild(view, localZOrder, view ? view->getTag() : Node::INVALID_TAG);
}

void CommonLayer::addChild(CommonView* view) {
    addChild(view, view ? view->getLocalZOrder() : 0);
}

// ---- status bars

Vec2 CommonLayer::panelPosition(Node* panel, float dx) const {
    const Size& root = m_root->getContentSize();
    return Vec2(root.width / 2 + dx, root.height - panel->getContentSize().height / 2 - kBarTopGap);
}

Node* CommonLayer::findInRoot(int tag) const {
    return m_root ? m_root->getChildByTag(tag) : nullptr;
}

void CommonLayer::buildBar(const BarOffsets& offsets, bool battlePoints) {
    // Built once per entry: a second call while the panels stand leaves them as they are.
    if (!m_root || findInRoot(kTagExpPanel)) return;
    buildExpPanel(offsets.exp);
    if (battlePoints) {
        buildBattlePanel(offsets.energy);
    } else {
        buildEnergyPanel(offsets.energy);
    }
    buildMoneyPanel(offsets.coins, kTagCoinPanel, "c_coin.png", kTagCoinIcon, -20, kTagCoinPlus,
                    kTagCoinLabel, 2);
    buildMoneyPanel(offsets.gems, kTagGemPanel, "c_cash.png", kTagGemIcon, 0, kTagGemPlus, kTagGemLabel, 3);
}

void CommonLayer::setStatusBar() {
    buildBar({-350, -151, 55, 271}, false);
}

void CommonLayer::setStatusLobbyBar() {
    buildBar({-350, -118, 118, 359}, false);
}

void CommonLayer::setStatusBattleBar(bool wide) {
    buildBar(wide ? BarOffsets{-350, -118, 118, 359} : BarOffsets{-350, -143, 59, 271}, true);
}

void CommonLayer::buildExpPanel(float dx) {
    Sprite* panel = frameSprite("c_exp_bg.png");
    if (!panel) return;
    const Size size = panel->getContentSize();

    if (Sprite* badge = frameSprite("c_level_bg.png")) {
        const Size badgeSize = badge->getContentSize();
        Label* level = bitmapLabel(kFont30, "1", Vec2::ANCHOR_MIDDLE);
        if (level) level->setColor(Color3B::WHITE);
        addTo(badge, level, 0, kTagLevelLabel, Vec2(3 + badgeSize.width / 2, badgeSize.height / 2 - 5));
        addTo(panel, badge, 1, kTagLevelBadge, Vec2(0, size.height / 2 + 5));
    }
    if (ProgressTimer* bar = leftFilledBar("c_exp_bar.png")) {
        addTo(panel, bar, 0, kTagExpBar,
              Vec2(size.width / 2 - 2, size.height - bar->getContentSize().height / 2 - 4));
    }
    if (Label* name = Label::createWithSystemFont("", "Droid Sans", 20)) {
        name->setColor(Color3B::BLACK);
        name->setAnchorPoint(Vec2(1, 0.5f));
        addTo(panel, name, 0, kTagUserName, Vec2(size.width - 15, 16));
    }
    addTo(panel, bitmapLabel(kFont25, "0", Vec2(1, 0.5f)), 2, kTagExpLabel,
          Vec2(size.width - 20, size.height / 2 + 6));
    addTo(m_root, panel, 1, kTagExpPanel, panelPosition(panel, dx));
}

void CommonLayer::buildEnergyPanel(float dx) {
    Sprite* panel = frameSprite("c_common_bg.png");
    if (!panel) return;
    const Size size = panel->getContentSize();
    addTo(panel, leftFilledBar("c_energy_bar.png"), 0, kTagEnergyBar,
          Vec2(size.width / 2 - 2, size.height / 2));
    if (Sprite* icon = frameSprite("c_energy.png")) {
        addTo(panel, icon, 1, kTagEnergyIcon, Vec2(icon->getContentSize().width / 2 - 20, size.height / 2));
    }
    addTo(panel, bitmapLabel(kFont25, "0/30", Vec2(1, 0.5f)), 2, kTagEnergyLabel,
          Vec2(size.width - 20, size.height / 2 - 5));
    addTo(panel, bitmapLabel(kFont15, "00:00", Vec2(1, 1)), 0, kTagCountdown, Vec2(size.width - 20, 0));
    addTo(m_root, panel, 1, kTagEnergyPanel, panelPosition(panel, dx));
}

void CommonLayer::buildBattlePanel(float dx) {
    Sprite* panel = frameSprite("c_common_bg.png");
    if (!panel) return;
    const Size size = panel->getContentSize();
    addTo(panel, frameSprite("c_battle.png"), 1, Node::INVALID_TAG, Vec2(5, size.height / 2));

    const int pointTags[] = {kTagBattlePoint1, kTagBattlePoint2, kTagBattlePoint3};
    Sprite* probe = frameSprite("c_b_point.png");
    const float p = probe ? probe->getContentSize().width : 0;
    // Slot centres from the right edge: the third at 25 points in, each earlier one a point and a gap left.
    const float xs[] = {size.width - p / 2 - 25 - 2 * p - 20, size.width - p / 2 - 25 - p - 10,
                        size.width - p / 2 - 25};
    for (int i = 0; i < 3; ++i) {
        Vec2 at(xs[i], size.height / 2);
        addTo(panel, frameSprite("c_b_point_bg.png"), 0, Node::INVALID_TAG, at);
        addTo(panel, frameSprite("c_b_point.png"), 1, pointTags[i], at);
    }
    addTo(panel, bitmapLabel(kFont15, "00:00", Vec2(1, 1)), 0, kTagCountdown, Vec2(size.width - 20, 0));
    addTo(m_root, panel, 1, kTagEnergyPanel, panelPosition(panel, dx));
}

void CommonLayer::buildMoneyPanel(float dx, int panelTag, const char* iconFrame, int iconTag, float iconDx,
                                  int plusTag, int labelTag, int shopTab) {
    auto openShop = [this, shopTab](LxButton*) { showShop(shopTab); };
    LxButton* panel = LxButton::createWithSpriteFrameName(this, "c_common_bg.png", openShop, kButtonTypeTint);
    if (!panel) return;
    const Size size = panel->getContentSize();
    if (Sprite* icon = frameSprite(iconFrame)) {
        addTo(panel, icon, 1, iconTag, Vec2(icon->getContentSize().width / 2 + iconDx, size.height / 2));
    }
    float plusWidth = 0;
    if (LxButton* plus =
            LxButton::createWithSpriteFrameName(this, "c_btn_plus.png", openShop, kButtonTypeTint)) {
        plusWidth = plus->getContentSize().width;
        addTo(panel, plus, 1, plusTag, Vec2(size.width - plusWidth / 2 + 28, size.height / 2));
    }
    if (Label* label = bitmapLabel(kFont25, "0", Vec2(1, 0.5f))) {
        label->setAlignment(TextHAlignment::RIGHT);
        addTo(panel, label, 2, labelTag, Vec2(size.width - plusWidth / 2, size.height / 2 - 5));
    }
    addTo(m_root, panel, 1, panelTag, panelPosition(panel, dx));
}

void CommonLayer::fillExpPanel(const UserPacket& user) {
    Node* panel = findInRoot(kTagExpPanel);
    if (!panel) return;
    setLabel(panel->getChildByTag(kTagLevelBadge), kTagLevelLabel, stringf("%d", user.level));
    // A level without a threshold shows an empty bar rather than a division by zero.
    float ratio =
        user.need_exp != 0 ? static_cast<float>(user.init_exp) / static_cast<float>(user.need_exp) : 0;
    setBar(panel, kTagExpBar, 100 * ratio);
    setLabel(panel, kTagExpLabel, toScoreString(user.exp));
}

void CommonLayer::fillEnergyPanel(const UserPacket& user) {
    Node* panel = findInRoot(kTagEnergyPanel);
    setBar(panel, kTagEnergyBar, 100.0f * static_cast<float>(user.energy_point) / kEnergyMax);
    setLabel(panel, kTagEnergyLabel, stringf("%d/30", user.energy_point));
}

void CommonLayer::fillCountdown(int seconds) {
    setLabel(findInRoot(kTagEnergyPanel), kTagCountdown, countdownText(seconds));
}

void CommonLayer::fillMoneyPanels(const UserPacket& user) {
    setLabel(findInRoot(kTagCoinPanel), kTagCoinLabel, toScoreString(user.coins));
    setLabel(findInRoot(kTagGemPanel), kTagGemLabel, toScoreString(user.cash));
}

void CommonLayer::fillBattlePoints(int points) {
    if (points < 0 || points > kBattleMax) return;
    Node* panel = findInRoot(kTagEnergyPanel);
    const int pointTags[] = {kTagBattlePoint1, kTagBattlePoint2, kTagBattlePoint3};
    for (int i = 0; i < kBattleMax; ++i) {
        if (Node* point = childOf<Node>(panel, pointTags[i])) point->setVisible(i < points);
    }
}

void CommonLayer::setStatusBarData() {
    const UserPacket* user = StaticVars::s_userPacket;
    if (!user) return;
    if (Node* panel = findInRoot(kTagExpPanel)) setLabel(panel, kTagUserName, user->user_name);
    fillExpPanel(*user);
    fillEnergyPanel(*user);
    fillCountdown(user->energy_time);
    fillMoneyPanels(*user);
}

void CommonLayer::setStatusLobbyBarData(bool showOrigin) {
    const UserPacket* user = StaticVars::s_userPacket;
    if (!user) return;
    // The battle scene shows the values from before the battle; the name and countdown are always current.
    const UserPacket* values =
        showOrigin && StaticVars::s_originUserPacket ? StaticVars::s_originUserPacket : user;
    if (Node* panel = findInRoot(kTagExpPanel)) setLabel(panel, kTagUserName, user->user_name);
    fillExpPanel(*values);
    fillEnergyPanel(*values);
    fillCountdown(user->energy_time);
    fillMoneyPanels(*values);
}

void CommonLayer::setStatusBattleBarData() {
    const UserPacket* user = StaticVars::s_userPacket;
    if (!user) return;
    if (Node* panel = findInRoot(kTagExpPanel)) setLabel(panel, kTagUserName, user->user_name);
    fillExpPanel(*user);
    fillBattlePoints(user->battle_point);
    fillCountdown(user->battle_time);
    fillMoneyPanels(*user);
}

void CommonLayer::refreshStatus() {
    if (isStatusBar) setStatusBarData();
    if (isBattleBar) setStatusBattleBarData();
    if (isLobbyBar) setStatusLobbyBarData(isLobbyBarOrigin);
}

void CommonLayer::energy_timer(float) {
    if (tickCountdown(&UserFields::energy_time, &UserFields::energy_point, kEnergyMax,
                      kEnergySecondsPerPoint)) {
        refreshStatus();
    }
}

void CommonLayer::battle_timer(float) {
    if (tickCountdown(&UserFields::battle_time, &UserFields::battle_point, kBattleMax,
                      kBattleSecondsPerPoint)) {
        refreshStatus();
    }
}

void CommonLayer::scheduleEnergyTimer() {
    unscheduleEnergyTimer();
    schedule([this](float dt) { energy_timer(dt); }, 1.0f, kEnergyTimerKey);
}

void CommonLayer::unscheduleEnergyTimer() {
    unschedule(kEnergyTimerKey);
}

void CommonLayer::scheduleBattleTimer() {
    unscheduleBattleTimer();
    schedule([this](float dt) { battle_timer(dt); }, 1.0f, kBattleTimerKey);
}

void CommonLayer::unscheduleBattleTimer() {
    unschedule(kBattleTimerKey);
}

// ---- scenes and enciphered settings

void CommonLayer::replaceFadeScene(Scene* scene) {
    if (!scene) return;
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, scene, Color3B::WHITE));
}

void CommonLayer::setUserDefaultString(const std::string& key, const std::string& value) {
    UserDefault* settings = UserDefault::getInstance();
    settings->setStringForKey(key.c_str(), EncryptUtil::Encrypt(value));
    settings->flush();
}

void CommonLayer::setUserDefaultBool(const std::string& key, bool value) {
    setUserDefaultString(key, value ? "true" : "false");
}

void CommonLayer::setUserDefaultInt(const std::string& key, int value) {
    setUserDefaultString(key, stringf("%d", value));
}

void CommonLayer::setUserDefaultFloat(const std::string& key, float value) {
    setUserDefaultString(key, stringf("%f", value));
}

std::string CommonLayer::getUserDefaultString(const std::string& key) {
    std::string stored = UserDefault::getInstance()->getStringForKey(key.c_str());
    return stored.empty() ? std::string() : EncryptUtil::Decrypt(stored);
}

bool CommonLayer::getUserDefaultBool(const std::string& key) {
    return getUserDefaultString(key) == "true";
}

int CommonLayer::getUserDefaultInt(const std::string& key) {
    return std::atoi(getUserDefaultString(key).c_str());
}

float CommonLayer::getUserDefaultFloat(const std::string& key) {
    return static_cast<float>(std::atof(getUserDefaultString(key).c_str()));
}

// ---- popups and the loading indicator

void CommonLayer::showPopup(const std::string& title, const std::string& message, TextHAlignment alignment,
                            const std::function<void()>& callback) {
    if (PopupView* view = PopupView::create(title, message, alignment, {{"OK", callback}})) {
        addChild(view, kPopupZOrder);
    }
}

void CommonLayer::showPopup(const std::string& title, const std::string& message,
                            const std::function<void()>& callback) {
    showPopup(title, message, TextHAlignment::LEFT, callback);
}

void CommonLayer::showPopup(const std::string& message, const std::function<void()>& callback) {
    showPopup("", message, TextHAlignment::LEFT, callback);
}

void CommonLayer::showPopupYN(const std::string& title, const std::string& message, TextHAlignment alignment,
                              const std::function<void()>& yesCallback,
                              const std::function<void()>& noCallback) {
    if (PopupView* view =
            PopupView::create(title, message, alignment, {{"YES", yesCallback}, {"NO", noCallback}})) {
        addChild(view, kPopupZOrder);
    }
}

void CommonLayer::showPopupYN(const std::string& title, const std::string& message,
                              const std::function<void()>& yesCallback,
                              const std::function<void()>& noCallback) {
    showPopupYN(title, message, TextHAlignment::LEFT, yesCallback, noCallback);
}

void CommonLayer::showPopupYN(const std::string& message, const std::function<void()>& yesCallback,
                              const std::function<void()>& noCallback) {
    showPopupYN("", message, TextHAlignment::LEFT, yesCallback, noCallback);
}

void CommonLayer::showNetworkError(const std::function<void()>& callback) {
    showPopup(kNetworkErrorTitle, kNetworkErrorMessage, TextHAlignment::CENTER, callback);
}

void CommonLayer::startLoading() {
    if (m_loadingView) endLoading();
    LoadingView* view = LoadingView::create();
    if (!view) return;
    view->retain();
    m_loadingView = view;
    addChild(static_cast<CommonView*>(view), kPopupZOrder);
}

void CommonLayer::endLoading() {
    if (!m_loadingView) return;
    CommonView* view = m_loadingView;
    m_loadingView = nullptr;
    if (view->getParent()) view->removeFromParentAndCleanup(true);
    view->release();
}
