// Entry point of the native library inside the Android application.
#include <jni.h>

#include "bridge/HostBackend.h"
#include "bridge/VrkLibController.h"
#include "bridge/jni/JniHost.h"

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    // The loading thread is already attached, so GetEnv finds its environment; a JNI_ERR result
    // makes System.loadLibrary throw UnsatisfiedLinkError.
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    jclass activity = env->FindClass(JniHost::activityClassName().c_str());
    if (!activity || !JniHost::registerNativeMethods(env, activity)) {
        // A failed FindClass leaves an exception pending, which is cleared so that JNI_ERR alone
        // reports the failure.
        env->ExceptionClear();
        return JNI_ERR;
    }
    VrkLibController::setBackend(JniHost::create(vm, activity));
    env->DeleteLocalRef(activity);
    return JNI_VERSION_1_6;
}
