/*
 * Makes a back button in the top right of a view and a variant that fades to the lobby. The
 * variant passes its layer as the button's target and uses z 7.
 */
#include "Classes/Common/BackButton.h"

#include "Classes/CommonLayer.h"
#include "Classes/Scenes/LobbyScene.h"
#include "libs/LxLib/ui/LxButton.h"

using namespace engine;

LxButton* addBackButton(Ref* target, Node* view, int z, int tag, const std::function<void()>& onTap) {
    LxButton* back = view ? LxButton::createWithSpriteFrameName(
                                target, "c_btn_back2.png",
                                [onTap](LxButton*) {
                                    if (onTap) onTap();
                                },
                                kButtonTypeScale)
                          : nullptr;
    if (!back) return nullptr;
    const Size& size = view->getContentSize();
    const Size& own = back->getContentSize();
    // The right edge ends 5 short of 480 from the view's centre: a view 1136 wide and a button of
    // 80 give x 1003.
    back->setPosition(size.width / 2 + 480 - own.width / 2 - 5, size.height - own.height / 2 - 5);
    view->addChild(back, z, tag);
    return back;
}

LxButton* addBackToLobbyButton(CommonLayer* layer, Node* view, int tag) {
    return addBackButton(layer, view, 7, tag, [] { CommonLayer::replaceFadeScene(LobbyScene::scene()); });
}
