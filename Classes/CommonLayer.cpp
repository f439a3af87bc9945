/*
 * Gives a scene layer a scaled root node and redirects most child operations to it, so that scenes
 * work in design coordinates whatever the window's size. init() creates the root and sets the
 * default bar flags; a scene changes the flags afterwards, and onEnter() builds and fills the bars
 * they ask for. Status bars and popups are held as members, while shop, settings, downloads and
 * stored values are passed on to their own classes. Once the root has been removed, lookups fall
 * back to the layer itself and removals do nothing.
 */
#include "Classes/CommonLayer.h"

#include "Classes/Common/EncipheredSettings.h"
#include "Classes/Common/SceneFade.h"
#include "Classes/CommonView.h"
#include "Classes/Protocol/RequestEnvelope.h"
#include "Classes/Settings/GameListView.h"
#include "Classes/Settings/SettingView.h"
#include "Classes/Settings/SharedDownloads.h"
#include "Classes/Shop/ShopView.h"
#include "Classes/StaticVars.h"
#include "libs/LxLib/ui/LxButton.h"

using namespace engine;

using Countdown = StatusBars::Countdown;

// The toolkit and the request envelope reach the game through these: the effects switch for clicks, and
// the loading indicator of the scene that sends a request.
void CommonLayer::installHooks() {
    // The flag is read each time the switch is asked, not once here, so a later change of the
    // setting counts.
    LxButton::setEffectSwitch([] { return StaticVars::s_isEffectOn; });
    RequestEnvelope::setLoadingHooks(
        [](Ref* target) {
            // A request whose target is not a CommonLayer fails the cast and shows no indicator.
            if (auto* layer = dynamic_cast<CommonLayer*>(target)) layer->startLoading();
        },
        [](Ref* target) {
            if (auto* layer = dynamic_cast<CommonLayer*>(target)) layer->endLoading();
        });
}

// The bars receive this layer while it is still being constructed, which works because their
// constructor only stores the pointer and the callbacks.
CommonLayer::CommonLayer()
    : _statusBars(
          this, [this](int tab) { showShop(tab); }, [this] { refreshStatus(); }),
      _popups(*this) {}

bool CommonLayer::init() {
    if (!Layer::init()) return false;
    // The flags are set here, so a scene has to choose its own bars after CommonLayer::init() and
    // before onEnter(). Left alone, it gets the lobby bar with current values.
    isStatusBar = false;
    isBattleBar = false;
    isBattleBarWide = false;
    isLobbyBarOrigin = false;
    isLobbyBar = true;
    installHooks();
    // Keep this ahead of the reads of designSize, winSize and scale below.
    _commonUtil.setScreenSize();
    _root = Sprite::create();
    if (!_root) return false;
    _root->setContentSize(_commonUtil.designSize);
    const Size& win = _commonUtil.winSize;
    // Centred in the window, the root leaves equal margins on opposite sides when the window's
    // shape differs from the design's.
    _root->setPosition(win.width / 2, win.height / 2);
    _root->setScale(_commonUtil.scale);
    // The root must go in through the base class, because this class's own addChild() puts views
    // into the root.
    Layer::addChild(_root, 0);
    // Without this the bars have no parent for their panels and build() does nothing.
    _statusBars.setRoot(_root);
    return true;
}

