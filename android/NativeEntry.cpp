// The entry of liborvanta.so: the host activity's System.loadLibrary("orvanta") runs JNI_OnLoad, which
// binds the bridge to the activity class the configuration names, creates the application delegate and
// binds our renderer's natives to the engine's side of the activity's life. The game launches when the
// renderer's surface exists (nativeInit).
#include <jni.h>

#include <filesystem>
#include <memory>

#include "Classes/AppDelegate.h"
#include "Classes/Config.h"
#include "bridge/jni/JniHost.h"
#include "bridge/jni/RendererNatives.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/audio/recording/RecordingAudioEngine.h"
#include "engine/audio/sdl/SdlAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/ActivityLifecycle.h"
#include "engine/render/sdl/SdlRenderer.h"

namespace {

// One game a process, as one activity holds it; it lives until the process ends.
std::unique_ptr<AppDelegate> s_game;
std::unique_ptr<engine::ActivityLifecycle> s_life;

std::unique_ptr<engine::Renderer> makeOffscreenRenderer(int width, int height) {
    return engine::SdlRenderer::createOffscreen(width, height);
}

void startAudio() {
    // Without a sound device SDL's probing of real drivers only fills the log; its dummy driver is quiet.
    if (!std::filesystem::exists("/dev/snd")) setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto backend = engine::createSdlAudioEngine();
    if (!backend) {
        engine::log("no audio device; sounds are recorded, not played");
        backend = std::make_unique<engine::RecordingAudioEngine>();
    }
    engine::SimpleAudioEngine::getInstance()->setBackend(std::move(backend));
}

bool bindRenderer(JavaVM* vm) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return false;
    jclass renderer = env->FindClass(RendererNatives::kRendererClass);
    if (!renderer) {
        env->ExceptionClear();
        return false;
    }
    const bool bound = RendererNatives::bind(env, renderer, s_life.get());
    env->DeleteLocalRef(renderer);
    return bound;
}

}  // namespace

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    if (s_game) return JNI_VERSION_1_6;  // loaded once a process
    const std::string& activity = Config::shared().hostActivityClass;
    if (!JniHost::attach(vm, activity)) {
        engine::log("no host activity %s", activity.c_str());
        return JNI_ERR;
    }
    s_game = std::make_unique<AppDelegate>();
    s_life = std::make_unique<engine::ActivityLifecycle>(s_game.get(), makeOffscreenRenderer);
    if (!bindRenderer(vm)) {
        engine::log("no renderer class %s", RendererNatives::kRendererClass);
        return JNI_ERR;
    }
    startAudio();
    return JNI_VERSION_1_6;
}
