#include "Classes/Common/BackButton.h"

#include "Classes/CommonLayer.h"
#include "Classes/Scenes/LobbyScene.h"
#include "libs/LxLib/ui/LxButton.h"

using namespace engine;

LxButton* addBackToLobbyButton(CommonLayer* layer, Node* view, int tag) {
    if (!view) return nullptr;
    LxButton* back = LxButton::createWithSpriteFrameName(
        layer, "c_btn_back2.png", [](LxButton*) { CommonLayer::replaceFadeScene(LobbyScene::scene()); },
        kButtonTypeScale);
    if (!back) return nullptr;
    const Size& size = view->getContentSize();
    const Size& own = back->getContentSize();
    back->setPosition(size.width / 2 + 480 - own.width / 2 - 5, size.height - own.height / 2 - 5);
    view->addChild(back, 7, tag);
    return back;
}
