#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

namespace engine {

// Plays nothing and remembers every call with its arguments; music counts as playing between a play
// (or resume) and a pause or stop, so the game's logic can be checked without sound hardware.
class RecordingAudioEngine : public AudioEngine {
public:
    enum class Kind {
        kPreloadMusic,
        kPlayMusic,
        kStopMusic,
        kPauseMusic,
        kResumeMusic,
        kRewindMusic,
        kMusicVolume,
        kPreloadEffect,
        kPlayEffect,
        kPauseEffect,
        kResumeEffect,
        kStopEffect,
        kPauseAllEffects,
        kResumeAllEffects,
        kStopAllEffects,
        kUnloadEffect,
        kEffectsVolume,
    };
    struct Call {
        Kind kind;
        std::string path;
        bool flag = false;  // loop, or releaseData for a stop
        float pitch = 1, pan = 0, gain = 1, volume = 1;
        unsigned id = 0;  // the effect asked about, or the one handed out by a play
    };
    static const char* kindName(Kind kind);

    const std::vector<Call>& calls() const { return _calls; }
    // The kinds in call order, for compact assertions.
    std::vector<Kind> kinds() const;
    int count(Kind kind) const;
    const Call* last(Kind kind) const;
    void clear() { _calls.clear(); }
    const std::string& currentMusic() const { return _music; }

    bool preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void rewindBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override { return _musicPlaying; }
    void setBackgroundMusicVolume(float volume) override;

    bool preloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void pauseEffect(unsigned id) override;
    void resumeEffect(unsigned id) override;
    void stopEffect(unsigned id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void unloadEffect(const std::string& path) override;
    void setEffectsVolume(float volume) override;

private:
    Call& record(Kind kind);

    std::vector<Call> _calls;
    std::string _music;
    bool _musicPlaying = false;
    unsigned _nextEffectId = 1;
};

}  // namespace engine
