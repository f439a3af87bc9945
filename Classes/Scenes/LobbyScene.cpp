#include "Classes/Scenes/LobbyScene.h"

#include <algorithm>
#include <vector>

#include "Classes/Common/UserReload.h"
#include "Classes/CommonUtil.h"
#include "Classes/CommonView.h"
#include "Classes/Config.h"
#include "Classes/DCardSprite.h"
#include "Classes/Lobby/CardInfoPanel.h"
#include "Classes/Lobby/LobbyPopupView.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Scenes/WorldMapScene.h"
#include "Classes/StaticVars.h"
#include "bridge/VrkLibController.h"
#include "engine/action/ActionCamera.h"
#include "engine/action/ActionEase.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/ui/LxButton.h"
#include "libs/LxLib/ui/LxScrollView.h"

using namespace engine;

namespace {

const char* const kLobbyMusic = "sound/lobby_bgm.mp3";
const char* const kMainButtonFont = "fonts/ChunkFive_outline_43.fnt";
const char* const kButtonFont = "fonts/ChunkFive_outline_33.fnt";
const char* const kWarning = "Warning";
const char* const kNoCardsInSlots = "Please Set with Play Cards in slots";
const char* const kArenaLevel = "You can Enter from level 10";
const char* const kLastCard = "You must have at least one card!";
const char* const kNoCardToSwap = "You need more card if you want to swap card.";
constexpr int kArenaLevelMin = 10;
constexpr float kEnergyTick = 1.0f;
constexpr float kListSeconds = 0.5f;
constexpr float kMoreStep = 0.1f;
constexpr float kMoreMove = 0.2f;
constexpr int kListColumns = 7;

// One deck slot: when it opens, its lock text, and where it stands (x in slot widths from the centre).
struct SlotRow {
    int openLevel;
    const char* lockText;
    const char* lockFont;
    float xInWidths;
    float dy;
    float scale;
    int z;
    int textZ;
    float shadowDyInHeights;
    int shadowZ;
};
const SlotRow kSlots[LobbyScene::kSlotCount] = {
    {1, "Opens at Lv.1", "fonts/ChunkFive_outline_20.fnt", -2, -10, 1.0f, 3, 3, -0.5f, 2},
    {5, "Opens at Lv.5", "fonts/ChunkFive_outline_18.fnt", -1, 90, 0.9f, 1, 1, -0.45f, 0},
    {10, "Opens at Lv.10", "fonts/ChunkFive_outline_18.fnt", 0, 40, 1.0f, 2, 2, -0.5f, 1},
    {30, "Opens at Lv.30", "fonts/ChunkFive_outline_18.fnt", 1, 90, 0.9f, 1, 1, -0.45f, 0},
    {70, "Opens at Lv.70", "fonts/ChunkFive_outline_18.fnt", 2, -10, 1.0f, 3, 3, -0.5f, 2},
};

// A bottom-bar button: x = W/2 + offset + widths × its own width.
struct BarButton {
    const char* frame;
    int tag;
    float offset;
    float widths;
    void (LobbyScene::*action)();
};

// The More menu, from the lowest: each rises by rank × (its height + 10).
struct MoreButton {
    const char* frame;
    int tag;
    int rank;
    void (LobbyScene::*action)();
};

}  // namespace

using LobbyArt::centredLabel;
using LobbyArt::labelButton;

Scene* LobbyScene::scene() {
    Scene* scene = Scene::create();
    LobbyScene* layer = LobbyScene::create();
    if (!scene || !layer) return scene;
    scene->addChild(layer);
    return scene;
}

