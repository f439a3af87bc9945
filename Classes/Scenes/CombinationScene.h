#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/Common/SceneLayer.h"
#include "Classes/Protocol/RequestEnvelope.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Vector.h"

namespace engine {
class Label;
class Node;
class ProgressTimer;
class Scene;
class Sprite;
}  // namespace engine

class CommonView;
class DragonPacket;
class LobbyPopupView;
class LxButton;
class LxScrollView;
class SheetHold;
class ThumbSprite;
namespace CardInfoPanel {
struct Parts;
enum class StatLines;
}  // namespace CardInfoPanel
using CardInfoPanelParts = CardInfoPanel::Parts;
using CardInfoPanelStatLines = CardInfoPanel::StatLines;

// Where the player improves cards: four tabs (Combine, Evolve, Enhance, Sell), each a page with the card
// list on the right and a work area on the left. The pages decide what can be chosen and how many potions
// a request asks for; the server decides every outcome, shown with the result animation and a popup.
class CombinationScene : public SceneLayerOf<CombinationScene> {
public:
    enum Tag {
        kTagMainView = 99,
        kTagTabBackground = 100,
        kTagPage = 101,
        kTagBackButton = 102,
        kTagTabButton = 110,   // + tab number 1..4
        kTagTabPicture = 120,  // + tab number 1..4
        kTagResultOverlay = 130,
        kTagDetailsPopup = 131,
        kTagRestorePopup = 132,
        kTagCardList = 140,
        kTagCandidateList = 141,
        kTagListArea = 142,
        kTagActionButton = 150,
        kTagUpButton = 151,
        kTagDownButton = 152,
        kTagPotionBar = 153,
        kTagSlot = 160,  // + slot index: 0 the base, then the ingredients
        kTagBanner = 170,
    };
    // The sheets the scene shows, and their textures as the back button names them.
    static const std::vector<std::string>& sheets();

    void onEnter() override;
    void reload() override;

    void initMainView();
    void onTabShowPage(int tab);
    void setSellPage();
    void goBack();

    // ---- the page's actions (what the action buttons, Up and Down do)
    void onCombineButton();
    void onEvolveButton();
    void onEnhanceButton();
    void onSellButton();
    void onUpButton();
    void onDownButton();
    void requestRestore();

    void onResponseResult(const Response& response, int tab);
    void onResponseSellResult(const Response& response);
    void onResponseRestore(const Response& response);

    // ---- the result: the animation on the overlay, the banner, the popups
    void enhanceAnimation();
    void showDragonPopup(DragonPacket* after, DragonPacket* before);
    void showDragonComPopup(DragonPacket* after, DragonPacket* before);
    CommonView* getOverlay() const { return _overlay; }

    // ---- what a test reads
    int getCount() const { return _count; }
    int getSaleValue() const { return _saleValue; }
    const engine::Vector<DragonPacket*>& getSaleList() const { return _saleList; }
    // The card in the slot (0 the base), or null.
    DragonPacket* getSlotCard(size_t slot) const;
    // The list entry of the card, from the visible list (the candidate list while it shows).
    LxButton* getListButton(int cardId) const;
    ThumbSprite* getListThumb(int cardId) const;
    engine::Node* getSlotButton(size_t slot) const;
    engine::Node* getPage() const { return _page; }
    engine::Label* getDetailLabel(int row) const;
    engine::Label* getCountLabel() const { return _countLabel; }
    engine::Node* getCardList() const;
    engine::Node* getCandidateList() const;
    engine::ProgressTimer* getSkillBar() const { return _skillBar; }
    LxButton* getBackButton() const { return _backButton; }
    LxButton* getUpButton() const { return _upButton; }
    LxButton* getDownButton() const { return _downButton; }

protected:
    friend class SceneLayerOf<CombinationScene>;
    CombinationScene();
    ~CombinationScene() override;

private:
    // One card of a list: its button and thumbnail, by the card it shows.
    struct ListEntry {
        engine::RefPtr<DragonPacket> card;
        LxButton* button = nullptr;
        ThumbSprite* thumb = nullptr;
    };

