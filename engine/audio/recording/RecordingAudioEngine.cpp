/*
 * Stands in for a sound device by appending one Call per command to a list that can be queried
 * afterwards. Each override goes through record and then fills in the fields its command uses; the
 * others keep their defaults. Beside the list it tracks the current music and whether that counts
 * as playing, and it numbers the effects. Asking whether music plays is not recorded.
 */
#include "engine/audio/recording/RecordingAudioEngine.h"

namespace engine {

namespace {
// Indexed by the value of Kind, so the names must stand in the order of the enum.
constexpr const char* kKindNames[] = {
    "preloadMusic",    "playMusic",        "stopMusic",      "pauseMusic",   "resumeMusic",   "rewindMusic",
    "musicVolume",     "preloadEffect",    "playEffect",     "pauseEffect",  "resumeEffect",  "stopEffect",
    "pauseAllEffects", "resumeAllEffects", "stopAllEffects", "unloadEffect", "effectsVolume",
};
// The array takes its size from the names, so a missing one fails here: kEffectsVolume is 16 and
// 17 names are needed. Two swapped names would still pass.
static_assert(std::size(kKindNames) == static_cast<size_t>(RecordingAudioEngine::Kind::kEffectsVolume) + 1);
}  // namespace

const char* RecordingAudioEngine::kindName(Kind kind) {
    return kKindNames[static_cast<size_t>(kind)];
}

std::vector<RecordingAudioEngine::Kind> RecordingAudioEngine::kinds() const {
    std::vector<Kind> result;
    for (const Call& call : _calls) result.push_back(call.kind);
    return result;
}

int RecordingAudioEngine::count(Kind kind) const {
    int n = 0;
    for (const Call& call : _calls) n += call.kind == kind ? 1 : 0;
    return n;
}

// Searches from the newest call back. The pointer leads into _calls, so it holds only until the
// next recorded call or clear; nullptr means no such call.
const RecordingAudioEngine::Call* RecordingAudioEngine::last(Kind kind) const {
    for (auto it = _calls.rbegin(); it != _calls.rend(); ++it)
        if (it->kind == kind) return &*it;
    return nullptr;
}

// The reference is good only until the next record, which may move the vector's storage. Callers
// fill in the call at once.
RecordingAudioEngine::Call& RecordingAudioEngine::record(Kind kind) {
    _calls.push_back(Call{kind, {}});
    return _calls.back();
}

bool RecordingAudioEngine::preloadBackgroundMusic(const std::string& path) {
    record(Kind::kPreloadMusic).path = path;
    return true;
}

void RecordingAudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    Call& call = record(Kind::kPlayMusic);
    call.path = path;
    call.flag = loop;
    _music = path;
    _musicPlaying = true;
}

void RecordingAudioEngine::stopBackgroundMusic(bool releaseData) {
    record(Kind::kStopMusic).flag = releaseData;
    _musicPlaying = false;
    // Without releaseData the track stays remembered, and a later resume counts it as playing
    // again. Once cleared, resume has nothing to play.
    if (releaseData) _music.clear();
}

void RecordingAudioEngine::pauseBackgroundMusic() {
    record(Kind::kPauseMusic);
    _musicPlaying = false;
}

void RecordingAudioEngine::resumeBackgroundMusic() {
    record(Kind::kResumeMusic);
    _musicPlaying = !_music.empty();
}

void RecordingAudioEngine::rewindBackgroundMusic() {
    record(Kind::kRewindMusic);
}
void RecordingAudioEngine::setBackgroundMusicVolume(float volume) {
    record(Kind::kMusicVolume).volume = volume;
}

bool RecordingAudioEngine::preloadEffect(const std::string& path) {
    record(Kind::kPreloadEffect).path = path;
    return true;
}

unsigned RecordingAudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                          float gain) {
    Call& call = record(Kind::kPlayEffect);
    call.path = path;
    call.flag = loop;
    call.pitch = pitch;
    call.pan = pan;
    call.gain = gain;
    // Counting starts at 1 because 0 means that nothing was played. clear empties the call list
    // but does not restart the numbers.
    call.id = _nextEffectId++;
    return call.id;
}

void RecordingAudioEngine::pauseEffect(unsigned id) {
    record(Kind::kPauseEffect).id = id;
}
void RecordingAudioEngine::resumeEffect(unsigned id) {
    record(Kind::kResumeEffect).id = id;
}
void RecordingAudioEngine::stopEffect(unsigned id) {
    record(Kind::kStopEffect).id = id;
}
void RecordingAudioEngine::pauseAllEffects() {
    record(Kind::kPauseAllEffects);
}
void RecordingAudioEngine::resumeAllEffects() {
    record(Kind::kResumeAllEffects);
}
void RecordingAudioEngine::stopAllEffects() {
    record(Kind::kStopAllEffects);
}
void RecordingAudioEngine::unloadEffect(const std::string& path) {
    record(Kind::kUnloadEffect).path = path;
}
void RecordingAudioEngine::setEffectsVolume(float volume) {
    record(Kind::kEffectsVolume).volume = volume;
}

}  // namespace engine
