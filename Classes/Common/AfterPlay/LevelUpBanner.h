#pragma once

#include <functional>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine
class CommonUtil;

// The big word that drops onto the view after a mission is cleared or the player gains a level: it fades
// in from three times its size, a light burst follows, and 1.5 s later the next step runs.
namespace LevelUpBanner {

struct Style {
    const char* frame;
    bool sprayOnBanner;      // the second burst sits on the banner, else in the view at the same point
    engine::Size sprayArea;  // how far the second burst is spread
};
inline constexpr Style kMissionClear{"clear.png", false, engine::Size(150, 100)};
inline constexpr Style kUserLevelUp{"levelup.png", true, engine::Size(300, 100)};
inline constexpr int kTag = 9100;  // the banner in its view
inline constexpr float kSecondsToNextStep = 0.8f + 1.5f;

// The drop alone, for banners that land their own way (the card operations' success and failure): the
// frame fades in from three times its size (35 below the view's middle, z 10, "sound/up_buff.mp3"), onLand
// runs as it lands and next 1.5 s later. Null when the frame is missing, in which case next runs at once.
engine::Sprite* drop(engine::Node* view, const CommonUtil& util, const char* frame,
                     const std::function<void(engine::Sprite*)>& onLand, const std::function<void()>& next);

// Plays the banner in the view (35 below its middle, z 10) and returns it; null when the frame is missing,
// in which case the next step runs at once.
engine::Sprite* play(engine::Node* view, const CommonUtil& util, const Style& style,
                     const std::function<void()>& next);

// "sound/card_levelup.mp3" and two bursts of "light_particle.plist": a dense one in the view at z 9 and a
// sparse spray over the area at z 11 on the parent given.
void lightBurst(engine::Node* view, const CommonUtil& util, const engine::Vec2& at, engine::Node* sprayParent,
                const engine::Vec2& sprayAt, const engine::Size& sprayArea);
// The two bursts without the sound, for a caller that plays its own (the banner of a won battle).
void bursts(engine::Node* view, const engine::Vec2& at, engine::Node* sprayParent,
            const engine::Vec2& sprayAt, const engine::Size& sprayArea);

}  // namespace LevelUpBanner
