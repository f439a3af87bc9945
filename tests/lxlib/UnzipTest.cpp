/*
 * Runs the unzip code on archives that makeZip builds in memory and the tests write to fresh temp
 * folders. The cases start with the name check alone, go on to unzipArchive with valid, escaping
 * and damaged input, and end with the client's unzip, which also deletes the archive. A true or
 * false result would not show stray or missing files, so the tests look at the disk as well.
 */
#include "engine/base/Log.h"
#include "libs/LxLib/network/LxHttpClient.h"
#include "libs/LxLib/network/LxUnzip.h"
#include "tests/LogCapture.h"
#include "tests/lxlib/ZipFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The rule works on whole path parts: "..a" and "b.." merely contain dots and pass, while a part
// equal to ".." fails even where the path would stay inside, as in "sub/../b".
TEST(Unzip, EntryNameRules) {
    const struct {
        const char* name;
        bool safe;
    } cases[] =
        {
            {"a.txt", true},    {"sub/b.txt", true},  {"sub/", true},         {"..a/b..", true},
            {"a/./b", true},    {"", false},          {"/etc/passwd", false}, {"../x", false},
            {"..", false},      {"a/../../x", false}, {"a/..", false},        {"sub/../b", false},
            {"a\\..\\b", true},  // a backslash is an ordinary name character here
        };
    for (const auto& c : cases) {
        EXPECT_EQ(isSafeArchiveEntryName(c.name), c.safe) << c.name;
    }
}

TEST(Unzip, UnpacksFilesAndFoldersInOrderAndLogsEachName) {
    LogCapture log;
    const std::string folder = makeTempFolder("unzip");
    // "deep/er/" has no entry of its own, so unpacking must create it. The length 3 keeps the
    // leading zero byte, at which a plain C string would end.
    writeFileBytes(folder + "pack.zip", makeZip({{"a.txt", "alpha"},
                                                 {"sub/", ""},
                                                 {"sub/b.txt", std::string(10000, 'b')},
                                                 {"deep/er/c.bin", std::string("\0\1\2", 3)}}));
    const std::string out = folder + "out/";
    EXPECT_TRUE(unzipArchive(folder + "pack.zip", out));
    EXPECT_EQ(listFiles(out), (std::vector<std::string>{"a.txt", "deep/er/c.bin", "sub/b.txt"}));
    EXPECT_EQ(readFile(out + "a.txt"), "alpha");
    EXPECT_EQ(readFile(out + "sub/b.txt"), std::string(10000, 'b'));
    EXPECT_EQ(readFile(out + "deep/er/c.bin"), std::string("\0\1\2", 3));
    EXPECT_EQ(log.count("filename : a.txt "), 1);
    EXPECT_EQ(log.count("filename : sub/b.txt "), 1);
}

TEST(Unzip, RefusesEntriesThatLeaveTheFolder) {
    LogCapture log;
    const std::string folder = makeTempFolder("escape");
    // Two levels down, so that "../up.txt" would land in a/ and "c/../../../sideways.txt" in
    // folder itself, both within reach of the listing below.
    const std::string out = folder + "a/b/";
    writeFileBytes(folder + "evil.zip", makeZip({{"../up.txt", "x"},
                                                 {"ok.txt", "fine"},
                                                 {"/tmp/orvanta-absolute-entry.txt", "x"},
                                                 {"c/../../../sideways.txt", "x"}}));
    EXPECT_FALSE(unzipArchive(folder + "evil.zip", out));
    EXPECT_EQ(listFiles(folder), (std::vector<std::string>{"a/b/ok.txt", "evil.zip"}));
    EXPECT_FALSE(fileExists("/tmp/orvanta-absolute-entry.txt"));
    // One refusal per bad entry; ok.txt between them is still unpacked although the call as a
    // whole returns false.
    EXPECT_EQ(log.count("refused"), 3);
}

TEST(Unzip, DamagedOrForeignArchivesFailWithoutLeavingHalfEntries) {
    const std::string good = makeZip({{"first.txt", "one"}, {"second.txt", std::string(5000, 's'), true}});
    std::string damaged = good;
    // The stored second entry's bytes follow the first entry; flipping one breaks its CRC.
    const size_t offset = damaged.find(std::string(100, 's'));
    ASSERT_NE(offset, std::string::npos);
    // The size stays the same, so first.txt still unpacks; only the checksum of second.txt fails,
    // and its partly written file must be gone.
    damaged[offset + 50] = 't';
    const struct {
        const char* label;
        std::string bytes;
        std::vector<std::string> left;
    } cases[] = {
        {"crc", damaged, {"first.txt"}},
        {"truncated", good.substr(0, good.size() / 2), {}},
        {"text", "this is not an archive", {}},
        {"empty", "", {}},
    };
    // A zip keeps its central directory at the end, so the truncated case yields no entry at all.
    // listFiles also returns an empty list for a missing folder, so out/ need not exist.
    for (const auto& c : cases) {
        const std::string folder = makeTempFolder(c.label);
        writeFileBytes(folder + "in.zip", c.bytes);
        EXPECT_FALSE(unzipArchive(folder + "in.zip", folder + "out/")) << c.label;
        EXPECT_EQ(listFiles(folder + "out/"), c.left) << c.label;
    }
    EXPECT_FALSE(unzipArchive("/nonexistent/orvanta/in.zip", makeTempFolder("missing") + "out/"));
}

TEST(Unzip, ClientUnzipDeletesTheArchiveOnlyAfterSuccess) {
    const std::string folder = makeTempFolder("client");
    writeFileBytes(folder + "good.zip", makeZip({{"g.txt", "g"}}));
    writeFileBytes(folder + "bad.zip", "garbage");
    auto* client = LxHttpClient::getInstance();
    EXPECT_TRUE(client->unzip(folder, "good.zip", folder + "out/"));
    EXPECT_FALSE(fileExists(folder + "good.zip"));
    EXPECT_EQ(readFile(folder + "out/g.txt"), "g");
    EXPECT_FALSE(client->unzip(folder, "bad.zip", folder + "out/"));
    EXPECT_TRUE(fileExists(folder + "bad.zip"));
    // An empty name makes the path the folder itself, and the other two name directories, so none
    // can be an archive.
    for (const char* name : {"", ".", ".."}) {
        EXPECT_FALSE(client->unzip(folder, name, folder + "out/")) << name;
    }
}

TEST(Unzip, ClientUnzipsAPackagedArchiveFromACopy) {
    const std::string folder = makeTempFolder("pkg") + "assets/";
    writeFileBytes(folder + "packaged.zip", makeZip({{"p.txt", "packaged"}}));
    // A folder apart from the source, so a copy left in it would show up as a second file.
    const std::string out = makeTempFolder("pkgout");
    EXPECT_TRUE(LxHttpClient::getInstance()->unzip(folder, "packaged.zip", out));
    EXPECT_EQ(listFiles(out), (std::vector<std::string>{"p.txt"}));  // the copy is gone again
    EXPECT_EQ(readFile(out + "p.txt"), "packaged");
}

}  // namespace
