/*
 * Plays the host's side of the bridge for tests. Each call is logged in order; identity questions
 * are answered at once from the public fields, while alerts and purchases are queued with their
 * callback handles. Those callbacks run only when the test calls pressAlertButton or
 * answerPurchase, inside that very call.
 */
#include "tests/support/ScriptedHost.h"

#include "bridge/NativeMethods.h"

size_t ScriptedHost::count(const std::string& name) const {
    size_t n = 0;
    for (const auto& call : _calls) n += call.name == name;
    return n;
}

// The pointer leads into _calls, so it must not be kept past the next recorded call or
// clearCalls().
const ScriptedHost::Call* ScriptedHost::last(const std::string& name) const {
    for (auto it = _calls.rbegin(); it != _calls.rend(); ++it) {
        if (it->name == name) return &*it;
    }
    return nullptr;
}

void ScriptedHost::record(const char* name, std::vector<std::string> args) {
    _calls.push_back({name, std::move(args)});
}

// Reads the field at the time of the call, so a test can change an identity answer midway.
std::optional<std::string> ScriptedHost::answer(const char* name, const std::string& value) {
    record(name);
    return value;
}

std::optional<std::string> ScriptedHost::getDeviceID() {
    return answer("getDeviceID", deviceId);
}
std::optional<std::string> ScriptedHost::getDeviceModel() {
    return answer("getDeviceModel", deviceModel);
}
std::optional<std::string> ScriptedHost::getOSVersion() {
    return answer("getOSVersion", osVersion);
}
std::optional<std::string> ScriptedHost::getLanguage() {
    return answer("getLanguage", language);
}
std::optional<std::string> ScriptedHost::getBundleID() {
    return answer("getBundleID", bundleId);
}
std::optional<std::string> ScriptedHost::getAppVersion() {
    return answer("getAppVersion", appVersion);
}
std::optional<std::string> ScriptedHost::getGcmToken() {
    return answer("getGcmToken", gcmToken);
}

void ScriptedHost::registGcmNotification(bool on) {
    record("registGcmNotification", {on ? "true" : "false"});
}

void ScriptedHost::addLocalNotification(const std::string& message, float seconds) {
    // The fraction is cut off: 90.7 seconds is recorded as "90".
    record("addLocalNotification", {message, std::to_string(static_cast<long>(seconds))});
}

void ScriptedHost::cancelAllLocalNotifications() {
    record("cancelAllLocalNotifications");
}

void ScriptedHost::openUrl(const std::string& url, bool flag) {
    record("openUrl", {url, flag ? "true" : "false"});
}

bool ScriptedHost::runApplication(const std::string& id) {
    record("runApplication", {id});
    return runApplicationResult;
}

void ScriptedHost::showAlert(const std::string& title, const std::string& message,
                             const std::string& firstLabel, int64_t firstHandle,
                             const std::string& secondLabel, int64_t secondHandle) {
    // The handles stay out of the log and are kept in the pending alert alone.
    record("showAlert", {title, message, firstLabel, secondLabel});
    _alerts.push_back({title, message, firstLabel, secondLabel, firstHandle, secondHandle});
}

void ScriptedHost::purchase(const std::string& productId, int userId, int64_t handle) {
    record("purchase", {productId, std::to_string(userId)});
    _purchases.push_back({productId, userId, handle});
}

bool ScriptedHost::pressAlertButton(const std::string& label) {
    for (auto it = _alerts.begin(); it != _alerts.end(); ++it) {
        // When both buttons carry the same label, the first one counts as pressed.
        bool first = it->firstLabel == label;
        if (!first && it->secondLabel != label) continue;
        int64_t pressed = first ? it->firstHandle : it->secondHandle;
        int64_t other = first ? it->secondHandle : it->firstHandle;
        // The alert is removed once its handles are copied and before the callback runs, since a
        // callback that shows another alert changes _alerts and would invalidate the iterator.
        _alerts.erase(it);
        NativeMethods::nativeExecute(pressed);
        NativeMethods::nativeDeleteFunction(other);
        return true;
    }
    return false;
}

bool ScriptedHost::answerPurchase(const std::string& answer) {
    if (_purchases.empty()) return false;
    Purchase purchase = _purchases.front();
    // Removed before the answer is handed over, so a purchase started by the callback queues up
    // behind the remaining ones and this one cannot be answered twice.
    _purchases.erase(_purchases.begin());
    NativeMethods::nativeExecuteWithString(purchase.handle, answer);
    return true;
}
