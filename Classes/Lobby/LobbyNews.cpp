/*
 * Shows the player's news and lets a defeat lead to a new battle. showNewsPopup puts the popup up
 * first and asks the server afterwards; onResponseNews then fills the scroll list with one
 * addNewsRow call per item. A Revenge button leads to requestRevenge, which checks the card slots
 * and the battle points, deletes the news item and only then requests the battle. The battle's
 * packets go into StaticVars before the scene changes. Without battle points the way leads to the
 * potion popup and requestFillBattle instead.
 */
#include "Classes/Lobby/LobbyNews.h"
#include "Classes/Common/NodeFactory.h"

#include "Classes/Arena/BattlePointPopup.h"
#include "Classes/Common/Fonts.h"
#include "Classes/Common/StatusBars.h"
#include "Classes/Common/Texts.h"
#include "Classes/CommonLayer.h"
#include "Classes/Lobby/DeckSlots.h"
#include "Classes/Lobby/LobbyPopupView.h"
#include "Classes/Lobby/LobbyTags.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Scenes/BattleScene.h"
#include "Classes/StaticVars.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "libs/LxLib/ui/LxButton.h"
#include "libs/LxLib/ui/LxScrollView.h"

using namespace engine;

namespace {

constexpr int kNewsZOrder = 1001;
constexpr int kLobbyRevengeMode = -2;
constexpr float kRowHeight = 100;
constexpr float kListY = 288;

// The cast to LobbyPopupView is unchecked, so the view has to be one that showNewsPopup made. The
// result is null when the scroll view could not be created.
LxScrollView* newsList(CommonView* view) {
    return dynamic_cast<LxScrollView*>(
        static_cast<LobbyPopupView*>(view)->getFrame()->getChildByTag(LobbyTags::kTagListScroll));
}

}  // namespace

LobbyNews::LobbyNews(CommonLayer* layer, const DeckSlots& slots) : LobbyPart(layer), _slots(slots) {}

void LobbyNews::showNewsPopup(std::function<void()> onClose) {
    LobbyPopupView* view = LobbyPopupView::createWithFrameName("popup_news.png");
    if (!view) {
        if (onClose) onClose();
        return;
    }
    _layer->addChild(view, kNewsZOrder, LobbyTags::kTagNewsView);
    Sprite* frame = view->getFrame();
    const Size& size = frame->getContentSize();
    LobbyArt::addTitle(frame, "News", 45, size.width - 60);
    if (LxScrollView* list = LxScrollView::create(util().scale, Size(660, 410))) {
        list->setDirection(SCROLL_DIRECTION_VERTICAL);
        list->setScrollEase(true);
        list->setPosition(size.width / 2, kListY);
        frame->addChild(list, 1, LobbyTags::kTagListScroll);
    }
    // Put up before the answer is known. onResponseNews takes it away once there is at least one
    // item, so it stays after an empty or failed answer.
    if (Label* empty = LobbyArt::centredLabel(fonts::kOutline30, "No News")) {
        empty->setPosition(size.width / 2, kListY);
        frame->addChild(empty, 1, LobbyTags::kTagListPicture);
    }
    LxButton* ok =
        labelledButton(_layer, "c_s_btn.png", fonts::kOutline25, texts::kOk, 5, [view, onClose](LxButton*) {
            view->removeFromParentAndCleanup(true);
            if (onClose) onClose();
        });
    if (ok) {
        ok->setPosition(size.width / 2, 30 + ok->getContentSize().height / 2);
        frame->addChild(ok, 2);
    }
    // The player may close the popup before the answer comes. The reference keeps the view object
    // alive until then, and onResponseNews sees from the missing parent that it was closed.
    RefPtr<CommonView> keep(view);
    send(Endpoint::kGetUserNews, {userId()},
         [this, keep](const Response& response) { onResponseNews(keep.get(), response); });
}

void LobbyNews::onResponseNews(CommonView* view, const Response& response) {
    auto* news = response.packet<NewsList>("NEWS_LIST");
    if (!response.success || !news || !view->getParent()) return;
    if (!news->list.empty())
        static_cast<LobbyPopupView*>(view)->getFrame()->removeChildByTag(LobbyTags::kTagListPicture);
    for (NewsPacket* row : news->list) addNewsRow(view, row);
}

