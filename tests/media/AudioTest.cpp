/*
 * Checks the audio front end and the SDL mixer backend separately. The AudioTest fixture puts a
 * recording backend into the SimpleAudioEngine singleton, so its tests see which calls arrive and
 * with what arguments. The last test drives the SDL backend directly and checks the state it
 * reports. Both use short silent WAV files generated here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/audio/recording/RecordingAudioEngine.h"
#include "engine/audio/sdl/SdlAudioEngine.h"
#include "tests/media/MediaFixture.h"

using namespace engine;
using Kind = RecordingAudioEngine::Kind;

namespace {

// A short mono 16-bit WAV of silence.
std::string silentWav(int samples) {
    // Copies the integer's bytes as they lie in memory; WAV fields are little-endian, so the host
    // must be too.
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    std::string data(static_cast<size_t>(samples) * 2, '\0');
    // The RIFF size leaves out the first 8 of the 44 header bytes, hence 36 plus the data. For 441
    // samples the data is 882 bytes and the field 918. The 44100 bytes per second are 22050
    // samples of 2 bytes.
    return "RIFF" + u32(36 + static_cast<uint32_t>(data.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) +
           u32(22050) + u32(44100) + u16(2) + u16(16) + "data" + u32(static_cast<uint32_t>(data.size())) +
           data;
}

class AudioTest : public MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        auto backend = std::make_unique<RecordingAudioEngine>();
        // Taken before the move, which leaves backend empty; the fixture does not own the
        // recorder.
        _recorder = backend.get();
        SimpleAudioEngine::getInstance()->setBackend(std::move(backend));
        writeText("bgm.wav", silentWav(2205));
        writeText("click.wav", silentWav(441));
    }
    void TearDown() override {
        // Ends the engine before the base fixture is torn down, the reverse of SetUp.
        SimpleAudioEngine::end();
        MediaTest::TearDown();
    }
    RecordingAudioEngine* _recorder = nullptr;
};

TEST_F(AudioTest, RecorderSeesMusicPlayPauseResumeStopWithTheirArguments) {
    SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
    audio->playBackgroundMusic("bgm.wav", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic(true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();  // nothing left to resume after the data went
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    // The whole list is compared, so the last resume must reach the backend even with no music
    // left, and the isBackgroundMusicPlaying queries must leave no entry.
    std::vector<Kind> expected = {Kind::kPlayMusic, Kind::kPauseMusic, Kind::kResumeMusic, Kind::kStopMusic,
                                  Kind::kResumeMusic};
    EXPECT_EQ(_recorder->kinds(), expected);
    EXPECT_EQ(_recorder->calls()[0].path, path("bgm.wav"));
    EXPECT_TRUE(_recorder->calls()[0].flag);
    EXPECT_TRUE(_recorder->calls()[3].flag);
}

TEST_F(AudioTest, EffectsGetDistinctIdsAndCarryPitchPanGain) {
    SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
    // Pitch, pan and gain all differ, so swapped arguments would show.
    unsigned first = audio->playEffect("click.wav", false, 1.5f, -0.5f, 0.25f);
    unsigned second = audio->playEffect("click.wav");
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    audio->stopAllEffects();

    const RecordingAudioEngine::Call& call = _recorder->calls()[0];
    EXPECT_EQ(call.kind, Kind::kPlayEffect);
    EXPECT_FLOAT_EQ(call.pitch, 1.5f);
    EXPECT_FLOAT_EQ(call.pan, -0.5f);
    EXPECT_FLOAT_EQ(call.gain, 0.25f);
    EXPECT_FALSE(call.flag);
    EXPECT_EQ(_recorder->count(Kind::kStopAllEffects), 1);
}

TEST_F(AudioTest, MissingSoundIsLoggedOnceAndPlaysNothing) {
    SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
    // Nine calls through three methods must log a single line, so a missing file is remembered
    // across methods.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(audio->playEffect("nowhere.wav"), 0u);
        audio->playBackgroundMusic("nowhere.wav", true);
        audio->preloadEffect("nowhere.wav");
    }
    audio->playBackgroundMusic("absent.mp3");
    EXPECT_EQ(countLogLines("nowhere.wav"), 1);
    EXPECT_EQ(countLogLines("absent.mp3"), 1);
    // Even the preload must stop before the backend when the file is missing.
    EXPECT_TRUE(_recorder->calls().empty());
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

// The real mixer on SDL's dummy audio driver: state follows the calls and bad files fail quietly.
TEST_F(MediaTest, SdlMixerBackendPlaysPausesAndStops) {
    writeText("bgm.wav", silentWav(22050));
    writeText("click.wav", silentWav(441));
    writeText("broken.wav", "RIFF nonsense");
    std::unique_ptr<AudioEngine> mixer = createSdlAudioEngine();

    mixer->playBackgroundMusic(path("bgm.wav"), true);
    // Without a device the state checks below would mean nothing, so stop here.
    ASSERT_EQ(countLogLines("no audio device"), 0);
    EXPECT_TRUE(mixer->isBackgroundMusicPlaying());
    mixer->pauseBackgroundMusic();
    EXPECT_FALSE(mixer->isBackgroundMusicPlaying());
    mixer->resumeBackgroundMusic();
    EXPECT_TRUE(mixer->isBackgroundMusicPlaying());
    mixer->stopBackgroundMusic(true);
    EXPECT_FALSE(mixer->isBackgroundMusicPlaying());

    // click.wav lasts 441 / 22050 = 0.02 seconds; looping keeps it going until stopEffect.
    unsigned id = mixer->playEffect(path("click.wav"), true, 1.0f, 0.5f, 0.5f);
    EXPECT_NE(id, 0u);
    mixer->stopEffect(id);
    EXPECT_EQ(mixer->playEffect(path("broken.wav"), false, 1, 0, 1), 0u);
    EXPECT_EQ(mixer->playEffect(path("broken.wav"), false, 1, 0, 1), 0u);
    EXPECT_EQ(countLogLines("broken.wav"), 1);
}

}  // namespace
