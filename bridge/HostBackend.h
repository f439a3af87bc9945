#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the game asks of the device, the store and the notification services. One backend
// talks to the Android host activity through JNI, another stands in on the desktop.
// An empty optional means the host has no such method; the facade reads it as "".
class HostBackend {
public:
    virtual ~HostBackend() = default;

    virtual std::optional<std::string> getDeviceID() = 0;
    virtual std::optional<std::string> getDeviceModel() = 0;
    virtual std::optional<std::string> getOSVersion() = 0;
    virtual std::optional<std::string> getLanguage() = 0;
    virtual std::optional<std::string> getBundleID() = 0;
    virtual std::optional<std::string> getAppVersion() = 0;
    virtual std::optional<std::string> getGcmToken() = 0;
    virtual void registGcmNotification(bool on) = 0;
    virtual void addLocalNotification(const std::string& message, float seconds) = 0;
    virtual void cancelAllLocalNotifications() = 0;
    virtual void openUrl(const std::string& url, bool flag) = 0;
    virtual bool runApplication(const std::string& id) = 0;
    // The handles come from CallbackHandles; the host executes or deletes each exactly once.
    virtual void showAlert(const std::string& title, const std::string& message,
                           const std::string& firstLabel, int64_t firstHandle, const std::string& secondLabel,
                           int64_t secondHandle) = 0;
    virtual void purchase(const std::string& productId, int userId, int64_t handle) = 0;
};
