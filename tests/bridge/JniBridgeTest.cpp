#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "BridgeTestSupport.h"
#include "bridge/CallbackHandles.h"
#include "bridge/HostBackend.h"
#include "bridge/VrkLibController.h"
#include "bridge/jni/JniHost.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/platform/UserDefault.h"
#include "tests/LogCapture.h"

namespace {

jlong staticLong(const char* field) {
    JNIEnv* env = testJvmEnv();
    return env->GetStaticLongField(testHostClass(), env->GetStaticFieldID(testHostClass(), field, "J"));
}

jstring javaString(const std::string& text) {
    return JniHost::toJava(testJvmEnv(), text);
}

class JniBridge : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(testHostClass(), nullptr) << "the test host activity did not load";
        CallbackHandles::reset();
        VrkLibController::setBackend(JniHost::create(testJvm(), testHostClass()));
    }
    void TearDown() override {
        runEngineFrames();
        VrkLibController::setBackend(nullptr);
    }
};

struct Probe : engine::Ref {};

}  // namespace

TEST_F(JniBridge, StringsArriveAsUtf8AndEachCallLogsItsName) {
    LogCapture log;
    EXPECT_EQ(VrkLibController::getDeviceID(),
              "dev-\xC3\x9Cn\xC3\xAF"
              "c\xC3\xB8"
              "d\xC3\xA9-\xF0\x9F\x90\x89");
    EXPECT_EQ(VrkLibController::getDeviceLanguage(), "ko");
    EXPECT_EQ(VrkLibController::getAppVersion(), "1.2.3");
    EXPECT_EQ(VrkLibController::getRemoteNotificationToken(), "");  // the host answered null
    EXPECT_EQ(VrkLibController::getPlatform(), "android");
    EXPECT_TRUE(VrkLibController::runApplication("installed"));
    EXPECT_FALSE(VrkLibController::runApplication("missing"));
    EXPECT_EQ(log.countStarting("java_getDeviceID"), 1u);
    EXPECT_EQ(log.countStarting("java_getLanguage"), 1u);
    EXPECT_EQ(log.countStarting("java_getGcmToken"), 1u);
    EXPECT_EQ(log.countStarting("java_getBundleID"), 1u);
    EXPECT_EQ(log.countStarting("java_runApplication"), 2u);
}

TEST_F(JniBridge, HostWithoutTheMethodsAnswersEmptyAndLeavesNoHandles) {
    VrkLibController::setBackend(JniHost::create(testJvm(), bareHostClass()));
    EXPECT_EQ(VrkLibController::getDeviceID(), "");
    EXPECT_EQ(VrkLibController::getPlatform(), "amazon");
    EXPECT_FALSE(VrkLibController::runApplication("installed"));
    VrkLibController::showAlert(
        "t", "m", "A", [] {}, "B", [] {});
    VrkLibController::purchase("p", 1, [](const std::string&) {});
    EXPECT_EQ(CallbackHandles::liveCount(), 0u);
}

TEST_F(JniBridge, AlertButtonRunsItsCallbackOnceOnTheEngineThread) {
    LogCapture log;
    int first = 0, second = 0;
    VrkLibController::showAlert(
        "Notice", "Update?", "Later", [&] { ++first; }, "OK", [&] { ++second; });
    EXPECT_EQ(CallbackHandles::liveCount(), 2u);
    jlong firstHandle = staticLong("alertFirst");

    callHost("pressAlert", "(Z)V", JNI_TRUE);
    EXPECT_EQ(first, 0) << "nothing runs on the host's thread";
    runEngineFrames();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(CallbackHandles::liveCount(), 0u);

    // A used handle is never honoured again.
    callHost("execute", "(J)V", firstHandle);
    runEngineFrames();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(log.countStarting("nativeExecute: ignored"), 1u);
}

TEST_F(JniBridge, ZeroUnknownAndEmptyHandlesDoNothing) {
    LogCapture log;
    callHost("execute", "(J)V", jlong(0));
    callHost("delete", "(J)V", jlong(0));
    callHost("release", "(J)V", jlong(0));
    EXPECT_EQ(log.countStarting("native"), 0u) << "handle 0 is silently nothing";

    int stray = 0;
    jlong forged = reinterpret_cast<intptr_t>(&stray);
    callHost("execute", "(J)V", forged);
    callHost("delete", "(J)V", forged);
    callHost("release", "(J)V", forged);
    callHost("executeWithString", "(JLjava/lang/String;)V", forged, javaString("x"));
    runEngineFrames();
    EXPECT_EQ(log.countStarting("native"), 4u);

    VrkLibController::showAlert("t", "m", "", nullptr, "OK", nullptr);
    callHost("pressAlert", "(Z)V", JNI_FALSE);
    runEngineFrames();
    EXPECT_EQ(CallbackHandles::liveCount(), 0u);
}

