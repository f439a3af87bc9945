/*
 * Builds and runs a view with four tabs on which cards are combined, evolved, enhanced or sold.
 * Choosing a tab tears the old page down and builds a new one in a shared container, so the label
 * and button pointers hold only for the current page and are null where it lacks the part. A touch
 * in the main list passes through onListCard() to the handler of the current tab, which fills the
 * slots, marks the thumbnails and refreshes the texts. _slots and _slotCards run parallel. The
 * chosen tab, and the card to bring back after an enhance, are kept in StaticVars and so outlast
 * the scene.
 */
#include "Classes/Scenes/CombinationScene.h"

#include <algorithm>

#include "Classes/Combination/CombinationArt.h"
#include "Classes/Combination/CombinationRules.h"
#include "Classes/Common/AfterPlay/GrowthBar.h"
#include "Classes/Common/BackButton.h"
#include "Classes/Common/Fonts.h"
#include "Classes/Common/NodeFactory.h"
#include "Classes/Common/SheetUses.h"
#include "Classes/Common/Texts.h"
#include "Classes/Common/UserReload.h"
#include "Classes/Common/WindowBlur.h"
#include "Classes/CommonView.h"
#include "Classes/DCardSprite.h"
#include "Classes/DThumbSprite.h"
#include "Classes/Lobby/CardInfoPanel.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Scenes/LobbyScene.h"
#include "Classes/StaticVars.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/ui/LxButton.h"
#include "libs/LxLib/ui/LxScrollView.h"

using namespace engine;
using namespace CombinationRules;
using CombinationArt::addBar;
using CombinationArt::addLabel;

namespace {

const Color3B kGrey(80, 80, 80);
const Color3B kBoxGold(184, 145, 77);
const Color3B kBand(69, 49, 28);
constexpr float kSlotScale = 178.0f / 180.0f;
constexpr int kListColumns = 3;
constexpr float kRowHeight = 110;
constexpr float kListHeight = 330;
constexpr int kDetailRows = 5;
constexpr float kDetailRowGap = 43;
constexpr float kDetailFoot = 2;
constexpr int kTabLabelZ = 3;  // the page container is at 2

// One tab: its title, its explanation and the potion it spends (0: none).
struct TabRow {
    const char* title;
    const char* explanation;
    int potion;
};
const TabRow kTabs[] = {
    {"Combine", "Combine System:\nIncreasing Skill Level", 1},
    {"Evolve", "Evolve System:\nIncreasing Card Star", 2},
    {"Enhance", "Enhance System:\nIncreasing Card Stats", 3},
    {"Sell", "Sell cards for coins.", 0},
};
// Tabs count from 1 and the table from 0; a tab out of range is clamped, so 0 gives the first row
// and 9 the last.
const TabRow& tabRow(int tab) {
    return kTabs[std::clamp(tab, 1, 4) - 1];
}

// The work area's slots by page: frame, place in the work area, scale; slot 0 is the base.
struct SlotRow {
    int tab;
    const char* frame;
    Vec2 position;
    float scale;
};
// The order inside a tab is the slot number, because onTabShowPage() passes the number of slots
// made so far to addSlot(); the base therefore has to come first. Selling has no row here, as its
// slot is a plain picture that takes no touches.
const SlotRow kSlotRows[] = {
    {kCombine, "c_card_slot_180.jpg", Vec2(99, 150), kSlotScale},
    {kCombine, "thumb_slot_90.jpg", Vec2(409, 165), 1},
    {kCombine, "thumb_slot_90.jpg", Vec2(508, 165), 1},
    {kCombine, "thumb_slot_90.jpg", Vec2(409, 65), 1},
    {kCombine, "thumb_slot_90.jpg", Vec2(508, 65), 1},
    {kEvolve, "c_card_slot_180.jpg", Vec2(99, 150), kSlotScale},
    {kEvolve, "c_card_slot_180.jpg", Vec2(456, 150), kSlotScale},
    {kEnhance, "c_card_slot_180.jpg", Vec2(99, 150), kSlotScale},
};

// The potion bar: the potion's frame, the button's x and its count's x.
struct PotionRow {
    const char* frame;
    float x;
    float countX;
    int UserPacket::*count;
};
constexpr float kCountGap = 4;  // between a potion's count and what follows it on the bar
// Sorted by x from left to right: addPotionBar() walks the table backwards and uses the place of
// the potion just drawn as the limit for the count to its left.
const PotionRow kPotions[] = {
    {"c_potion_1.png", 45, 90, &UserPacket::item_1},
    {"c_potion_2.png", 160, 205, &UserPacket::item_2},
    {"c_potion_3.png", 275, 320, &UserPacket::item_3},
};

using StatGetter = int (DragonPacket::*)() const;
// One getter for each picture from ec_detail_1.png to ec_detail_5.png, in the same order;
// showDetails() pairs getter and label by index.
const StatGetter kDetailStats[kDetailRows] = {&DragonPacket::getCurrentSTR, &DragonPacket::getCurrentATK,
                                              &DragonPacket::getCurrentDEF, &DragonPacket::getCurrentINT,
                                              &DragonPacket::getCurrentSPD};

// A box titled on a band, with a "Level" value and an "Xp" bar below it (the skill and level boxes).
struct BarBox {
    Label* title = nullptr;
    Label* value = nullptr;
    ProgressTimer* bar = nullptr;
};
BarBox addBarBox(Node* parent, const Vec2& position, const char* title, const char* value) {
    BarBox parts;
    Sprite* box = addSprite(parent, "ec_skill_bg.png", position, 1);
    if (!box) return parts;
    parts.title = CombinationArt::addBandTitle(box, title, kBand);
    addLabel(box, fonts::kOutline20, "Level", Vec2(10, 40), Vec2(0, 0.5f), kBoxGold);
    parts.value = addLabel(box, fonts::kOutline20, value, Vec2(111, 40));
    addLabel(box, fonts::kOutline20, "Xp", Vec2(10, 20), Vec2(0, 0.5f), kBoxGold);
    parts.bar = addBar(box, "ec_skill_bar_bg.png", "ec_skill_bar.png", Vec2(111, 20), 0);
    return parts;
}

float skillPercent(const DragonPacket* card) {
    return card ? GrowthBar::percent(*card, GrowthBar::Kind::kSkill) : 0;
}

}  // namespace

