/*
 * Moves calls made on host threads over to the engine thread. A handle is first exchanged through
 * CallbackHandles, on the calling thread, for the callback, object or integer slot behind it; a
 * handle that is not found there is logged and nothing is queued. The settings and receipt calls
 * take no handle and queue copies of their strings.
 */
#include "bridge/NativeMethods.h"

#include "bridge/CallbackHandles.h"
#include "bridge/VrkLibController.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/UserDefault.h"

namespace NativeMethods {

namespace {
// The lambdas passed here capture by value, because the host's arguments may be gone by the time
// the work runs.
void runOnEngineThread(std::function<void()> work) {
    engine::Director::getInstance()->getScheduler()->performFunctionInEngineThread(std::move(work));
}

void ignored(const char* method, int64_t handle) {
    engine::log("%s: ignored handle %lld that the game did not issue", method,
                static_cast<long long>(handle));
}
}  // namespace

void nativeExecute(int64_t handle) {
    // Zero stands for no callback, so it returns without the log line an unknown handle gets.
    if (handle == 0) return;
    CallbackHandles::Callback callback;
    if (!CallbackHandles::take(handle, callback)) return ignored("nativeExecute", handle);
    runOnEngineThread([callback = std::move(callback)] {
        // Calling an empty std::function would throw, hence the test.
        if (callback) callback();
    });
}

void nativeExecuteWithString(int64_t handle, const std::string& value) {
    if (handle == 0) return;
    CallbackHandles::StringCallback callback;
    if (!CallbackHandles::takeWithString(handle, callback)) return ignored("nativeExecuteWithString", handle);
    runOnEngineThread([callback = std::move(callback), value] {
        if (callback) callback(value);
    });
}

void nativeDeleteFunction(int64_t handle) {
    if (handle == 0) return;
    // Nothing is queued here: the entry is dropped on the calling thread and its callback does not
    // run.
    if (!CallbackHandles::drop(handle)) ignored("nativeDeleteFunction", handle);
}

void nativeRelease(int64_t handle) {
    if (handle == 0) return;
    engine::Ref* object = nullptr;
    if (!CallbackHandles::takeReleasable(handle, object)) return ignored("nativeRelease", handle);
    // Reference counts belong to the engine thread.
    runOnEngineThread([object] {
        if (object->getReferenceCount() != 0) object->release();
    });
}

void nativeSetIntegerValue(int64_t address, int32_t value) {
    int32_t* slot = nullptr;
    if (!CallbackHandles::takeIntegerSlot(address, slot)) return ignored("nativeSetIntegerValue", address);
    runOnEngineThread([slot, value] { *slot = value; });
}

void nativeSetUserDefaultBoolForKey(const std::string& key, bool value) {
    runOnEngineThread([key, value] {
        auto* store = engine::UserDefault::getInstance();
        store->setBoolForKey(key.c_str(), value);
        store->flush();
    });
}

void nativeSavePaylogCache(const std::string& receipt) {
    runOnEngineThread([receipt] { VrkLibController::savePaylogCache(receipt); });
}

void nativeRemovePaylogCache(const std::string& receipt) {
    runOnEngineThread([receipt] { VrkLibController::removePaylogCache(receipt); });
}

}  // namespace NativeMethods
