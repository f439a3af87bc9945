#pragma once

#include "Classes/Common/SceneLayer.h"
#include "Classes/Common/SheetUses.h"

namespace engine {
class Scene;
class Sprite;
}  // namespace engine
class CommonView;
class LxButton;
class LxScrollView;

// The seven areas as pages of a horizontal list over a background that cross-fades with the page; an open
// area's button opens its mission map.
class WorldMapScene : public SceneLayerOf<WorldMapScene> {
public:
    enum Tag {
        kTagMainView = 100,
        kTagBackButton = 10,
        kTagPageList = 11,
        kTagAreaButton = 20,  // on each page; the pages carry their area number 1 to 7
        kTagLock = 21,
        kTagAreaName = 22,
    };
    static constexpr float kFadeSeconds = 0.3f;

    void onEnter() override;
    void reload() override;
    void initMainView();

    CommonView* getMainView() const { return _mainView; }
    LxScrollView* getPageList() const { return _pageList; }
    LxButton* getAreaButton(int area) const;
    engine::Sprite* getShownBackground() const { return _shownBackground; }
    engine::Sprite* getFadingBackground() const { return _fadingBackground; }

protected:
    friend class SceneLayerOf<WorldMapScene>;
    WorldMapScene();
    ~WorldMapScene() override;

private:
    void addBackgrounds();
    void addPages();
    engine::Node* makePage(int area);
    void openArea(LxButton* button, int area);
    void onPageChanged(int page);
    engine::Sprite* addBackground(int page, uint8_t opacity);

    // The area buttons, names and backgrounds stay loaded while the map stands.
    SheetHold _sheets{
        {"w_map_1.plist", "w_map_2.plist", "w_map_3.plist", "m_bg_1.plist", "m_bg_2.plist", "m_bg_3.plist"}};
    CommonView* _mainView = nullptr;
    engine::Sprite* _shownBackground = nullptr;
    engine::Sprite* _fadingBackground = nullptr;
    LxScrollView* _pageList = nullptr;
};