const std::vector<std::string>& CombinationScene::sheets() {
    static const std::vector<std::string> kSheets = {"e_com.plist", "dragon_thumb1.plist",
                                                     "dragon_thumb2.plist", "dragon_thumb3.plist",
                                                     "dragon_thumb4.plist"};
    return kSheets;
}

// The atlases come with the scene and stay until its back button or its end, whichever is first.
CombinationScene::CombinationScene() : _sheets(std::make_unique<SheetHold>(sheets())) {}

CombinationScene::~CombinationScene() = default;

void CombinationScene::onEnter() {
    enterWithBars(true, false, false);
    reload();
}

void CombinationScene::reload() {
    CommonLayer::reload();
    requestUserReload(this);
}

// ---- the main view and the tabs

void CombinationScene::initMainView() {
    _mainView = addMainView(kTagMainView);
    if (!_mainView) return;
    const Size& view = _mainView->getContentSize();
    addSprite(_mainView, "ec_bg.jpg", Vec2(view.width / 2, view.height / 2), 0, true);
    addWindowBlur(_mainView, _commonUtil);
    _tabBackground = addSprite(_mainView, "ec_tab_bg.png", Vec2(view.width / 2, view.height / 2 - 39), 3);
    if (!_tabBackground) return;
    _tabBackground->setTag(kTagTabBackground);
    const Size& tabs = _tabBackground->getContentSize();
    float left = 0;
    for (int tab = 1; tab <= 4; ++tab) {
        Sprite* picture = addSprite(_tabBackground, stringf("ec_tab_bg_%d.png", tab),
                                    Vec2(tabs.width / 2, tabs.height / 2), 0);
        if (!picture) continue;
        picture->setTag(kTagTabPicture + tab);
        // The left edge of the tab pictures, kept for placing the buttons below. The pictures
        // share one centre, so the last one made decides it; with none made it stays 0.
        left = picture->getPositionX() - picture->getContentSize().width / 2;
    }
    // Button centres are measured from that edge: 119.5 and then steps of 235, so with the edge at
    // 0 they stand at 119.5, 354.5, 589.5 and 824.5.
    constexpr float kTabSteps[] = {0, 235, 470, 705};
    for (int tab = 1; tab <= 4; ++tab) {
        LxButton* button = LxButton::createWithSpriteFrameName(
            this, "ec_tab_btn.png", [this, tab](LxButton*) { selectTab(tab); }, kButtonTypeTint);
        if (!button) continue;
        const Vec2 place(left + 119.5f + kTabSteps[tab - 1], tabs.height - 26.5f);
        button->setPosition(place);
        _tabBackground->addChild(button, 0, kTagTabButton + tab);
        // Above the page container, whose panels reach up over the lower edge of the tab buttons.
        addLabel(_tabBackground, fonts::kOutline30, tabRow(tab).title, Vec2(place.x, place.y - 5),
                 Vec2(0.5f, 0.5f), Color3B::WHITE, kTabLabelZ);
    }
    // One container serves the tabs in turn: setSellPage() empties it while the container itself
    // stays, so things that must outlive a tab change belong on the background instead.
    _page = Node::create();
    _page->setContentSize(tabs);
    _tabBackground->addChild(_page, 2, kTagPage);

    _backButton = addBackButton(this, _mainView, 7, kTagBackButton, [this] { goBack(); });
    // Opens the tab last shown, so the scene comes back to the same page when it is built again.
    // The tab pictures and _page have to exist by now, since the page is built inside this call.
    selectTab(StaticVars::s_currentTab);
}

void CombinationScene::selectTab(int tab) {
    tab = std::clamp(tab, 1, 4);
    for (int each = 1; each <= 4; ++each) {
        if (Node* picture = _tabBackground ? _tabBackground->getChildByTag(kTagTabPicture + each) : nullptr)
            picture->setVisible(each == tab);
    }
    onTabShowPage(tab);
}

void CombinationScene::goBack() {
    StaticVars::s_currentTab = 1;
    if (_sheets) _sheets->release();
    replaceFadeScene(LobbyScene::scene());
}

// ---- building a page