LobbyScene* LobbyScene::create() {
    auto* layer = new LobbyScene();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

LobbyScene::~LobbyScene() = default;

bool LobbyScene::init() {
    if (!CommonLayer::init()) return false;
    initMainView();
    scheduleEnergyTimer();
    return true;
}

void LobbyScene::onEnter() {
    isStatusBar = false;
    isBattleBar = false;
    isLobbyBar = !StaticVars::s_userPacket || StaticVars::s_userPacket->got_first_dragon != 0;
    CommonLayer::onEnter();
}

int LobbyScene::userId() const {
    return StaticVars::s_userPacket ? StaticVars::s_userPacket->user_id : 0;
}

void LobbyScene::send(Endpoint endpoint, const Payload& fields, ResponseHandler handler) {
    RequestEnvelope::send(endpoint, fields, this, std::move(handler));
}

void LobbyScene::send(Endpoint endpoint, const Payload& fields, Handler handler) {
    send(endpoint, fields, [this, handler](const Response& response) { (this->*handler)(response); });
}

// ---- the main view

void LobbyScene::initMainView() {
    m_commonUtil.playBackgroundMusic(kLobbyMusic);
    m_isMoreMenuOpen = false;
    m_mainView = CommonView::create();
    if (!m_mainView) return;
    addChild(m_mainView, 0, kTagMainView);
    addBackground();
    addUnderLight();
    addSlots();
    fillSlots();
    addBottomBar();
    addTopButtons();
    addMoreMenu();

    const UserPacket* user = StaticVars::s_userPacket;
    if (user && user->got_first_dragon == 0) {
        Vector<DragonPacket*> dragons;
        if (StaticVars::s_dragonPacket) dragons = StaticVars::s_dragonPacket->list;
        startFirstSummon(dragons);
    }
    if (!user || user->news_count < 1) {
        requestCheckMission();
    } else {
        showNewsPopup(true);
    }
}

void LobbyScene::addBackground() {
    const Size& size = m_mainView->getContentSize();
    if (Sprite* background = Sprite::create("lobby_bg.jpg")) {
        background->setPosition(size.width / 2, size.height / 2);
        m_mainView->addChild(background, 0);
    }
    if (Sprite* blur = Sprite::createWithSpriteFrameName("c_blur.png")) {
        const Size& own = blur->getContentSize();
        const Size& win = m_commonUtil.winSize;
        const float factor = m_commonUtil.scale * m_commonUtil.contentScale;
        blur->setScaleX(win.width / own.width / factor);
        blur->setScaleY(win.height / own.height / factor + 0.1f);
        blur->setPosition(size.width / 2, size.height / 2 - 1);
        m_mainView->addChild(blur, 2);
    }
}

void LobbyScene::addUnderLight() {
    const Size& size = m_mainView->getContentSize();
    Node* holder = Node::create();
    holder->setContentSize(size);
    holder->setAnchorPoint(Vec2(0.5f, 0.5f));
    holder->setPosition(size.width / 2, size.height / 2 - 90);
    m_mainView->addChild(holder, 0);
    m_underLight = Sprite::create("lobby_under_light3.png");
    if (m_underLight) {
        m_underLight->setPosition(size.width / 2, size.height / 2);
        holder->addChild(m_underLight, 1);
        m_underLight->runAction(RepeatForever::create(RotateBy::create(20, 180)));
    }
    // The orbit lays the light flat on the floor as an ellipse.
    holder->runAction(RepeatForever::create(OrbitCamera::create(20, 1, 0, 75, 0, 90, 0)));
}

void LobbyScene::addSlots() {
    for (int slot = 1; slot <= kSlotCount; ++slot) addSlot(slot);
}

void LobbyScene::addSlot(int slot) {
    const SlotRow& row = kSlots[slot - 1];
    LxButton* button = LxButton::createWithSpriteFrameName(
        this, "c_card_slot_180.jpg", [this](LxButton* b) { showDetailDragon(b); }, kButtonTypeTint);
    if (!button) return;
    const Size& view = m_mainView->getContentSize();
    const Size& own = button->getContentSize();
    const Vec2 place(view.width / 2 + row.xInWidths * own.width, view.height / 2 + row.dy);
    button->setPosition(place);
    button->setScale(row.scale);
    m_mainView->addChild(button, row.z, slot);
    if (Sprite* shadow = Sprite::createWithSpriteFrameName("l_card_bottom.png")) {
        shadow->setPosition(place.x, place.y + row.shadowDyInHeights * own.height);
        shadow->setScale(row.scale);
        m_mainView->addChild(shadow, row.shadowZ);
    }
    const int level = StaticVars::s_userPacket ? StaticVars::s_userPacket->level : 0;
    if (level >= row.openLevel) return;
    if (Sprite* lock = Sprite::createWithSpriteFrameName("locker.png")) {
        lock->setColor(Color3B(150, 150, 150));
        lock->setPosition(place);
        lock->setScale(row.scale);
        m_mainView->addChild(lock, 3);
    }
    if (Label* text = centredLabel(row.lockFont, row.lockText)) {
        text->setPosition(place.x, place.y - 65);
        m_mainView->addChild(text, row.textZ);
    }
}

LxButton* LobbyScene::getSlot(int slot) const {
    if (!m_mainView || slot < 1 || slot > kSlotCount) return nullptr;
    return dynamic_cast<LxButton*>(m_mainView->getChildByTag(slot));
}

void LobbyScene::showInSlot(LxButton* slot, DragonPacket* card) {
    if (!slot) return;
    slot->removeAllChildren();
    if (!card) return;
    CardSprite* sprite = CardSprite::createWithSpriteFrameName(card->clone());
    if (!sprite) return;
    const Size& size = slot->getContentSize();
    sprite->setWidth(size.width);
    sprite->setPosition(size.width / 2, size.height / 2);
    slot->addChild(sprite);
}

void LobbyScene::fillSlots() {
    if (!StaticVars::s_dragonPacket) return;
    for (DragonPacket* card : StaticVars::s_dragonPacket->list) {
        if (card->slot_num >= 1 && card->slot_num <= kSlotCount) showInSlot(getSlot(card->slot_num), card);
    }
}

DragonPacket* LobbyScene::cardInSlot(int slot) const {
    if (!StaticVars::s_dragonPacket) return nullptr;
    DragonPacket* found = nullptr;
    for (DragonPacket* card : StaticVars::s_dragonPacket->list)
        if (card->slot_num == slot) found = card;
    return found;
}

DragonPacket* LobbyScene::cardWithId(int id) const {
    if (!StaticVars::s_dragonPacket) return nullptr;
    for (DragonPacket* card : StaticVars::s_dragonPacket->list)
        if (card->id == id) return card;
    return nullptr;
}

DragonPacket* LobbyScene::cardShownIn(LxButton* slot) const {
    if (!slot) return nullptr;
    for (Node* child : slot->getChildren()) {
        if (auto* card = dynamic_cast<CardSprite*>(child)) return card->getPacket();
    }
    return nullptr;
}

bool LobbyScene::hasCardInAnySlot() const {
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        LxButton* button = getSlot(slot);
        if (button && !button->getChildren().empty()) return true;
    }
    return false;
}