void LobbyNews::addNewsRow(CommonView* view, NewsPacket* news) {
    LxScrollView* list = newsList(view);
    if (!list) return;
    const float width = list->getContentSize().width;
    Node* row = Node::create();
    row->setContentSize(Size(width, kRowHeight));
    row->setAnchorPoint(Vec2(0.5f, 0.5f));
    row->addChild(LayerColor::create(Color4B(0, 0, 0, 100), width, kRowHeight), 0);
    row->addChild(LayerColor::create(Color4B(255, 255, 255, 200), width, 1), 1);
    auto addText = [row](Label* label, const Vec2& position) {
        if (!label) return;
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->setPosition(position);
        row->addChild(label, 2);
    };
    // An opponent id of 0 marks a notice, which shows its comment text and gets no Revenge button.
    const bool defeat = news->opponent_id != 0;
    Label* heading = Label::createWithBMFont(fonts::kOutline30, defeat ? "Defeated" : "Notice");
    if (heading) heading->setColor(Color3B::RED);
    addText(heading, Vec2(10, defeat ? 65 : 70));
    if (!defeat) {
        addText(Label::createWithSystemFont(news->comment, fonts::kDroidSans, 30, Size(width - 20, 30)),
                Vec2(10, 30));
        list->addChildNode(row);
        return;
    }
    addText(Label::createWithSystemFont(
                stringf("You were beaten by %s(Lv.%d)", news->opponent_name.c_str(), news->opponent_level),
                fonts::kDroidSans, 30),
            Vec2(10, 30));
    // The button is pressed long after this call has ended, so its callback holds a reference to
    // the packet of its own.
    RefPtr<NewsPacket> keep(news);
    LxButton* revenge = labelledButton(_layer, "c_news_btn.png", fonts::kOutline25, "Revenge", 3,
                                       [this, keep](LxButton*) { requestRevenge(keep.get()); });
    if (revenge) {
        revenge->setScrollView(list);
        // Right-aligned with a margin of 15: in a row 660 wide, a button 120 wide has its centre
        // at 660 - 60 - 15 = 585.
        revenge->setPosition(width - revenge->getContentSize().width / 2 - 15, 68);
        row->addChild(revenge, 3);
    }
    list->addChildNode(row);
}

void LobbyNews::requestRevenge(NewsPacket* news) {
    if (!_slots.requireCardInSlots()) return;
    // Without battle points the server refuses the battle; the news item is the player's only way back
    // to this opponent, so nothing is deleted and the player is offered a battle potion instead.
    if (StaticVars::s_userPacket && StaticVars::s_userPacket->battle_point <= 0) {
        showBattlePointPopup();
        return;
    }
    // The battle is requested from within the answer to the deletion, so a failed deletion starts
    // no battle. The id is copied out, which spares the handler the news packet.
    const int opponent = news->opponent_id;
    send(Endpoint::kDeleteUserNews, {userId(), news->id}, [this, opponent](const Response& deleted) {
        if (!deleted.success) {
            _layer->showNetworkError(nullptr);
            return;
        }
        requestStartBattle(opponent);
    });
}

void LobbyNews::showBattlePointPopup() {
    // Revenge may be pressed again while the potion popup is open; the lookup by tag keeps a
    // second one from being stacked on it.
    if (_layer->getChildByTag(LobbyTags::kTagBattlePointView)) return;
    BattlePointPopup::offer(_layer, kNewsZOrder, LobbyTags::kTagBattlePointView,
                            [this] { requestFillBattle(); });
}

void LobbyNews::requestFillBattle() {
    send(Endpoint::kFillBattle, {userId(), StatusBars::kBattleMax}, [this](const Response& filled) {
        // The envelope has made the answer's user current; the bar shows the refilled points.
        if (filled.success) {
            // No battle is started from here. The news item has not been deleted, so the player
            // can press Revenge again.
            _layer->refreshStatus();
            return;
        }
        _layer->showNetworkError(nullptr);
    });
}

void LobbyNews::requestStartBattle(int opponentId) {
    send(Endpoint::kStartBattle, {userId(), opponentId},
         [this](const Response& battle) { onResponseStartBattle(battle); });
}

void LobbyNews::onResponseStartBattle(const Response& battle) {
    if (!battle.success) {
        _layer->showNetworkError(nullptr);
        return;
    }
    auto* mission = battle.packet<DoMissionPacket>("DO_MISSION_PACKET");
    // All three packets are stored before the test for a missing mission and before the scene
    // change. Without a mission the lobby stays.
    StaticVars::replace(StaticVars::s_domissionPacket, static_cast<const DoMissionPacket*>(mission));
    StaticVars::replace(
        StaticVars::s_arenaRewardPacket,
        static_cast<const ArenaRewardPacket*>(battle.packet<ArenaRewardPacket>("ARENA_REWARD_PACKET")));
    StaticVars::replace(
        StaticVars::s_arenaDailyPacket,
        static_cast<const ArenaDailyPacket*>(battle.packet<ArenaDailyPacket>("ARENA_DAILY_PACKET")));
    if (!mission) return;
    util().playEffect("sound/battle.mp3");
    CommonLayer::replaceFadeScene(BattleScene::scene(kLobbyRevengeMode));
}
