// One frame of the game's first screen drawn through the phone's path (JNI into liborvanta.so, whose
// renderer natives run the engine with its offscreen renderer) against the same frame drawn by the
// desktop loop (this process's own director with the offscreen SDL renderer and the game launched the same
// way), both 480 x 320, both timed inside one benchmark so the ratio comes out as a counter of one run.
#include <benchmark/benchmark.h>
#include <jni.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/AppDelegate.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/sdl/SdlRenderer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 480;
constexpr int kHeight = 320;
constexpr int kWarmUpFrames = 120;

double nanosSince(Clock::time_point start) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

std::string scratch(const char* name) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "orvanta-bench" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string() + "/";
}

// The phone: a JVM with the library loaded by the host activity; this thread is its render thread.
struct JniPath {
    JNIEnv* env = nullptr;
    jclass renderer = nullptr;
    jmethodID render = nullptr;

    bool open() {
        std::string classPath = std::string("-Djava.class.path=") + ORVANTA_JVM_CLASS_PATH;
        std::string libraryPath = std::string("-Djava.library.path=") + ORVANTA_NATIVE_LIBRARY_DIR;
        JavaVMOption options[] = {{const_cast<char*>(classPath.c_str()), nullptr},
                                  {const_cast<char*>(libraryPath.c_str()), nullptr},
                                  {const_cast<char*>("-Xrs"), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = sizeof(options) / sizeof(options[0]);
        args.options = options;
        JavaVM* vm = nullptr;
        if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) return false;
        jclass activity = env->FindClass("com/kestrum/orvanta/OrvantaActivity");
        if (!activity) return false;
        env->CallStaticVoidMethod(activity, env->GetStaticMethodID(activity, "load", "()V"));
        if (env->ExceptionCheck()) return false;
        renderer = env->FindClass("com/kestrum/orvanta/OrvantaRenderer");
        if (!renderer) return false;
        jstring assets = env->NewStringUTF(ORVANTA_BENCH_ASSETS);
        jstring writable = env->NewStringUTF(scratch("jni").c_str());
        env->CallStaticVoidMethod(
            renderer,
            env->GetStaticMethodID(renderer, "nativeSetPaths", "(Ljava/lang/String;Ljava/lang/String;)V"),
            assets, writable);
        jboolean started = env->CallStaticBooleanMethod(
            renderer, env->GetStaticMethodID(renderer, "nativeInit", "(II)Z"), kWidth, kHeight);
        render = env->GetStaticMethodID(renderer, "nativeRender", "()Z");
        if (!started || !render) return false;
        for (int i = 0; i < kWarmUpFrames; ++i) frame();
        return true;
    }
    bool frame() { return env->CallStaticBooleanMethod(renderer, render) == JNI_TRUE; }
};

// The desktop loop's frame: the game launched in this process on the offscreen SDL renderer.
struct DesktopPath {
    AppDelegate game;

    bool open() {
        auto* files = engine::FileUtils::getInstance();
        files->setWritablePath(scratch("desktop"));
        files->setSearchPaths({ORVANTA_BENCH_ASSETS});
        auto* director = engine::Director::getInstance();
        auto renderer = engine::SdlRenderer::createOffscreen(kWidth, kHeight);
        if (!renderer) return false;
        director->setRenderer(std::move(renderer));
        director->setWinSize(engine::Size(kWidth, kHeight));
        if (!game.applicationDidFinishLaunching()) return false;
        for (int i = 0; i < kWarmUpFrames; ++i) frame();
        return true;
    }
    void frame() { engine::Director::getInstance()->mainLoop(engine::Director::kFrameSeconds); }
};

void BM_FrameThroughJniAgainstDesktopLoop(benchmark::State& state) {
    static JniPath phone;
    static DesktopPath desktop;
    static bool ready = phone.open() && desktop.open();
    if (!ready) {
        state.SkipWithError("the JVM, the library or the game did not start");
        return;
    }
    double jniNanos = 0, desktopNanos = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(phone.frame());
        double jni = nanosSince(start);
        start = Clock::now();
        desktop.frame();
        desktopNanos += nanosSince(start);
        jniNanos += jni;
        state.SetIterationTime(jni / 1e9);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["jni_frame_ns"] = jniNanos / n;
    state.counters["desktop_frame_ns"] = desktopNanos / n;
    state.counters["jni_to_desktop"] = jniNanos / desktopNanos;
}
BENCHMARK(BM_FrameThroughJniAgainstDesktopLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