LxButton* LobbyScene::addButton(const std::string& frame, int tag, int z, const Vec2& position,
                                void (LobbyScene::*action)(), bool imageFile) {
    auto callback = [this, action](LxButton*) { (this->*action)(); };
    LxButton* button = imageFile
                           ? LxButton::create(this, frame, callback, kButtonTypeScale)
                           : LxButton::createWithSpriteFrameName(this, frame, callback, kButtonTypeScale);
    if (!button) return nullptr;
    button->setPosition(position);
    m_mainView->addChild(button, z, tag);
    return button;
}

void LobbyScene::addBottomBar() {
    static const BarButton kBar[] = {
        {"c_btn.png", kTagMainButton, 0, 0, &LobbyScene::onMainButton},
        {"c_btn_summon.png", kTagSummonButton, -170, -2.5f, &LobbyScene::onSummonButton},
        {"c_btn_cards.png", kTagCardsButton, -150, -1.5f, &LobbyScene::onCardsButton},
        {"c_btn_arena.png", kTagArenaButton, 150, 1.5f, &LobbyScene::onArenaButton},
        {"c_btn_more.png", kTagMoreButton, 170, 2.5f, &LobbyScene::onMoreButton},
    };
    const float W = m_mainView->getContentSize().width;
    for (const BarButton& row : kBar) {
        LxButton* button = addButton(row.frame, row.tag, 4, Vec2::ZERO, row.action);
        if (!button) continue;
        const Size& own = button->getContentSize();
        button->setPosition(W / 2 + row.offset + row.widths * own.width, 20 + own.height / 2);
    }
    LxButton* main = dynamic_cast<LxButton*>(m_mainView->getChildByTag(kTagMainButton));
    if (!main) return;
    m_mainButtonLabel = centredLabel(kMainButtonFont, "");
    if (!m_mainButtonLabel) return;
    const Size& own = main->getContentSize();
    m_mainButtonLabel->setPosition(own.width / 2, own.height / 2 - 5);
    main->addChild(m_mainButtonLabel, 1);
}

