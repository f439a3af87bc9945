/*
 * Plays a two-part animation on an overlay. First a picture slides and settles; the callback at
 * the end of its sequence then starts the particles, circle, light and white flash together. The
 * parts of the burst share no clock, so their delays and durations have to be kept in step by
 * hand. Nodes needed by a later step are captured in reference-counted pointers, which keeps them
 * valid even if they leave the scene meanwhile. The white layer's callback does the clearing up.
 */
#include "Classes/Combination/EnhanceAnimation.h"

#include "Classes/CommonUtil.h"
#include "Classes/CommonView.h"
#include "engine/action/ActionEase.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

// The art and times of the animation; seconds count from the moment the picture has settled.
struct Timeline {
    const char* picture = "enhance_ani_bg.jpg";
    float riseSeconds = 2;
    float settleSeconds = 2;
    const char* riseSound = "sound/enhance.mp3";
    const char* burstSound = "sound/summon.mp3";
    const char* particle = "enhance_particle.plist";
    const char* circle = "enhance_ani_circle.png";
    float circleScale = 1.2f;
    float circleRise = 200;
    const char* light = "enhance_ani_light.png";
    const char* lightSound = "sound/woosh.mp3";
    float lightFrom = 0.7f;
    float lightTo = 2.0f;
    float flashDelay = 0.3f;
    float flashSeconds = 1.5f;
};
// Static storage matters here: the delayed callback keeps a reference to this object after the
// starting function has returned.
const Timeline kEnhance;

// The sprite starts fully transparent, so it shows only once the caller runs a fade-in on it. A
// missing frame gives null and adds nothing.
Sprite* addHidden(Node* parent, const char* frame, const Vec2& place, float scale, int z) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(frame);
    if (!sprite) return nullptr;
    sprite->setPosition(place);
    sprite->setScale(scale);
    sprite->setOpacity(0);
    parent->addChild(sprite, z);
    return sprite;
}

void burst(CommonView* overlay, Layer* layer, const CommonUtil& util, const Timeline& t) {
    const Size& size = overlay->getContentSize();
    const Vec2 centre(size.width / 2, size.height / 2);
    util.playEffect(t.burstSound);
    if (ParticleSystemQuad* particle = ParticleSystemQuad::create(t.particle)) {
        particle->setPosition(centre);
        particle->setAutoRemoveOnFinish(true);
        overlay->addChild(particle, 2);
    }
    RefPtr<Sprite> circle(addHidden(overlay, t.circle, centre, t.circleScale, 3));
    if (circle) {
        // The circle fades in during the first 0.3 s of a 1 s move and shrink, holds for 0.5 s and
        // fades from 1.5 s to 2.0 s. The flash is full at 0.3 + 1.5 = 1.8 s, so the circle is
        // removed behind it before its own fade ends.
        circle->runAction(
            Sequence::create(Spawn::create(FadeIn::create(0.3f), MoveBy::create(1, Vec2(0, t.circleRise)),
                                           ScaleTo::create(1, 1.0f), nullptr),
                             DelayTime::create(0.5f), FadeOut::create(0.5f), nullptr));
    }
    RefPtr<Sprite> light(addHidden(overlay, t.light, centre, t.lightFrom, 4));
    util.playEffect(t.lightSound);
    if (light) {
        // Fade and growth are separate actions that run side by side after the same delay. The
        // growth ends at 1.8 s, just as the flash turns fully white.
        light->runAction(Sequence::create(DelayTime::create(t.flashDelay), FadeIn::create(0.3f), nullptr));
        light->runAction(Sequence::create(DelayTime::create(t.flashDelay),
                                          ScaleTo::create(t.flashSeconds, t.lightTo), nullptr));
    }
    // Starts with alpha 0 and lies at z 5, above the particles, circle and light, so that it
    // covers them as it fades in.
    LayerColor* white = LayerColor::create(Color4B(255, 255, 255, 0), size.width, size.height);
    white->setPosition(0, 0);
    overlay->addChild(white, 5);
    RefPtr<CommonView> view(overlay);
    RefPtr<Layer> picture(layer);
    // Once the flash is white the burst goes and the picture stays behind what comes next.
    white->runAction(Sequence::create(DelayTime::create(t.flashDelay), FadeIn::create(t.flashSeconds),
                                      CallFunc::create([white, circle, light, view, picture] {
                                          white->removeFromParentAndCleanup(true);
                                          if (light) light->removeFromParentAndCleanup(true);
                                          if (circle) circle->removeFromParentAndCleanup(true);
                                          // The layer may have left the overlay during the flash,
                                          // and it can be reordered only while it is still a child
                                          // there. At z 0 it falls behind children with a higher
                                          // z.
                                          if (picture->getParent() == view.get())
                                              view->reorderChild(picture.get(), 0);
                                      }),
                                      nullptr));
}

}  // namespace

void playEnhanceAnimation(CommonView* overlay, const CommonUtil& util) {
    if (!overlay) return;
    const Timeline& t = kEnhance;
    util.pauseBackgroundMusic();
    const Size& size = overlay->getContentSize();
    Layer* layer = Layer::create();
    layer->setPosition(0, 0);
    overlay->addChild(layer, 1);
    Sprite* picture = Sprite::create(t.picture);
    util.playEffect(t.riseSound);
    // Without the picture there is no sequence to run, so the burst never starts either.
    if (!picture) return;
    const float h = picture->getContentSize().height;
    picture->setPosition(size.width / 2, h / 2);
    layer->addChild(picture);
    RefPtr<CommonView> view(overlay);
    RefPtr<Layer> keep(layer);
    const CommonUtil sound = util;  // a copy: the scene may be gone before the picture settles
    auto then = CallFunc::create([view, keep, sound, &t] { burst(view.get(), keep.get(), sound, t); });
    // The first move ends with the picture's top edge at the overlay's top, the second with its
    // middle at the overlay's middle. For an overlay 800 high and a picture 600 high, y goes from
    // 300 to 500 and back to 400. The callback comes last, so the burst waits for both moves.
    picture->runAction(Sequence::create(
        EaseSineOut::create(MoveTo::create(t.riseSeconds, Vec2(size.width / 2, size.height - h / 2))),
        MoveTo::create(t.settleSeconds, Vec2(size.width / 2, size.height / 2)), then, nullptr));
}
