/*
 * Passes the game's sound calls on to one replaceable backend. Calls that name a file turn the
 * name into a full path first and stop there when it is not found. The two overall volumes are
 * kept here as well, so they can be read back and handed to a backend set later. The backend is
 * created on the first call that needs it, so a test has to set its own before that to keep the
 * SDL one from being made.
 */
#include "engine/audio/SimpleAudioEngine.h"

#include <algorithm>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/sdl/SdlAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {
SimpleAudioEngine* s_instance = nullptr;

float clampUnit(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}
}  // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    if (!s_instance) s_instance = new SimpleAudioEngine();
    return s_instance;
}

// Also drops the backend, the volumes and the list of reported names; the next getInstance starts
// again with full volumes.
void SimpleAudioEngine::end() {
    delete s_instance;
    s_instance = nullptr;
}

// The previous backend is destroyed by the assignment. A null backend is allowed: the next
// getBackend then creates the SDL one.
void SimpleAudioEngine::setBackend(std::unique_ptr<AudioEngine> backend) {
    _backend = std::move(backend);
    if (!_backend) return;
    // Volumes still at 1 are not sent, so with untouched volumes a recording backend starts with
    // an empty call list.
    if (_musicVolume != 1.0f) _backend->setBackgroundMusicVolume(_musicVolume);
    if (_effectsVolume != 1.0f) _backend->setEffectsVolume(_effectsVolume);
}

AudioEngine* SimpleAudioEngine::getBackend() {
    if (!_backend) setBackend(createSdlAudioEngine());
    return _backend.get();
}

std::string SimpleAudioEngine::resolve(const std::string& file) {
    // An empty name skips the lookup and counts as missing. Names already reported are still
    // looked up again, so a file that turns up later is played.
    std::string full = file.empty() ? std::string() : FileUtils::getInstance()->fullPathForFilename(file);
    if (full.empty() && _reportedMissing.insert(file).second)
        log("SimpleAudioEngine: sound not found: %s", file.c_str());
    return full;
}

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& file) {
    std::string full = resolve(file);
    if (!full.empty()) getBackend()->preloadBackgroundMusic(full);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    std::string full = resolve(file);
    if (!full.empty()) getBackend()->playBackgroundMusic(full, loop);
}

void SimpleAudioEngine::stopBackgroundMusic(bool releaseData) {
    getBackend()->stopBackgroundMusic(releaseData);
}
void SimpleAudioEngine::pauseBackgroundMusic() {
    getBackend()->pauseBackgroundMusic();
}
void SimpleAudioEngine::resumeBackgroundMusic() {
    getBackend()->resumeBackgroundMusic();
}
void SimpleAudioEngine::rewindBackgroundMusic() {
    getBackend()->rewindBackgroundMusic();
}
bool SimpleAudioEngine::isBackgroundMusicPlaying() {
    return getBackend()->isBackgroundMusicPlaying();
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    // The clamped value is stored, so the getter returns what the backend was given: 1.5 becomes 1
    // and -0.2 becomes 0.
    _musicVolume = clampUnit(volume);
    getBackend()->setBackgroundMusicVolume(_musicVolume);
}

void SimpleAudioEngine::preloadEffect(const std::string& file) {
    std::string full = resolve(file);
    if (!full.empty()) getBackend()->preloadEffect(full);
}

unsigned SimpleAudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                       float gain) {
    std::string full = resolve(file);
    if (full.empty()) return 0;
    return getBackend()->playEffect(full, loop, pitch, std::clamp(pan, -1.0f, 1.0f), clampUnit(gain));
}

// Ids belong to the backend that handed them out, so one kept from before setBackend must not be
// used with the new backend.
void SimpleAudioEngine::pauseEffect(unsigned soundId) {
    getBackend()->pauseEffect(soundId);
}
void SimpleAudioEngine::resumeEffect(unsigned soundId) {
    getBackend()->resumeEffect(soundId);
}
void SimpleAudioEngine::stopEffect(unsigned soundId) {
    getBackend()->stopEffect(soundId);
}
void SimpleAudioEngine::pauseAllEffects() {
    getBackend()->pauseAllEffects();
}
void SimpleAudioEngine::resumeAllEffects() {
    getBackend()->resumeAllEffects();
}
void SimpleAudioEngine::stopAllEffects() {
    getBackend()->stopAllEffects();
}

void SimpleAudioEngine::unloadEffect(const std::string& file) {
    // Looked up without resolve, so unloading a missing file logs nothing and does not use up the
    // one report that a later play would make.
    std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    if (!full.empty()) getBackend()->unloadEffect(full);
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
    _effectsVolume = clampUnit(volume);
    getBackend()->setEffectsVolume(_effectsVolume);
}

}  // namespace engine
