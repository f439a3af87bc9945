#pragma once

#include <string>

#include "Classes/CommonLayer.h"
#include "Classes/Protocol/Endpoints.h"
#include "Classes/Protocol/RequestEnvelope.h"
#include "engine/base/Vector.h"

namespace engine {
class Label;
class Node;
class Scene;
}  // namespace engine

class CommonView;
class DragonPacket;
class LxButton;
class NewsPacket;

// The hub: the five deck slots on the floor light, the card list to fill them, and the buttons to every
// other part of the game; on arrival the news, the mission check and the first popups.
class LobbyScene : public CommonLayer {
public:
    // Tags in the main view (the slot buttons are tagged by their slot number 1 to 5) and of the views.
    enum Tag {
        kTagMainButton = 10,
        kTagSummonButton = 11,
        kTagCardsButton = 12,
        kTagArenaButton = 13,
        kTagMoreButton = 14,
        kTagEventButton = 15,
        kTagGameListButton = 16,
        kTagNoticeButton = 17,
        kTagShopButton = 18,
        kTagSettingButton = 19,
        kTagMainView = 100,
        kTagListView = 200,
        kTagDetailView = 201,
        kTagFirstSummonView = 202,
        kTagNewsView = 203,
        kTagPromotionView = 204,
        kTagEventView = 205,
        kTagNewCardView = 206,
        kTagListPicture = 210,
        kTagListScroll = 211,
        kTagListClose = 212,
    };
    static constexpr int kSlotCount = 5;

    static engine::Scene* scene();
    static LobbyScene* create();

    bool init() override;
    void onEnter() override;
    void reload() override;

    // ---- deck slots and the main view
    void initMainView();
    void requestCheckMission();
    void onResponseReload(const Response& response);
    void onResponseCheckMission(const Response& response);
    void onResponseSetDragonSlot(const Response& response);
    void onResponseUserPacket(const Response& response);
    void showDetailDragon(LxButton* slot);
    void showDragonList(engine::Ref* slot);

    // ---- popups over the main view
    void showFirstPopups();
    void showDragonPopup(int index);
    void summonAnimation();
    void onResponseGetDragon(const Response& response);
    void showPromotion(int index);
    void showEvent(int index, bool fromButton);
    void onResponseSummon(const std::string& answer);
    void onResponseEvent(const std::string& answer);
    void showNewsPopup(bool atStart);

    CommonView* getMainView() const { return m_mainView; }
    LxButton* getSlot(int slot) const;
    engine::Label* getMainButtonLabel() const { return m_mainButtonLabel; }
    bool isMoreMenuOpen() const { return m_isMoreMenuOpen; }
    const engine::Vector<DragonPacket*>& getFirstDragons() const { return m_firstDragons; }

protected:
    LobbyScene() = default;
    ~LobbyScene() override;

private:
    using Handler = void (LobbyScene::*)(const Response&);
    // Sends through the envelope, which shows the loading indicator until the handler starts.
    void send(Endpoint endpoint, const Payload& fields, ResponseHandler handler);
    void send(Endpoint endpoint, const Payload& fields, Handler handler);
    int userId() const;

    // main view
    void addBackground();
    void addUnderLight();
    void addSlots();
    void addSlot(int slot);
    void fillSlots();
    void addBottomBar();
    void addTopButtons();
    void addMoreMenu();
    LxButton* addButton(const std::string& frame, int tag, int z, const engine::Vec2& position,
                        void (LobbyScene::*action)(), bool imageFile = false);
    void showInSlot(LxButton* slot, DragonPacket* card);
    bool hasCardInAnySlot() const;
    DragonPacket* cardInSlot(int slot) const;
    DragonPacket* cardShownIn(LxButton* slot) const;
    DragonPacket* cardWithId(int id) const;

    // buttons
    void onMainButton();
    void onSummonButton();
    void onCardsButton();
    void onArenaButton();
    void onMoreButton();
    void onEventButton();
    void onGameListButton();
    void onNoticeButton();
    void onShopButton();
    void onSettingButton();
    void refuseWithoutCards();

    // card list and the detail popup
    void chooseFromList(LxButton* slot, DragonPacket* card);
    void closeDragonList(LxButton* slot, CommonView* view);
    void removeFromSlot(LxButton* slot, DragonPacket* card, CommonView* detail);
    void swapSlot(LxButton* slot, CommonView* detail);
    void setDragonSlot(int dragonId, int slot);

    // first summon and the new-card popups
    void startFirstSummon(const engine::Vector<DragonPacket*>& dragons);
    void finishNewCards();
    void requestCheckNewDragon();

    // news and revenge
    void onResponseNews(CommonView* view, const Response& response);
    void addNewsRow(CommonView* view, NewsPacket* news);
    void requestRevenge(NewsPacket* news);

    // first popups: promotions, events, review
    void onResponseCheckPromotion(const Response& response);
    void requestCheckEvent(bool fromButton);
    void onResponseCheckEvent(const Response& response, bool fromButton);
    void offerReview();
    void buyFromEvent(int eventIndex, int productIndex);
    void openPromotion(int index);

    CommonView* m_mainView = nullptr;
    CommonView* m_firstSummonView = nullptr;
    engine::Sprite* m_underLight = nullptr;
    engine::Label* m_mainButtonLabel = nullptr;
    bool m_isMoreMenuOpen = false;
    engine::Vector<DragonPacket*> m_firstDragons;
    bool m_promotionShown = false;
};
