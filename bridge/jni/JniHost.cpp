/*
 * Connects the game to a Java activity class in both directions. Calls from Java arrive in the jni
 * functions bound by registerNativeMethods, which convert their arguments and hand over to
 * NativeMethods; calls to Java go through JniBackend, which looks up a static method by name and
 * signature each time. attach sets up both, binding the natives before it installs the backend.
 * Strings are converted through UTF-16 here, and Java exceptions are cleared after each lookup or
 * call so that they do not stay pending for later JNI calls.
 */
#include "bridge/jni/JniHost.h"

#include "bridge/HostBackend.h"
#include "bridge/NativeMethods.h"
#include "bridge/VrkLibController.h"
#include "engine/base/Log.h"

namespace JniHost {

namespace {

// The number of bytes follows the size of the code point, with six bits in each continuation byte.
// U+20AC takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; malformed bytes become U+FFFD.
uint32_t nextCodePoint(const std::string& text, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    // The lead byte tells how many continuation bytes follow; -1 marks a byte that cannot start a
    // sequence, such as a stray continuation byte.
    int extra = lead < 0x80           ? 0
                : (lead >> 5) == 0x6  ? 1
                : (lead >> 4) == 0xE  ? 2
                : (lead >> 3) == 0x1E ? 3
                                      : -1;
    // A sequence cut off by the end of the text is malformed too. Only one byte is consumed, so
    // the loop in toJava still advances and the next byte gets its own try.
    if (extra < 0 || i + extra >= text.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three extra
    // bytes. For E2 82 AC the code grows from 0x2 to 0x82 to 0x20AC.
    uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            // Only the lead byte is given up, so E2 41 42 decodes to U+FFFD followed by "AB" and
            // no good characters are lost.
            ++i;
            return 0xFFFD;
        }
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    i += extra + 1;
    return code;
}

// Most JNI functions must not be called while an exception is pending, so this runs before the
// code goes on. The result tells whether there was one.
bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

void JNICALL jniExecute(JNIEnv*, jclass, jlong handle) {
    NativeMethods::nativeExecute(handle);
}
void JNICALL jniExecuteWithString(JNIEnv* env, jclass, jlong handle, jstring value) {
    // The text is copied into a std::string here, because the jstring is a local reference that
    // ends with this call while the queued work runs later.
    NativeMethods::nativeExecuteWithString(handle, toUtf8(env, value));
}
void JNICALL jniDeleteFunction(JNIEnv*, jclass, jlong handle) {
    NativeMethods::nativeDeleteFunction(handle);
}
void JNICALL jniRelease(JNIEnv*, jclass, jlong handle) {
    NativeMethods::nativeRelease(handle);
}
void JNICALL jniSetIntegerValue(JNIEnv*, jclass, jlong address, jint value) {
    NativeMethods::nativeSetIntegerValue(address, value);
}
void JNICALL jniSetUserDefaultBoolForKey(JNIEnv* env, jclass, jstring key, jboolean value) {
    NativeMethods::nativeSetUserDefaultBoolForKey(toUtf8(env, key), value == JNI_TRUE);
}
void JNICALL jniSavePaylogCache(JNIEnv* env, jclass, jstring receipt) {
    NativeMethods::nativeSavePaylogCache(toUtf8(env, receipt));
}
void JNICALL jniRemovePaylogCache(JNIEnv* env, jclass, jstring receipt) {
    NativeMethods::nativeRemovePaylogCache(toUtf8(env, receipt));
}

const JNINativeMethod kNativeMethods[] = {
    {const_cast<char*>("nativeExecute"), const_cast<char*>("(J)V"), reinterpret_cast<void*>(jniExecute)},
    {const_cast<char*>("nativeExecuteWithString"), const_cast<char*>("(JLjava/lang/String;)V"),
     reinterpret_cast<void*>(jniExecuteWithString)},
    {const_cast<char*>("nativeDeleteFunction"), const_cast<char*>("(J)V"),
     reinterpret_cast<void*>(jniDeleteFunction)},
    {const_cast<char*>("nativeRelease"), const_cast<char*>("(J)V"), reinterpret_cast<void*>(jniRelease)},
    {const_cast<char*>("nativeSetIntegerValue"), const_cast<char*>("(JI)V"),
     reinterpret_cast<void*>(jniSetIntegerValue)},
    {const_cast<char*>("nativeSetUserDefaultBoolForKey"), const_cast<char*>("(Ljava/lang/String;Z)V"),
     reinterpret_cast<void*>(jniSetUserDefaultBoolForKey)},
    {const_cast<char*>("nativeSavePaylogCache"), const_cast<char*>("(Ljava/lang/String;)V"),
     reinterpret_cast<void*>(jniSavePaylogCache)},
    {const_cast<char*>("nativeRemovePaylogCache"), const_cast<char*>("(Ljava/lang/String;)V"),
     reinterpret_cast<void*>(jniRemovePaylogCache)},
};

// Holds the activity class and calls its static methods. The getters share callString; the rest
// give callVoid a lambda that converts the arguments and makes the call.
class JniBackend : public HostBackend {
public:
    JniBackend(JavaVM* vm, jclass activityClass) : _vm(vm) {
        // The class passed in may be a local reference, which attach deletes soon after, so a
        // global one is kept. If no environment is available, _class stays null and find reports
        // each method as missing.
        if (JNIEnv* e = env()) _class = static_cast<jclass>(e->NewGlobalRef(activityClass));
    }
    ~JniBackend() override {
        if (JNIEnv* e = env(); e && _class) e->DeleteGlobalRef(_class);
    }

