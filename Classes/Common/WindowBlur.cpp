/*
 * Adds a blur sprite sized from the window rather than the view, so dividing by factor undoes the
 * scaling inherited from the view's ancestors.
 */
#include "Classes/Common/WindowBlur.h"

#include "Classes/CommonUtil.h"
#include "engine/scene/Sprite.h"

using namespace engine;

Sprite* addWindowBlur(Node* view, const CommonUtil& util, float extraScaleY, float offsetY, int z) {
    Sprite* blur = view ? Sprite::createWithSpriteFrameName("c_blur.png") : nullptr;
    if (!blur) return nullptr;
    const Size& own = blur->getContentSize();
    const Size& size = view->getContentSize();
    const float factor = util.scale * util.contentScale;
    blur->setScaleX(util.winSize.width / own.width / factor);
    // extraScaleY is added to the scale itself: 0.1 means a tenth of the sprite's own height.
    blur->setScaleY(util.winSize.height / own.height / factor + extraScaleY);
    // A positive offsetY moves the sprite up.
    blur->setPosition(size.width / 2, size.height / 2 + offsetY);
    view->addChild(blur, z);
    return blur;
}