void CombinationScene::onTabShowPage(int tab) {
    tab = std::clamp(tab, 1, 4);
    setSellPage();
    // Set before anything is built, because fillCardList(), showCount() and showInSlot() read _tab
    // to decide what to show.
    _tab = tab;
    StaticVars::s_currentTab = tab;
    // The card kept for returning to the enhance page is dropped as soon as another tab is opened.
    if (tab != kEnhance) StaticVars::clear(StaticVars::s_currentDragon);
    _count = 0;
    _saleValue = 0;
    _saleList.clear();

    addWorkArea();
    addExplanation(tab);
    addListArea();
    addDetails();
    // Selling takes no potions, and the sale's total stands where the potion bar would.
    if (tab != kSell) addPotionBar();
    addActionButton(tab);
    for (const SlotRow& row : kSlotRows)
        if (row.tab == tab) addSlot(_slots.size(), row.frame, row.position, row.scale);
    if (tab == kCombine) {
        addSkillBox(Vec2(458, 249));
    } else if (tab == kEnhance) {
        addEnhanceBoxes();
    } else if (tab == kSell) {
        addLevelBox(Vec2(458, 249));
        addSkillBox(Vec2(458, 149));
        addCostBox(Vec2(458, 49));
        // A picture instead of a button, so it takes no touch, but it is entered like the other
        // slots to let showInSlot() fill it with the card chosen last.
        if (Sprite* slot = addSprite(_workArea, "c_card_slot_180.jpg", Vec2(99, 150), 2)) {
            slot->setScale(kSlotScale);
            _slots.push_back(slot);
            _slotCards.emplace_back();
        }
        _totalLabel =
            addLabel(_page, fonts::kOutline30, "values : 0", Vec2(_page->getContentSize().width - 20, 45),
                     Vec2(1, 0.5f), Color3B::WHITE, 3);
    }
    fillCardList();
    showCount();
    // Needs both the list entries and slot 0, so it comes last. The card is looked up by id and
    // the list's own packet is used, not the kept one; if the id is no longer in the list, the
    // base stays empty.
    if (tab == kEnhance && StaticVars::s_currentDragon) {
        // After an enhance the card comes back as the base, marked in the list.
        for (const ListEntry& entry : _entries) {
            if (entry.card->id == StaticVars::s_currentDragon->id) {
                setEnhanceBase(entry.card.get());
                break;
            }
        }
    }
}

// Runs at the start of every page, whatever the name suggests. The pointers have to be cleared
// along with the children they point to: the show functions test them for null to tell whether the
// current page has that part.
void CombinationScene::setSellPage() {
    if (_page) _page->removeAllChildren();
    _slots.clear();
    _slotCards.clear();
    _entries.clear();
    _candidates.clear();
    _detailLabels.clear();
    _workArea = nullptr;
    _listArea = nullptr;
    _countLabel = _skillTitle = _skillLevel = _levelValue = _costValue = _totalLabel = nullptr;
    _probabilityLabel = _ratioLabel = nullptr;
    _skillBar = _levelBar = nullptr;
    _upButton = _downButton = nullptr;
}

void CombinationScene::addWorkArea() {
    _workArea = addSprite(_page, "ec_card_bg.png", Vec2(296, 340), 1);
}

void CombinationScene::addExplanation(int tab) {
    Sprite* box = addSprite(_page, "ec_explanation.png", Vec2(296, 145), 1);
    if (!box) return;
    addLabel(box, fonts::kOutline25, tabRow(tab).explanation, Vec2(20, box->getContentSize().height / 2 - 5),
             Vec2(0, 0.5f));
}

void CombinationScene::addListArea() {
    _listArea = addSprite(_page, "ec_list_bg.png", Vec2(763, 297), 1);
    if (!_listArea) return;
    _listArea->setTag(kTagListArea);
    const Size& own = _listArea->getContentSize();
    const int cards =
        StaticVars::s_dragonPacket ? static_cast<int>(StaticVars::s_dragonPacket->list.size()) : 0;
    const int limit = StaticVars::s_userPacket ? StaticVars::s_userPacket->card_limit : 0;
    addLabel(_listArea, fonts::kOutline30, stringf("%d/%d", cards, limit), Vec2(own.width / 2, 20));
}

void CombinationScene::addDetails() {
    if (!_workArea) return;
    Sprite* details = addSprite(_workArea, "ec_detail_bg.png", Vec2(276, 150), 1);
    if (!details) return;
    const Size& own = details->getContentSize();
    // The title stays over the rows where the two meet.
    addLabel(details, fonts::kOutline30, "Details", Vec2(own.width / 2, own.height - 30), Vec2(0.5f, 0.5f),
             Color3B::WHITE, 2);
    // Top row first, 43 apart; the bottom row stands on the frame's foot, leaving the most room for the
    // title.
    float bottom = 0;
    for (int row = 0; row < kDetailRows; ++row) {
        Sprite* line = addSprite(details, stringf("ec_detail_%d.png", row + 1), Vec2(own.width / 2, 0), 1);
        if (!line) continue;
        // Measured once, from the first row that has a picture: 0 stands for not yet known. With a
        // row 40 high the bottom is at 22, and the five rows stand at 194, 151, 108, 65 and 22.
        if (bottom == 0) bottom = line->getContentSize().height / 2 + kDetailFoot;
        line->setPositionY(bottom + kDetailRowGap * (kDetailRows - 1 - row));
        const Size& size = line->getContentSize();
        _detailLabels.push_back(
            addLabel(line, fonts::kOutline25, "0", Vec2(size.width - 10, size.height / 2), Vec2(1, 0.5f)));
    }
}

