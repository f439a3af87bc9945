/*
 * Passes the game's requests to whichever HostBackend is installed, and keeps the list of
 * unconfirmed receipts in the settings store. Requests to the host go through askString or
 * announce, which log first and then look up the backend, so they can be made before setBackend
 * and then yield an empty or default result. Callbacks do not cross to the host themselves:
 * CallbackHandles turns them into integers, which come back through NativeMethods.
 */
#include "bridge/VrkLibController.h"

#include "bridge/CallbackHandles.h"
#include "bridge/HostBackend.h"
#include "bridge/PaylogCache.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"

namespace {

constexpr const char* kPaylogCacheKey = "pCache";

// The function-local static is built on first use, so it does not depend on the initialisation
// order of other files. It is returned by reference so that setBackend can replace what it holds.
std::unique_ptr<HostBackend>& backendSlot() {
    static std::unique_ptr<HostBackend> backend;
    return backend;
}

// Logs the Java method's name and asks the backend; "" when there is no host or no such method.
std::string askString(const char* javaMethod, std::optional<std::string> (HostBackend::*getter)()) {
    engine::log("java_%s", javaMethod);
    HostBackend* host = backendSlot().get();
    if (!host) return "";
    // A nullopt and an empty answer both become "", so callers cannot tell them apart.
    return (host->*getter)().value_or("");
}

// The log line is written even when no backend is set; the result is then null and callers must
// test it.
HostBackend* announce(const char* javaMethod) {
    engine::log("java_%s", javaMethod);
    return backendSlot().get();
}

struct PlatformByBundle {
    const char* bundleId;
    const char* platform;
};
constexpr PlatformByBundle kPlatforms[] = {
    {"com.kestrum.OrvantaTCG-IOS", "ios"},
    {"com.kestrum.OrvantaTCG_AND", "android"},
};

}  // namespace

// Assigning destroys the previous backend, so a pointer obtained earlier from getBackend must not
// be used after this.
void VrkLibController::setBackend(std::unique_ptr<HostBackend> backend) {
    backendSlot() = std::move(backend);
}

HostBackend* VrkLibController::getBackend() {
    return backendSlot().get();
}

std::string VrkLibController::getDeviceID() {
    return askString("getDeviceID", &HostBackend::getDeviceID);
}

std::string VrkLibController::getDeviceModel() {
    return askString("getDeviceModel", &HostBackend::getDeviceModel);
}

std::string VrkLibController::getOSVersion() {
    return askString("getOSVersion", &HostBackend::getOSVersion);
}

std::string VrkLibController::getDeviceLanguage() {
    // The log shows the Java name, java_getLanguage, not the name of this method.
    return askString("getLanguage", &HostBackend::getLanguage);
}

std::string VrkLibController::getBundleID() {
    return askString("getBundleID", &HostBackend::getBundleID);
}

std::string VrkLibController::getAppVersion() {
    return askString("getAppVersion", &HostBackend::getAppVersion);
}

std::string VrkLibController::getRemoteNotificationToken() {
    return askString("getGcmToken", &HostBackend::getGcmToken);
}

void VrkLibController::registGCMNotification(bool on) {
    if (HostBackend* host = announce("registGcmNotification")) host->registGcmNotification(on);
}

void VrkLibController::addLocalNotification(const std::string& message, float seconds) {
    if (HostBackend* host = announce("addLocalNotification")) host->addLocalNotification(message, seconds);
}

void VrkLibController::cancelAllLocalNotifications() {
    if (HostBackend* host = announce("cancelAllLocalNotifications")) host->cancelAllLocalNotifications();
}

bool VrkLibController::openURL(const std::string& url, bool flag) {
    if (HostBackend* host = announce("openUrl")) host->openUrl(url, flag);
    return true;
}

bool VrkLibController::runApplication(const std::string& id) {
    HostBackend* host = announce("runApplication");
    return host ? host->runApplication(id) : false;
}

void VrkLibController::showAlert(const std::string& title, const std::string& message,
                                 const std::string& firstLabel, std::function<void()> firstCallback,
                                 const std::string& secondLabel, std::function<void()> secondCallback) {
    HostBackend* host = announce("showAlert");
    if (!host) return;
    // Handles are issued only once a host is known, since without one nobody would run or drop
    // them. The host then has to settle both: run the one pressed and drop the other.
    int64_t first = CallbackHandles::issue(std::move(firstCallback));
    int64_t second = CallbackHandles::issue(std::move(secondCallback));
    host->showAlert(title, message, firstLabel, first, secondLabel, second);
}

void VrkLibController::purchase(const std::string& productId, int userId,
                                std::function<void(const std::string&)> callback) {
    HostBackend* host = announce("purchase");
    if (!host) return;
    host->purchase(productId, userId, CallbackHandles::issueWithString(std::move(callback)));
}

void VrkLibController::savePaylogCache(const std::string& receipt) {
    auto* store = engine::UserDefault::getInstance();
    // The whole list is read, extended and written back as one string.
    store->setStringForKey(kPaylogCacheKey,
                           PaylogCache::append(store->getStringForKey(kPaylogCacheKey, ""), receipt));
    store->flush();
}

void VrkLibController::removePaylogCache(const std::string& receipt) {
    auto* store = engine::UserDefault::getInstance();
    // Removes each whole entry equal to the receipt: "a,b,a," without "a" becomes "b,". A receipt
    // that is not listed leaves the text unchanged.
    store->setStringForKey(kPaylogCacheKey,
                           PaylogCache::remove(store->getStringForKey(kPaylogCacheKey, ""), receipt));
    store->flush();
}

// Returns the raw stored text, still escaped and comma-separated; PaylogCache::receipts splits and
// unescapes it.
std::string VrkLibController::getPaylogCache() {
    return engine::UserDefault::getInstance()->getStringForKey(kPaylogCacheKey, "");
}

std::string VrkLibController::getPlatform() {
    const std::string bundle = getBundleID();
    // The bundle must match exactly, including case. Any other identifier, and the "" given when
    // there is no host, falls through to the last return.
    for (const auto& entry : kPlatforms) {
        if (bundle == entry.bundleId) return entry.platform;
    }
    return "amazon";
}

void VrkLibController::setBadgeCount(int) {}
