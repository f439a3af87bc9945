#pragma once

#include <string>

#include "Classes/Common/SceneLayer.h"
#include "Classes/Lobby/DeckSlots.h"
#include "Classes/Lobby/FirstPopups.h"
#include "Classes/Lobby/FirstSummon.h"
#include "Classes/Lobby/LobbyNews.h"
#include "Classes/Lobby/LobbyTags.h"
#include "Classes/Protocol/RequestEnvelope.h"
#include "engine/base/Vector.h"

namespace engine {
class Label;
class Scene;
}  // namespace engine

class CommonView;
class DragonPacket;
class LxButton;

// The hub: the five deck slots on the floor light and the buttons to every other part of the game; on
// arrival the news, the mission check and the first popups. The slots, the summon over the lobby, the
// news and the popup chain are parts of their own; the scene builds the view and wires them.
class LobbyScene : public SceneLayerOf<LobbyScene>, public LobbyTags {
public:
    bool init() override;
    void onEnter() override;
    void reload() override;

    void initMainView();
    void requestCheckMission();
    void onResponseReload(const Response& response);
    void onResponseCheckMission(const Response& response);
    void onResponseUserPacket(const Response& response);

    // ---- the parts' operations, as the other scenes and the tests know them
    void onResponseSetDragonSlot(const Response& response) { _deck.onResponseSetDragonSlot(response); }
    void showDetailDragon(LxButton* slot) { _deck.showDetailDragon(slot); }
    void showDragonList(engine::Ref* slot) { _deck.showDragonList(slot); }
    void summonAnimation() { _firstSummon.summonAnimation(); }
    void showDragonPopup(int index) { _firstSummon.showDragonPopup(index); }
    void onResponseGetDragon(const Response& response) { _firstSummon.onResponseGetDragon(response); }
    void showFirstPopups() { _popups.showFirstPopups(); }
    void showPromotion(int index) { _popups.showPromotion(index); }
    void showEvent(int index, bool fromButton) { _popups.showEvent(index, fromButton); }
    void onResponseSummon(const std::string& answer) { _popups.onResponseSummon(answer); }
    void onResponseEvent(const std::string& answer) { _popups.onResponseEvent(answer); }
    void showNewsPopup(bool atStart);

    CommonView* getMainView() const { return _mainView; }
    LxButton* getSlot(int slot) const { return _deck.getSlot(slot); }
    engine::Label* getMainButtonLabel() const { return _mainButtonLabel; }
    bool isMoreMenuOpen() const { return _isMoreMenuOpen; }
    const engine::Vector<DragonPacket*>& getFirstDragons() const { return _firstSummon.getCards(); }

protected:
    friend class SceneLayerOf<LobbyScene>;
    LobbyScene();
    ~LobbyScene() override;

private:
    using Action = void (LobbyScene::*)();

    void addBackground();
    void addUnderLight();
    void addBottomBar();
    void addTopButtons();
    void addMoreMenu();
    LxButton* addButton(const std::string& frame, int tag, int z, Action action, bool imageFile = false);

    // buttons
    void onMainButton();
    void onSummonButton();
    void onCardsButton();
    void onArenaButton();
    void onMoreButton();
    void onEventButton() { _popups.onEventButton(); }
    void onGameListButton() { showGameList(); }
    void onNoticeButton() { showNewsPopup(false); }
    void onShopButton() { showShop(1); }
    void onSettingButton() { showSetting(); }

    CommonView* _mainView = nullptr;
    engine::Label* _mainButtonLabel = nullptr;
    bool _isMoreMenuOpen = false;
    DeckSlots _deck;
    FirstSummon _firstSummon;
    LobbyNews _news;
    FirstPopups _popups;
};
