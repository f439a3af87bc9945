/*
 * Adds two sprites that scenes lay over a main view, each placed from the view's own size. Both
 * functions return null, and add nothing, when the view is null or the sprite cannot be made.
 */
#include "Classes/Common/SceneArt.h"

#include "Classes/CommonUtil.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/ui/LxButton.h"

using namespace engine;

Sprite* addBlurCover(Node* view, const CommonUtil& util, int z, float extraHeight, float drop) {
    Sprite* blur = view ? Sprite::createWithSpriteFrameName("c_blur.png") : nullptr;
    if (!blur) return nullptr;
    const Size& own = blur->getContentSize();
    const Size& size = view->getContentSize();
    // A child's scale multiplies with its ancestors', and CommonLayer's root carries util.scale,
    // so the factor is divided out again to reach window size.
    const float factor = util.scale * util.contentScale;
    blur->setScaleX(util.winSize.width / own.width / factor);
    // extraHeight is a scale, not a distance: 0.1 adds a tenth of the sprite's own height.
    blur->setScaleY(util.winSize.height / own.height / factor + extraHeight);
    blur->setPosition(size.width / 2, size.height / 2 - drop);
    view->addChild(blur, z);
    return blur;
}

LxButton* addBackButton(Ref* target, Node* view, int z, int tag, const std::function<void()>& onTap) {
    LxButton* back = view ? LxButton::createWithSpriteFrameName(
                                target, "c_btn_back2.png",
                                [onTap](LxButton*) {
                                    // The callback is copied into the button's handler, and an
                                    // empty one makes the tap do nothing.
                                    if (onTap) onTap();
                                },
                                kButtonTypeScale)
                          : nullptr;
    if (!back) return nullptr;
    const Size& size = view->getContentSize();
    const Size& own = back->getContentSize();
    // For a view 960 wide and a button 80 wide, x is 480 + 480 - 40 - 5 = 915, which leaves 5 to
    // the right edge.
    back->setPosition(size.width / 2 + 480 - own.width / 2 - 5, size.height - own.height / 2 - 5);
    view->addChild(back, z, tag);
    return back;
}