void CombinationScene::addPotionBar() {
    Sprite* bar = addSprite(_page, "ec_potion_bg.png", Vec2(763, 60), 1);
    if (!bar) return;
    bar->setTag(kTagPotionBar);
    const Size& own = bar->getContentSize();
    const float y = own.height / 2;
    const UserPacket* user = StaticVars::s_userPacket;
    float rightEnd = own.width;  // where the room of the count being placed ends
    // From right to left, so that the left edge of one potion is known before the count beside it
    // is fitted. With a potion 100 wide drawn at 0.7, the third begins at 275 - 35 = 240, and the
    // second count, starting at 205, gets 240 - 205 - 4 = 31.
    for (auto row = std::rbegin(kPotions); row != std::rend(kPotions); ++row) {
        LxButton* potion = LxButton::createWithSpriteFrameName(
            this, row->frame, [this](LxButton*) { showShop(1); }, kButtonTypeTint);
        if (potion) {
            potion->setScale(0.7f);
            potion->setPosition(row->x, y);
            bar->addChild(potion, 1);
        }
        // A large count is drawn smaller rather than run into the next potion or off the bar.
        fitLabelWidth(addLabel(bar, fonts::kOutline33, stringf("%d", user ? user->*row->count : 0),
                               Vec2(row->countX, y), Vec2(0, 0.5f)),
                      rightEnd - row->countX - kCountGap);
        rightEnd = potion ? row->x - potion->getContentSize().width * potion->getScale() / 2 : row->x;
    }
}

void CombinationScene::addActionButton(int tab) {
    static void (CombinationScene::*const kActions[])() = {
        &CombinationScene::onCombineButton, &CombinationScene::onEvolveButton,
        &CombinationScene::onEnhanceButton, &CombinationScene::onSellButton};
    // kActions follows the tab order, and tab is not checked here: it has to be from 1 to 4, as
    // onTabShowPage() makes sure.
    auto action = kActions[tab - 1];
    LxButton* button = LxButton::createWithSpriteFrameName(
        this, "c_btn2.png", [this, action](LxButton*) { (this->*action)(); }, kButtonTypeScale);
    if (!button) return;
    button->setPosition(tab == kSell ? _page->getContentSize().width / 2 : 278, 57);
    _page->addChild(button, 2, kTagActionButton);
    const Size& own = button->getContentSize();
    const Vec2 middle(own.width / 2, own.height / 2);
    // These two tabs have a plain button. On the enhance page the count stands in its own box, and
    // selling has none, so _countLabel is set below for combining and evolving alone.
    if (tab == kEnhance || tab == kSell) {
        addLabel(button, fonts::kOutline30, tabRow(tab).title, Vec2(middle.x, middle.y - 5));
        return;
    }
    addLabel(button, fonts::kOutline30, tabRow(tab).title, Vec2(middle.x, middle.y + 10));
    addLabel(button, fonts::kOutline25, "(               )", Vec2(middle.x, middle.y - 18));
    if (Sprite* potion = addSprite(button, stringf("c_potion_%d.png", tabRow(tab).potion),
                                   Vec2(middle.x - 30, middle.y - 12), 1))
        potion->setScale(0.35f);
    _countLabel =
        addLabel(button, fonts::kOutline25, "x 0", Vec2(middle.x - 8, middle.y - 20), Vec2(0, 0.5f));
}

void CombinationScene::addSkillBox(const Vec2& position) {
    const BarBox box = addBarBox(_workArea, position, "SKILL", "1/20");
    _skillTitle = box.title;
    _skillLevel = box.value;
    _skillBar = box.bar;
}

void CombinationScene::addLevelBox(const Vec2& position) {
    const BarBox box = addBarBox(_workArea, position, "LEVEL", "1");
    _levelValue = box.value;
    _levelBar = box.bar;
}

void CombinationScene::addCostBox(const Vec2& position) {
    Sprite* box = addSprite(_workArea, "ec_skill_bg.png", position, 1);
    if (!box) return;
    const Size& own = box->getContentSize();
    addLabel(box, fonts::kOutline20, "COST", Vec2(own.width / 2, own.height - 8 - 10));
    _costValue =
        addLabel(box, fonts::kOutline25, "0", Vec2(own.width - 10, own.height / 2 - 10), Vec2(1, 0.5f));
}