    std::optional<std::string> getDeviceID() override { return callString("getDeviceID"); }
    std::optional<std::string> getDeviceModel() override { return callString("getDeviceModel"); }
    std::optional<std::string> getOSVersion() override { return callString("getOSVersion"); }
    std::optional<std::string> getLanguage() override { return callString("getLanguage"); }
    std::optional<std::string> getBundleID() override { return callString("getBundleID"); }
    std::optional<std::string> getAppVersion() override { return callString("getAppVersion"); }
    std::optional<std::string> getGcmToken() override { return callString("getGcmToken"); }

    void registGcmNotification(bool on) override {
        // The lambda runs only after the method was found, and before callVoid returns, so
        // capturing by reference is enough.
        callVoid("registGcmNotification", "(Z)V", [&](JNIEnv* e, jmethodID m) {
            e->CallStaticVoidMethod(_class, m, static_cast<jboolean>(on));
        });
    }
    void addLocalNotification(const std::string& message, float seconds) override {
        callVoid("addLocalNotification", "(Ljava/lang/String;F)V", [&](JNIEnv* e, jmethodID m) {
            jstring text = toJava(e, message);
            e->CallStaticVoidMethod(_class, m, text, static_cast<jfloat>(seconds));
            // Deleted by hand, since on a thread attached from native code local references would
            // otherwise pile up until it detaches. JNI allows this call even while an exception is
            // pending.
            e->DeleteLocalRef(text);
        });
    }
    void cancelAllLocalNotifications() override {
        callVoid("cancelAllLocalNotifications", "()V",
                 [&](JNIEnv* e, jmethodID m) { e->CallStaticVoidMethod(_class, m); });
    }
    void openUrl(const std::string& url, bool flag) override {
        callVoid("openUrl", "(Ljava/lang/String;Z)V", [&](JNIEnv* e, jmethodID m) {
            jstring text = toJava(e, url);
            e->CallStaticVoidMethod(_class, m, text, static_cast<jboolean>(flag));
            e->DeleteLocalRef(text);
        });
    }
    bool runApplication(const std::string& id) override {
        bool started = false;
        // The method returns a boolean despite the helper's name: callVoid only finds the method,
        // and the lambda chooses the kind of call and stores the result. If the method is missing,
        // started stays false.
        callVoid("runApplication", "(Ljava/lang/String;)Z", [&](JNIEnv* e, jmethodID m) {
            jstring text = toJava(e, id);
            started = e->CallStaticBooleanMethod(_class, m, text) == JNI_TRUE;
            e->DeleteLocalRef(text);
        });
        return started;
    }
    void showAlert(const std::string& title, const std::string& message, const std::string& firstLabel,
                   int64_t firstHandle, const std::string& secondLabel, int64_t secondHandle) override {
        bool called = callVoid(
            "showAlert", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;JLjava/lang/String;J)V",
            [&](JNIEnv* e, jmethodID m) {
                jstring t = toJava(e, title), msg = toJava(e, message);
                jstring l1 = toJava(e, firstLabel), l2 = toJava(e, secondLabel);
                // The casts matter because the arguments are variadic: each must have exactly the
                // type the signature names, and J needs a 64-bit value.
                e->CallStaticVoidMethod(_class, m, t, msg, l1, static_cast<jlong>(firstHandle), l2,
                                        static_cast<jlong>(secondHandle));
                e->DeleteLocalRef(t), e->DeleteLocalRef(msg);
                e->DeleteLocalRef(l1), e->DeleteLocalRef(l2);
            });
        if (!called) {  // nobody will ever use the handles
            NativeMethods::nativeDeleteFunction(firstHandle);
            NativeMethods::nativeDeleteFunction(secondHandle);
        }
    }
    void purchase(const std::string& productId, int userId, int64_t handle) override {
        bool called = callVoid("purchase", "(Ljava/lang/String;IJ)V", [&](JNIEnv* e, jmethodID m) {
            jstring product = toJava(e, productId);
            e->CallStaticVoidMethod(_class, m, product, static_cast<jint>(userId),
                                    static_cast<jlong>(handle));
            e->DeleteLocalRef(product);
        });
        // If Java was not reached, the handle is dropped without running the game's callback.
        if (!called) NativeMethods::nativeDeleteFunction(handle);
    }

private:
    // Uses the environment of a thread the VM already knows, and attaches the thread otherwise.
    // Null means neither worked, and callers must test for it.
    JNIEnv* env() {
        JNIEnv* e = nullptr;
        if (_vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6) == JNI_OK) return e;
        if (_vm->AttachCurrentThread(reinterpret_cast<void**>(&e), nullptr) == JNI_OK) return e;
        return nullptr;
    }

