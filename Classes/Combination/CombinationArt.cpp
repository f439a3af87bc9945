/*
 * Puts labels, filled bars and banded titles on the nodes of a scene. A banded title is two
 * children of one box: the label at z 2 and a colour layer at z 1, which is looked up again by its
 * tag, so callers hold only the label. Creating a title and changing its text both end in the same
 * fitting step, which must run after the text is set because it reads the label's size.
 */
#include "Classes/Combination/CombinationArt.h"

#include "Classes/Common/Fonts.h"
#include "Classes/Common/NodeFactory.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace CombinationArt {

Label* addLabel(Node* parent, const char* font, const std::string& text, const Vec2& position,
                const Vec2& anchor, const Color3B& color, int z) {
    return addBitmapLabel(parent, font, text, position, anchor, color, z);
}

ProgressTimer* addBar(Node* parent, const char* background, const char* bar, const Vec2& position,
                      float percent) {
    Sprite* holder = addSprite(parent, background, position, 1);
    ProgressTimer* timer = holder ? leftFilledBar(bar, percent) : nullptr;
    if (!timer) return nullptr;
    const Size& own = holder->getContentSize();
    timer->setPosition(own.width / 2, own.height / 2);
    holder->addChild(timer, 1);
    return timer;
}

namespace {

// The tag is the only link from a title to its band, so no other child of the box may use it.
constexpr int kBandTag = 7001;
constexpr float kBandBelowTop = 8;

// Sizes the band to the title and puts it right behind it.
void fitBand(Node* box, Label* title) {
    auto* band = dynamic_cast<LayerColor*>(box->getChildByTag(kBandTag));
    if (!band) return;
    const Size& own = box->getContentSize();
    const Size& size = title->getContentSize();
    band->changeWidthAndHeight(size.width, size.height);
    // The band is placed by its lower left corner. In a 300 x 200 box a 100 x 24 title puts it at
    // (100, 168), so its top lies at 192, level with the title's.
    band->setPosition(own.width / 2 - size.width / 2, own.height - kBandBelowTop - size.height);
}

}  // namespace

Label* addBandTitle(Node* box, const std::string& text, const Color3B& band) {
    if (!box) return nullptr;
    const Size& own = box->getContentSize();
    Label* title = addLabel(box, fonts::kOutline20, text, Vec2(own.width / 2, own.height - kBandBelowTop),
                            Vec2(0.5f, 1), Color3B::WHITE, 2);
    if (!title) return nullptr;
    // Created with no size, since the fitting below gives it the title's.
    if (LayerColor* strip = LayerColor::create(Color4B(band.r, band.g, band.b, 255), 0, 0))
        box->addChild(strip, 1, kBandTag);
    fitBand(box, title);
    return title;
}

void setBandTitle(Label* title, const std::string& text) {
    if (!title) return;
    title->setString(text);
    if (Node* box = title->getParent()) fitBand(box, title);
}

}  // namespace CombinationArt