void CombinationScene::addEnhanceBoxes() {
    if (Sprite* info = addSprite(_workArea, "ec_enhance_info_bg.png", Vec2(458, 227), 1)) {
        addLabel(info, fonts::kOutline23, "Probability", Vec2(10, 88), Vec2(0, 0.5f), kBoxGold);
        _probabilityLabel = addLabel(info, fonts::kOutline23, "0%", Vec2(10, 64), Vec2(0, 0.5f));
        addLabel(info, fonts::kOutline23, "Next Ratio", Vec2(10, 40), Vec2(0, 0.5f), kBoxGold);
        _ratioLabel = addLabel(info, fonts::kOutline23, "0.00", Vec2(10, 16), Vec2(0, 0.5f));
    }
    Sprite* box = addSprite(_workArea, "ec_enhance_bg.png", Vec2(458, 94), 1);
    if (!box) return;
    if (Sprite* potion = addSprite(box, "c_potion_3.png", Vec2(39, 92), 1)) potion->setScale(0.7f);
    _countLabel = addLabel(box, fonts::kOutline33, "0", Vec2(91, 75));
    addLabel(box, fonts::kOutline25, "Enhance", Vec2(65, 30));
    const std::pair<const char*, void (CombinationScene::*)()> kArrows[] = {
        {"ec_btn_up.png", &CombinationScene::onUpButton},
        {"ec_btn_down.png", &CombinationScene::onDownButton}};
    const Vec2 kPlaces[] = {Vec2(152, 110), Vec2(152, 43)};
    for (int i = 0; i < 2; ++i) {
        auto action = kArrows[i].second;
        LxButton* button = LxButton::createWithSpriteFrameName(
            this, kArrows[i].first, [this, action](LxButton*) { (this->*action)(); }, kButtonTypeScale);
        if (!button) continue;
        button->setPosition(kPlaces[i]);
        box->addChild(button, 1, kTagUpButton + i);
        (i == 0 ? _upButton : _downButton) = button;
    }
}

// The index is stored in the touch callback and has to equal _slots.size() at the call, otherwise
// a touch would reach another slot. _slots and _slotCards grow together, so a check against one
// size holds for both. A slot that cannot be made adds nothing, and its number goes to the next
// one.
void CombinationScene::addSlot(size_t index, const std::string& frame, const Vec2& position, float scale) {
    LxButton* slot = LxButton::createWithSpriteFrameName(
        this, frame, [this, index](LxButton*) { onSlot(index); }, kButtonTypeTint);
    if (!slot || !_workArea) return;
    slot->setPosition(position);
    slot->setScale(scale);
    _workArea->addChild(slot, 2, kTagSlot + static_cast<int>(index));
    _slots.push_back(slot);
    _slotCards.emplace_back();
}

// ---- the card lists

LxScrollView* CombinationScene::buildList(const std::vector<DragonPacket*>& cards, int tag,
                                          std::vector<ListEntry>& entries) {
    if (!_listArea) return nullptr;
    const Size& area = _listArea->getContentSize();
    const Size size(area.width - 10, kListHeight);
    LxScrollView* list = LxScrollView::create(_commonUtil.scale, size);
    if (!list) return nullptr;
    list->setPosition(area.width / 2, area.height / 2 + 20);
    _listArea->addChild(list, 1, tag);
    Node* row = nullptr;
    for (size_t i = 0; i < cards.size(); ++i) {
        // Three cards go to a row, and a new row node is made at column 0: seven cards make rows
        // of 3, 3 and 1.
        const int column = static_cast<int>(i % kListColumns);
        if (column == 0) {
            row = Node::create();
            row->setContentSize(Size(size.width, kRowHeight));
            row->setAnchorPoint(Vec2(0.5f, 0.5f));
            list->addChildNode(row);
        }
        RefPtr<DragonPacket> card(cards[i]);
        const bool candidates = tag == kTagCandidateList;
        // The callback keeps the id and looks the entry up when touched. A pointer into entries
        // would not do, as the vector can move its elements while the list grows.
        const int id = card->id;
        LxButton* button = LxButton::createWithSpriteFrameName(
            this, "thumb_slot_100.jpg",
            [this, id, candidates](LxButton*) {
                if (candidates) {
                    if (const ListEntry* entry = entryFor(id)) touchCandidate(*entry);
                } else {
                    for (const ListEntry& entry : _entries)
                        if (entry.card->id == id) return onListCard(entry.card.get());
                }
            },
            kButtonTypeTint);
        if (!button) continue;
        button->setScrollView(list);
        // kRowHeight serves as the column step too: the columns are centred at x 60, 170 and 280.
        button->setPosition(60 + kRowHeight * column, kRowHeight / 2);
        row->addChild(button);
        // The thumbnail may be missing; the entry is added all the same with a null thumb, which
        // the code that marks cards tests for.
        ThumbSprite* thumb = ThumbSprite::createWithSpriteFrameName(card->clone());
        if (thumb) {
            const Size& own = button->getContentSize();
            thumb->setWidth(own.width);
            thumb->setPosition(own.width / 2, own.height / 2);
            button->addChild(thumb);
        }
        entries.push_back({card, button, thumb});
    }
    return list;
}

void CombinationScene::fillCardList() {
    std::vector<DragonPacket*> cards;
    if (StaticVars::s_dragonPacket)
        for (DragonPacket* card : StaticVars::s_dragonPacket->list) cards.push_back(card);
    buildList(cards, kTagCardList, _entries);
    for (const ListEntry& entry : _entries) greyEntry(entry, !isChoosable(_tab, *entry.card));
}

// The button type doubles as the grey mark: isGrey() reads it back, so a type set anywhere else
// would change which cards can be chosen. The colour alone has no say in that.
void CombinationScene::greyEntry(const ListEntry& entry, bool grey) {
    if (!entry.button) return;
    const Color3B color = grey ? kGrey : Color3B::WHITE;
    entry.button->setInitColor(color);
    entry.button->setColor(color);
    entry.button->setButtonType(grey ? kButtonTypePlain : kButtonTypeTint);
    if (entry.thumb) entry.thumb->setColor(color);
}

bool CombinationScene::isGrey(const ListEntry& entry) const {
    return entry.button && entry.button->getButtonType() == kButtonTypePlain;
}