    void selectTab(int tab);

    // page parts
    void addWorkArea();
    void addExplanation(int tab);
    void addListArea();
    void addDetails();
    void addPotionBar();
    void addActionButton(int tab);
    void addSkillBox(const engine::Vec2& position);
    void addLevelBox(const engine::Vec2& position);
    void addCostBox(const engine::Vec2& position);
    void addEnhanceBoxes();
    void addSlot(size_t index, const std::string& frame, const engine::Vec2& position, float scale);
    LxScrollView* buildList(const std::vector<DragonPacket*>& cards, int tag,
                            std::vector<ListEntry>& entries);
    void fillCardList();
    void greyEntry(const ListEntry& entry, bool grey);
    bool isGrey(const ListEntry& entry) const;
    const ListEntry* entryFor(int cardId) const;
    const std::vector<ListEntry>& visibleEntries() const;

    // showing a card
    void showInSlot(size_t slot, DragonPacket* card, bool asThumb);
    void clearSlot(size_t slot);
    void showDetails(const DragonPacket* card);
    void showSkill(const DragonPacket* card);
    void showLevel(const DragonPacket* card);
    void showCost(const DragonPacket* card);
    void showCount();
    void showEnhanceRow(const std::string& probability, const std::string& ratio);
    void markOnly(int cardId);
    void recountCombine();

    // touches
    void onListCard(DragonPacket* card);
    void onSlot(size_t slot);
    void touchCombineCard(const ListEntry& entry);
    void touchEvolveCard(DragonPacket* card);
    void touchCandidate(const ListEntry& entry);
    void touchEnhanceCard(const ListEntry& entry);
    void touchSellCard(const ListEntry& entry);
    void setEnhanceBase(DragonPacket* card);
    void clearCombineBase();
    void clearEvolveBase();
    void clearEnhanceBase();
    void showCandidates(DragonPacket* base);

    // actions
    bool refuse(const char* title, const char* message);
    void offerPotions();
    void confirm(const char* title, const char* message, void (CombinationScene::*action)());
    void requestCombine();
    void requestEvolve();
    void requestEnhance();
    void requestSell();
    void showResult(int tab, DragonPacket* before, DragonPacket* after);
    void showBanner(bool success);
    void shakeOverlay();
    LobbyPopupView* addDetailsFrame(DragonPacket* after, CardInfoPanelStatLines stats,
                                    CardInfoPanelParts* parts);
    void showRestorePopup();
    void reopen();

    std::unique_ptr<SheetHold> _sheets;
    CommonView* _mainView = nullptr;
    engine::Sprite* _tabBackground = nullptr;
    engine::Node* _page = nullptr;
    engine::Node* _workArea = nullptr;
    engine::Sprite* _listArea = nullptr;
    int _tab = 1;

    std::vector<engine::Node*> _slots;
    std::vector<engine::RefPtr<DragonPacket>> _slotCards;
    int _count = 0;
    int _saleValue = 0;
    engine::Vector<DragonPacket*> _saleList;

    std::vector<ListEntry> _entries;
    std::vector<ListEntry> _candidates;
    std::vector<engine::Label*> _detailLabels;
    engine::Label* _countLabel = nullptr;
    engine::Label* _skillTitle = nullptr;
    engine::Label* _skillLevel = nullptr;
    engine::ProgressTimer* _skillBar = nullptr;
    engine::Label* _levelValue = nullptr;
    engine::ProgressTimer* _levelBar = nullptr;
    engine::Label* _costValue = nullptr;
    engine::Label* _totalLabel = nullptr;
    engine::Label* _probabilityLabel = nullptr;
    engine::Label* _ratioLabel = nullptr;
    CommonView* _overlay = nullptr;
    LxButton* _backButton = nullptr;
    LxButton* _upButton = nullptr;
    LxButton* _downButton = nullptr;
};
