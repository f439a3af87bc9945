#pragma once

#include <string>

#include "engine/audio/recording/RecordingAudioEngine.h"

// How often the effect was played (the recorded path may carry the pack's folder in front).
inline int effectsPlayed(const engine::RecordingAudioEngine* audio, const std::string& name) {
    int count = 0;
    for (const auto& call : audio->calls()) {
        const std::string& path = call.path;
        const bool ends =
            path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0;
        if (call.kind == engine::RecordingAudioEngine::Kind::kPlayEffect && ends) ++count;
    }
    return count;
}
