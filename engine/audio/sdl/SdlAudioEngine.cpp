/*
 * Plays music and effects through SDL_mixer. The audio device is opened by the first load, from
 * music or chunk, and calls that arrive before that or after a failed opening do nothing. Loaded
 * files are cached by path and owned here until they are released or the engine is destroyed. Each
 * played effect gets an id, and _playing maps it to its channel and chunk, which is how later
 * calls on that id find the sound.
 */
#include "engine/audio/sdl/SdlAudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// The number of effects that can sound at once; music does not use these channels. With all 16
// busy, a further playEffect returns 0.
constexpr int kMixChannels = 16;

class SdlAudioEngine : public AudioEngine {
public:
    ~SdlAudioEngine() override { shutDown(); }

    bool preloadBackgroundMusic(const std::string& path) override { return music(path) != nullptr; }

    void playBackgroundMusic(const std::string& path, bool loop) override {
        Mix_Music* track = music(path);
        // When the file cannot be loaded, the music playing before goes on and stays the current
        // one.
        if (!track) return;
        _currentMusic = path;
        // For music the count is the number of times to play, so 1 is once through. For effects it
        // is the number of extra repeats, so once is 0 there. -1 repeats forever in both.
        if (Mix_PlayMusic(track, loop ? -1 : 1) != 0) log("SdlAudioEngine: cannot play %s", path.c_str());
    }

    void stopBackgroundMusic(bool releaseData) override {
        if (!_open) return;
        Mix_HaltMusic();
        // Only the current track is freed; others played or preloaded stay cached. After a stop
        // that keeps the data the name is kept too, so a later stop with releaseData can still
        // free the track.
        if (!releaseData || _currentMusic.empty()) return;
        auto it = _music.find(_currentMusic);
        if (it != _music.end()) {
            Mix_FreeMusic(it->second);
            _music.erase(it);
        }
        _currentMusic.clear();
    }

    void pauseBackgroundMusic() override {
        if (_open) Mix_PauseMusic();
    }
    void resumeBackgroundMusic() override {
        if (_open) Mix_ResumeMusic();
    }
    void rewindBackgroundMusic() override {
        if (_open) Mix_RewindMusic();
    }
    bool isBackgroundMusicPlaying() const override {
        // Mix_PlayingMusic also reports paused music as playing, hence the second check.
        return _open && Mix_PlayingMusic() && !Mix_PausedMusic();
    }

    void setBackgroundMusicVolume(float volume) override {
        if (_open) Mix_VolumeMusic(toMixVolume(volume));
    }

    bool preloadEffect(const std::string& path) override { return chunk(path) != nullptr; }

    unsigned playEffect(const std::string& path, bool loop, float /*pitch*/, float pan, float gain) override {
        // SDL_mixer has no pitch control; effects play at their own pitch.
        Mix_Chunk* sound = chunk(path);
        if (!sound) return 0;
        int channel = Mix_PlayChannel(-1, sound, loop ? -1 : 0);
        if (channel < 0) return 0;
        // A channel keeps its volume from the sound before, so it is set for each play. Gain 0.5
        // at effects volume 0.5 gives 0.25 * 128 = 32.
        Mix_Volume(channel, toMixVolume(gain * _effectsVolume));
        // Maps pan from -1..1 to a right share of 0..1. Pan 0 gives 127 on both sides, pan 1 gives
        // 0 left and 254 right; the even 254 lets the centre split exactly.
        float right = (pan + 1.0f) / 2.0f;
        Mix_SetPanning(channel, static_cast<Uint8>(std::lround((1.0f - right) * 254)),
                       static_cast<Uint8>(std::lround(right * 254)));
        unsigned id = _nextId++;
        _playing[id] = {channel, sound};
        return id;
    }

    void pauseEffect(unsigned id) override {
        if (int channel = channelOf(id); channel >= 0) Mix_Pause(channel);
    }
    void resumeEffect(unsigned id) override {
        if (int channel = channelOf(id); channel >= 0) Mix_Resume(channel);
    }
    void stopEffect(unsigned id) override {
        if (int channel = channelOf(id); channel >= 0) Mix_HaltChannel(channel);
        // channelOf may have dropped the entry already; erasing an id that is not there does
        // nothing.
        _playing.erase(id);
    }
    void pauseAllEffects() override {
        if (_open) Mix_Pause(-1);
    }
    void resumeAllEffects() override {
        if (_open) Mix_Resume(-1);
    }
    void stopAllEffects() override {
        if (_open) Mix_HaltChannel(-1);
        _playing.clear();
    }

