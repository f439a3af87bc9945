#pragma once

#include <jni.h>

#include <string>

// One JVM for the whole test process (a process can create only one), with the test host
// activity loaded and the game's native methods bound to it.
JNIEnv* testJvmEnv();
jclass testHostClass();
jclass bareHostClass();
JavaVM* testJvm();

// Runs the engine thread's queue: the frames that deliver what the host handed over.
void runEngineFrames(int frames = 2);

// A settings store in a fresh folder of its own.
void useFreshSettingsStore(const std::string& name);

// Calls a static void helper of the test host, e.g. callHost("execute", "(J)V", handle).
void callHost(const char* method, const char* signature, ...);
