#pragma once

#include <jni.h>

namespace engine {
class ActivityLifecycle;
}

// The native methods of our renderer class (com/kestrum/orvanta/OrvantaRenderer), the engine's side of
// the activity's view. The host calls all of them on its render thread, which is the engine thread:
//   nativeSetPaths(assets, writable)  before the start: where the asset pack and the writable folder are
//   nativeInit(width, height) -> started   nativeRender() -> drew
//   nativeTouchesBegin/End(id, x, y)       nativeTouchesMove/Cancel(ids[], xs[], ys[])
//   nativeOnPause()  nativeOnResume()      nativeKeyBack() -> taken
//   nativeInsertText(text)  nativeDeleteBackward()  nativeTextDone()   the keyboard, into the focused box
//   nativeSaveFrame(path) -> saved         the last frame as a PNG
// They stand apart from the host activity's eight native methods (JniHost).
namespace RendererNatives {

constexpr const char* kRendererClass = "com/kestrum/orvanta/OrvantaRenderer";

// Binds the methods to the class, driving `life`; false (with the Java exception cleared) on failure.
bool bind(JNIEnv* env, jclass rendererClass, engine::ActivityLifecycle* life);

}  // namespace RendererNatives
