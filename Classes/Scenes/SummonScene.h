#pragma once

#include "Classes/Common/SceneLayer.h"
#include "Classes/Lobby/SummonShow.h"
#include "Classes/Protocol/Endpoints.h"
#include "Classes/Protocol/RequestEnvelope.h"
#include "engine/base/Vector.h"

namespace engine {
class Label;
class Scene;
}  // namespace engine

class CommonView;
class DragonPacket;
class LxScrollView;

namespace SummonOffers {
struct Offer;
}

// New cards for chips and gems: the five offers in a list, the chips on the bottom bar, and for each
// summon the animation and one popup per new card.
class SummonScene : public SceneLayerOf<SummonScene> {
public:
    enum Tag {
        kTagMainView = 100,
        kTagOverlayView = 101,
        kTagBackButton = 10,
        kTagList = 11,
        kTagBottomBar = 12,
        kTagNewCardView = 206,
    };

    void onEnter() override;
    void reload() override;

    void initMainView();
    // Checks the offer and, when the player has room and the chips or gems, sends it.
    void pressOffer(const SummonOffers::Offer& offer);
    void requestSummon(Endpoint endpoint);
    void onResponseSummon(const Response& response);
    void summonAnimation();
    void showDragonPopup(int index);

    CommonView* getMainView() const { return _mainView; }
    CommonView* getOverlayView() const { return _overlayView; }
    LxScrollView* getList() const { return _list; }
    engine::Label* getGoldLabel() const { return _goldLabel; }
    engine::Label* getSilverLabel() const { return _silverLabel; }
    engine::Label* getBronzeLabel() const { return _bronzeLabel; }
    const engine::Vector<DragonPacket*>& getSummonedCards() const { return _show.getCards(); }

protected:
    friend class SceneLayerOf<SummonScene>;
    SummonScene();
    ~SummonScene() override = default;

private:
    void addBackground();
    void addBottomBar();
    void addOffers();
    engine::Node* offerItem(const SummonOffers::Offer& offer);
    void setChipLabels();
    void closeOverlay();

    CommonView* _mainView = nullptr;
    CommonView* _overlayView = nullptr;
    LxScrollView* _list = nullptr;
    engine::Label* _goldLabel = nullptr;
    engine::Label* _silverLabel = nullptr;
    engine::Label* _bronzeLabel = nullptr;
    SummonShow _show;
};
