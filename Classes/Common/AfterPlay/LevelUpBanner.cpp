/*
 * Drops a large word onto a view, sets off two particle bursts when it lands and runs the next
 * step after a pause. drop owns the timing and takes the landing effect as a callback; play
 * supplies one that reads the style and ends in lightBurst, which adds the sound to bursts.
 */
#include "Classes/Common/AfterPlay/LevelUpBanner.h"

#include <algorithm>

#include "Classes/CommonUtil.h"
#include "engine/action/ActionEase.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

const char* const kParticle = "light_particle.plist";
const char* const kBannerSound = "sound/up_buff.mp3";
const char* const kBurstSound = "sound/card_levelup.mp3";
// The fade and the hold are written out again in kSecondsToNextStep in the header, so a change to
// either must be made there too.
constexpr float kFadeIn = 0.8f;
constexpr float kShrink = 0.6f;
constexpr float kHold = 1.5f;

ParticleSystem* addBurst(Node* parent, const Vec2& at, int z) {
    ParticleSystem* burst = parent ? ParticleSystem::create(kParticle) : nullptr;
    if (!burst) return nullptr;
    burst->setAutoRemoveOnFinish(true);
    burst->setPosition(at);
    parent->addChild(burst, z);
    return burst;
}

}  // namespace

namespace LevelUpBanner {

void lightBurst(Node* view, const CommonUtil& util, const Vec2& at, Node* sprayParent, const Vec2& sprayAt,
                const Size& sprayArea) {
    util.playEffect(kBurstSound);
    bursts(view, at, sprayParent, sprayAt, sprayArea);
}

void bursts(Node* view, const Vec2& at, Node* sprayParent, const Vec2& sprayAt, const Size& sprayArea) {
    // A dense flash from one point, then a few sparks over the banner's width.
    if (ParticleSystem* flash = addBurst(view, at, 9)) {
        flash->setPosVar(Vec2::ZERO);
        // Spreads the whole particle count over the emitter's duration: 100 particles in 0.5 s
        // give 200 a second. The floor of 0.1 keeps a zero or negative duration from breaking the
        // division.
        flash->setEmissionRate(flash->getTotalParticles() / std::max(0.1f, flash->getDuration()));
    }
    if (ParticleSystem* spray = addBurst(sprayParent, sprayAt, 11)) {
        spray->setPosVar(Vec2(sprayArea.width / 2, sprayArea.height / 2));
        // Whole-number division turns a total of 2 into 0, so at least one spark is kept. The rate
        // below reads this reduced total and must be set after it.
        spray->setTotalParticles(std::max(1, spray->getTotalParticles() / 3));
        spray->setEmissionRate(spray->getTotalParticles() / std::max(0.1f, spray->getDuration()));
    }
}

Sprite* drop(Node* view, const CommonUtil& util, const char* frame,
             const std::function<void(Sprite*)>& onLand, const std::function<void()>& next) {
    Sprite* banner = view ? Sprite::createWithSpriteFrameName(frame) : nullptr;
    if (!banner) {
        // The steps that follow must go on even when there is no banner to wait for.
        if (next) next();
        return nullptr;
    }
    const Size& size = view->getContentSize();
    banner->setPosition(size.width / 2, size.height / 2 - 35);
    banner->setOpacity(0);
    banner->setScale(3);
    view->addChild(banner, 10, kTag);
    util.playEffect(kBannerSound);
    // The spawn lasts as long as its longer part, the 0.8 s fade, so onLand runs at 0.8 s and next
    // at 2.3 s.
    banner->runAction(Sequence::create(
        Spawn::create(FadeIn::create(kFadeIn), EaseExponentialIn::create(ScaleTo::create(kShrink, 1.0f))),
        CallFunc::create([banner, onLand] {
            if (onLand) onLand(banner);
        }),
        DelayTime::create(kHold), CallFunc::create([next] {
            if (next) next();
        }),
        nullptr));
    return banner;
}

Sprite* play(Node* view, const CommonUtil& util, const Style& style, const std::function<void()>& next) {
    // The burst runs after play has returned, so it holds its own copies of util and style instead
    // of references.
    auto burst = [view, audio = util, style](Sprite* banner) {
        const Vec2 at = banner->getPosition();
        const Size& own = banner->getContentSize();
        if (style.sprayOnBanner) {
            // A spray on the banner is placed in the banner's own coordinates, hence its half size
            // rather than at.
            lightBurst(view, audio, at, banner, Vec2(own.width / 2, own.height / 2), style.sprayArea);
        } else {
            lightBurst(view, audio, at, view, at, style.sprayArea);
        }
    };
    return drop(view, util, style.frame, burst, next);
}

}  // namespace LevelUpBanner
