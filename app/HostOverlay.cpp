/*
 * Shows the host's pending native alerts and its notifications as nodes of the running scene.
 * update() drives it once a frame: it looks for the shown dialog's handle pair in the host's alert
 * list, drops a dialog whose alert has gone, builds one for the front alert, and moves dialog and
 * banner to whichever scene runs now. The buttons do not close the dialog: they answer the host,
 * and the dialog goes when a later update() no longer finds its alert. showNotification() only
 * builds the banner, which update() attaches and times.
 */
#include "app/HostOverlay.h"

#include "bridge/desktop/DesktopHost.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "libs/LxLib/ui/LxButton.h"

namespace {

// The banner's order is one higher, so the dialog's dim layer does not cover it.
constexpr int kDialogZ = 100000;
constexpr int kBannerZ = 100001;
constexpr float kBannerSeconds = 3.0f;
constexpr float kPanelWidth = 520, kPanelHeight = 260;
constexpr float kButtonWidth = 180, kButtonHeight = 54;
const engine::Color4B kDim(0, 0, 0, 150);
const engine::Color4B kPanel(36, 40, 56, 245);
const engine::Color4B kButton(70, 110, 180, 255);

// A width of 0 sets no line limit; only the alert's message passes one, 520 - 40 = 480.
engine::Label* text(const std::string& value, float size, float width = 0) {
    engine::Label* label = engine::Label::createWithSystemFont(value, "Droid Sans", size);
    if (width > 0) label->setMaxLineWidth(width);
    label->setAlignment(engine::TextHAlignment::CENTER);
    return label;
}

}  // namespace

HostOverlay::~HostOverlay() {
    dropDialog();
    if (_banner) _banner->removeFromParentAndCleanup(true);
}

// Does nothing between scenes or when the node is already in place. After a scene change the node
// moves over without cleanup, because it lives on in the new scene; the final removals pass true
// instead.
void HostOverlay::attach(engine::Node* node, int z) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene || node->getParent() == scene) return;
    if (node->getParent()) node->removeFromParentAndCleanup(false);
    scene->addChild(node, z);
}

void HostOverlay::update(float dt) {
    const auto& alerts = _host->pendingAlerts();
    bool stillPending = false;
    for (const auto& alert : alerts) {
        // Both handles have to match. With no dialog up they are 0, and the result is not used
        // then.
        stillPending |= alert.firstHandle == _dialogFirst && alert.secondHandle == _dialogSecond;
    }
    // Dropping comes before showing, so the next alert in the list gets its dialog in the same
    // frame.
    if (_dialog && !stillPending) dropDialog();
    if (!_dialog && !alerts.empty()) showDialogFor(0);
    if (_dialog) attach(_dialog, kDialogZ);

    if (_banner) {
        // The time runs even while no scene is there to attach to. With frames of 0.5 s the 3 s
        // are used up on the sixth update, which removes the banner.
        _bannerLeft -= dt;
        if (_bannerLeft <= 0) {
            _banner->removeFromParentAndCleanup(true);
            _banner = nullptr;
        } else {
            attach(_banner, kBannerZ);
        }
    }
}

// The index must exist: update() passes 0 after checking that the list is not empty. Call it only
// with no dialog up, since _dialog is simply overwritten.
void HostOverlay::showDialogFor(size_t alertIndex) {
    const DesktopHost::Alert alert = _host->pendingAlerts()[alertIndex];
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    auto* dim = engine::LayerColor::create(kDim, win.width, win.height);
    // The dialog is modal: it takes every touch its buttons do not.
    auto* blocker = engine::EventListenerTouchOneByOne::create();
    blocker->setSwallowTouches(true);
    blocker->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    // Scene graph priority asks the nodes in front first, so the buttons above dim get a touch
    // before the blocker claims it.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(blocker,
                                                                                                  dim);

    auto* panel = engine::LayerColor::create(kPanel, kPanelWidth, kPanelHeight);
    panel->setPosition((win.width - kPanelWidth) / 2, (win.height - kPanelHeight) / 2);
    dim->addChild(panel);
    engine::Label* title = text(alert.title, 26);
    title->setPosition(kPanelWidth / 2, kPanelHeight - 30);
    panel->addChild(title);
    engine::Label* message = text(alert.message, 20, kPanelWidth - 40);
    message->setPosition(kPanelWidth / 2, kPanelHeight / 2 + 15);
    panel->addChild(message);

    std::vector<std::string> labels;
    // An empty first label means an alert with one button; the second label is always used.
    if (!alert.firstLabel.empty()) labels.push_back(alert.firstLabel);
    labels.push_back(alert.secondLabel);
    // Divides the panel evenly: a single button gets 520 / 2 = 260, the middle of the panel.
    float spacing = kPanelWidth / static_cast<float>(labels.size() + 1);
    for (size_t i = 0; i < labels.size(); ++i) {
        // The callback runs long after this loop, so it captures its own copy of the label and the
        // host pointer instead of references.
        const std::string label = labels[i];
        DesktopHost* host = _host;
        LxButton* button = LxButton::create(
            dim, engine::Size(kButtonWidth, kButtonHeight),
            [host, label](LxButton*) { host->pressAlertButton(label); }, kButtonTypeScale);
        button->setPosition(spacing * static_cast<float>(i + 1), 45);
        auto* face = engine::LayerColor::create(kButton, kButtonWidth, kButtonHeight);
        button->addChild(face, -1);
        engine::Label* caption = text(label, 22);
        caption->setPosition(kButtonWidth / 2, kButtonHeight / 2);
        button->addChild(caption);
        panel->addChild(button);
    }
    _dialog = dim;
    _dialogFirst = alert.firstHandle;
    _dialogSecond = alert.secondHandle;
}

// Does nothing without a dialog, so the destructor can call it unconditionally.
void HostOverlay::dropDialog() {
    if (!_dialog) return;
    _dialog->removeFromParentAndCleanup(true);
    _dialog = nullptr;
    _dialogFirst = _dialogSecond = 0;
}

// Banners do not queue: a new message replaces the current one and gets the full time.
void HostOverlay::showNotification(const std::string& message) {
    if (_banner) _banner->removeFromParentAndCleanup(true);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    auto* band = engine::LayerColor::create(kPanel, win.width, 48);
    band->setPosition(0, win.height - 48);
    engine::Label* label = text(message, 20);
    label->setPosition(win.width / 2, 24);
    band->addChild(label);
    // The reference keeps the band alive until update() puts it on a scene.
    _banner = band;
    _bannerLeft = kBannerSeconds;
}