    jmethodID find(JNIEnv* e, const char* name, const char* signature) {
        if (!_class) return nullptr;
        jmethodID method = e->GetStaticMethodID(_class, name, signature);
        // A missing method raises a Java exception as well as giving null. Clearing it turns the
        // case into a plain null that callers can handle.
        if (clearException(e)) return nullptr;
        return method;
    }

    // The result says whether the call was made, not whether it succeeded: a Java exception is
    // logged and still gives true. showAlert and purchase drop their handles only on false,
    // because Java may already have taken them once it was entered.
    template <typename Call>
    bool callVoid(const char* name, const char* signature, Call&& call) {
        JNIEnv* e = env();
        if (!e) return false;
        jmethodID method = find(e, name, signature);
        if (!method) return false;
        call(e, method);
        if (clearException(e)) engine::log("%s threw", name);
        return true;
    }

    // A nullopt means there was no environment or no such method. A method that threw or returned
    // null gives an empty string instead.
    std::optional<std::string> callString(const char* name) {
        JNIEnv* e = env();
        if (!e) return std::nullopt;
        jmethodID method = find(e, name, "()Ljava/lang/String;");
        if (!method) return std::nullopt;
        auto result = static_cast<jstring>(e->CallStaticObjectMethod(_class, method));
        // Checked before the result is used, because toUtf8 makes further JNI calls.
        if (clearException(e)) return std::string();
        std::string text = toUtf8(e, result);
        if (result) e->DeleteLocalRef(result);
        return text;
    }

    JavaVM* _vm;
    jclass _class = nullptr;
};

}  // namespace

// Must run on a thread the VM already knows, as it does not attach one. The class name uses
// slashes, in the form "java/lang/String".
bool attach(JavaVM* vm, const std::string& activityClass) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return false;
    jclass activity = env->FindClass(activityClass.c_str());
    if (!activity) {
        clearException(env);
        return false;
    }
    const bool bound = registerNativeMethods(env, activity);
    // The backend is replaced only when binding worked, so a failure leaves the previous one in
    // place.
    if (bound) VrkLibController::setBackend(create(vm, activity));
    env->DeleteLocalRef(activity);
    return bound;
}

bool registerNativeMethods(JNIEnv* env, jclass activityClass) {
    jint status = env->RegisterNatives(activityClass, kNativeMethods,
                                       static_cast<jint>(sizeof(kNativeMethods) / sizeof(kNativeMethods[0])));
    // The exception is cleared first, so none stays pending whichever way the binding failed.
    return !clearException(env) && status == JNI_OK;
}

std::unique_ptr<HostBackend> create(JavaVM* vm, jclass activityClass) {
    return std::make_unique<JniBackend>(vm, activityClass);
}

// Reads UTF-16 units because JNI's own UTF-8 functions use a modified form that writes characters
// above U+FFFF as two encoded surrogates. A null jstring gives "".
std::string toUtf8(JNIEnv* env, jstring text) {
    if (!text) return "";
    jsize length = env->GetStringLength(text);
    const jchar* units = env->GetStringChars(text, nullptr);
    if (!units) return "";
    std::string out;
    out.reserve(static_cast<size_t>(length));
    for (jsize i = 0; i < length; ++i) {
        uint32_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra increment skips the second unit, which has been used.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            unit = 0xFFFD;  // a lone surrogate
        }
        appendUtf8(out, unit);
    }
    // The units belong to the VM and must be given back after the last read.
    env->ReleaseStringChars(text, units);
    return out;
}

// Returns a new local reference that the caller must delete.
jstring toJava(JNIEnv* env, const std::string& utf8) {
    std::u16string units;
    // UTF-16 needs no more units than UTF-8 has bytes, so one reservation is enough.
    units.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        uint32_t code = nextCodePoint(utf8, i);
        if (code >= 0x10000) {
            // The reverse of the joining in toUtf8: 0x1F600 becomes 0xF600, whose upper bits give
            // D83D and lower ten bits DE00.
            code -= 0x10000;
            units += static_cast<char16_t>(0xD800 + (code >> 10));
            units += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            units += static_cast<char16_t>(code);
        }
    }
    // The length is passed explicitly, so zero characters inside the text are kept.
    return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
}

}  // namespace JniHost
