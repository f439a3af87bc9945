/*
 * Turns the Java renderer's native calls into calls on the engine's lifecycle, focused edit box,
 * file utilities and renderer. bind() registers the method table and then stores the lifecycle in
 * s_life, the only state kept here. The lifecycle handlers use that pointer directly, so bind()
 * has to succeed before Java calls them. Results go back as JNI_TRUE or JNI_FALSE.
 */
#include "bridge/jni/RendererNatives.h"

#include <algorithm>
#include <string>
#include <vector>

#include "bridge/jni/JniHost.h"
#include "engine/core/Director.h"
#include "engine/platform/ActivityLifecycle.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/scene/EditBox.h"

namespace RendererNatives {

namespace {

// Null until bind() succeeds. It is not owned, so the lifecycle must outlive the last call from
// Java.
engine::ActivityLifecycle* s_life = nullptr;

void JNICALL setPaths(JNIEnv* env, jclass, jstring assets, jstring writable) {
    auto* files = engine::FileUtils::getInstance();
    std::string folder = JniHost::toUtf8(env, writable);
    if (!folder.empty()) {
        // The writable path is given a closing slash, so "/data/files" becomes "/data/files/", and
        // the folder is created before it is set. An empty string leaves the present path alone.
        if (folder.back() != '/') folder += '/';
        files->createDirectory(folder);
        files->setWritablePath(folder);
    }
    std::string pack = JniHost::toUtf8(env, assets);
    if (!pack.empty()) files->setSearchPaths({pack});
}

jboolean JNICALL init(JNIEnv*, jclass, jint width, jint height) {
    return s_life->start(width, height) ? JNI_TRUE : JNI_FALSE;
}

jboolean JNICALL render(JNIEnv*, jclass) {
    return s_life->renderFrame() ? JNI_TRUE : JNI_FALSE;
}

void JNICALL touchBegin(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    s_life->touchBegan(id, engine::Vec2(x, y));
}

void JNICALL touchEnd(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    s_life->touchEnded(id, engine::Vec2(x, y));
}

// Every pointer of a move or cancel, as the view reports them together; arrays of unequal length are
// read as far as all three go.
template <void (engine::ActivityLifecycle::*apply)(int, const engine::Vec2&)>
void JNICALL eachPointer(JNIEnv* env, jclass, jintArray ids, jfloatArray xs, jfloatArray ys) {
    // GetArrayLength must not be given a null array, so an event lacking one of the three is
    // dropped whole.
    if (!ids || !xs || !ys) return;
    // With 3 ids, 2 xs and 3 ys the count is 2; a region longer than its array would raise
    // ArrayIndexOutOfBoundsException.
    jsize count = std::min({env->GetArrayLength(ids), env->GetArrayLength(xs), env->GetArrayLength(ys)});
    std::vector<jint> id(static_cast<size_t>(count));
    std::vector<jfloat> x(id.size()), y(id.size());
    // The region calls copy into the vectors, so no array elements have to be released to Java
    // afterwards.
    env->GetIntArrayRegion(ids, 0, count, id.data());
    env->GetFloatArrayRegion(xs, 0, count, x.data());
    env->GetFloatArrayRegion(ys, 0, count, y.data());
    // The handler is a template argument, so move and cancel each get a plain function that fits
    // the method table.
    for (size_t i = 0; i < id.size(); ++i) (s_life->*apply)(id[i], engine::Vec2(x[i], y[i]));
}

void JNICALL onPause(JNIEnv*, jclass) {
    s_life->pause();
}

void JNICALL onResume(JNIEnv*, jclass) {
    s_life->resume();
}

jboolean JNICALL keyBack(JNIEnv*, jclass) {
    return s_life->keyBack() ? JNI_TRUE : JNI_FALSE;
}

void JNICALL insertText(JNIEnv* env, jclass, jstring text) {
    // Focus is looked up anew for each call; text arriving while no box is focused is dropped.
    if (engine::EditBox* box = engine::EditBox::getFocused()) box->insertText(JniHost::toUtf8(env, text));
}

void JNICALL deleteBackward(JNIEnv*, jclass) {
    if (engine::EditBox* box = engine::EditBox::getFocused()) box->deleteBackward();
}

void JNICALL textDone(JNIEnv*, jclass) {
    if (engine::EditBox* box = engine::EditBox::getFocused()) box->pressReturn();
}

jboolean JNICALL saveFrame(JNIEnv* env, jclass, jstring path) {
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    // Needs a renderer and at least one drawn frame; the path is converted only once both tests
    // pass.
    return renderer && s_life->framesRendered() > 0 && renderer->saveScreenshot(JniHost::toUtf8(env, path))
               ? JNI_TRUE
               : JNI_FALSE;
}

// The const_casts suit jni.h headers that declare the name and signature fields as plain char*.
#define NATIVE(name, signature, function) \
    { const_cast<char*>(name), const_cast<char*>(signature), reinterpret_cast<void*>(function) }

// Names and signatures must match the Java declarations exactly, or RegisterNatives raises
// NoSuchMethodError: "([I[F[F)V" takes an int array and two float arrays and returns nothing.
const JNINativeMethod kMethods[] = {
    NATIVE("nativeSetPaths", "(Ljava/lang/String;Ljava/lang/String;)V", setPaths),
    NATIVE("nativeInit", "(II)Z", init),
    NATIVE("nativeRender", "()Z", render),
    NATIVE("nativeTouchesBegin", "(IFF)V", touchBegin),
    NATIVE("nativeTouchesEnd", "(IFF)V", touchEnd),
    NATIVE("nativeTouchesMove", "([I[F[F)V", eachPointer<&engine::ActivityLifecycle::touchMoved>),
    NATIVE("nativeTouchesCancel", "([I[F[F)V", eachPointer<&engine::ActivityLifecycle::touchCancelled>),
    NATIVE("nativeOnPause", "()V", onPause),
    NATIVE("nativeOnResume", "()V", onResume),
    NATIVE("nativeKeyBack", "()Z", keyBack),
    NATIVE("nativeInsertText", "(Ljava/lang/String;)V", insertText),
    NATIVE("nativeDeleteBackward", "()V", deleteBackward),
    NATIVE("nativeTextDone", "()V", textDone),
    NATIVE("nativeSaveFrame", "(Ljava/lang/String;)Z", saveFrame),
};

#undef NATIVE

}  // namespace

bool bind(JNIEnv* env, jclass rendererClass, engine::ActivityLifecycle* life) {
    if (!rendererClass || !life) return false;
    jint status = env->RegisterNatives(rendererClass, kMethods,
                                       static_cast<jint>(sizeof(kMethods) / sizeof(kMethods[0])));
    // A pending exception is cleared first, since few JNI calls are allowed while one is
    // outstanding.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return false;
    }
    if (status != JNI_OK) return false;
    // Stored last, so a failed bind leaves any earlier lifecycle in place.
    s_life = life;
    return true;
}

}  // namespace RendererNatives
