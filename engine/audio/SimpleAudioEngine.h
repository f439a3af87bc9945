#pragma once

#include <memory>
#include <set>
#include <string>

namespace engine {

class AudioEngine;

// The game's sound calls. Names are found through FileUtils; a name that is not there is logged once
// and plays nothing. The backend is SDL_mixer unless one is set (tests set the recording backend).
class SimpleAudioEngine {
public:
    static SimpleAudioEngine* getInstance();
    static void end();

    void setBackend(std::unique_ptr<AudioEngine> backend);
    AudioEngine* getBackend();

    void preloadBackgroundMusic(const std::string& file);
    void playBackgroundMusic(const std::string& file, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying();
    float getBackgroundMusicVolume() const { return _musicVolume; }
    void setBackgroundMusicVolume(float volume);

    void preloadEffect(const std::string& file);
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void pauseEffect(unsigned soundId);
    void resumeEffect(unsigned soundId);
    void stopEffect(unsigned soundId);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void unloadEffect(const std::string& file);
    float getEffectsVolume() const { return _effectsVolume; }
    void setEffectsVolume(float volume);

private:
    SimpleAudioEngine() = default;
    // The full path of an existing file, or "" after logging the name the first time.
    std::string resolve(const std::string& file);

    std::unique_ptr<AudioEngine> _backend;
    std::set<std::string> _reportedMissing;
    float _musicVolume = 1.0f;
    float _effectsVolume = 1.0f;
};

}  // namespace engine