void LobbyScene::addTopButtons() {
    const Size& view = m_mainView->getContentSize();
    if (LxButton* event =
            addButton("c_btn_event.png", kTagEventButton, 3, Vec2::ZERO, &LobbyScene::onEventButton)) {
        const Size& own = event->getContentSize();
        event->setPosition(view.width / 2 - 480 + own.width / 2 + 10, view.height - 82 - own.height / 2 - 10);
    }
    if (LxButton* list = addButton("btn_gamelist.png", kTagGameListButton, 3, Vec2::ZERO,
                                   &LobbyScene::onGameListButton, true)) {
        const Size& own = list->getContentSize();
        list->setPosition(view.width / 2 + 480 - own.width / 2 - 10, view.height - 62 - own.height / 2 - 10);
    }
}

void LobbyScene::addMoreMenu() {
    static const MoreButton kMenu[] = {
        {"c_btn_notice.png", kTagNoticeButton, 3, &LobbyScene::onNoticeButton},
        {"c_btn_shop.png", kTagShopButton, 2, &LobbyScene::onShopButton},
        {"c_btn_setting.png", kTagSettingButton, 1, &LobbyScene::onSettingButton},
    };
    Node* more = m_mainView->getChildByTag(kTagMoreButton);
    if (!more) return;
    for (const MoreButton& row : kMenu) {
        if (LxButton* button = addButton(row.frame, row.tag, 3, more->getPosition(), row.action))
            button->setVisible(false);
    }
}

// ---- bottom and top buttons

void LobbyScene::refuseWithoutCards() {
    showPopup(kWarning, kNoCardsInSlots, nullptr);
}

void LobbyScene::onMainButton() {
    if (!hasCardInAnySlot()) {
        refuseWithoutCards();
        return;
    }
    replaceFadeScene(WorldMapScene::scene());
}

void LobbyScene::onSummonButton() {
    // Opens the summon scene once it is part of the game.
}

void LobbyScene::onCardsButton() {
    // Opens the combination scene once it is part of the game.
}

void LobbyScene::onArenaButton() {
    const UserPacket* user = StaticVars::s_userPacket;
    if (!user || user->level < kArenaLevelMin) {
        showPopup(kWarning, kArenaLevel, TextHAlignment::CENTER, nullptr);
        return;
    }
    if (!hasCardInAnySlot()) {
        refuseWithoutCards();
        return;
    }
    // The arena takes over from here once it is part of the game.
}

void LobbyScene::onGameListButton() {
    showGameList();
}

void LobbyScene::onShopButton() {
    showShop(1);
}

void LobbyScene::onSettingButton() {
    showSetting();
}

void LobbyScene::onNoticeButton() {
    showNewsPopup(false);
}

