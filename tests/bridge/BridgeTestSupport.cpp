#include "BridgeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <filesystem>

#include "bridge/jni/JniHost.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "tests/support/ScratchFolder.h"

// The JVM handles its own SIGSEGVs and keeps its memory until the process ends.
extern "C" const char* __asan_default_options() {
    return "handle_segv=0:allow_user_segv_handler=1:detect_leaks=0";
}

namespace {

struct Jvm {
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    jclass host = nullptr;
    jclass bare = nullptr;

    Jvm() {
        std::string classPath = std::string("-Djava.class.path=") + ORVANTA_TEST_HOST_CLASSES;
        JavaVMOption options[] = {{const_cast<char*>(classPath.c_str()), nullptr},
                                  {const_cast<char*>("-Xrs"), nullptr},
                                  {const_cast<char*>("-Xcheck:jni"), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = sizeof(options) / sizeof(options[0]);
        args.options = options;
        if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) return;
        host = static_cast<jclass>(env->NewGlobalRef(env->FindClass("com/kestrum/orvanta/TestHostActivity")));
        bare = static_cast<jclass>(env->NewGlobalRef(env->FindClass("com/kestrum/orvanta/BareHostActivity")));
        if (host) JniHost::registerNativeMethods(env, host);
    }
};

Jvm& jvm() {
    static Jvm instance;
    return instance;
}

}  // namespace

JNIEnv* testJvmEnv() {
    return jvm().env;
}
jclass testHostClass() {
    return jvm().host;
}
jclass bareHostClass() {
    return jvm().bare;
}
JavaVM* testJvm() {
    return jvm().vm;
}

void runEngineFrames(int frames) {
    for (int i = 0; i < frames; ++i) engine::Director::getInstance()->mainLoop(1.0f / 60);
}

void useFreshSettingsStore(const std::string& name) {
    const std::filesystem::path folder = freshScratchFolder("bridge/" + name);
    engine::UserDefault::destroyInstance();
    engine::FileUtils::getInstance()->setWritablePath(folder.string() + "/");
}

void callHost(const char* method, const char* signature, ...) {
    JNIEnv* env = testJvmEnv();
    jmethodID id = env->GetStaticMethodID(testHostClass(), method, signature);
    ASSERT_NE(id, nullptr) << method;
    va_list args;
    va_start(args, signature);
    env->CallStaticVoidMethodV(testHostClass(), id, args);
    va_end(args);
    ASSERT_FALSE(env->ExceptionCheck()) << method;
}
