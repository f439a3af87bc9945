/*
 * Keeps three tables of addresses behind one mutex: callbacks it owns, objects that may be
 * released and integers that may be written. A number from outside is first looked up in its table
 * and only then used as a pointer, and taking an entry also removes it, so each registration can
 * be claimed once. Callbacks are handed to the caller rather than run here, so the mutex is not
 * held while they run.
 */
#include "bridge/CallbackHandles.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "engine/base/Ref.h"

namespace CallbackHandles {

namespace {

using Entry = std::variant<Callback, StringCallback>;

struct Registry {
    std::mutex mutex;
    // The heap copy lives in the map node, so its address is stable until it is erased.
    std::unordered_map<int64_t, std::unique_ptr<Entry>> functions;
    // Bare addresses: the registry neither owns these objects nor takes a reference on them.
    std::unordered_set<int64_t> releasable;
    std::unordered_set<int64_t> integerSlots;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

int64_t toHandle(const void* pointer) {
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(pointer));
}

int64_t store(Entry entry) {
    auto copy = std::make_unique<Entry>(std::move(entry));
    // Read before the move below, which leaves copy null; the Entry itself stays where it is, so
    // the handle remains its address.
    int64_t handle = toHandle(copy.get());
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().functions.emplace(handle, std::move(copy));
    return handle;
}

template <typename T>
bool takeAs(int64_t handle, T& out) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    auto& functions = registry().functions;
    auto it = functions.find(handle);
    // A handle of the other kind stays registered, so the matching take can still claim it.
    if (it == functions.end() || !std::holds_alternative<T>(*it->second)) return false;
    out = std::move(std::get<T>(*it->second));
    functions.erase(it);
    return true;
}

}  // namespace

int64_t issue(Callback callback) {
    // The index must follow the order of the types in Entry: 0 is Callback, 1 is StringCallback.
    return store(Entry(std::in_place_index<0>, std::move(callback)));
}

int64_t issueWithString(StringCallback callback) {
    return store(Entry(std::in_place_index<1>, std::move(callback)));
}

bool take(int64_t handle, Callback& out) {
    return takeAs(handle, out);
}

bool takeWithString(int64_t handle, StringCallback& out) {
    return takeAs(handle, out);
}

bool drop(int64_t handle) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    return registry().functions.erase(handle) != 0;
}

bool isLive(int64_t handle) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    return registry().functions.count(handle) != 0;
}

// Counts callbacks of both kinds, but not releasable objects or integer slots.
size_t liveCount() {
    std::lock_guard<std::mutex> lock(registry().mutex);
    return registry().functions.size();
}

void allowRelease(engine::Ref* object) {
    if (!object) return;
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().releasable.insert(toHandle(object));
}

bool takeReleasable(int64_t handle, engine::Ref*& out) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    // Erasing is both the test and the claim, so of two calls with the same handle only one
    // succeeds; on failure out is left untouched.
    if (registry().releasable.erase(handle) == 0) return false;
    out = reinterpret_cast<engine::Ref*>(static_cast<intptr_t>(handle));
    return true;
}

void awaitInteger(int32_t* address) {
    if (!address) return;
    std::lock_guard<std::mutex> lock(registry().mutex);
    // Registering an address twice before it is taken still allows only one take.
    registry().integerSlots.insert(toHandle(address));
}

bool takeIntegerSlot(int64_t address, int32_t*& out) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    if (registry().integerSlots.erase(address) == 0) return false;
    out = reinterpret_cast<int32_t*>(static_cast<intptr_t>(address));
    return true;
}

void reset() {
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().functions.clear();
    registry().releasable.clear();
    registry().integerSlots.clear();
}

}  // namespace CallbackHandles
