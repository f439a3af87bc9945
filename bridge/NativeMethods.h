#pragma once

#include <cstdint>
#include <string>

// The eight calls the host makes into the game, on the host's own threads. None of them runs
// game code or touches the settings store there: the work is queued to the engine thread.
namespace NativeMethods {

void nativeExecute(int64_t handle);
void nativeExecuteWithString(int64_t handle, const std::string& value);
void nativeDeleteFunction(int64_t handle);
void nativeRelease(int64_t handle);
void nativeSetIntegerValue(int64_t address, int32_t value);
void nativeSetUserDefaultBoolForKey(const std::string& key, bool value);
void nativeSavePaylogCache(const std::string& receipt);
void nativeRemovePaylogCache(const std::string& receipt);

}  // namespace NativeMethods
