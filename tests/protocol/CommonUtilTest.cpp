// Text helpers, version comparison, screen scaling, payload wrapping and the audio switches.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Classes/CommonUtil.h"
#include "Classes/StaticVars.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/audio/recording/RecordingAudioEngine.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "libs/LxLib/crypto/EncryptUtil.h"
#include "tests/support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// The lengths crowd around 3000 because the terminator counts too: 2999 characters fill 3000 bytes
// exactly, and 3000 characters need one byte more. An off-by-one would cut the last character
// there, while 100000 needs far more room.
TEST(Stringf, growsTheBufferOnlyWhenTheTextDoesNotFit) {
    for (size_t length : {0u, 1u, 2998u, 2999u, 3000u, 3001u, 6000u, 100000u}) {
        std::string expected(length, 'x');
        EXPECT_EQ(stringf("%s", expected.c_str()), expected) << length;
    }
    // 2.25 is exact in binary, so one decimal is a tie that rounds to the even digit, 2.2; the
    // width of 5 then pads it to 002.2.
    EXPECT_EQ(stringf("%d::%s::%05.1f", -3, "a b", 2.25), "-3::a b::002.2");
    EXPECT_EQ(stringf("%s", ""), "");
    // The smallest int is written as a subtraction because 2147483648 on its own does not fit an
    // int.
    EXPECT_EQ(itoa(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(itoa(0), "0");
}

// The printf family returns a negative number for text it can't encode. Taken for "buffer too
// small", that result would lead to growing and retrying without end, so it has to end in an empty
// string.
TEST(Stringf, aFormattingErrorGivesAnEmptyTextInsteadOfGrowingForever) {
    const wchar_t unencodable[] = {0xD800, 0};  // not representable in the C locale
    EXPECT_EQ(stringf("%ls", unencodable), "");
}

// The sign must not count as a digit: -123 gets no comma, while -1234 becomes -1,234. 100000
// covers a first group that is already full and must not get a comma in front.
TEST(ToScoreString, groupsDigitsInThreesFromTheRight) {
    struct Case {
        long value;
        const char* text;
    };
    const Case cases[] = {{0, "0"},
                          {7, "7"},
                          {999, "999"},
                          {1000, "1,000"},
                          {12345, "12,345"},
                          {100000, "100,000"},
                          {1234567, "1,234,567"},
                          {2147483647, "2,147,483,647"},
                          {9000000000L, "9,000,000,000"},
                          {-1234, "-1,234"},
                          {-123, "-123"}};
    for (const Case& c : cases) EXPECT_EQ(toScoreString(c.value), c.text) << c.value;
}

TEST(ReplaceString, replacesEveryOccurrenceLeftToRight) {
    struct Case {
        std::string text, from, to, expected;
    };
    // In "aabb" the match at index 1 leaves "aab"; the new "a" and the old "b" form "ab" again,
    // and replacing that gives "aa". In "aa" with "a" to "aa" each original letter is replaced
    // once, giving four letters and not an endless loop. An empty search text matches everywhere,
    // so it must leave the text alone.
    const Case cases[] = {
        {"a&b&&c", "&", ";amp;", "a;amp;b;amp;;amp;c"},
        {"1,234,567", ",", "", "1234567"},
        {"line\\nnext\\n", "\\n", "\n", "line\nnext\n"},
        {"aaa", "aa", "b", "ba"},
        {"none", "x", "y", "none"},
        {"", "x", "y", ""},
        {"abc", "", "y", "abc"},
        {"aa", "a", "aa", "aaaa"},  // the replacement is not searched again
        {"aabb", "ab", "a", "aa"},  // the replacement joined with what follows is searched again
    };
    for (const Case& c : cases) {
        // `replaceString` edits its argument in place, so it gets a copy and the case stays intact
        // for the failure message.
        std::string text = c.text;
        replaceString(text, c.from, c.to);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.from;
    }
}

// A text with n separators gives n + 1 pieces, empty ones included: ".." gives three and an empty
// text gives one. Callers can therefore read the first piece without checking for an empty list.
TEST(Split, alwaysPushesTheRemainder) {
    struct Case {
        std::string text;
        char separator;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"a.b", '.', {"a", "b"}},
        {"a.", '.', {"a", ""}},
        {"", '.', {""}},
        {"abc", '.', {"abc"}},
        {".a", '.', {"", "a"}},
        {"..", '.', {"", "", ""}},
        {"1::2", ':', {"1", "", "2"}},
        {"1.2.3.4", '.', {"1", "2", "3", "4"}},
    };
    for (const Case& c : cases) EXPECT_EQ(split(c.text, c.separator), c.pieces) << c.text;
}

// True only when the server version is strictly higher. Pieces compare as numbers, so 1.10.0 beats
// 1.9.0. Missing pieces and pieces without leading digits count as 0, and a fourth piece is
// ignored. "1a.2b.3c" reads as 1.2.3, which is above 1.2.2.
TEST(IsNewestVersion, comparesThreeNumericPieces) {
    struct Case {
        const char* server;
        const char* installed;
        bool newer;
    };
    const Case cases[] = {
        {"1.2.0", "1.1.9", true},    {"1.2", "1.2.0", false},     {"2", "1.9.9", true},
        {"1.0.0", "1.0.0", false},   {"1.0.0", "1.0.1", false},   {"1.10.0", "1.9.0", true},
        {"1.0.0.9", "1.0.0", false}, {"1.0.1", "1.0.0.9", true},  {"", "0.0.0", false},
        {"x.y.z", "0.0.0", false},   {"1a.2b.3c", "1.2.2", true}, {"0.0.1", "", true},
        {"-1.0.0", "0.0.0", false},  {" 2.0", "1.9", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isNewestVersion(c.server, c.installed), c.newer) << c.server << " vs " << c.installed;
}

TEST(Mkdir, createsOneFolderAndReportsTheSystemResult) {
    // The folder must start out empty, or the first `_mkdir` would find "images" there already and
    // fail.
    fs::path root = freshScratchFolder("protocol-mkdir");
    std::string folder = (root / "images").string();
    EXPECT_EQ(_mkdir(folder.c_str()), 0);
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(_mkdir(folder.c_str()), -1);  // already there
    // Read straight after the failing call, since a later library call may overwrite errno.
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(_mkdir((root / "a" / "b").string().c_str()), -1);  // one level only
}

TEST(ScreenSize, widensTheDesignCanvasToTheWindowShape) {
    struct Case {
        float w, h;
        float designW, designH, scale;
    };
    // The base canvas is 640x960, turned to 960x640 for landscape, and only one side grows.
    // 1080x1920 is taller than 1.5 to 1, so the width stays 640, the scale is 1080 / 640 = 1.6875
    // and the height becomes 1920 / 1.6875 = 1137.78. 768x1024 is less tall, so the height stays
    // 960, the scale is 1024 / 960 and the width becomes 720.
    const Case cases[] = {
        {1080, 1920, 640, 1137.7778f, 1.6875f},  // tall phone
        {768, 1024, 720, 960, 1.0666667f},       // tablet portrait
        {640, 960, 640, 960, 1.0f},              // exactly 1.5
        {1920, 1080, 1137.7778f, 640, 1.6875f},  // landscape
        {1024, 768, 960, 720, 1.0666667f},
        {960, 640, 960, 640, 1.0f},
        {800, 800, 960, 960, 0.8333333f},  // square counts as landscape
    };
    for (const Case& c : cases) {
        CommonUtil util;
        util.setScreenSize(engine::Size(c.w, c.h));
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        EXPECT_NEAR(util.designSize.width, c.designW, 0.01f);
        EXPECT_NEAR(util.designSize.height, c.designH, 0.01f);
        EXPECT_NEAR(util.scale, c.scale, 1e-5f);
        EXPECT_FLOAT_EQ(util.contentScale, 1.0f);
        EXPECT_EQ(util.winSize.width, c.w);
        EXPECT_EQ(util.winSize.height, c.h);
    }
    // Without an argument `setScreenSize` takes the window size from the Director. That object is
    // shared by the whole process, so its old size is put back before the checks.
    engine::Size saved = engine::Director::getInstance()->getWinSize();
    engine::Director::getInstance()->setWinSize(engine::Size(1080, 1920));
    CommonUtil fromDirector;
    fromDirector.setScreenSize();
    engine::Director::getInstance()->setWinSize(saved);
    EXPECT_NEAR(fromDirector.designSize.height, 1137.7778f, 0.01f);
    EXPECT_FLOAT_EQ(fromDirector.scale, 1.6875f);

    CommonUtil noWindow;
    // A window of no size has no shape to divide by; the result must be the plain 640 wide canvas
    // at scale 1, not infinity or NaN.
    noWindow.setScreenSize(engine::Size(0, 0));
    EXPECT_EQ(noWindow.designSize.width, 640);
    EXPECT_EQ(noWindow.scale, 1.0f);
}

// Expected texts from `openssl enc -aes-128-cbc -nopad -K <key hex> -iv <chain block hex>` over the
// zero-padded Base64 of each payload.
TEST(EncryptParams, equalsOpensslOverTheZeroPaddedBase64) {
    struct Case {
        const char* payload;
        const char* hex;
    };
    // "123" is 4 Base64 characters, padded to one 16-byte block, hence 32 hex digits. The second
    // payload has 34 characters and so 48 in Base64, which already fills three blocks, yet its 128
    // digits make four: a full last block is followed by a whole block of zeros.
    const Case cases[] = {
        {"123", "6274DECFC0D221D8FDA3E2612CC52E53"},
        {"123::45::0::7::2026-01-01 10:00:00",
         "073F577CB3BDFAF3517E286C3C1E8ACF3BAD3B6693540BD2825BA78D97F42F46441D22E0C97CC80477C56A584788BD9AD1A"
         "59FE50"
         "07BCEBA96C9BD1E56FD99A2"},
    };
    CommonUtil util;
    for (const Case& c : cases) {
        EXPECT_EQ(util.encryptParams(c.payload), c.hex) << c.payload;
        // Decrypts the expected text, not the one just produced, so an error made alike in both
        // directions can't cancel itself out.
        EXPECT_EQ(EncryptUtil::base64_decode(EncryptUtil::Decrypt(c.hex)), c.payload);
    }
}

// Swaps the real sound output for a recorder, so the tests check which calls CommonUtil passes on
// and which it holds back. The switches and the current track live in StaticVars, outside the
// fixture, and are reset on both sides of a test so that a switch turned off in one does not
// silence the next.
class Audio : public ::testing::Test {
protected:
    void SetUp() override {
        StaticVars::reset();
        folder = freshScratchFolder("protocol-audio");
        fs::create_directories(folder / "sound");
        // The files only need to exist under these names; their content is a single letter, so no
        // test may depend on decoding it.
        for (const char* name : {"sound/lobby_bgm.mp3", "sound/battle_bgm.mp3", "sound/click.wav"})
            engine::FileUtils::getInstance()->writeStringToFile("x", (folder / name).string());
        engine::FileUtils::getInstance()->addSearchPath(folder.string() + "/", true);
        auto backend = std::make_unique<engine::RecordingAudioEngine>();
        // Take the raw pointer before the move, as `backend` is null afterwards. The engine then
        // owns the recorder and `audio` only observes it. A new recorder for each test also means
        // that counts start at zero.
        audio = backend.get();
        engine::SimpleAudioEngine::getInstance()->setBackend(std::move(backend));
    }
    void TearDown() override { StaticVars::reset(); }

    using Kind = engine::RecordingAudioEngine::Kind;
    fs::path folder;
    engine::RecordingAudioEngine* audio = nullptr;
    CommonUtil util;
};

// The name in `s_soundFile` decides: a request for the track already stored there is dropped,
// another name starts playback and replaces it.
TEST_F(Audio, theSameTrackTwiceIsNotRestarted) {
    util.playBackgroundMusic("sound/lobby_bgm.mp3");
    util.playBackgroundMusic("sound/lobby_bgm.mp3");
    EXPECT_EQ(audio->count(Kind::kPlayMusic), 1);
    ASSERT_TRUE(audio->last(Kind::kPlayMusic));
    EXPECT_TRUE(audio->last(Kind::kPlayMusic)->flag);  // looping
    EXPECT_EQ(StaticVars::s_soundFile, "sound/lobby_bgm.mp3");
    EXPECT_TRUE(StaticVars::s_isPlayingSound);
    util.playBackgroundMusic("sound/battle_bgm.mp3");
    EXPECT_EQ(audio->count(Kind::kPlayMusic), 2);
    EXPECT_EQ(StaticVars::s_soundFile, "sound/battle_bgm.mp3");
}

TEST_F(Audio, stoppingClearsTheTrackWithoutReleasingItsData) {
    util.playBackgroundMusic("sound/lobby_bgm.mp3");
    util.stopBackgroundMusic();
    ASSERT_TRUE(audio->last(Kind::kStopMusic));
    EXPECT_FALSE(audio->last(Kind::kStopMusic)->flag);
    // Clearing the name is what lets the same track start again below; if it stayed, the next
    // request would be taken for a repeat and dropped.
    EXPECT_EQ(StaticVars::s_soundFile, "");
    EXPECT_FALSE(StaticVars::s_isPlayingSound);
    util.playBackgroundMusic("sound/lobby_bgm.mp3");  // starts again after a stop
    EXPECT_EQ(audio->count(Kind::kPlayMusic), 2);
}

// While the switch is off, the stop does not clear the name and the request for battle_bgm does
// not replace it. The stored track is therefore still lobby_bgm when sound returns, and asking for
// it again counts as a repeat.
TEST_F(Audio, withSoundOffNothingReachesTheMusicAndTheTrackNameStays) {
    util.playBackgroundMusic("sound/lobby_bgm.mp3");
    StaticVars::s_isSoundOn = false;
    util.stopBackgroundMusic();
    util.playBackgroundMusic("sound/battle_bgm.mp3");
    util.pauseBackgroundMusic();
    util.resumeBackgroundMusic();
    EXPECT_EQ(audio->kinds(), std::vector<Kind>{Kind::kPlayMusic});
    EXPECT_EQ(StaticVars::s_soundFile, "sound/lobby_bgm.mp3");
    StaticVars::s_isSoundOn = true;
    util.playBackgroundMusic("sound/lobby_bgm.mp3");  // same name: not restarted
    EXPECT_EQ(audio->count(Kind::kPlayMusic), 1);
}

// Both calls are passed on even though no track was started; with the switch on, nothing else
// holds them back.
TEST_F(Audio, pauseAndResumeFollowTheSoundSwitch) {
    util.pauseBackgroundMusic();
    util.resumeBackgroundMusic();
    EXPECT_EQ(audio->kinds(), (std::vector<Kind>{Kind::kPauseMusic, Kind::kResumeMusic}));
}

TEST_F(Audio, effectsPlayOnceAtUnitPitchAndGainUnlessSwitchedOff) {
    unsigned id = util.playEffect("sound/click.wav");
    const auto* call = audio->last(Kind::kPlayEffect);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->id, id);
    // 0xFFFFFFFF is the id `playEffect` returns when nothing was played, as the switched-off call
    // below shows, so a real effect must never get it.
    EXPECT_NE(id, 0xFFFFFFFFu);
    EXPECT_FALSE(call->flag);
    EXPECT_FLOAT_EQ(call->pitch, 1.0f);
    EXPECT_FLOAT_EQ(call->pan, 0.0f);
    EXPECT_FLOAT_EQ(call->gain, 1.0f);
    StaticVars::s_isEffectOn = false;
    EXPECT_EQ(util.playEffect("sound/click.wav"), 0xFFFFFFFFu);
    EXPECT_EQ(audio->count(Kind::kPlayEffect), 1);
    util.stopAllEffects();  // passed on whatever the switch
    EXPECT_EQ(audio->count(Kind::kStopAllEffects), 1);
}

}  // namespace
