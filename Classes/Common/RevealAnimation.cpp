/*
 * Plays a timed reveal on a view, with pictures, sounds and delays taken from a RevealArt.
 * playReveal moves the picture for four seconds and then calls burst, which starts the particles,
 * inner frames, circle, light and white flash, some after a delay of their own. The end of the
 * flash is the cleanup point: it removes the parts and then either drops the layer or leaves it on
 * the view with the settled picture. The view can go away midway, so the delayed steps hold
 * counted references to the nodes they touch.
 */
#include "Classes/Common/RevealAnimation.h"

#include <string>

#include "Classes/CommonUtil.h"
#include "Classes/CommonView.h"
#include "engine/action/ActionAnimate.h"
#include "engine/action/ActionEase.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace engine;

// The values are positional and must follow the order of RevealArt's fields. A null name leaves
// its part out: this reveal has no circle and no woosh.
const RevealArt kSummonReveal = {
    "summon_ani_bg.jpg",
    150,
    "summon_ani_1.png",
    "summon_ani_%d.png",
    8,
    "summon_particle.plist",
    Vec2(0, -200),
    nullptr,
    "summon_ani_light.png",
    nullptr,
    1.0f,
    1.4f,
    false,
};

// There is no inner sprite here, and the final true keeps the picture on the view after the flash.
const RevealArt kEnhanceReveal = {
    "enhance_ani_bg.jpg",
    0,
    nullptr,
    nullptr,
    0,
    "enhance_particle.plist",
    Vec2(0, 0),
    "enhance_ani_circle.png",
    "enhance_ani_light.png",
    "sound/woosh.mp3",
    0.0f,
    0.3f,
    true,
};

namespace {

constexpr float kRiseSeconds = 2.0f;  // each of the picture's two moves
constexpr float kFrameSeconds = 0.2f;
constexpr float kFlashSeconds = 1.5f;  // the white fade and the light's growth
constexpr float kLightFadeSeconds = 0.3f;
constexpr float kLightFrom = 0.7f;
constexpr float kLightTo = 2.0f;
constexpr float kCircleScale = 1.2f;
constexpr float kCircleRise = 200;

Sprite* addHidden(Node* parent, const char* frame, const Vec2& place, float scale, int z) {
    Sprite* sprite = frame ? Sprite::createWithSpriteFrameName(frame) : nullptr;
    if (!sprite) return nullptr;
    sprite->setPosition(place);
    sprite->setScale(scale);
    // Starts invisible so that a later FadeIn can bring it up.
    sprite->setOpacity(0);
    parent->addChild(sprite, z);
    return sprite;
}

void runFrames(Sprite* inner, const RevealArt& art) {
    if (!inner || !art.innerFrames) return;
    Vector<SpriteFrame*> frames;
    // The name pattern is filled with 1 up to innerFrameCount, and frames not in the cache are
    // skipped. Eight frames at 0.2 seconds play once, in 1.6 seconds.
    for (int i = 1; i <= art.innerFrameCount; ++i) {
        if (SpriteFrame* frame =
                SpriteFrameCache::getInstance()->getSpriteFrameByName(stringf(art.innerFrames, i)))
            frames.pushBack(frame);
    }
    if (!frames.empty())
        inner->runAction(Animate::create(Animation::createWithSpriteFrames(frames, kFrameSeconds)));
}

void riseCircle(Sprite* circle) {
    if (!circle) return;
    // The fade, the rise and the shrink from 1.2 to 1 run together, and the Spawn lasts as long as
    // its longest part, 1 second. With the pause and the fade out the circle is invisible again
    // after 1 + 0.5 + 0.5 = 2 seconds.
    circle->runAction(
        Sequence::create(Spawn::create(FadeIn::create(0.3f), MoveBy::create(1, Vec2(0, kCircleRise)),
                                       ScaleTo::create(1, 1.0f), nullptr),
                         DelayTime::create(0.5f), FadeOut::create(0.5f), nullptr));
}

// Four seconds in: the sound, the particles, the frames, the circle, and the flash that ends it.
void burst(CommonView* view, Layer* layer, Sprite* inner, const CommonUtil& util, const RevealArt& art) {
    const Size& size = view->getContentSize();
    const Vec2 centre(size.width / 2, size.height / 2);
    util.playEffect("sound/summon.mp3");
    if (ParticleSystemQuad* particle = ParticleSystemQuad::create(art.particle)) {
        particle->setPosition(centre + art.particleOffset);
        // The particles remove themselves, which is why the cleanup at the end of the flash does
        // not list them.
        particle->setAutoRemoveOnFinish(true);
        layer->addChild(particle, 2);
    }
    runFrames(inner, art);
    Sprite* circle = addHidden(layer, art.circle, centre, kCircleScale, 3);
    riseCircle(circle);
    if (art.wooshSound) {
        const std::string woosh = art.wooshSound;
        // Timed by an action on the layer, so removing the layer with cleanup before the delay is
        // over cancels the sound.
        layer->runAction(Sequence::create(DelayTime::create(art.wooshAfter),
                                          CallFunc::create([util, woosh] { util.playEffect(woosh); }),
                                          nullptr));
    }
    Sprite* light = addHidden(layer, art.light, centre, kLightFrom, 4);
    if (light) {
        // Two actions share one delay: the light is fully visible after 0.3 seconds, while its
        // growth from 0.7 to 2.0 goes on for 1.5, as long as the white fade.
        light->runAction(
            Sequence::create(DelayTime::create(art.flashAfter), FadeIn::create(kLightFadeSeconds), nullptr));
        light->runAction(Sequence::create(DelayTime::create(art.flashAfter),
                                          ScaleTo::create(kFlashSeconds, kLightTo), nullptr));
    }
    LayerColor* white = LayerColor::create(Color4B(255, 255, 255, 0), size.width, size.height);
    white->setPosition(0, 0);
    // The white is a child of the view, not of the layer, and its z of 5 lies above the layer's 1.
    // It therefore covers the whole reveal, and its action does not depend on the layer staying.
    view->addChild(white, 5);
    // Held here: the view may be taken away in the same frame as the flash ends.
    RefPtr<CommonView> keepView(view);
    RefPtr<Layer> keepLayer(layer);
    RefPtr<Sprite> keepLight(light), keepCircle(circle), keepInner(inner);
    const bool keepPicture = art.keepPicture;
    // The cleanup comes flashAfter + 1.5 seconds into the burst. A delay of 1 would put it at 2.5,
    // which is 6.5 seconds after playReveal began.
    white->runAction(Sequence::create(
        DelayTime::create(art.flashAfter), FadeIn::create(kFlashSeconds),
        CallFunc::create([white, keepView, keepLayer, keepLight, keepCircle, keepInner, keepPicture] {
            white->removeFromParentAndCleanup(true);
            // Entries are null for parts the art leaves out or whose frame is missing. The inner
            // sprite is a child of the picture, so a kept picture stays without it.
            for (Sprite* gone : {keepLight.get(), keepCircle.get(), keepInner.get()})
                if (gone) gone->removeFromParentAndCleanup(true);
            if (!keepPicture)
                keepLayer->removeFromParentAndCleanup(true);
            else if (keepLayer->getParent() == keepView.get())
                keepView->reorderChild(keepLayer.get(), 0);
        }),
        nullptr));
}

}  // namespace