// The bars a scene asked for are built and filled before the layer enters the stage.
void CommonLayer::onEnter() {
    // If several flags are set, the first bar built stands, as build() does nothing while an
    // experience panel exists; the later fill calls then write into that bar.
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

void CommonLayer::enterWithBars(bool statusBar, bool battleBar, bool lobbyBar) {
    isStatusBar = statusBar;
    isBattleBar = battleBar;
    isLobbyBar = lobbyBar;
    // The qualified call bypasses the virtual one, so a scene can call this from its own onEnter()
    // override without recursing into itself.
    CommonLayer::onEnter();
}

CommonView* CommonLayer::addMainView(int tag) {
    CommonView* view = CommonView::create();
    // The tag is how the scene finds the view again through getChildByTag(); the view is centred
    // on the root as it is added.
    if (view) addChild(view, 0, tag);
    return view;
}

void CommonLayer::reload() {}

// ---- node operations on the root

Node* CommonLayer::getChildByTag(int tag) const {
    // Searches the root's children, so the root itself is not found here while it is in place.
    return _root ? _root->getChildByTag(tag) : Layer::getChildByTag(tag);
}

Vector<Node*>& CommonLayer::getChildren() {
    return _root ? _root->getChildren() : Layer::getChildren();
}

const Vector<Node*>& CommonLayer::getChildren() const {
    // The cast selects the const form of getChildren().
    return _root ? static_cast<const Node*>(_root)->getChildren() : Layer::getChildren();
}

void CommonLayer::removeFromParent() {
    removeFromParentAndCleanup(true);
}

// The root leaves the layer; the layer itself stays in its scene.
void CommonLayer::removeFromParentAndCleanup(bool cleanup) {
    // A second call finds no root and ends here.
    if (!_root) return;
    Node* root = _root;
    // The member and the bars' pointer are cleared before the removal, which may destroy the root,
    // so neither is left pointing at a dead node. Later fills then find no panels and write
    // nothing.
    _root = nullptr;
    _statusBars.setRoot(nullptr);
    // The base class has to do this, since this class's removeChild() looks for the child inside
    // the root.
    Layer::removeChild(root, cleanup);
}

void CommonLayer::removeChild(Node* child) {
    // Unlike the lookups, the removals do not fall back to the layer's own children when the root
    // is gone.
    if (_root) _root->removeChild(child);
}

void CommonLayer::removeChild(Node* child, bool cleanup) {
    if (_root) _root->removeChild(child, cleanup);
}

void CommonLayer::removeChildByTag(int tag) {
    if (_root) _root->removeChildByTag(tag);
}

void CommonLayer::removeChildByTag(int tag, bool cleanup) {
    if (_root) _root->removeChildByTag(tag, cleanup);
}

void CommonLayer::removeAllChildren() {
    if (_root) _root->removeAllChildren();
}

void CommonLayer::removeAllChildrenWithCleanup(bool cleanup) {
    if (_root) _root->removeAllChildrenWithCleanup(cleanup);
}

void CommonLayer::reorderChild(Node* child, int localZOrder) {
    if (_root) _root->reorderChild(child, localZOrder);
}

void CommonLayer::sortAllChildren() {
    // Both levels need sorting: the layer holds the root, and the root holds the scene's views.
    Layer::sortAllChildren();
    if (_root) _root->sortAllChildren();
}

const Size& CommonLayer::getContentSize() const {
    // While the root stands this is the design size, not the window's, and views are laid out by
    // it.
    return _root ? _root->getContentSize() : Layer::getContentSize();
}

void CommonLayer::addChild(CommonView* view, int localZOrder, int tag) {
    if (!view) return;
    if (!_root) {
        // Without a root the view goes straight into the layer and is not centred.
        Layer::addChild(view, localZOrder, tag);
        return;
    }
    const Size& size = _root->getContentSize();
    // Any position set on the view before is overwritten: on a root of 960 by 640 it lands at 480,
    // 320.
    view->setPosition(size.width / 2, size.height / 2);
    _root->addChild(view, localZOrder, tag);
}

void CommonLayer::addChild(CommonView* view, int localZOrder) {
    // The shorter forms fill in the view's own tag and z-order. A null view gets placeholders here
    // and is dropped by the full form.
    addChild(view, localZOrder, view ? view->getTag() : Node::INVALID_TAG);
}

void CommonLayer::addChild(CommonView* view) {
    addChild(view, view ? view->getLocalZOrder() : 0);
}

// ---- status bars

void CommonLayer::setStatusBar() {
    _statusBars.build(StatusBars::Layout::kStandard);
}

void CommonLayer::setStatusLobbyBar() {
    _statusBars.build(StatusBars::Layout::kLobby);
}

void CommonLayer::setStatusBattleBar(bool wide) {
    // Wide and narrow differ in the offsets alone: the coin panel, for example, stands 118 or 59
    // right of the centre.
    _statusBars.build(wide ? StatusBars::Layout::kBattleWide : StatusBars::Layout::kBattleNarrow);
}

void CommonLayer::setStatusBarData() {
    _statusBars.fillStandard();
}

void CommonLayer::setStatusLobbyBarData(bool showOrigin) {
    _statusBars.fillLobby(showOrigin);
}

void CommonLayer::setStatusBattleBarData() {
    _statusBars.fillBattle();
}

void CommonLayer::refreshStatus() {
    // The status bars call this after a tick. It only refills, so a flag switched on after
    // onEnter() does not build its bar here.
    if (isStatusBar) setStatusBarData();
    if (isBattleBar) setStatusBattleBarData();
    if (isLobbyBar) setStatusLobbyBarData(isLobbyBarOrigin);
}

void CommonLayer::energy_timer(float) {
    // The elapsed time is ignored: one call takes exactly one second off, however long the frame
    // took.
    _statusBars.tick(Countdown::kEnergy);
}

void CommonLayer::battle_timer(float) {
    _statusBars.tick(Countdown::kBattle);
}

void CommonLayer::scheduleEnergyTimer() {
    // The timer runs on this layer and replaces one already running. A user reload stops it before
    // sending and starts it again after a good answer.
    _statusBars.startTick(Countdown::kEnergy);
}

void CommonLayer::unscheduleEnergyTimer() {
    _statusBars.stopTick(Countdown::kEnergy);
}

void CommonLayer::scheduleBattleTimer() {
    _statusBars.startTick(Countdown::kBattle);
}

void CommonLayer::unscheduleBattleTimer() {
    _statusBars.stopTick(Countdown::kBattle);
}

// ---- shop, settings, game list, downloads

void CommonLayer::showShop(int tab) {
    // The money panels arrive here through the callback given to the status bars, with tab 2 for
    // coins and 3 for gems.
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
    // The layer goes along as an argument, unlike in the two download helpers above, which need no
    // scene.
    SharedDownloads::reSetBadgeCount(count, this);
}

// ---- popups and the loading indicator

void CommonLayer::showPopup(const std::string& title, const std::string& message, TextHAlignment alignment,
                            const std::function<void()>& callback) {
    // The notice forms all end in this one call; those without an alignment use LEFT.
    _popups.notice(title, message, alignment, callback);
}

void CommonLayer::showPopup(const std::string& title, const std::string& message,
                            const std::function<void()>& callback) {
    _popups.notice(title, message, TextHAlignment::LEFT, callback);
}

void CommonLayer::showPopup(const std::string& message, const std::function<void()>& callback) {
    _popups.notice("", message, TextHAlignment::LEFT, callback);
}

void CommonLayer::showPopupYN(const std::string& title, const std::string& message, TextHAlignment alignment,
                              const std::function<void()>& yesCallback,
                              const std::function<void()>& noCallback) {
    // The question forms work the same way, with one callback for each answer.
    _popups.question(title, message, alignment, yesCallback, noCallback);
}

void CommonLayer::showPopupYN(const std::string& title, const std::string& message,
                              const std::function<void()>& yesCallback,
                              const std::function<void()>& noCallback) {
    _popups.question(title, message, TextHAlignment::LEFT, yesCallback, noCallback);
}

void CommonLayer::showPopupYN(const std::string& message, const std::function<void()>& yesCallback,
                              const std::function<void()>& noCallback) {
    _popups.question("", message, TextHAlignment::LEFT, yesCallback, noCallback);
}

void CommonLayer::showNetworkError(const std::function<void()>& callback) {
    // A user reload without its own failure handler ends here with a null callback.
    _popups.networkError(callback);
}

void CommonLayer::startLoading() {
    // Reached through the hooks from installHooks() when a request has this layer as its target;
    // endLoading() is its counterpart.
    _popups.startLoading();
}

void CommonLayer::endLoading() {
    _popups.endLoading();
}

// ---- scenes and enciphered settings

void CommonLayer::replaceFadeScene(Scene* scene) {
    // A null scene leaves the current one running.
    replaceSceneWithFade(scene);
}

void CommonLayer::setUserDefaultString(const std::string& key, const std::string& value) {
    // The setters and getters here share EncipheredSettings, so a value stored through one is to
    // be read back through the other.
    EncipheredSettings::setString(key, value);
}

void CommonLayer::setUserDefaultBool(const std::string& key, bool value) {
    EncipheredSettings::setBool(key, value);
}

void CommonLayer::setUserDefaultInt(const std::string& key, int value) {
    EncipheredSettings::setInt(key, value);
}

void CommonLayer::setUserDefaultFloat(const std::string& key, float value) {
    EncipheredSettings::setFloat(key, value);
}

std::string CommonLayer::getUserDefaultString(const std::string& key) {
    // No default can be passed, so what a missing key yields is decided in EncipheredSettings.
    return EncipheredSettings::getString(key);
}

bool CommonLayer::getUserDefaultBool(const std::string& key) {
    return EncipheredSettings::getBool(key);
}

int CommonLayer::getUserDefaultInt(const std::string& key) {
    return EncipheredSettings::getInt(key);
}

float CommonLayer::getUserDefaultFloat(const std::string& key) {
    return EncipheredSettings::getFloat(key);
}
