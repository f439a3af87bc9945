/*
 * Lets the player page through the areas and enter an open one. The current page lives in
 * StaticVars::s_currentIndex, outside the scene, so it is still known when the map is built anew.
 * Building settles that index first, then makes the backgrounds and the page list from it;
 * afterwards each page change updates it and cross-fades two background sprites. Pages count from
 * 0 while areas, tags and picture names count from 1.
 */
#include "Classes/Scenes/WorldMapScene.h"

#include "Classes/Common/BackButton.h"
#include "Classes/Common/UserReload.h"
#include "Classes/Common/WindowBlur.h"
#include "Classes/CommonUtil.h"
#include "Classes/CommonView.h"
#include "Classes/Journey/MapArt.h"
#include "Classes/Journey/WorldAreas.h"
#include "Classes/Protocol/MissionPackets.h"
#include "Classes/Protocol/UserPacket.h"
#include "Classes/Scenes/MissionMapScene.h"
#include "Classes/StaticVars.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/ui/LxButton.h"
#include "libs/LxLib/ui/LxScrollView.h"

using namespace engine;

namespace {

const char* const kMusic = "sound/mission_bgm.mp3";
const char* const kBackgroundFrame = "m_bg_0%d.jpg";

}  // namespace

WorldMapScene::WorldMapScene() : SceneLayerOf(kMusic) {}
WorldMapScene::~WorldMapScene() = default;

void WorldMapScene::onEnter() {
    enterWithBars(true, false, false);
    reload();
}

void WorldMapScene::reload() {
    // The world map sends its user reload to an endpoint of its own; the other fields of the step
    // keep their defaults.
    UserReload step;
    step.endpoint = Endpoint::kUserReloadFromWorldMap;
    requestUserReload(this, step);
}

void WorldMapScene::initMainView() {
    _mainView = addMainView(kTagMainView);
    if (!_mainView) return;
    // A null pointer stands for "no mission running", which a plain number could not tell apart
    // from a real type.
    const int* running = StaticVars::s_missionPacket ? &StaticVars::s_missionPacket->mission_type : nullptr;
    // This must come before the backgrounds and the pages, since both start from the index chosen
    // here.
    StaticVars::s_currentIndex = WorldAreas::firstPage(StaticVars::s_currentIndex, running);
    addBackgrounds();
    addWindowBlur(_mainView, _commonUtil, 0.1f, 0, 6);
    addBackToLobbyButton(this, _mainView, kTagBackButton);
    addPages();
}

Sprite* WorldMapScene::addBackground(int page, uint8_t opacity) {
    // Page 0 uses m_bg_01.jpg and page 2 uses m_bg_03.jpg. A missing frame gives null, which the
    // callers store and test before use.
    Sprite* background = Sprite::createWithSpriteFrameName(stringf(kBackgroundFrame, page + 1));
    if (!background) return nullptr;
    const Size& size = _mainView->getContentSize();
    background->setPosition(size.width / 2, size.height / 2);
    background->setOpacity(opacity);
    _mainView->addChild(background, 0);
    return background;
}

void WorldMapScene::addBackgrounds() {
    // Two sprites of the same picture lie on each other, one solid and one fully transparent, so a
    // page change has one to fade out and one slot to fade in.
    _shownBackground = addBackground(StaticVars::s_currentIndex, 255);
    _fadingBackground = addBackground(StaticVars::s_currentIndex, 0);
    if (Sprite* cover = Sprite::create("m_bg_cover.png")) {
        const Size& size = _mainView->getContentSize();
        cover->setPosition(size.width / 2, size.height / 2);
        _mainView->addChild(cover, 1);
    }
}

void WorldMapScene::addPages() {
    const Size& size = _mainView->getContentSize();
    _pageList = LxScrollView::create(_commonUtil.scale, size);
    if (!_pageList) return;
    _pageList->setScrollEase(true);
    _pageList->setPagable(true);
    _pageList->setDirection(SCROLL_DIRECTION_HORIZONTAL);
    _pageList->setPosition(size.width / 2, size.height / 2);
    _pageList->setDidScrollFunc([this](int page) { onPageChanged(page); });
    _mainView->addChild(_pageList, 2, kTagPageList);
    for (int area = 1; area <= WorldAreas::kCount; ++area) {
        if (Node* page = makePage(area)) _pageList->addChildNode(page, 0, area);
    }
    // Done after the pages are in, so there is a page to go to. If this reports a scroll,
    // onPageChanged ignores it because the index already matches.
    _pageList->setRowIndex(StaticVars::s_currentIndex);
}