void LobbyScene::onMoreButton() {
    static const std::pair<int, int> kRanks[] = {
        {kTagSettingButton, 1}, {kTagShopButton, 2}, {kTagNoticeButton, 3}};
    auto* more = dynamic_cast<LxButton*>(m_mainView->getChildByTag(kTagMoreButton));
    if (!more) return;
    more->setEnable(false);
    m_isMoreMenuOpen = !m_isMoreMenuOpen;
    const bool opening = m_isMoreMenuOpen;
    // Opening raises setting, shop, notice in turn; closing lowers them in the other order.
    for (int step = 0; step < 3; ++step) {
        const auto [tag, rank] = kRanks[opening ? step : 2 - step];
        auto* button = dynamic_cast<LxButton*>(m_mainView->getChildByTag(tag));
        if (!button) continue;
        const float rise = rank * (button->getContentSize().height + 10);
        if (opening) button->setVisible(true);
        ActionInterval* move = MoveBy::create(kMoreMove, Vec2(0, opening ? rise : -rise));
        ActionInterval* eased = opening ? static_cast<ActionInterval*>(EaseBackOut::create(move))
                                        : static_cast<ActionInterval*>(EaseBackIn::create(move));
        button->runAction(Sequence::create(DelayTime::create(kMoreStep * step), eased, nullptr));
    }
    auto settle = CallFunc::create([this, opening] {
        if (auto* button = dynamic_cast<LxButton*>(m_mainView->getChildByTag(kTagMoreButton)))
            button->setEnable(true);
        if (opening) return;
        for (int tag : {kTagNoticeButton, kTagShopButton, kTagSettingButton}) {
            if (Node* button = m_mainView->getChildByTag(tag)) button->setVisible(false);
        }
    });
    more->runAction(Sequence::create(DelayTime::create(kMoreStep * 2 + kMoreMove), settle, nullptr));
}

// ---- deck slots

void LobbyScene::showDetailDragon(LxButton* slot) {
    if (!slot) return;
    DragonPacket* card = cardShownIn(slot);
    if (slot->getChildren().empty() || !card) {
        showDragonList(slot);
        return;
    }
    LobbyPopupView* view = LobbyPopupView::createWithFrameName("popup_card_levelup.png");
    if (!view) return;
    addChild(view, 1, kTagDetailView);
    Sprite* frame = view->getFrame();
    const Size& size = frame->getContentSize();
    if (Label* title = centredLabel(kMainButtonFont, "Details")) {
        title->setPosition(size.width / 2, size.height - 40);
        frame->addChild(title, 2);
    }
    CardInfoPanel::addTo(frame, card);
    RefPtr<DragonPacket> shown(card);
    LxButton* close = LxButton::createWithSpriteFrameName(
        this, "setting_btn_close.png", [view](LxButton*) { view->removeFromParentAndCleanup(true); },
        kButtonTypeTint);
    if (close) {
        const Size& own = close->getContentSize();
        close->setPosition(size.width - own.width / 2, size.height - own.height / 2);
        frame->addChild(close, 3);
    }
    const std::pair<const char*, Vec2> kChoices[] = {{"Remove", Vec2(372, 70)}, {"Swap", Vec2(576, 70)}};
    for (const auto& [text, place] : kChoices) {
        const bool remove = std::string(text) == "Remove";
        LxButton* button = LxButton::createWithSpriteFrameName(
            this, "c_s_btn.png",
            [this, slot, view, shown, remove](LxButton*) {
                if (remove) {
                    removeFromSlot(slot, shown.get(), view);
                } else {
                    swapSlot(slot, view);
                }
            },
            kButtonTypeScale);
        if (!button) continue;
        button->setPosition(place);
        labelButton(button, kButtonFont, text, 5);
        frame->addChild(button, 3);
    }
}

