/*
 * Stacks four landscape layers, each as two copies of one picture in the same place, and animates
 * a walk through them. walk first resets both copies, then zooms and bobs the front one while it
 * fades into the unzoomed back one. When the next walk resets the front copy to full opacity and
 * normal size, it covers the back copy with the same picture, so the swap doesn't show.
 */
#include "Classes/Journey/Landscape.h"

#include "Classes/CommonUtil.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

// From the nearest layer to the farthest.
struct LayerRow {
    const char* picture;  // with the area number
    int z;
    float zoom;  // per walk
    float bob;   // up and down by this much
};
constexpr LayerRow kLayerRows[Landscape::kLayers] = {
    {"f_0%d_01.png", 3, 1.4f, 8},
    {"f_0%d_02.png", 2, 1.2f, 4},
    {"f_0%d_03.png", 1, 1.1f, 2},
    {"f_0%d_04.jpg", 0, 1.05f, 1},
};
// The zoom is the last action to end, at 0.05 + 1.7 = 1.75 seconds, just inside kWalkSeconds.
constexpr float kZoomDelay = 0.05f;
constexpr float kZoomSeconds = 1.7f;
constexpr float kBobStep = 0.3f;
constexpr float kHandOverAt = 1.3f;
constexpr float kHandOverSeconds = 0.4f;

}  // namespace

Landscape* Landscape::create(int area, const Size& size) {
    auto* landscape = new Landscape();
    if (!landscape->initLandscape(area, size)) {
        delete landscape;
        return nullptr;
    }
    landscape->autorelease();
    return landscape;
}

bool Landscape::initLandscape(int area, const Size& size) {
    if (!Node::init()) return false;
    setContentSize(size);
    for (int i = 0; i < kLayers; ++i) {
        const LayerRow& row = kLayerRows[i];
        const std::string picture = stringf(row.picture, area);
        for (Sprite** slot : {&_front[i], &_back[i]}) {
            *slot = Sprite::create(picture);
            // A missing picture leaves its slot null and creation still succeeds, so walk and
            // users of the getters must check for null.
            if (!*slot) continue;
            (*slot)->setPosition(size.width / 2, size.height / 2);
            addChild(*slot, row.z);
        }
    }
    return true;
}

void Landscape::walk() {
    for (int i = 0; i < kLayers; ++i) {
        const LayerRow& row = kLayerRows[i];
        Sprite* front = _front[i];
        Sprite* back = _back[i];
        if (back) {
            // Drops what is left of an earlier walk, whose fades would otherwise run against the
            // new ones.
            back->stopAllActions();
            back->setOpacity(0);
            back->runAction(
                Sequence::create(DelayTime::create(kHandOverAt), FadeIn::create(kHandOverSeconds), nullptr));
        }
        if (!front) continue;
        front->stopAllActions();
        front->setOpacity(255);
        front->setScale(1.0f);
        // The bob is measured from where the copy stands now, so a walk should start only after
        // the last one has brought it back.
        const Vec2 at = front->getPosition();
        const float a = row.bob;
        front->runAction(Sequence::create(DelayTime::create(kZoomDelay),
                                          ScaleTo::create(kZoomSeconds, row.zoom), nullptr));
        // For the nearest layer the height goes +8, -8, +8, -8 and back to the start, 1.5 seconds
        // in all.
        front->runAction(Sequence::create(
            MoveTo::create(kBobStep, Vec2(at.x, at.y + a)), MoveTo::create(kBobStep, Vec2(at.x, at.y - a)),
            MoveTo::create(kBobStep, Vec2(at.x, at.y + a)), MoveTo::create(kBobStep, Vec2(at.x, at.y - a)),
            MoveTo::create(kBobStep, at), nullptr));
        front->runAction(
            Sequence::create(DelayTime::create(kHandOverAt), FadeOut::create(kHandOverSeconds), nullptr));
    }
}
