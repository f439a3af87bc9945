#pragma once

#include <functional>
#include <memory>
#include <string>

class HostBackend;

// The game's one door to the device, the store and the host's dialogs. Engine thread only;
// every call logs its own name first.
class VrkLibController {
public:
    static void setBackend(std::unique_ptr<HostBackend> backend);
    static HostBackend* getBackend();

    static std::string getDeviceID();
    static std::string getDeviceModel();
    static std::string getOSVersion();
    static std::string getDeviceLanguage();
    static std::string getBundleID();
    static std::string getAppVersion();
    static std::string getRemoteNotificationToken();
    static void registGCMNotification(bool on);
    static void addLocalNotification(const std::string& message, float seconds);
    static void cancelAllLocalNotifications();
    static bool openURL(const std::string& url, bool flag);
    static bool runApplication(const std::string& id);
    // An empty first label with an empty first callback asks for a single button.
    static void showAlert(const std::string& title, const std::string& message, const std::string& firstLabel,
                          std::function<void()> firstCallback, const std::string& secondLabel,
                          std::function<void()> secondCallback);
    // The callback receives "error" or the game server's JSON answer for the purchase.
    static void purchase(const std::string& productId, int userId,
                         std::function<void(const std::string&)> callback);

    static void savePaylogCache(const std::string& receipt);
    static void removePaylogCache(const std::string& receipt);
    static std::string getPaylogCache();

    static std::string getPlatform();
    static void setBadgeCount(int count);
};