// While the candidate list is up, card lookups by id go to it and not to the hidden main list; the
// base stands in both, with different buttons and thumbnails.
const std::vector<CombinationScene::ListEntry>& CombinationScene::visibleEntries() const {
    Node* candidates = getCandidateList();
    return candidates && candidates->isVisible() ? _candidates : _entries;
}

// The pointer goes into a vector that is rebuilt with the page or the candidate list, so use it at
// once and do not keep it.
const CombinationScene::ListEntry* CombinationScene::entryFor(int cardId) const {
    for (const ListEntry& entry : visibleEntries())
        if (entry.card->id == cardId) return &entry;
    return nullptr;
}

Node* CombinationScene::getCardList() const {
    return _listArea ? _listArea->getChildByTag(kTagCardList) : nullptr;
}

Node* CombinationScene::getCandidateList() const {
    return _listArea ? _listArea->getChildByTag(kTagCandidateList) : nullptr;
}

LxButton* CombinationScene::getListButton(int cardId) const {
    const ListEntry* entry = entryFor(cardId);
    return entry ? entry->button : nullptr;
}

ThumbSprite* CombinationScene::getListThumb(int cardId) const {
    const ListEntry* entry = entryFor(cardId);
    return entry ? entry->thumb : nullptr;
}

DragonPacket* CombinationScene::getSlotCard(size_t slot) const {
    return slot < _slotCards.size() ? _slotCards[slot].get() : nullptr;
}

Node* CombinationScene::getSlotButton(size_t slot) const {
    return slot < _slots.size() ? _slots[slot] : nullptr;
}

Label* CombinationScene::getDetailLabel(int row) const {
    return row >= 0 && static_cast<size_t>(row) < _detailLabels.size() ? _detailLabels[row] : nullptr;
}

// ---- what the page shows

void CombinationScene::showInSlot(size_t slot, DragonPacket* card, bool asThumb) {
    if (slot >= _slots.size()) return;
    Node* holder = _slots[slot];
    holder->removeAllChildren();
    _slotCards[slot] = card;
    if (!card) return;
    const Size& own = holder->getContentSize();
    Sprite* picture = nullptr;
    if (asThumb) {
        if (ThumbSprite* thumb = ThumbSprite::createWithSpriteFrameName(card->clone())) {
            thumb->setWidth(own.width);
            picture = thumb;
        }
    } else if (CardSprite* full = CardSprite::createWithSpriteFrameName(card->clone())) {
        full->setWidth(own.width);
        if (_tab == kEnhance) full->setRatioLabel(true);
        picture = full;
    }
    if (!picture) return;
    picture->setPosition(own.width / 2, own.height / 2);
    holder->addChild(picture);
}

void CombinationScene::clearSlot(size_t slot) {
    showInSlot(slot, nullptr, false);
}

void CombinationScene::showDetails(const DragonPacket* card) {
    for (size_t row = 0; row < _detailLabels.size(); ++row) {
        if (_detailLabels[row])
            _detailLabels[row]->setString(card ? toScoreString((card->*kDetailStats[row])()) : "0");
    }
}

// With no card the box shows its starting state, level 1 of 20 and an empty bar. The level is
// printed against a fixed 20: skill level 7 reads 7/20.
void CombinationScene::showSkill(const DragonPacket* card) {
    CombinationArt::setBandTitle(
        _skillTitle, card ? "SKILL:" + CardInfoPanel::skillName(card->skill_type, card->skill1) : "SKILL");
    if (_skillLevel) _skillLevel->setString(stringf("%d/20", card ? card->skill_level : 1));
    if (_skillBar) _skillBar->setPercentage(skillPercent(card));
}

void CombinationScene::showLevel(const DragonPacket* card) {
    if (_levelValue) _levelValue->setString(stringf("%d", card ? card->level : 1));
    if (_levelBar) _levelBar->setPercentage(card ? GrowthBar::percent(*card, GrowthBar::Kind::kLevel) : 0);
}

void CombinationScene::showCost(const DragonPacket* card) {
    if (_costValue) _costValue->setString(card ? toScoreString(card->value) : "0");
}

// The label belongs to the button on the combine and evolve pages, as in x 3, and to the box on
// the enhance page, as a bare 3. Selling has no label, and the call does nothing there.
void CombinationScene::showCount() {
    if (!_countLabel) return;
    _countLabel->setString(_tab == kEnhance ? stringf("%d", _count) : stringf("x %d", _count));
}

void CombinationScene::showEnhanceRow(const std::string& probability, const std::string& ratio) {
    if (_probabilityLabel) _probabilityLabel->setString(probability);
    if (_ratioLabel) _ratioLabel->setString(ratio);
}

// Sets the cover on or off for each thumbnail in turn, so the mark of an earlier base goes without
// being looked up. An id that no card has takes the marks away, which is how clearEnhanceBase()
// uses 0.
void CombinationScene::markOnly(int cardId) {
    for (const ListEntry& entry : _entries)
        if (entry.thumb) entry.thumb->setSelectCover(entry.card->id == cardId);
}

// The count is always what the ingredients in the slots add up to, however the base came and went.
void CombinationScene::recountCombine() {
    std::vector<const DragonPacket*> slots;
    for (const auto& card : _slotCards) slots.push_back(card.get());
    _count = combineCount(slots);
    showCount();
}

