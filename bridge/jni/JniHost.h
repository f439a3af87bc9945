#pragma once

#include <jni.h>

#include <memory>
#include <string>

class HostBackend;

// The Android host activity, reached through JNI: its static Java methods answer the game,
// and its static native methods call back in.
namespace JniHost {

// The host activity class as JNI names it, e.g. "com/kestrum/orvanta/OrvantaActivity".
std::string activityClassName();

// Binds the eight native methods to the class; false (with the Java exception cleared) on failure.
bool registerNativeMethods(JNIEnv* env, jclass activityClass);

// A backend that calls the class's static methods on the calling thread (attached on demand).
std::unique_ptr<HostBackend> create(JavaVM* vm, jclass activityClass);

// Java strings and UTF-8, with characters outside the basic plane intact.
std::string toUtf8(JNIEnv* env, jstring text);
jstring toJava(JNIEnv* env, const std::string& utf8);

}  // namespace JniHost