TEST_F(JniBridge, DeletedHandleIsNeverRun) {
    int runs = 0;
    VrkLibController::showAlert(
        "t", "m", "A", [&] { ++runs; }, "B", [&] { ++runs; });
    callHost("delete", "(J)V", staticLong("alertFirst"));
    callHost("delete", "(J)V", staticLong("alertSecond"));
    callHost("execute", "(J)V", staticLong("alertFirst"));
    runEngineFrames();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(CallbackHandles::liveCount(), 0u);
}

TEST_F(JniBridge, PurchaseAnswerReachesTheCallbackIntact) {
    std::vector<std::string> answers;
    VrkLibController::purchase("com.kestrum.orvanta.iap.gem010", 42,
                               [&](const std::string& answer) { answers.push_back(answer); });
    const std::string json = "{\"message\":\"\xE2\x9C\x93 \xF0\x9F\x90\x89\"}";
    jlong handle = staticLong("purchaseHandle");
    callHost("executeWithString", "(JLjava/lang/String;)V", handle, javaString(json));
    callHost("executeWithString", "(JLjava/lang/String;)V", handle, javaString("error"));
    runEngineFrames();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], json);
}

TEST_F(JniBridge, HostWritesToTheSettingsStoreLandOnTheEngineThreadAndPersist) {
    useFreshSettingsStore("jni-settings");
    callHost("setBool", "(Ljava/lang/String;Z)V", javaString("notification"), JNI_FALSE);
    callHost("savePaylog", "(Ljava/lang/String;)V", javaString("a&b"));
    callHost("savePaylog", "(Ljava/lang/String;)V", javaString("c"));
    runEngineFrames();
    EXPECT_EQ(VrkLibController::getPaylogCache(), "a;amp;b,c,");
    callHost("removePaylog", "(Ljava/lang/String;)V", javaString("a&b"));
    callHost("removePaylog", "(Ljava/lang/String;)V", javaString("zzz"));
    runEngineFrames();

    engine::UserDefault::destroyInstance();  // read back from the file
    auto* store = engine::UserDefault::getInstance();
    EXPECT_FALSE(store->getBoolForKey("notification", true));
    EXPECT_EQ(store->getStringForKey("pCache", ""), "c,");
}

TEST_F(JniBridge, IntegerAndReleaseOnlyReachWhatTheGameRegistered) {
    int32_t awaited = -1, stranger = -1;
    CallbackHandles::awaitInteger(&awaited);
    callHost("setInteger", "(JI)V", jlong(reinterpret_cast<intptr_t>(&awaited)), jint(7));
    callHost("setInteger", "(JI)V", jlong(reinterpret_cast<intptr_t>(&awaited)), jint(8));
    callHost("setInteger", "(JI)V", jlong(reinterpret_cast<intptr_t>(&stranger)), jint(9));
    runEngineFrames();
    EXPECT_EQ(awaited, 7);
    EXPECT_EQ(stranger, -1);

    auto* probe = new Probe();  // one reference for this test, one handed to the host
    probe->retain();
    CallbackHandles::allowRelease(probe);
    callHost("release", "(J)V", jlong(reinterpret_cast<intptr_t>(probe)));
    callHost("release", "(J)V", jlong(reinterpret_cast<intptr_t>(probe)));
    runEngineFrames();
    EXPECT_EQ(probe->getReferenceCount(), 1u);
    probe->release();
}

TEST_F(JniBridge, AttachingBindsTheNamedActivityAndRefusesAMissingOne) {
    VrkLibController::setBackend(nullptr);
    EXPECT_FALSE(JniHost::attach(testJvm(), "com/kestrum/orvanta/NoSuchActivity"));
    EXPECT_FALSE(testJvmEnv()->ExceptionCheck());
    EXPECT_EQ(VrkLibController::getAppVersion(), "");  // still no host

    ASSERT_TRUE(JniHost::attach(testJvm(), "com/kestrum/orvanta/TestHostActivity"));
    EXPECT_EQ(VrkLibController::getAppVersion(), "1.2.3");
    int pressed = 0;
    VrkLibController::showAlert("Notice", "Bound?", "", nullptr, "OK", [&] { ++pressed; });
    callHost("execute", "(J)V", staticLong("alertSecond"));
    runEngineFrames();
    EXPECT_EQ(pressed, 1);
}