void LobbyScene::removeFromSlot(LxButton* slot, DragonPacket* card, CommonView* detail) {
    int placed = 0;
    if (StaticVars::s_dragonPacket) {
        for (DragonPacket* each : StaticVars::s_dragonPacket->list)
            if (each->slot_num > 0) ++placed;
    }
    if (placed < 2) {
        showPopup(kWarning, kLastCard, nullptr);
        return;
    }
    setDragonSlot(card->id, 0);
    slot->removeAllChildren();
    detail->removeFromParentAndCleanup(true);
}

void LobbyScene::swapSlot(LxButton* slot, CommonView* detail) {
    RefPtr<LxButton> keep(slot);
    detail->removeFromParentAndCleanup(true);
    if (!StaticVars::s_dragonPacket || StaticVars::s_dragonPacket->list.size() < 2) {
        showPopup(kWarning, kNoCardToSwap, nullptr);
        return;
    }
    showDragonList(slot);
}

void LobbyScene::setDragonSlot(int dragonId, int slot) {
    send(Endpoint::kUpdateDragonSlotNum, {userId(), dragonId, slot}, &LobbyScene::onResponseSetDragonSlot);
}

void LobbyScene::onResponseSetDragonSlot(const Response& response) {
    // The envelope has made the answer's card list current; the slots already show it.
    if (!response.success) showNetworkError(nullptr);
}

void LobbyScene::showDragonList(Ref* sender) {
    auto* slot = dynamic_cast<LxButton*>(sender);
    const UserPacket* user = StaticVars::s_userPacket;
    if (!slot || !user || user->slot_size < slot->getTag()) return;
    if (getChildByTag(kTagListView)) return;
    CommonView* view = CommonView::create();
    Sprite* list = Sprite::createWithSpriteFrameName("l_list_bg.png");
    if (!view || !list) return;
    addChild(view, 1, kTagListView);
    const Size& screen = view->getContentSize();
    const Size& own = list->getContentSize();
    list->setPosition(screen.width / 2, -own.height / 2);
    view->addChild(list, 1, kTagListPicture);

    const Size area(own.width - 20, own.height - 20);
    LxScrollView* scroll = LxScrollView::create(m_commonUtil.scale, area);
    if (scroll) {
        scroll->setDirection(SCROLL_DIRECTION_HORIZONTAL);
        scroll->setScrollEase(true);
        scroll->setPosition(own.width / 2, own.height / 2 - 5);
        list->addChild(scroll, 1, kTagListScroll);
    }
    std::vector<std::pair<Node*, DragonPacket*>> cells;
    for (DragonPacket* card :
         StaticVars::s_dragonPacket ? StaticVars::s_dragonPacket->list : Vector<DragonPacket*>()) {
        if (card->slot_num != 0 || !scroll) continue;
        Node* cell = Node::create();
        cell->setContentSize(Size(area.width / kListColumns, area.height));
        cell->setAnchorPoint(Vec2(0.5f, 0.5f));
        RefPtr<DragonPacket> chosen(card);
        LxButton* button = LxButton::createWithSpriteFrameName(
            this, "c_card_slot_110.jpg",
            [this, slot, chosen](LxButton*) { chooseFromList(slot, chosen.get()); }, kButtonTypeTint);
        if (!button) continue;
        button->setScrollView(scroll);
        button->setPosition(cell->getContentSize().width / 2, cell->getContentSize().height / 2);
        cell->addChild(button);
        if (CardSprite* sprite = CardSprite::createWithSpriteFrameName(card->clone())) {
            const Size& b = button->getContentSize();
            sprite->setWidth(b.width);
            sprite->setPosition(b.width / 2, b.height / 2);
            button->addChild(sprite);
        }
        cells.emplace_back(cell, card);
    }
    // Highest value first: each place takes the most valuable card among those after it.
    for (size_t i = 0; i < cells.size(); ++i) {
        for (size_t j = i + 1; j < cells.size(); ++j) {
            if (cells[i].second->value < cells[j].second->value) std::swap(cells[i], cells[j]);
        }
    }
    for (auto& cell : cells) scroll->addChildNode(cell.first);

    RefPtr<LxButton> target(slot);
    LxButton* close = LxButton::create(
        this, screen, [this, target, view](LxButton*) { closeDragonList(target.get(), view); },
        kButtonTypePlain);
    if (close) {
        close->setPosition(screen.width / 2, screen.height / 2);
        view->addChild(close, 0, kTagListClose);
    }
    list->runAction(
        EaseExponentialOut::create(MoveTo::create(kListSeconds, Vec2(screen.width / 2, own.height / 2))));
}

