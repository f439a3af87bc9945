// The Android entry path in a desktop JVM: our host activity loads liborvanta.so with System.loadLibrary,
// its render thread draws the frames while its other threads answer, and the game plays a new device
// through the name popup, the story and the first summon to the lobby by the touches the host sends,
// goes to the background and back, and takes a purchase the host answers. The reference server runs in
// this process; the game knows nothing of it beyond its address.
#include <gtest/gtest.h>
#include <jni.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include "engine/base/AutoreleasePool.h"
#include "tests/server/ServerHarness.h"

// The JVM handles its own SIGSEGVs and keeps its memory until the process ends.
extern "C" const char* __asan_default_options() {
    return "handle_segv=0:allow_user_segv_handler=1:detect_leaks=0";
}

namespace {

namespace fs = std::filesystem;

// What the JVM says about the natives and the host's calls (-Xcheck:jni speaks here).
std::mutex g_jvmSaidMutex;
std::string g_jvmSaid;

jint JNICALL collectJvmOutput(FILE*, const char* format, va_list args) {
    char line[2048];
    int length = std::vsnprintf(line, sizeof line, format, args);
    std::lock_guard<std::mutex> lock(g_jvmSaidMutex);
    g_jvmSaid += line;
    return length;
}

std::string jvmSaid() {
    std::lock_guard<std::mutex> lock(g_jvmSaidMutex);
    return g_jvmSaid;
}

// The phone: one JVM with our activity and renderer classes and the library's folder on its paths.
class Phone {
public:
    Phone() {
        std::string classPath = std::string("-Djava.class.path=") + ORVANTA_JVM_CLASS_PATH;
        std::string libraryPath = std::string("-Djava.library.path=") + ORVANTA_NATIVE_LIBRARY_DIR;
        JavaVMOption options[] = {{const_cast<char*>(classPath.c_str()), nullptr},
                                  {const_cast<char*>(libraryPath.c_str()), nullptr},
                                  {const_cast<char*>("-Xrs"), nullptr},
                                  {const_cast<char*>("-Xcheck:jni"), nullptr},
                                  {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(collectJvmOutput)}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = sizeof(options) / sizeof(options[0]);
        args.options = options;
        if (JNI_CreateJavaVM(&_vm, reinterpret_cast<void**>(&_env), &args) != JNI_OK) return;
        jclass found = _env->FindClass("com/kestrum/orvanta/OrvantaActivity");
        if (found) _activity = static_cast<jclass>(_env->NewGlobalRef(found));
        _env->ExceptionClear();
    }

    bool ready() const { return _activity != nullptr; }

    // Calls a static method of the activity; false when it threw (the exception is described).
    template <typename... Args>
    bool callVoid(const char* name, const char* signature, Args... args) {
        jmethodID method = _env->GetStaticMethodID(_activity, name, signature);
        if (!method) return threw(name);
        _env->CallStaticVoidMethod(_activity, method, args...);
        return !threw(name);
    }
    template <typename... Args>
    bool callBool(const char* name, const char* signature, Args... args) {
        jmethodID method = _env->GetStaticMethodID(_activity, name, signature);
        if (!method) return threw(name);
        jboolean result = _env->CallStaticBooleanMethod(_activity, method, args...);
        return !threw(name) && result == JNI_TRUE;
    }
    template <typename... Args>
    long long callLong(const char* name, const char* signature, Args... args) {
        jmethodID method = _env->GetStaticMethodID(_activity, name, signature);
        if (!method) return threw(name), -1;
        jlong result = _env->CallStaticLongMethod(_activity, method, args...);
        return threw(name) ? -1 : result;
    }
    std::string callString(const char* name) {
        jmethodID method = _env->GetStaticMethodID(_activity, name, "()Ljava/lang/String;");
        if (!method) return threw(name), "";
        auto text = static_cast<jstring>(_env->CallStaticObjectMethod(_activity, method));
        if (threw(name) || !text) return "";
        const char* chars = _env->GetStringUTFChars(text, nullptr);
        std::string out = chars ? chars : "";
        if (chars) _env->ReleaseStringUTFChars(text, chars);
        _env->DeleteLocalRef(text);
        return out;
    }

    jstring text(const std::string& value) { return _env->NewStringUTF(value.c_str()); }

    bool tap(float x, float y) { return callBool("tap", "(FF)Z", x, y); }
    bool frames(long long count) { return callBool("waitFrames", "(J)Z", static_cast<jlong>(count)); }
    long long framesDrawn() { return callLong("framesDrawn", "()J"); }
    int count(const char* call) {
        jmethodID method = _env->GetStaticMethodID(_activity, "count", "(Ljava/lang/String;)I");
        jstring name = text(call);
        jint n = _env->CallStaticIntMethod(_activity, method, name);
        _env->DeleteLocalRef(name);
        return threw("count") ? -1 : n;
    }
    bool saveFrame(const fs::path& path) {
        jstring name = text(path.string());
        bool saved = callBool("saveFrame", "(Ljava/lang/String;)Z", name);
        _env->DeleteLocalRef(name);
        return saved;
    }

private:
    bool threw(const char* name) {
        if (!_env->ExceptionCheck()) return false;
        _env->ExceptionDescribe();
        _env->ExceptionClear();
        ADD_FAILURE() << "the host's " << name << " threw";
        return true;
    }

    JavaVM* _vm = nullptr;
    JNIEnv* _env = nullptr;
    jclass _activity = nullptr;
};

// One number out of the server's database, read as the server wrote it.
long long queryNumber(const fs::path& db, const std::string& sql) {
    sqlite3* handle = nullptr;
    long long value = -1;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(handle, 2000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            value = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(handle);
    return value;
}

// Repeats a step of the player's until the server shows its effect, `tries` times at most.
template <typename Step, typename Seen>
bool untilSeen(int tries, Step step, Seen seen) {
    for (int i = 0; i < tries; ++i) {
        step();
        if (seen()) return true;
    }
    return false;
}

fs::path scratch(const std::string& name) {
    fs::path dir = fs::path(std::getenv("ORVANTA_TEST_TMP")) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool nonEmptyFile(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(path, ignored) && fs::file_size(path, ignored) > 0;
}

// A small phone: the game's 960 x 640 design drawn at half scale (the software renderer's time goes into
// pixels). Where the host's touches land on it, in surface pixels, y down: the layout the game draws.
constexpr int kSurfaceWidth = 480;
constexpr int kSurfaceHeight = 320;
constexpr float kNameBox[] = {240, 170};
constexpr float kNameOk[] = {240, 219};
constexpr float kStorySkip[] = {464, 290};
constexpr float kNewCardOk[] = {316, 260};
constexpr float kMore[] = {450, 287};
constexpr float kShop[] = {450, 187};
constexpr float kGemsTab[] = {367, 30};
constexpr float kFirstGems[] = {62, 205};
constexpr float kShopClose[] = {456, 24};

}  // namespace

TEST(AndroidEntry, TheHostActivityPlaysANewDeviceToTheLobbyGoesAwayAndComesBack) {
    fs::path folder = scratch("android-entry");
    servertest::TestServer gameServer("android-entry-server", 17);
    ASSERT_TRUE(gameServer.start());
    const fs::path db = gameServer.dbPath();
    // The game reads its servers' addresses once, when the library loads.
    setenv("ORVANTA_SERVER", gameServer.server().gameServerBase().c_str(), 1);
    setenv("ORVANTA_PROMO_SERVER", gameServer.server().promotionServerBase().c_str(), 1);

    Phone phone;
    ASSERT_TRUE(phone.ready()) << jvmSaid();
    jstring assets = phone.text(ORVANTA_TEST_ASSETS);
    jstring writable = phone.text((folder / "files").string());
    ASSERT_TRUE(phone.callVoid("create", "(Ljava/lang/String;Ljava/lang/String;III)V", assets, writable,
                               kSurfaceWidth, kSurfaceHeight, 1000));
    ASSERT_TRUE(phone.frames(60)) << "the render thread draws: " << jvmSaid();
    EXPECT_EQ(phone.count("surface refused"), 0);

    // The name popup: the host taps the text box, its keyboard types the name, then OK.
    const std::string named = "SELECT COUNT(*) FROM users WHERE name = 'jvm player'";
    ASSERT_TRUE(untilSeen(
        40,
        [&] {
            phone.frames(60);
            phone.saveFrame(folder / "1-name.png");
            phone.tap(kNameBox[0], kNameBox[1]);
            phone.callBool("type", "(Ljava/lang/String;)Z", phone.text("jvm player"));
            phone.tap(kNameOk[0], kNameOk[1]);
            phone.frames(60);
        },
        [&] { return queryNumber(db, named) == 1; }))
        << "the name never reached the server";

    // The name deals the first three cards, one straight into slot 1.
    EXPECT_EQ(queryNumber(db,
                          "SELECT COUNT(*) FROM cards c JOIN users u ON u.id = c.user_id WHERE u.name = "
                          "'jvm player' AND c.slot_num = 1"),
              1);

    // The story, skipped once it shows; the lobby then plays the summon show.
    ASSERT_TRUE(phone.frames(3 * 60));
    EXPECT_TRUE(phone.saveFrame(folder / "2-story.png"));
    ASSERT_TRUE(phone.tap(kStorySkip[0], kStorySkip[1]));
    ASSERT_TRUE(phone.frames(6 * 60));
    EXPECT_TRUE(phone.saveFrame(folder / "3-new-card.png"));

    // One new-card popup per card dealt; after the last one the lobby tells the server the player has
    // seen their first cards.
    const std::string seen = "SELECT got_first_dragon FROM users WHERE name = 'jvm player'";
    ASSERT_TRUE(untilSeen(
        12,
        [&] {
            phone.tap(kNewCardOk[0], kNewCardOk[1]);
            phone.frames(90);
        },
        [&] { return queryNumber(db, seen) == 1; }))
        << "the new-card popups never ended";
    ASSERT_TRUE(phone.frames(120));
    EXPECT_TRUE(phone.saveFrame(folder / "4-lobby.png"));

    // To the background: no frame is drawn and the game asks nothing of the host; back in front, the
    // lobby reloads the player, whose answer re-arms the energy notification.
    const int rearmedBefore = phone.count("cancelAllLocalNotifications");
    ASSERT_TRUE(phone.callBool("pause", "()Z"));
    const long long framesAway = phone.framesDrawn();
    const int callsAway = phone.count("cancelAllLocalNotifications");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(phone.framesDrawn(), framesAway);
    EXPECT_EQ(phone.count("cancelAllLocalNotifications"), callsAway);
    ASSERT_TRUE(phone.callBool("resume", "()Z"));
    EXPECT_TRUE(untilSeen(
        40, [&] { phone.frames(30); },
        [&] { return phone.count("cancelAllLocalNotifications") > rearmedBefore; }))
        << "no reload after the return";
    EXPECT_TRUE(phone.saveFrame(folder / "5-back.png"));
    EXPECT_FALSE(phone.callBool("back", "()Z")) << "the game leaves the back key to the activity";

    // The shop's first gems, bought from the store: the host sends the receipt to the game server as a
    // phone's store code would, and hands the server's answer to the game from a thread of its own.
    const long long gemsBefore = queryNumber(db, "SELECT cash FROM users WHERE name = 'jvm player'");
    ASSERT_TRUE(phone.tap(kMore[0], kMore[1]) && phone.frames(90));
    ASSERT_TRUE(phone.tap(kShop[0], kShop[1]) && phone.frames(120));
    ASSERT_TRUE(phone.tap(kGemsTab[0], kGemsTab[1]) && phone.frames(60));
    EXPECT_TRUE(phone.saveFrame(folder / "6-shop.png"));
    ASSERT_TRUE(phone.tap(kFirstGems[0], kFirstGems[1]) && phone.frames(30));
    const std::string asked = phone.callString("purchaseAsked");
    ASSERT_FALSE(asked.empty()) << "no purchase reached the host";
    const std::string product = asked.substr(0, asked.find(':'));
    const int userId = std::atoi(asked.substr(asked.find(':') + 1).c_str());
    const std::string receipt =
        "store=jvm&product=" + product + "&user=" + std::to_string(userId) + "&transaction=1";
    std::string answer;
    {
        servertest::Client store(gameServer);
        answer = store.send(Endpoint::kVerifyReceipt, {userId, product, receipt}).body;
        engine::AutoreleasePool::current().clear();
    }
    ASSERT_NE(answer.find("\"status\""), std::string::npos) << answer;
    jstring receiptText = phone.text(receipt);
    jstring answerText = phone.text(answer);
    ASSERT_TRUE(
        phone.callBool("answerPurchase", "(Ljava/lang/String;Ljava/lang/String;)Z", receiptText, answerText));
    ASSERT_TRUE(phone.frames(90));
    ASSERT_TRUE(phone.tap(kShopClose[0], kShopClose[1]) && phone.frames(90));
    EXPECT_TRUE(phone.saveFrame(folder / "7-bought.png"));
    EXPECT_GT(queryNumber(db, "SELECT cash FROM users WHERE name = 'jvm player'"), gemsBefore);

    ASSERT_TRUE(phone.callVoid("destroy", "()V"));
    gameServer.stop();

    // The receipt went into the paylog cache and out again once the answer was in.
    EXPECT_NE(readFile(folder / "files" / "UserDefault.xml").find("\"pCache\" value=\"\""),
              std::string::npos);
    for (const char* picture : {"1-name.png", "2-story.png", "3-new-card.png", "4-lobby.png", "5-back.png",
                                "6-shop.png", "7-bought.png"})
        EXPECT_TRUE(nonEmptyFile(folder / picture)) << picture;
    // Every host method the game reached was found under its signature; -Xcheck:jni found nothing wrong.
    for (const char* call :
         {"getDeviceID", "getBundleID", "getAppVersion", "getLanguage", "cancelAllLocalNotifications"}) {
        EXPECT_GT(phone.count(call), 0) << call;
    }
    const std::string said = jvmSaid();
    EXPECT_EQ(said.find("WARNING"), std::string::npos) << said;
    EXPECT_EQ(said.find("FATAL"), std::string::npos) << said;
}
