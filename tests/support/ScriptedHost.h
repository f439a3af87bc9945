#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge/HostBackend.h"

// The host activity as tests script it: identity answers are set up front, every call is recorded in
// order, and native alerts and store purchases wait until the test answers them.
class ScriptedHost : public HostBackend {
public:
    struct Call {
        std::string name;
        std::vector<std::string> args;
    };
    struct Alert {
        std::string title, message, firstLabel, secondLabel;
        int64_t firstHandle = 0, secondHandle = 0;
    };
    struct Purchase {
        std::string productId;
        int userId = 0;
        int64_t handle = 0;
    };

    std::string deviceId = "test-device-0001";
    std::string deviceModel = "TestModel";
    std::string osVersion = "13";
    std::string language = "en";
    std::string bundleId = "com.kestrum.orvanta";
    std::string appVersion = "1.0.0";
    std::string gcmToken = "test-gcm-token";
    bool runApplicationResult = false;

    const std::vector<Call>& calls() const { return _calls; }
    size_t count(const std::string& name) const;
    const Call* last(const std::string& name) const;
    void clearCalls() { _calls.clear(); }

    const std::vector<Alert>& pendingAlerts() const { return _alerts; }
    // Presses the button with that label on the oldest alert showing it: its handle is executed, the
    // other deleted, as the host would. False when no pending alert has the label.
    bool pressAlertButton(const std::string& label);
    const std::vector<Purchase>& pendingPurchases() const { return _purchases; }
    // Hands "error" or the server's JSON answer to the oldest pending purchase.
    bool answerPurchase(const std::string& answer);

    std::optional<std::string> getDeviceID() override;
    std::optional<std::string> getDeviceModel() override;
    std::optional<std::string> getOSVersion() override;
    std::optional<std::string> getLanguage() override;
    std::optional<std::string> getBundleID() override;
    std::optional<std::string> getAppVersion() override;
    std::optional<std::string> getGcmToken() override;
    void registGcmNotification(bool on) override;
    void addLocalNotification(const std::string& message, float seconds) override;
    void cancelAllLocalNotifications() override;
    void openUrl(const std::string& url, bool flag) override;
    bool runApplication(const std::string& id) override;
    void showAlert(const std::string& title, const std::string& message, const std::string& firstLabel,
                   int64_t firstHandle, const std::string& secondLabel, int64_t secondHandle) override;
    void purchase(const std::string& productId, int userId, int64_t handle) override;

private:
    std::optional<std::string> answer(const char* name, const std::string& value);
    void record(const char* name, std::vector<std::string> args = {});

    std::vector<Call> _calls;
    std::vector<Alert> _alerts;
    std::vector<Purchase> _purchases;
};
