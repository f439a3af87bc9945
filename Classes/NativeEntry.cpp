// Entry point of the native library inside the Android application: the bridge binds to the host
// activity class the configuration names.
#include <jni.h>

#include "Classes/Config.h"
#include "bridge/jni/JniHost.h"

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    return JniHost::attach(vm, Config::shared().hostActivityClass) ? JNI_VERSION_1_6 : JNI_ERR;
}