// ---- touches

void CombinationScene::onListCard(DragonPacket* card) {
    const ListEntry* entry = entryFor(card->id);
    if (!entry) return;
    switch (_tab) {
        case kCombine:
            // Not held back by grey here, unlike the other tabs: touchCombineCard() tests that
            // only for a card not yet selected, so a selected one can be taken back whatever its
            // colour.
            touchCombineCard(*entry);
            break;
        case kEvolve:
            if (!isGrey(*entry)) touchEvolveCard(card);
            break;
        case kEnhance:
            if (!isGrey(*entry)) touchEnhanceCard(*entry);
            break;
        default:
            if (!isGrey(*entry)) touchSellCard(*entry);
            break;
    }
}

void CombinationScene::onSlot(size_t slot) {
    // An empty slot has nothing to give back, and the code below relies on the card being there
    // when it reads the id.
    if (!getSlotCard(slot)) return;
    if (_tab == kCombine) {
        if (slot == 0) return clearCombineBase();
        const int id = _slotCards[slot]->id;
        clearSlot(slot);
        for (const ListEntry& entry : _entries)
            if (entry.card->id == id && entry.thumb) entry.thumb->setSelectCover(false);
        recountCombine();
    } else if (_tab == kEvolve) {
        if (slot == 0) return clearEvolveBase();
        const int id = _slotCards[slot]->id;
        clearSlot(slot);
        for (const ListEntry& entry : _candidates)
            if (entry.card->id == id && entry.thumb) entry.thumb->setSelectCover(false);
        _count = 0;
        showCount();
        showDetails(nullptr);
    } else if (_tab == kEnhance) {
        clearEnhanceBase();
    }
}

void CombinationScene::touchCombineCard(const ListEntry& entry) {
    DragonPacket* card = entry.card.get();
    if (!entry.thumb) return;
    if (!entry.thumb->isSelected()) {
        if (isGrey(entry) || card->skill_level >= 20) return;
        if (!getSlotCard(0)) {
            showInSlot(0, card, false);
            showDetails(card);
            showSkill(card);
            entry.thumb->setSelectCover(true);
            // Once there is a base, the other cards with a slot_num other than 0 can no longer be
            // chosen: such a card can be the base but not an ingredient. clearCombineBase() undoes
            // this.
            for (const ListEntry& other : _entries)
                if (other.card->id != card->id && other.card->slot_num != 0) greyEntry(other, true);
        } else {
            // The first free slot takes the card. With the ingredient slots full the loop ends
            // without placing or marking it, so the touch has no effect.
            for (size_t slot = 1; slot < _slots.size(); ++slot) {
                if (getSlotCard(slot)) continue;
                showInSlot(slot, card, true);
                entry.thumb->setSelectCover(true);
                break;
            }
        }
    } else if (getSlotCard(0) && getSlotCard(0)->id == card->id) {
        // Taking the base back in the list leaves the ingredients where they are, and the next
        // card chosen fills slot 0; a touch on slot 0 itself empties the ingredient slots too.
        clearSlot(0);
        entry.thumb->setSelectCover(false);
        showDetails(nullptr);
        showSkill(nullptr);
    } else {
        for (size_t slot = 1; slot < _slots.size(); ++slot) {
            if (getSlotCard(slot) && getSlotCard(slot)->id == card->id) clearSlot(slot);
        }
        entry.thumb->setSelectCover(false);
    }
    recountCombine();
}

void CombinationScene::clearCombineBase() {
    for (size_t slot = 0; slot < _slots.size(); ++slot) clearSlot(slot);
    for (const ListEntry& entry : _entries) {
        if (entry.thumb) entry.thumb->setSelectCover(false);
        // Back to the greying of a fresh page, which also frees the cards greyed when the base was
        // chosen.
        greyEntry(entry, !isChoosable(kCombine, *entry.card));
    }
    showDetails(nullptr);
    showSkill(nullptr);
    recountCombine();
}

void CombinationScene::touchEvolveCard(DragonPacket* card) {
    for (size_t slot = 0; slot < _slots.size(); ++slot) clearSlot(slot);
    _count = 0;
    showCount();
    showInSlot(0, card, false);
    showDetails(card);
    showCandidates(card);
}

void CombinationScene::showCandidates(DragonPacket* base) {
    // The main list is hidden, not removed, so clearEvolveBase() can show it again with its
    // greying as it was; an older candidate list is removed, or two would share the tag.
    if (Node* list = getCardList()) list->setVisible(false);
    if (Node* old = getCandidateList()) old->removeFromParentAndCleanup(true);
    _candidates.clear();
    // The base goes first, and the frame added below relies on that. Another card follows if it is
    // of the same family and not yet at its full stars: one with 5 of 5 stays out, one with 4 of 5
    // goes in.
    std::vector<DragonPacket*> cards = {base};
    if (StaticVars::s_dragonPacket) {
        for (DragonPacket* card : StaticVars::s_dragonPacket->list) {
            if (card->id != base->id && card->star_count != card->total_star_count &&
                sameFamily(*card, *base))
                cards.push_back(card);
        }
    }
    buildList(cards, kTagCandidateList, _candidates);
    if (!_candidates.empty() && _candidates.front().thumb) {
        ThumbSprite* thumb = _candidates.front().thumb;
        const Size& own = thumb->getContentSize();
        addSprite(thumb, "ec_select_thumb.png", Vec2(own.width / 2, own.height / 2), 6);
    }
}