void LobbyScene::chooseFromList(LxButton* slot, DragonPacket* card) {
    showInSlot(slot, card);
}

void LobbyScene::closeDragonList(LxButton* slot, CommonView* view) {
    auto* close = dynamic_cast<LxButton*>(view->getChildByTag(kTagListClose));
    if (close) {
        if (!close->isEnable()) return;
        close->setEnable(false);
    }
    // The slot's picture holds a copy; the current card list says whether the card is set yet.
    DragonPacket* shown = cardShownIn(slot);
    if (DragonPacket* current = shown ? cardWithId(shown->id) : nullptr) shown = current;
    if (shown && shown->slot_num == 0) {
        RefPtr<LxButton> target(slot);
        RefPtr<DragonPacket> chosen(shown);
        const int number = slot->getTag();
        showPopupYN(
            "Notice", "Do you want to set this card??",
            [this, chosen, number] { setDragonSlot(chosen->id, number); },
            [this, target, number] { showInSlot(target.get(), cardInSlot(number)); });
    }
    Node* list = view->getChildByTag(kTagListPicture);
    if (!list) {
        view->removeFromParentAndCleanup(true);
        return;
    }
    const float W = view->getContentSize().width;
    const float h = list->getContentSize().height;
    list->runAction(
        Sequence::create(EaseExponentialIn::create(MoveTo::create(kListSeconds, Vec2(W / 2, -h / 2))),
                         CallFunc::create([view] { view->removeFromParentAndCleanup(true); }), nullptr));
}

// ---- the mission check, reload and the user packet

void LobbyScene::requestCheckMission() {
    send(Endpoint::kCheckMission, {userId()}, &LobbyScene::onResponseCheckMission);
}

void LobbyScene::onResponseCheckMission(const Response& response) {
    if (!response.success) {
        showNetworkError(nullptr);
        return;
    }
    if (auto* mission = response.packet<MissionPacket>("MISSION_PACKET")) {
        StaticVars::replace(StaticVars::s_missionPacket, static_cast<const MissionPacket*>(mission));
        if (m_mainButtonLabel) m_mainButtonLabel->setString("Resume");
    } else if (m_mainButtonLabel) {
        m_mainButtonLabel->setString("Journey");
    }
    showFirstPopups();
}

void LobbyScene::reload() {
    CommonLayer::reload();
    UserReload step;
    step.refreshBars = [this] {
        isLobbyBar = true;
        setStatusLobbyBar();
        refreshStatus();
    };
    step.onSuccess = [this](const Response& response) { onResponseReload(response); };
    requestUserReload(this, step);
}

// After the reload step has refreshed the bars and restarted the energy tick: the promotion rewards.
void LobbyScene::onResponseReload(const Response&) {
    const Config& config = Config::shared();
    send(Endpoint::kCheckGameReward, {VrkLibController::getDeviceID(), config.promotionId},
         [this](const Response& reward) {
             reSetBadgeCount(0);
             if (!reward.success) return;
             RefPtr<LobbyScene> keep(this);
             VrkLibController::showAlert("Reward", "You've got rewards", "", nullptr, "OK", [keep] {
                 keep->send(Endpoint::kGetUserPacket, {keep->userId()}, &LobbyScene::onResponseUserPacket);
             });
         });
}

void LobbyScene::onResponseUserPacket(const Response& response) {
    reSetBadgeCount(0);
    if (!response.success) return;
    isLobbyBar = true;
    setStatusLobbyBar();
    refreshStatus();
}
