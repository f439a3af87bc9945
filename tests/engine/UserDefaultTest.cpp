/*
 * Checks that a key-value store kept in one XML file gives back what was put in, through reloads,
 * damaged files, failed writes and a writer killed at work. Setters change memory, flush() writes
 * the file, and dropping the instance writes what is still pending. The store is a singleton and a
 * fresh instance reads the file again, so tests use reload() to see what reached the disk. The
 * kill test forks a writer and learns over a pipe which flushes finished.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "tests/support/ScratchFolder.h"

using engine::FileUtils;
using engine::UserDefault;
namespace fs = std::filesystem;

namespace {

// Each test gets its own writable folder and a store freshly read from it.
class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = freshTestFolder("userdefault").string() + "/";
        // The old instance goes before the path changes, so the next getInstance() starts from the
        // new folder.
        UserDefault::destroyInstance();
        FileUtils::getInstance()->setWritablePath(_dir);
        _file = _dir + "UserDefault.xml";
    }
    void TearDown() override {
        // Comes first because a test's sink may refer to its locals, which are gone by now. The
        // store goes before the folder, since destroying it can still write.
        engine::setLogSink({});
        UserDefault::destroyInstance();
        FileUtils::getInstance()->setWritablePath("");
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }
    // Destroying saves pending changes, so a reload alone does not prove that an earlier flush()
    // worked.
    static UserDefault* reload() {
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }
    std::string fileBytes() const { return FileUtils::getInstance()->getStringFromFile(_file); }

    std::string _dir;
    std::string _file;
};

}  // namespace

TEST_F(UserDefaultTest, EveryTypeSurvivesAReload) {
    struct Ints {
        const char* key;
        int value;
    } ints[] = {{"zero", 0}, {"minus", -1}, {"min", INT_MIN}, {"max", INT_MAX}};
    // Compared exactly after the reload, so the text needs enough digits: with six, FLT_MAX would
    // come back as 3.40282e38, a different float. 1e-40f lies below the smallest normal float.
    struct Floats {
        const char* key;
        float value;
    } floats[] = {{"f.tenth", 0.1f}, {"f.tiny", -3.5e-20f}, {"f.max", FLT_MAX}, {"f.denorm", 1e-40f}};
    struct Doubles {
        const char* key;
        double value;
    } doubles[] = {
        {"d.third", 1.0 / 3.0}, {"d.huge", -1e300}, {"d.min", DBL_MIN}, {"d.pi", 3.141592653589793}};
    // An XML reader turns a raw carriage return and line feed into one line feed, so carriage
    // returns have to be written escaped. The value "&#13;&lt;" must come back as its nine
    // characters, which needs its ampersands escaped too.
    struct Strings {
        std::string key, value;
    } strings[] = {
        {"empty", ""},
        {"spaces", "  lead and trail  "},
        {"blank", " "},
        {"markup", "<a href=\"x\">&amp; 'q'</a>"},
        {"lines", "one\r\ntwo\rthree\n\tfour\n"},
        {"entity", "&#13;&lt;"},
        {"unicode", "\xC3\xA9t\xC3\xA9 \xE2\x98\x83"},
        {"json", "{\"receipt\":[1,2],\"sig\":\"a/b+c==\"}"},
        {"key with <odd> & \"chars\"\n", "v"},
        {"", "empty key"},
    };

    UserDefault* store = UserDefault::getInstance();
    store->setBoolForKey("sound", true);
    store->setBoolForKey("effect", false);
    for (const auto& c : ints) store->setIntegerForKey(c.key, c.value);
    for (const auto& c : floats) store->setFloatForKey(c.key, c.value);
    for (const auto& c : doubles) store->setDoubleForKey(c.key, c.value);
    for (const auto& c : strings) store->setStringForKey(c.key, c.value);
    ASSERT_TRUE(store->flush());

    store = reload();
    // The defaults differ from the stored values, so a lost key cannot pass by luck.
    EXPECT_TRUE(store->getBoolForKey("sound", false));
    EXPECT_FALSE(store->getBoolForKey("effect", true));
    for (const auto& c : ints) EXPECT_EQ(store->getIntegerForKey(c.key, 42), c.value) << c.key;
    for (const auto& c : floats) EXPECT_EQ(store->getFloatForKey(c.key, 42), c.value) << c.key;
    for (const auto& c : doubles) EXPECT_EQ(store->getDoubleForKey(c.key, 42), c.value) << c.key;
    for (const auto& c : strings) EXPECT_EQ(store->getStringForKey(c.key, "default"), c.value) << c.key;

    // The file is plain XML that any reader takes.
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse(fileBytes().c_str()), tinyxml2::XML_SUCCESS);
    EXPECT_STREQ(document.RootElement()->Name(), "userDefaultRoot");
}

TEST_F(UserDefaultTest, MissingOrMismatchedValuesGiveTheDefault) {
    UserDefault* store = UserDefault::getInstance();
    store->setStringForKey("word", "abc");
    // A number has to use up the whole text: this gives the default, not 12.
    store->setStringForKey("partly", "12abc");
    store->setStringForKey("toolarge", "99999999999");
    store->setStringForKey("empty", "");
    const char* keys[] = {"missing", "word", "partly", "empty"};
    for (const char* key : keys) {
        EXPECT_TRUE(store->getBoolForKey(key, true)) << key;
        EXPECT_EQ(store->getIntegerForKey(key, 7), 7) << key;
        EXPECT_EQ(store->getFloatForKey(key, 2.5f), 2.5f) << key;
        EXPECT_EQ(store->getDoubleForKey(key, 4.5), 4.5) << key;
    }
    // 99999999999 is beyond INT_MAX, 2147483647, so the integer getter falls back to 7 instead of
    // cutting the value, while a double holds it exactly.
    EXPECT_EQ(store->getIntegerForKey("toolarge", 7), 7);
    EXPECT_EQ(store->getDoubleForKey("toolarge", 7), 99999999999.0);
    EXPECT_EQ(store->getStringForKey("missing", "dflt"), "dflt");
    EXPECT_EQ(store->getStringForKey("empty", "dflt"), "");
    EXPECT_EQ(store->getIntegerForKey("missing"), 0);
    EXPECT_FALSE(store->getBoolForKey("missing"));
}

TEST_F(UserDefaultTest, DeletesAndUnflushedChangesReachTheFile) {
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("kept", 1);
    store->setIntegerForKey("dropped", 2);
    ASSERT_TRUE(store->flush());
    // From here on nothing is flushed; both the delete and the new key depend on the write at
    // destruction.
    store->deleteValueForKey("dropped");
    store->setIntegerForKey("late", 3);
    store = reload();  // pending changes are written when the store goes away
    EXPECT_EQ(store->getIntegerForKey("kept", -1), 1);
    EXPECT_EQ(store->getIntegerForKey("dropped", -1), -1);
    EXPECT_EQ(store->getIntegerForKey("late", -1), 3);
    EXPECT_EQ(UserDefault::getXMLFilePath(), _file);
    EXPECT_TRUE(UserDefault::isXMLFileExist());
}

TEST_F(UserDefaultTest, CorruptFileIsReadAsDefaultsAndKeptUntilTheNextWrite) {
    // The third has a complete item but an unclosed root, the fourth is well formed under another
    // root name; neither may yield its "sound". The last gives its length because it starts with a
    // zero byte, where the plain constructor would stop.
    const std::string cases[] = {
        "",
        "not xml at all",
        "<?xml version=\"1.0\"?><userDefaultRoot><item key=\"sound\" value=\"true\"/>",  // cut short
        "<otherRoot><item key=\"sound\" value=\"true\"/></otherRoot>",
        std::string("\x00\xff\xfe<", 4),
    };
    for (const std::string& corrupt : cases) {
        // Destroyed first so that no late write of the old store covers the bytes planted next.
        UserDefault::destroyInstance();
        ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(corrupt, _file));
        std::vector<std::string> lines;
        engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });

        UserDefault* store = UserDefault::getInstance();
        EXPECT_FALSE(store->getBoolForKey("sound", false));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("UserDefault.xml"), std::string::npos) << lines[0];
        EXPECT_TRUE(store->flush());  // nothing changed, nothing written
        store = reload();
        EXPECT_EQ(fileBytes(), corrupt);

        store->setStringForKey("notification", "on");
        // The new value is readable at once, but the damaged bytes stay on disk until flush().
        EXPECT_EQ(store->getStringForKey("notification"), "on");
        EXPECT_EQ(fileBytes(), corrupt);
        ASSERT_TRUE(store->flush());
        engine::setLogSink({});
        EXPECT_NE(fileBytes(), corrupt);
        store = reload();
        EXPECT_EQ(store->getStringForKey("notification"), "on");
        EXPECT_FALSE(store->getBoolForKey("sound", false));
    }
}

TEST_F(UserDefaultTest, FailedWriteKeepsTheOldFileAndThePendingChanges) {
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("level", 1);
    ASSERT_TRUE(store->flush());
    std::string before = fileBytes();

    // A folder where the temporary file must go makes the write fail.
    ASSERT_TRUE(FileUtils::getInstance()->createDirectory(_file + ".tmp"));
    engine::setLogSink([](const std::string&) {});
    store->setIntegerForKey("level", 2);
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(fileBytes(), before);
    // Memory holds 2 while the file holds 1. The flush() below succeeds without a new set, so the
    // failed write must have left the change pending.
    EXPECT_EQ(store->getIntegerForKey("level"), 2);

    ASSERT_TRUE(FileUtils::getInstance()->removeDirectory(_file + ".tmp"));
    EXPECT_TRUE(store->flush());
    store = reload();
    EXPECT_EQ(store->getIntegerForKey("level"), 2);
}

namespace {

constexpr int kCrashKeys = 40;

// Generation and index are part of the text, so a file mixed from two generations or with swapped
// keys is noticed: generation 7, key 3 starts with "g7-3-".
std::string crashValue(int generation, int index) {
    return "g" + std::to_string(generation) + "-" + std::to_string(index) + "-" + std::string(200, 'x');
}

// Rewrites every key for a new generation and flushes, forever; reports each finished flush on the pipe.
[[noreturn]] void writeGenerationsForever(int reportFd) {
    UserDefault* store = UserDefault::getInstance();
    // Resumes from the number in the file, so generations keep rising from one killed writer to
    // the next.
    int generation = store->getIntegerForKey("generation", 0);
    for (;;) {
        ++generation;
        store->setIntegerForKey("generation", generation);
        store->setDoubleForKey("half", generation / 2.0);
        store->setBoolForKey("odd", generation % 2 == 1);
        for (int i = 0; i < kCrashKeys; ++i)
            store->setStringForKey("k" + std::to_string(i), crashValue(generation, i));
        // _exit() skips the exit handlers inherited from the test process. The parent then sees a
        // normal exit instead of a signal and fails the test.
        if (!store->flush()) _exit(3);
        // Comes after the flush, so a reported generation is already in the file. An int is small
        // enough for a pipe to pass it whole.
        if (write(reportFd, &generation, sizeof generation) != sizeof generation) _exit(4);
    }
}

}  // namespace

TEST_F(UserDefaultTest, FileSurvivesAWriterKilledAtRandomMoments) {
    // The fixed seed repeats the delays, but where a kill lands still depends on scheduling.
    std::mt19937 random(12345);
    int lastReported = 0;
    // Kills land before, during or after a write; go on until 20 of them caught a write half done.
    int killsDuringWrite = 0;
    for (int round = 0; round < 500 && killsDuringWrite < 20; ++round) {
        // No instance may exist across the fork: the child has to load the file itself, and so has
        // the parent after the kill.
        UserDefault::destroyInstance();
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            writeGenerationsForever(fds[1]);
        }
        // With its own write end open, the parent would wait forever in the draining loop below,
        // as the pipe would not report its end.
        close(fds[1]);

        // Let the writer finish a few flushes, then kill it somewhere in a later one.
        int flushes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flushes; ++i) {
            int generation = 0;
            ASSERT_EQ(read(fds[0], &generation, sizeof generation), static_cast<ssize_t>(sizeof generation));
            lastReported = generation;
        }
        usleep(static_cast<useconds_t>(random() % 1500));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself, status " << status;
        // Reports written after the last one read still count: the file may hold any of them.
        int generation = 0;
        while (read(fds[0], &generation, sizeof generation) == static_cast<ssize_t>(sizeof generation)) {
            lastReported = generation;
        }
        close(fds[0]);
        // The round had at least one finished flush, whose rename took the temporary file away, so
        // one found now stems from the interrupted write.
        if (fs::exists(_file + ".tmp")) ++killsDuringWrite;

        tinyxml2::XMLDocument document;
        ASSERT_EQ(document.Parse(fileBytes().c_str()), tinyxml2::XML_SUCCESS) << "round " << round;
        UserDefault* store = UserDefault::getInstance();
        // With 7 reported, a kill after generation 8's rename but before its report leaves 8 in
        // the file; 6 or 9 would be wrong.
        int stored = store->getIntegerForKey("generation", -1);
        // The last finished flush, or the one the kill interrupted if its rename already happened.
        EXPECT_TRUE(stored == lastReported || stored == lastReported + 1)
            << "round " << round << ": stored " << stored << ", last reported " << lastReported;
        // Both values follow from the generation, 7 giving 3.5 and true, so they show whether the
        // file comes from a single write.
        EXPECT_EQ(store->getDoubleForKey("half"), stored / 2.0);
        EXPECT_EQ(store->getBoolForKey("odd"), stored % 2 == 1);
        for (int i = 0; i < kCrashKeys; ++i) {
            ASSERT_EQ(store->getStringForKey("k" + std::to_string(i)), crashValue(stored, i))
                << "round " << round << " key " << i;
        }
        lastReported = stored;
    }
    // The loop stops at 20, so a smaller number means the 500 rounds ran out first.
    EXPECT_EQ(killsDuringWrite, 20);
}