void CombinationScene::touchCandidate(const ListEntry& entry) {
    // The base's own entry heads the list to show what is evolving; it is never its own ingredient.
    if (!getSlotCard(0) || entry.card->id == getSlotCard(0)->id) return;
    DragonPacket* ingredient = getSlotCard(1);
    if (ingredient && ingredient->id == entry.card->id) {
        clearSlot(1);
        if (entry.thumb) entry.thumb->setSelectCover(false);
        _count = 0;
        showCount();
        return;
    }
    showInSlot(1, entry.card.get(), false);
    // The marks compare addresses, so entry has to be an element of _candidates and not a copy.
    // Choosing another ingredient replaces the first one and moves the mark.
    for (const ListEntry& other : _candidates) {
        if (other.thumb && other.card->id != getSlotCard(0)->id)
            other.thumb->setSelectCover(&other == &entry);
    }
    _count = evolveCount(*entry.card);
    showCount();
}

void CombinationScene::clearEvolveBase() {
    for (size_t slot = 0; slot < _slots.size(); ++slot) clearSlot(slot);
    if (Node* candidates = getCandidateList()) candidates->removeFromParentAndCleanup(true);
    _candidates.clear();
    if (Node* list = getCardList()) list->setVisible(true);
    _count = 0;
    showCount();
    showDetails(nullptr);
}

void CombinationScene::touchEnhanceCard(const ListEntry& entry) {
    DragonPacket* card = entry.card.get();
    showDetails(card);
    // Count and odds are set back on each touch, because they were looked up for the former base's
    // rank and number of enhancements.
    _count = 0;
    showCount();
    showEnhanceRow("0%", "0.00");
    if (getSlotCard(0) && getSlotCard(0)->id == card->id) {
        clearSlot(0);
        if (entry.thumb) entry.thumb->setSelectCover(false);
        showDetails(nullptr);
        return;
    }
    setEnhanceBase(card);
}

// Shared by a touch and by onTabShowPage() after an enhance. It leaves the count alone, which both
// callers have set to 0 before.
void CombinationScene::setEnhanceBase(DragonPacket* card) {
    showInSlot(0, card, false);
    showDetails(card);
    markOnly(card->id);
}

void CombinationScene::clearEnhanceBase() {
    clearSlot(0);
    markOnly(0);
    _count = 0;
    showCount();
    showEnhanceRow("0%", "0.00");
    showDetails(nullptr);
}

void CombinationScene::onUpButton() {
    _count = std::min(_count + 1, kMaxEnhancePotions);
    DragonPacket* base = getSlotCard(0);
    // Without a base the count falls back to 0, so potions cannot be piled up before a card is
    // chosen.
    if (!base) {
        _count = 0;
    } else {
        // The table is asked for the enhancement aimed at: a card enhanced twice looks up the rows
        // for 3. If the certain count is 4, a press at 4 makes 5 and the count is then set back to
        // 4; a certain count of 0 sets no such limit and leaves kMaxEnhancePotions as the top.
        const int next = base->enhance_count + 1;
        const int certain = certainPotions(StaticVars::s_enhancePacket, base->start_rank, next);
        if (const EnhancePacket* row =
                enhanceRow(StaticVars::s_enhancePacket, base->start_rank, next, _count)) {
            showEnhanceRow(probabilityText(*row), ratioText(*row));
            if (certain > 0 && _count > certain) _count = certain;
        } else if (certain > 0 && _count > certain) {
            // Past the certain row there is nothing to show: the count stays on it.
            _count = certain;
        }
    }
    showCount();
}

void CombinationScene::onDownButton() {
    _count = std::max(_count - 1, 0);
    DragonPacket* base = getSlotCard(0);
    if (!base) {
        _count = 0;
    } else if (_count == 0) {
        // No row is looked up for zero potions; the texts go back to those of a page without a
        // base.
        showEnhanceRow("0%", "0.00");
    } else if (const EnhancePacket* row = enhanceRow(StaticVars::s_enhancePacket, base->start_rank,
                                                     base->enhance_count + 1, _count)) {
        showEnhanceRow(probabilityText(*row), ratioText(*row));
    }
    showCount();
}

void CombinationScene::touchSellCard(const ListEntry& entry) {
    DragonPacket* card = entry.card.get();
    if (!entry.thumb) return;
    if (!entry.thumb->isSelected()) {
        entry.thumb->setSelectCover(true);
        // The total is kept by adding and taking away card->value, so the value must not change
        // between the two touches. With cards of 100 and 250 it goes to 350, and back to 100 when
        // the second is given up.
        _saleValue += card->value;
        _saleList.pushBack(card);
    } else {
        entry.thumb->setSelectCover(false);
        _saleValue -= card->value;
        _saleList.eraseObject(card);
    }
    // The page shows the card chosen last that is still on sale. After giving up the second of
    // two, the first is shown again; with none left the boxes go back to their starting state.
    DragonPacket* shown = _saleList.empty() ? nullptr : _saleList.back();
    showDetails(shown);
    showLevel(shown);
    showSkill(shown);
    showCost(shown);
    showInSlot(0, shown, false);
    if (_totalLabel) _totalLabel->setString("value : " + toScoreString(_saleValue));
}
