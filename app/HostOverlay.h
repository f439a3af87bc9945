#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

class DesktopHost;

// What the desktop host shows inside the game when it has no system dialogs: the oldest pending native
// alert as an in-game dialog whose buttons answer it, and due local notifications as a short banner.
class HostOverlay {
public:
    explicit HostOverlay(DesktopHost* host) : _host(host) {}
    ~HostOverlay();

    // Once a frame: keeps the dialog of the oldest pending alert on the running scene, fades banners.
    void update(float dt);
    void showNotification(const std::string& message);

private:
    void showDialogFor(size_t alertIndex);
    void dropDialog();
    void attach(engine::Node* node, int z);

    DesktopHost* _host;
    engine::RefPtr<engine::Node> _dialog;
    int64_t _dialogFirst = 0, _dialogSecond = 0;  // the handles of the alert the dialog shows
    engine::RefPtr<engine::Node> _banner;
    float _bannerLeft = 0;
};
