#pragma once

#include <jni.h>

#include <memory>
#include <string>

class HostBackend;

// The Android host activity, reached through JNI: its static Java methods answer the game,
// and its static native methods call back in.
namespace JniHost {

// Binds the native methods to the host activity class (as JNI names it, e.g.
// "com/kestrum/orvanta/OrvantaActivity") and makes it the bridge's backend; false, with the Java
// exception cleared, when the class is missing or refuses the methods.
bool attach(JavaVM* vm, const std::string& activityClass);

// Binds the eight native methods to the class; false (with the Java exception cleared) on failure.
bool registerNativeMethods(JNIEnv* env, jclass activityClass);

// A backend that calls the class's static methods on the calling thread (attached on demand).
std::unique_ptr<HostBackend> create(JavaVM* vm, jclass activityClass);

// Java strings and UTF-8, with characters outside the basic plane intact.
std::string toUtf8(JNIEnv* env, jstring text);
jstring toJava(JNIEnv* env, const std::string& utf8);

}  // namespace JniHost
