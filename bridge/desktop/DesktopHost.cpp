/*
 * Plays the host's part on a desktop: answers identity questions, keeps alerts, notifications and
 * opened links in lists, and runs a sandbox purchase. Results return to the game through
 * NativeMethods with the handles it was given, as they would from a Java host. A purchase saves
 * its receipt before sending it and removes it only on confirmation, so resendPendingReceipts can
 * pick up what an earlier run left behind.
 */
#include "bridge/desktop/DesktopHost.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <fstream>
#include <random>

#include "bridge/NativeMethods.h"
#include "bridge/PaylogCache.h"
#include "bridge/VrkLibController.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/headless/HeadlessPlatformServices.h"

namespace {

constexpr const char* kDeviceIdFile = "device_id";

// Each byte gives two digits, high half first: 0xA7 becomes "a7", so 16 bytes make 32 characters.
std::string randomHex(size_t bytes) {
    static const char* digits = "0123456789abcdef";
    std::random_device device;
    std::string out;
    for (size_t i = 0; i < bytes; ++i) {
        unsigned value = device() & 0xFF;
        out += digits[value >> 4];
        out += digits[value & 0xF];
    }
    return out;
}

// A file that cannot be opened gives an empty line, which getDeviceModel replaces with its
// fallback.
std::string firstLineOf(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

DesktopHost::DesktopHost(Options options) : DesktopHost(std::move(options), nullptr) {}

DesktopHost::DesktopHost(Options options, std::unique_ptr<engine::PlatformServices> platform)
    : _options(std::move(options)),
      _platform(platform ? std::move(platform) : engine::createHeadlessPlatformServices()) {}

// Defined here because the header only forward-declares PlatformServices, and destroying the
// unique_ptr needs the complete type.
DesktopHost::~DesktopHost() = default;

// Looks in memory, then in the file, and only then makes a new identifier. A file holding nothing
// but spaces and newlines counts as empty.
std::optional<std::string> DesktopHost::getDeviceID() {
    if (!_deviceId.empty()) return _deviceId;
    auto* files = engine::FileUtils::getInstance();
    const std::string path = files->getWritablePath() + kDeviceIdFile;
    std::string stored = files->isFileExist(path) ? files->getStringFromFile(path) : "";
    while (!stored.empty() && (stored.back() == '\n' || stored.back() == ' ')) stored.pop_back();
    if (stored.empty()) {
        stored = randomHex(16);
        files->createDirectory(files->getWritablePath());
        if (!files->writeStringToFile(stored, path))
            engine::log("could not keep the device identifier in %s", path.c_str());
    }
    // Kept even when the write failed, so the identifier stays the same for the life of this
    // object.
    _deviceId = stored;
    return _deviceId;
}

std::optional<std::string> DesktopHost::getDeviceModel() {
    std::string model = firstLineOf("/sys/devices/virtual/dmi/id/product_name");
    return model.empty() ? std::string("Linux PC") : model;
}

std::optional<std::string> DesktopHost::getOSVersion() {
    utsname info{};
    if (uname(&info) != 0) return std::string("Linux");
    return std::string(info.sysname) + " " + info.release;
}

std::optional<std::string> DesktopHost::getLanguage() {
    // The variables are tried in the usual locale precedence; one that is set but empty is
    // skipped.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        std::string locale = value;
        // A C or POSIX locale names no language, so it ends the search with "en" instead of trying
        // the next variable.
        if (locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) break;
        // Keeps the part before territory, encoding or modifier: "pt_BR.UTF-8" gives "pt", and a
        // plain "de" stays whole.
        return locale.substr(0, locale.find_first_of("_.@"));
    }
    return std::string("en");
}

std::optional<std::string> DesktopHost::getGcmToken() {
    if (!_pushRegistered) return std::string();
    return "desktop-" + getDeviceID().value_or("");
}

void DesktopHost::addLocalNotification(const std::string& message, float seconds) {
    // Whole milliseconds only, the rest is cut off: 1.5 seconds becomes 1500.
    auto delay = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    _notifications.push_back({message, std::chrono::steady_clock::now() + delay});
}

void DesktopHost::showDueNotifications(std::chrono::steady_clock::time_point now) {
    for (auto it = _notifications.begin(); it != _notifications.end();) {
        if (it->due > now) {
            ++it;
            continue;
        }
        engine::log("notification: %s", it->message.c_str());
        if (_presentNotification) _presentNotification(it->message);
        // erase returns the following element, so the iterator advances only in the branch that
        // keeps an entry.
        it = _notifications.erase(it);
    }
}

void DesktopHost::openUrl(const std::string& url, bool) {
    // Recorded before the attempt, so openedUrls also lists links that failed to open.
    _openedUrls.push_back(url);
    if (!_platform->openUrl(url)) engine::log("could not open %s", url.c_str());
}

// Other games are not installed on the desktop; the game list then offers the install link.
bool DesktopHost::runApplication(const std::string&) {
    return false;
}

void DesktopHost::showAlert(const std::string& title, const std::string& message,
                            const std::string& firstLabel, int64_t firstHandle,
                            const std::string& secondLabel, int64_t secondHandle) {
    Alert alert{title, message, firstLabel, secondLabel, firstHandle, secondHandle};
    if (!_options.useMessageBoxes) {
        _alerts.push_back(alert);
        if (_presentAlert) _presentAlert(alert);
        return;
    }
    // The second button is the default one; a single-button alert has only it.
    std::vector<std::string> buttons;
    if (!firstLabel.empty()) buttons.push_back(firstLabel);
    buttons.push_back(secondLabel);
    std::optional<size_t> pressed = _platform->showMessageBox(title, message, buttons);
    if (!pressed) {
        engine::log("could not show the alert %s", title.c_str());
        _alerts.push_back(alert);  // left for the script runner
        return;
    }
    // Index 0 means the first button only when two were shown. With a single button, index 0 is
    // the second label and must run the second handle.
    answerAlert(alert, buttons.size() == 2 && *pressed == 0);
}

bool DesktopHost::pressAlertButton(const std::string& label) {
    for (auto it = _alerts.begin(); it != _alerts.end(); ++it) {
        // An empty first label is not a button and cannot be pressed. If both labels are equal,
        // the first button wins.
        bool first = !it->firstLabel.empty() && it->firstLabel == label;
        if (!first && it->secondLabel != label) continue;
        // Copied and erased before answering: the iterator is invalid after the erase, and the
        // answered alert is no longer pending.
        Alert alert = *it;
        _alerts.erase(it);
        answerAlert(alert, first);
        return true;
    }
    return false;
}

// Settles both handles, running the pressed one and dropping the other, so neither stays
// registered.
void DesktopHost::answerAlert(const Alert& alert, bool firstPressed) {
    NativeMethods::nativeExecute(firstPressed ? alert.firstHandle : alert.secondHandle);
    NativeMethods::nativeDeleteFunction(firstPressed ? alert.secondHandle : alert.firstHandle);
}

// Product "gem" and user 7 give "store=sandbox&product=gem&user=7&transaction=" plus 24 random hex
// digits. The random part keeps repeated purchases apart in the cache, where removal goes by equal
// text.
std::string DesktopHost::makeReceipt(const std::string& productId, int userId) {
    // Key=value pairs joined by "&", no commas: the paylog cache separates receipts by commas.
    return "store=sandbox&product=" + productId + "&user=" + std::to_string(userId) +
           "&transaction=" + randomHex(12);
}

void DesktopHost::purchase(const std::string& productId, int userId, int64_t handle) {
    const std::string receipt = makeReceipt(productId, userId);
    VrkLibController::savePaylogCache(receipt);
    // With no sender the game gets "error", but the receipt stays cached for a later resend.
    if (!_sendReceipt) {
        NativeMethods::nativeExecuteWithString(handle, "error");
        return;
    }
    _sendReceipt(receipt, [receipt, handle](bool confirmed, const std::string& answer) {
        // The receipt leaves the cache before the game's callback is queued. An unconfirmed one
        // stays, whatever the answer says.
        if (confirmed) VrkLibController::removePaylogCache(receipt);
        NativeMethods::nativeExecuteWithString(handle, answer.empty() ? "error" : answer);
    });
}

void DesktopHost::resendPendingReceipts() {
    if (!_sendReceipt) return;
    // The loop runs over its own vector, so a sender that answers at once can change the stored
    // list without disturbing it.
    for (const std::string& receipt : PaylogCache::receipts(VrkLibController::getPaylogCache())) {
        _sendReceipt(receipt, [receipt](bool confirmed, const std::string&) {
            if (confirmed) VrkLibController::removePaylogCache(receipt);
        });
    }
}
