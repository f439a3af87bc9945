#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/HostBackend.h"

namespace engine {
class PlatformServices;
}

// The host on a Linux desktop: identity from the system and the writable folder, alerts as the
// platform's message boxes (or kept for the script runner when there is no window), links through the
// platform, notifications kept and shown while the game runs, and a sandbox store whose receipts go to
// the game server and stay in the paylog cache until the server confirms them.
class DesktopHost : public HostBackend {
public:
    struct Options {
        std::string bundleId;
        std::string appVersion;
        bool useMessageBoxes = false;  // true when a window exists
    };
    struct Alert {
        std::string title, message, firstLabel, secondLabel;
        int64_t firstHandle = 0, secondHandle = 0;
    };
    struct Notification {
        std::string message;
        std::chrono::steady_clock::time_point due;
    };
    // Delivers a receipt to the game server; `done` runs on the engine thread with whether the
    // server confirmed it and its answer ("" when it could not be reached).
    using ReceiptSender = std::function<void(
        const std::string& receipt, std::function<void(bool confirmed, const std::string& answer)> done)>;

    // Message boxes and links go to the platform's services; the headless ones when none are given.
    explicit DesktopHost(Options options);
    DesktopHost(Options options, std::unique_ptr<engine::PlatformServices> platform);
    ~DesktopHost() override;

    void setReceiptSender(ReceiptSender sender) { _sendReceipt = std::move(sender); }
    // Sends every receipt left in the paylog cache again; confirmed ones leave the cache.
    void resendPendingReceipts();

    const std::vector<Alert>& pendingAlerts() const { return _alerts; }
    // Presses the button with this label on the oldest alert showing it; false when none does.
    bool pressAlertButton(const std::string& label);
    void setAlertPresenter(std::function<void(const Alert&)> presenter) {
        _presentAlert = std::move(presenter);
    }

    const std::vector<Notification>& scheduledNotifications() const { return _notifications; }
    // Shows (logs and presents) the notifications that are due; call once a frame.
    void showDueNotifications(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
    void setNotificationPresenter(std::function<void(const std::string&)> presenter) {
        _presentNotification = std::move(presenter);
    }
    bool isPushRegistered() const { return _pushRegistered; }
    const std::vector<std::string>& openedUrls() const { return _openedUrls; }

    std::optional<std::string> getDeviceID() override;
    std::optional<std::string> getDeviceModel() override;
    std::optional<std::string> getOSVersion() override;
    std::optional<std::string> getLanguage() override;
    std::optional<std::string> getBundleID() override { return _options.bundleId; }
    std::optional<std::string> getAppVersion() override { return _options.appVersion; }
    std::optional<std::string> getGcmToken() override;
    void registGcmNotification(bool on) override { _pushRegistered = on; }
    void addLocalNotification(const std::string& message, float seconds) override;
    void cancelAllLocalNotifications() override { _notifications.clear(); }
    void openUrl(const std::string& url, bool flag) override;
    bool runApplication(const std::string& id) override;
    void showAlert(const std::string& title, const std::string& message, const std::string& firstLabel,
                   int64_t firstHandle, const std::string& secondLabel, int64_t secondHandle) override;
    void purchase(const std::string& productId, int userId, int64_t handle) override;

private:
    void answerAlert(const Alert& alert, bool firstPressed);
    std::string makeReceipt(const std::string& productId, int userId);

    Options _options;
    std::unique_ptr<engine::PlatformServices> _platform;
    ReceiptSender _sendReceipt;
    std::vector<Alert> _alerts;
    std::vector<Notification> _notifications;
    std::vector<std::string> _openedUrls;
    std::function<void(const Alert&)> _presentAlert;
    std::function<void(const std::string&)> _presentNotification;
    bool _pushRegistered = false;
    std::string _deviceId;
};
