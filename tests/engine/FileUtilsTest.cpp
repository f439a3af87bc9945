/*
 * Runs FileUtils against real files and folders in a scratch folder and checks the paths, contents
 * and success flags it reports. The fixture shares the one instance from getInstance with other
 * tests, so SetUp keeps its search paths and TearDown puts them back. The writable path is not
 * covered by that, and tests that change it set it back to "" themselves. Most tests build
 * absolute names from _dir, while the lookup tests use short names that go through the search
 * paths.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "tests/support/ScratchFolder.h"

using engine::FileUtils;
namespace fs = std::filesystem;

namespace {

// A fresh folder per test under the suite's scratch area, removed afterwards.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The closing slash lets the tests append relative names to _dir directly.
        _dir = freshTestFolder("fileutils").string() + "/";
        _fu = FileUtils::getInstance();
        _savedPaths = _fu->getSearchPaths();
    }
    void TearDown() override {
        _fu->setSearchPaths(_savedPaths);
        // With an error_code, a failed removal is reported there instead of being thrown out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }
    // Parent folders are not made beforehand, so this relies on writeStringToFile making them. A
    // failed ASSERT leaves only this helper: the failure is recorded, but the calling test goes
    // on.
    void put(const std::string& relative, const std::string& text) {
        ASSERT_TRUE(_fu->writeStringToFile(text, _dir + relative));
    }

    std::string _dir;
    FileUtils* _fu = nullptr;
    std::vector<std::string> _savedPaths;
};

}  // namespace

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrder) {
    put("low/only_low.txt", "low");
    put("low/both.txt", "low");
    put("high/both.txt", "high");
    // One path comes without a closing slash and one with it; both must be stored with exactly
    // one, since names are appended to them.
    _fu->setSearchPaths({_dir + "high", _dir + "low/"});
    EXPECT_EQ(_fu->getSearchPaths(), (std::vector<std::string>{_dir + "high/", _dir + "low/"}));

    // "both.txt" lies in both folders, so the earlier path decides. An empty name must give "" and
    // not the first folder itself.
    struct Case {
        const char* name;
        std::string expected;
    } cases[] = {
        {"both.txt", _dir + "high/both.txt"},
        {"only_low.txt", _dir + "low/only_low.txt"},
        {"missing.txt", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(_fu->fullPathForFilename(c.name), c.expected) << c.name;

    // The flag puts the path in front, although it is already listed second. "both.txt" was found
    // in "high" a moment ago, so an answer remembered from then would show up here.
    _fu->addSearchPath(_dir + "low", true);
    EXPECT_EQ(_fu->fullPathForFilename("both.txt"), _dir + "low/both.txt");
    EXPECT_EQ(_fu->getStringFromFile("both.txt"), "low");
}

TEST_F(FileUtilsTest, AbsoluteNamesAreTheirOwnFullPath) {
    put("abs.txt", "x");
    // Without search paths a short name has nowhere to be looked up, so "abs.txt" is not found
    // although the file exists.
    _fu->setSearchPaths({});
    EXPECT_EQ(_fu->fullPathForFilename(_dir + "abs.txt"), _dir + "abs.txt");
    EXPECT_EQ(_fu->fullPathForFilename(_dir + "nothere.txt"), "");
    EXPECT_EQ(_fu->fullPathForFilename("abs.txt"), "");
    EXPECT_TRUE(_fu->isFileExist(_dir + "abs.txt"));
    EXPECT_FALSE(_fu->isFileExist("abs.txt"));
}

TEST_F(FileUtilsTest, TextAndBinaryRoundTrip) {
    std::vector<unsigned char> bytes;
    // As 31 is odd, the low byte runs through all 256 values before repeating; i = 9 gives 279,
    // stored as 23.
    for (int i = 0; i < 70000; ++i) bytes.push_back(static_cast<unsigned char>(i * 31));
    bytes[5] = 0;
    ASSERT_TRUE(_fu->writeDataToFile(bytes, _dir + "deep/er/blob.bin"));
    EXPECT_EQ(_fu->getDataFromFile(_dir + "deep/er/blob.bin"), bytes);

    // The length is spelled out because the text holds a zero character: 8 + 1 + 4 + 1 + 3 = 17.
    // Without it the string would end after 13.
    std::string text("line one\nline\0two", 17);
    ASSERT_TRUE(_fu->writeStringToFile(text, _dir + "t.txt"));
    EXPECT_EQ(_fu->getStringFromFile(_dir + "t.txt"), text);
    ASSERT_TRUE(_fu->writeStringToFile("", _dir + "t.txt"));  // overwriting truncates
    // A missing file also reads as "", so only this check tells an emptied file from a lost one.
    EXPECT_TRUE(_fu->isFileExist(_dir + "t.txt"));
    EXPECT_EQ(_fu->getStringFromFile(_dir + "t.txt"), "");
}

TEST_F(FileUtilsTest, FailuresAreEmptyValues) {
    put("a_dir/file.txt", "x");
    EXPECT_EQ(_fu->getStringFromFile(_dir + "missing.txt"), "");
    EXPECT_TRUE(_fu->getDataFromFile(_dir + "missing.txt").empty());
    EXPECT_EQ(_fu->getStringFromFile(_dir + "a_dir"), "");  // a folder is not a file
    EXPECT_FALSE(_fu->isFileExist(_dir + "a_dir"));
    // A file stands where a parent folder would have to be.
    EXPECT_FALSE(_fu->writeStringToFile("x", _dir + "a_dir/file.txt/below.txt"));
    EXPECT_FALSE(_fu->writeStringToFile("x", _dir + "a_dir"));
    EXPECT_FALSE(_fu->writeStringToFile("x", ""));
    EXPECT_FALSE(_fu->createDirectory(_dir + "a_dir/file.txt"));
    EXPECT_FALSE(_fu->removeFile(_dir + "missing.txt"));
    EXPECT_FALSE(_fu->removeFile(_dir + "a_dir"));
    EXPECT_FALSE(_fu->removeDirectory(_dir + "a_dir/file.txt"));
    // The refused calls above must have left the file in place.
    EXPECT_TRUE(_fu->isFileExist(_dir + "a_dir/file.txt"));
}

TEST_F(FileUtilsTest, FoldersAreMadeAndRemovedRecursively) {
    std::string nested = _dir + "one/two/three";
    EXPECT_FALSE(_fu->isDirectoryExist(nested));
    EXPECT_TRUE(_fu->createDirectory(nested));
    EXPECT_TRUE(_fu->createDirectory(nested));  // already there is fine
    EXPECT_TRUE(_fu->isDirectoryExist(nested));
    put("one/two/three/f.txt", "x");

    // Folder names are looked up through the search paths too, not only file names.
    _fu->setSearchPaths({_dir});
    EXPECT_TRUE(_fu->isDirectoryExist("one/two"));
    EXPECT_FALSE(_fu->isDirectoryExist("one/two/three/f.txt"));

    EXPECT_TRUE(_fu->removeFile(nested + "/f.txt"));
    EXPECT_FALSE(_fu->isFileExist(nested + "/f.txt"));
    // The innermost folder holds a file again, so removing "one" has to clear a tree that is not
    // empty.
    put("one/two/three/g.txt", "x");
    EXPECT_TRUE(_fu->removeDirectory(_dir + "one"));
    EXPECT_FALSE(_fu->isDirectoryExist(_dir + "one"));
    EXPECT_FALSE(_fu->removeDirectory(_dir + "one"));
}

TEST_F(FileUtilsTest, WritablePathIsMadeOnDemandAndEndsWithSlash) {
    // Setting the path makes nothing on disk; the folder appears once getWritablePath is called.
    _fu->setWritablePath(_dir + "w/x");
    EXPECT_FALSE(_fu->isDirectoryExist(_dir + "w/x"));
    EXPECT_EQ(_fu->getWritablePath(), _dir + "w/x/");
    EXPECT_TRUE(_fu->isDirectoryExist(_dir + "w/x"));
    _fu->setWritablePath(_dir + "w/y/");
    EXPECT_EQ(_fu->getWritablePath(), _dir + "w/y/");
    _fu->setWritablePath("");
}

TEST_F(FileUtilsTest, ARelativeWritablePathStillFindsWhatWasWrittenThere) {
    const fs::path saved = fs::current_path();
    // "data" is relative, so it is resolved against _dir here. The search path points elsewhere
    // and cannot help to find the file.
    fs::current_path(_dir);
    _fu->setSearchPaths({_dir + "assets/"});
    _fu->setWritablePath("data");
    const std::string kept = _fu->getWritablePath() + "device_id";
    // The result is kept and checked later, so that the working folder is put back first.
    const bool written = _fu->writeStringToFile("abc", kept);
    fs::current_path(saved);  // the name stays good wherever the process goes meanwhile
    EXPECT_TRUE(written);
    EXPECT_EQ(_fu->getWritablePath(), _dir + "data/");
    EXPECT_TRUE(_fu->isFileExist(kept));
    EXPECT_EQ(_fu->getStringFromFile(kept), "abc");
    _fu->setWritablePath("");
}

TEST_F(FileUtilsTest, DefaultWritablePathFollowsTheEnvironment) {
    // Tells an unset variable from one set to "", and copies the value because a later setenv may
    // invalidate the pointer from getenv.
    auto saveEnv = [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    auto restoreEnv = [](const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    };
    std::optional<std::string> xdg = saveEnv("XDG_DATA_HOME"), home = saveEnv("HOME");

    // XDG_DATA_HOME wins over HOME when it has a value; set but empty counts as unset. The slash
    // after "home/" must not be doubled.
    struct Case {
        std::optional<std::string> xdg, home;
        std::string expected;
    } cases[] = {
        {_dir + "xdg", _dir + "home", _dir + "xdg/orvanta/"},
        {std::nullopt, _dir + "home/", _dir + "home/.local/share/orvanta/"},
        {std::string(""), _dir + "home", _dir + "home/.local/share/orvanta/"},
    };
    _fu->setWritablePath("");  // back to the default
    // The path is reset only once, before the loop, so each call has to read the environment anew.
    for (const Case& c : cases) {
        restoreEnv("XDG_DATA_HOME", c.xdg);
        restoreEnv("HOME", c.home);
        EXPECT_EQ(_fu->getWritablePath(), c.expected);
        EXPECT_TRUE(_fu->isDirectoryExist(c.expected));
    }
    restoreEnv("XDG_DATA_HOME", xdg);
    restoreEnv("HOME", home);
}
