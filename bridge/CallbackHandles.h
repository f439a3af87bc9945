#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class Ref;
}

// Callbacks handed to the host travel as 64-bit handles: the address of a heap copy of the
// function. Only handles issued here and not yet used are honoured; anything else the host
// sends is ignored and logged, so a stale or forged value can never be dereferenced.
namespace CallbackHandles {

using Callback = std::function<void()>;
using StringCallback = std::function<void(const std::string&)>;

int64_t issue(Callback callback);
int64_t issueWithString(StringCallback callback);

// Takes the function out of the registry; empty when the handle is unknown or of the other kind.
bool take(int64_t handle, Callback& out);
bool takeWithString(int64_t handle, StringCallback& out);
// Forgets the handle without running it; false when it was not issued.
bool drop(int64_t handle);
bool isLive(int64_t handle);
size_t liveCount();

// Objects the host may release once through nativeRelease.
void allowRelease(engine::Ref* object);
bool takeReleasable(int64_t handle, engine::Ref*& out);

// Integers the game waits on; nativeSetIntegerValue may write each registered address once.
void awaitInteger(int32_t* address);
bool takeIntegerSlot(int64_t address, int32_t*& out);

// Forgets everything (tests).
void reset();

}  // namespace CallbackHandles