void playReveal(CommonView* view, const CommonUtil& util, const RevealArt& art) {
    if (!view) return;
    const Size& size = view->getContentSize();
    Layer* layer = Layer::create();
    layer->setPosition(0, 0);
    view->addChild(layer, 1);
    util.pauseBackgroundMusic();
    util.playEffect("sound/enhance.mp3");
    Sprite* picture = Sprite::create(art.picture);
    if (!picture) return;
    const float h = picture->getContentSize().height;
    // The position is the picture's centre, so h / 2 sets its bottom edge on the bottom of the
    // view.
    picture->setPosition(size.width / 2, h / 2);
    layer->addChild(picture);
    Sprite* inner = art.innerFrame ? Sprite::createWithSpriteFrameName(art.innerFrame) : nullptr;
    if (inner) {
        inner->setPosition(picture->getContentSize().width / 2, h / 2);
        picture->addChild(inner);
    }
    RefPtr<CommonView> keepView(view);
    RefPtr<Layer> keepLayer(layer);
    RefPtr<Sprite> keepInner(inner);
    // A copy: the scene that asked may be gone before the picture settles.
    const CommonUtil sound = util;
    auto then = CallFunc::create([keepView, keepLayer, keepInner, sound, art] {
        burst(keepView.get(), keepLayer.get(), keepInner.get(), sound, art);
    });
    // The first move ends with the picture's top edge at the top of the view, the second with its
    // centre settleAbove over the middle. For a view 640 high, a picture 1000 high and a
    // settleAbove of 150, y goes from 500 to 140 and then to 470.
    picture->runAction(Sequence::create(
        EaseSineOut::create(MoveTo::create(kRiseSeconds, Vec2(size.width / 2, size.height - h / 2))),
        MoveTo::create(kRiseSeconds, Vec2(size.width / 2, size.height / 2 + art.settleAbove)), then,
        nullptr));
}