    void unloadEffect(const std::string& path) override {
        auto it = _chunks.find(path);
        if (it == _chunks.end()) return;
        // Ids that refer to this chunk must go before it is freed, or _playing would keep pointers
        // to released memory. erase returns the next entry, so the loop steps forward only when it
        // keeps one.
        for (auto playing = _playing.begin(); playing != _playing.end();) {
            if (playing->second.sound == it->second) {
                Mix_HaltChannel(playing->second.channel);
                playing = _playing.erase(playing);
            } else {
                ++playing;
            }
        }
        Mix_FreeChunk(it->second);
        _chunks.erase(it);
    }

    void setEffectsVolume(float volume) override { _effectsVolume = volume; }

private:
    struct Playing {
        int channel;
        Mix_Chunk* sound;
    };

    static int toMixVolume(float volume) { return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)); }

    // Each load comes through here, so the device is opened once and a failure is logged once and
    // not tried again. The buffer of 1024 frames at 44100 Hz holds about 23 ms of sound.
    bool open() {
        if (_open) return true;
        if (_failed) return false;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
            Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            log("SdlAudioEngine: no audio device (%s); sound is off", Mix_GetError());
            _failed = true;
            return false;
        }
        Mix_AllocateChannels(kMixChannels);
        _open = true;
        return true;
    }

    // Playback is halted before the data it reads is freed, and the data is freed before the mixer
    // closes. Without an open device there is nothing to undo, since loading needs one.
    void shutDown() {
        if (!_open) return;
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& entry : _chunks) Mix_FreeChunk(entry.second);
        for (auto& entry : _music) Mix_FreeMusic(entry.second);
        _chunks.clear();
        _music.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _open = false;
    }

    // The channel still playing this effect, or -1 once it finished and the channel went to another sound.
    int channelOf(unsigned id) {
        auto it = _playing.find(id);
        if (!_open || it == _playing.end()) return -1;
        // Nothing removes an entry when its sound ends by itself. It is dropped here, once its
        // channel is seen to hold a different chunk.
        if (Mix_GetChunk(it->second.channel) != it->second.sound) {
            _playing.erase(it);
            return -1;
        }
        return it->second.channel;
    }

    void reportOnce(const std::string& path) {
        if (_reported.insert(path).second)
            log("SdlAudioEngine: cannot load %s (%s)", path.c_str(), Mix_GetError());
    }

    Mix_Music* music(const std::string& path) {
        if (!open()) return nullptr;
        if (auto it = _music.find(path); it != _music.end()) return it->second;
        Mix_Music* loaded = Mix_LoadMUS(path.c_str());
        // A failed load is not cached, so each later request tries the file again, while
        // reportOnce logs the path only the first time.
        if (!loaded) {
            reportOnce(path);
            return nullptr;
        }
        _music[path] = loaded;
        return loaded;
    }

    Mix_Chunk* chunk(const std::string& path) {
        if (!open()) return nullptr;
        if (auto it = _chunks.find(path); it != _chunks.end()) return it->second;
        Mix_Chunk* loaded = Mix_LoadWAV(path.c_str());
        if (!loaded) {
            reportOnce(path);
            return nullptr;
        }
        _chunks[path] = loaded;
        return loaded;
    }

    bool _open = false;
    bool _failed = false;
    float _effectsVolume = 1.0f;
    std::string _currentMusic;
    std::map<std::string, Mix_Music*> _music;
    std::map<std::string, Mix_Chunk*> _chunks;
    std::map<unsigned, Playing> _playing;
    std::set<std::string> _reported;
    unsigned _nextId = 1;
};

}  // namespace

// Making the engine does not touch the audio device, so this succeeds on a machine without sound
// too.
std::unique_ptr<AudioEngine> createSdlAudioEngine() {
    return std::make_unique<SdlAudioEngine>();
}

}  // namespace engine