Node* WorldMapScene::makePage(int area) {
    const Size& size = _mainView->getContentSize();
    Node* page = Node::create();
    page->setContentSize(size);
    page->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Without a user packet the areas are judged with 0 available types.
    const int types = StaticVars::s_userPacket ? StaticVars::s_userPacket->available_mission_type : 0;
    const bool open = WorldAreas::isOpen(area, types);
    const WorldAreas::Layout& layout = WorldAreas::layoutOf(area);
    // A closed area keeps the tint and the click of its button but leads nowhere.
    LxButton* button = LxButton::createWithSpriteFrameName(
        this, stringf(open ? "w_0%d_01.png" : "w_0%d_02.png", area),
        [this, open, area](LxButton* tapped) {
            if (open) openArea(tapped, area);
        },
        kButtonTypeTint);
    if (button) {
        button->setScrollView(_pageList);
        // The layout gives offsets from the page's centre, and 20 is added upwards. On a 960x640
        // page an offset of (-50, 30) puts the button at (430, 370).
        button->setPosition(layout.button.x + size.width / 2, layout.button.y + size.height / 2 + 20);
        page->addChild(button, 1, kTagAreaButton);
        const float bw = button->getContentSize().width;
        Sprite* lock = open ? nullptr : Sprite::createWithSpriteFrameName("w_lock.png");
        if (lock) {
            lock->setPosition(layout.lock.x + bw / 2, layout.lock.y + bw / 2);
            button->addChild(lock, 1, kTagLock);
        }
    }
    if (Sprite* name = Sprite::createWithSpriteFrameName(stringf("n_map_0%d.png", area))) {
        name->setPosition(size.width / 2, size.height / 2 - 230);
        page->addChild(name, 1, kTagAreaName);
    }
    return page;
}

LxButton* WorldMapScene::getAreaButton(int area) const {
    Node* page = nullptr;
    if (_pageList) {
        // Pages are found by their tag, the area number, so a page that could not be added does
        // not shift the others. The result is null when the list, the page or its button is
        // missing.
        for (Node* each : _pageList->getChildrenNode())
            if (each->getTag() == area) page = each;
    }
    return page ? dynamic_cast<LxButton*>(page->getChildByTag(kTagAreaButton)) : nullptr;
}

void WorldMapScene::openArea(LxButton* button, int area) {
    if (!button->isEnable()) return;
    // Disabled before the fade starts, so a second tap during it cannot replace the scene twice.
    // It is not enabled again because this scene is on its way out.
    button->setEnable(false);
    replaceFadeScene(MissionMapScene::scene(area));
}

void WorldMapScene::onPageChanged(int page) {
    // A scroll that ends on the same page must not restart the fade.
    if (page == StaticVars::s_currentIndex || !_mainView) return;
    StaticVars::s_currentIndex = page;
    // Cleanup also stops the sprite's actions. Going from page 1 to 2 and on to 3 within 0.3 s
    // therefore drops page 2's pending swap, and page 3 alone takes the shown place.
    if (_fadingBackground) _fadingBackground->removeFromParentAndCleanup(true);
    _fadingBackground = addBackground(page, 0);
    if (_shownBackground) _shownBackground->runAction(FadeOut::create(kFadeSeconds));
    if (!_fadingBackground) return;
    // When the new picture is in, a fresh one of it takes the shown place and the fading one waits unseen.
    _fadingBackground->runAction(Sequence::create(FadeIn::create(kFadeSeconds),
                                                  CallFunc::create([this, page] {
                                                      if (_shownBackground)
                                                          _shownBackground->removeFromParentAndCleanup(true);
                                                      _shownBackground = addBackground(page, 255);
                                                      // The sprite is still running this very action, so
                                                      // it is only made transparent here; the next page
                                                      // change removes it.
                                                      if (_fadingBackground) _fadingBackground->setOpacity(0);
                                                  }),
                                                  nullptr));
}
