// The lobby's popups over its main view: the first summon and the new-card popups, the news with its
// revenge battles, and the first popups (promotions, events with their purchases, the review request).
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "Classes/CommonUtil.h"
#include "Classes/CommonView.h"
#include "Classes/Config.h"
#include "Classes/Lobby/CardInfoPanel.h"
#include "Classes/Lobby/LobbyPopupView.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Protocol/ResponseParser.h"
#include "Classes/Scenes/LobbyScene.h"
#include "Classes/Settings/SharedDownloads.h"
#include "Classes/StaticVars.h"
#include "bridge/VrkLibController.h"
#include "engine/action/ActionAnimate.h"
#include "engine/action/ActionEase.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "libs/LxLib/ui/LxButton.h"
#include "libs/LxLib/ui/LxScrollView.h"

using namespace engine;

namespace {

const char* const kTitleFont = "fonts/ChunkFive_outline_43.fnt";
const char* const kFont33 = "fonts/ChunkFive_outline_33.fnt";
const char* const kFont30 = "fonts/ChunkFive_outline_30.fnt";
const char* const kFont25 = "fonts/ChunkFive_outline_25.fnt";
const char* const kSystemFont = "Droid Sans";
const char* const kWarning = "Warning";
const char* const kCardsExceeded = "Cards exceeded.\nPlease sell your cards.";
constexpr int kNewsZOrder = 1001;
constexpr float kNewsRowHeight = 100;
constexpr int kSummonFrames = 8;
// The length of the whole show in summonAnimation: two moves of 2 seconds each, then the white
// layer's wait of 1.4 and fade of 1.5 seconds, 2 + 2 + 1.4 + 1.5 = 6.9. Whoever changes one of
// those times has to change this one too, or the cards open before the fade has ended or after a
// pause.
constexpr float kFirstSummonSeconds = 6.9f;

// A percent draw for the popups' odds.
int drawPercent() {
    // The draw runs from 0 to 99. A test that lets draws below n pass succeeds for n of the 100
    // values: with n = 30 the draws 0 to 29 pass, with n = 0 none does and with n = 100 all do.
    return std::rand() % 100;
}

LxButton* labelledButton(Ref* target, const char* frame, const char* font, const std::string& text,
                         float below, const LxButton::Callback& callback) {
    LxButton* button = LxButton::createWithSpriteFrameName(target, frame, callback, kButtonTypeScale);
    LobbyArt::labelButton(button, font, text, below);
    return button;
}

// The title hangs from the top edge, while y counts up from the bottom: in a frame 600 high,
// `below` = 40 puts its centre at 560. If the label cannot be made, the frame is left without a
// title.
void addTitle(Sprite* frame, const std::string& text, float below, float lineWidth = 0) {
    Label* title =
        Label::createWithBMFont(kTitleFont, text, TextHAlignment::CENTER, static_cast<int>(lineWidth));
    if (!title) return;
    title->setAnchorPoint(Vec2(0.5f, 0.5f));
    const Size& size = frame->getContentSize();
    title->setPosition(size.width / 2, size.height - below);
    frame->addChild(title, 2);
}

// The user fields a purchase answer carries; the others keep the values the game already has.
constexpr int UserFields::*kPurchaseInts[] = {
    &UserFields::user_id,
    &UserFields::need_exp,
    &UserFields::init_exp,
    &UserFields::exp,
    &UserFields::level,
    &UserFields::coins,
    &UserFields::cash,
    &UserFields::slot_size,
    &UserFields::card_limit,
    &UserFields::energy_point,
    &UserFields::battle_point,
    &UserFields::item_1,
    &UserFields::item_2,
    &UserFields::item_3,
    &UserFields::item_4,
    &UserFields::item_5,
    &UserFields::item_6,
    &UserFields::item_7,
    &UserFields::item_8,
    &UserFields::available_mission,
    &UserFields::available_mission_type,
    &UserFields::available_mission_sub_type,
    &UserFields::win_count,
    &UserFields::lose_count,
    &UserFields::got_first_dragon,
    &UserFields::review,
};
constexpr std::string UserFields::*kPurchaseTexts[] = {
    &UserFields::user_code,    &UserFields::facebook_id, &UserFields::facebook_name,
    &UserFields::facebook_pic, &UserFields::bundle_id,
};

// A new user packet: the present one with the purchase answer's fields laid over it.
UserPacket* purchasedUser(const UserPacket& answer, const UserPacket* present) {
    // Works on a clone, so the present packet keeps its old values until the caller swaps the
    // result in. Without a present packet the unlisted fields stay as UserPacket::create() leaves
    // them.
    UserPacket* user = present ? present->clone() : UserPacket::create();
    // The tables hold pointers to members, so one loop copies all fields of a type. A listed field
    // is overwritten even when the answer has 0 or an empty text there, so a field belongs in a
    // table only if purchase answers really carry it.
    for (int UserFields::*field : kPurchaseInts) user->*field = answer.*field;
    for (std::string UserFields::*field : kPurchaseTexts) user->*field = answer.*field;
    return user;
}

}  // namespace

// ---- the first summon and the new-card popups

void LobbyScene::startFirstSummon(const Vector<DragonPacket*>& dragons) {
    // A summon may start while an earlier one still plays. Removing the old view with cleanup also
    // stops the actions of its shade, so the earlier timer cannot open cards in the middle of the
    // new show.
    if (m_firstSummonView) m_firstSummonView->removeFromParentAndCleanup(true);
    m_firstSummonView = CommonView::create();
    if (!m_firstSummonView) return;
    addChild(m_firstSummonView, 1, kTagFirstSummonView);
    const Size& size = m_firstSummonView->getContentSize();
    LayerColor* shade = LayerColor::create(Color4B(0, 0, 0, 100), size.width, size.height);
    shade->setPosition(0, 0);
    m_firstSummonView->addChild(shade, 0);
    summonAnimation();
    m_firstDragons = dragons;
    // The timer sits on the shade, a child of the view, and so ends with the view. It runs even if
    // summonAnimation finds no pictures: the cards then open after the same 6.9 seconds.
    shade->runAction(Sequence::create(DelayTime::create(kFirstSummonSeconds), CallFunc::create([this] {
                                          if (m_firstSummonView)
                                              m_firstSummonView->removeFromParentAndCleanup(true);
                                          // Cleared at once, because summonAnimation and the next
                                          // startFirstSummon take a non-null pointer for a live
                                          // view.
                                          m_firstSummonView = nullptr;
                                          showDragonPopup(0);
                                      }),
                                      nullptr));
}

void LobbyScene::summonAnimation() {
    CommonView* view = m_firstSummonView;
    if (!view) return;
    const Size& size = view->getContentSize();
    const float W = size.width, H = size.height;
    Layer* layer = Layer::create();
    layer->setPosition(0, 0);
    view->addChild(layer, 1);
    Sprite* background = Sprite::create("summon_ani_bg.jpg");
    Sprite* inner = Sprite::createWithSpriteFrameName("summon_ani_1.png");
    if (!background || !inner) return;
    const float bh = background->getContentSize().height;
    background->setPosition(W / 2, bh / 2);
    layer->addChild(background);
    inner->setPosition(background->getContentSize().width / 2, bh / 2);
    background->addChild(inner);

    // Paused only after the pictures have been found. finishNewCards resumes the music once the
    // last card popup is closed.
    m_commonUtil.pauseBackgroundMusic();
    m_commonUtil.playEffect("sound/enhance.mp3");

    // Runs as an action of the background, which lies inside the layer and the view, so the plain
    // pointers captured here are still valid when it is called.
    auto burst = CallFunc::create([this, view, layer, inner, W, H] {
        m_commonUtil.playEffect("sound/summon.mp3");
        if (ParticleSystemQuad* particle = ParticleSystemQuad::create("summon_particle.plist")) {
            particle->setPosition(W / 2, H / 2 - 200);
            particle->setAutoRemoveOnFinish(true);
            layer->addChild(particle, 2);
        }
        Vector<SpriteFrame*> frames;
        for (int i = 1; i <= kSummonFrames; ++i) {
            if (SpriteFrame* frame =
                    SpriteFrameCache::getInstance()->getSpriteFrameByName(stringf("summon_ani_%d.png", i)))
                frames.pushBack(frame);
        }
        if (!frames.empty())
            inner->runAction(Animate::create(Animation::createWithSpriteFrames(frames, 0.2f)));
        Sprite* light = Sprite::createWithSpriteFrameName("summon_ani_light.png");
        if (light) {
            light->setPosition(W / 2, H / 2);
            light->setScale(0.7f);
            light->setOpacity(0);
            layer->addChild(light, 3);
            // The two sequences run side by side on one sprite: after 1.4 seconds the light fades
            // in over 0.3 seconds while it grows from 0.7 to 2.0 over 1.5 seconds.
            light->runAction(Sequence::create(DelayTime::create(1.4f), FadeIn::create(0.3f), nullptr));
            light->runAction(Sequence::create(DelayTime::create(1.4f), ScaleTo::create(1.5f, 2.0f), nullptr));
        }
        // Added to the view at order 5, not to the layer, so that it covers the layer at order 1
        // with all its sprites. It starts fully transparent and the fade makes it opaque.
        LayerColor* white = LayerColor::create(Color4B(255, 255, 255, 0), W, H);
        view->addChild(white, 5);
        // Held here: the view may be taken away in the same frame as this fade ends.
        RefPtr<Sprite> keepLight(light);
        RefPtr<Sprite> keepInner(inner);
        RefPtr<Layer> keepLayer(layer);
        white->runAction(Sequence::create(DelayTime::create(1.4f), FadeIn::create(1.5f),
                                          CallFunc::create([white, keepLight, keepInner, keepLayer] {
                                              white->removeFromParentAndCleanup(true);
                                              if (keepLight) keepLight->removeFromParentAndCleanup(true);
                                              keepInner->removeFromParentAndCleanup(true);
                                              keepLayer->removeFromParentAndCleanup(true);
                                          }),
                                          nullptr));
    });
    // The picture starts with its lower edge on the view's lower edge. The first move brings its
    // top edge to the view's top edge, the second its centre to 150 above the middle. With H = 640
    // and a picture 1000 high, the centre goes from 500 to 140 and then to 470.
    background->runAction(Sequence::create(EaseSineOut::create(MoveTo::create(2, Vec2(W / 2, H - bh / 2))),
                                           MoveTo::create(2, Vec2(W / 2, H / 2 + 150)), burst, nullptr));
}

// Shows one card and lets its OK button call the method again with the next index, so the cards
// follow each other without a loop. An index past the end, which an empty list gives at once with
// 0, leads to finishNewCards after 0.3 seconds.
void LobbyScene::showDragonPopup(int index) {
    if (index < 0) return;
    if (static_cast<size_t>(index) >= m_firstDragons.size()) {
        runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this] { finishNewCards(); }),
                                   nullptr));
        return;
    }
    m_commonUtil.playEffect("sound/card_levelup.mp3");
    LobbyPopupView* view = LobbyPopupView::createWithFrameName("popup_card_levelup.png");
    if (!view) return;
    addChild(view, 1, kTagNewCardView);
    Sprite* frame = view->getFrame();
    addTitle(frame, "Details", 40);
    CardInfoPanel::addTo(frame, m_firstDragons.at(index), CardInfoPanel::CostLabel::kTrueType);
    LxButton* ok = labelledButton(this, "c_s_btn.png", kFont33, "OK", 5, [this, view, index](LxButton*) {
        showDragonPopup(index + 1);
        view->removeFromParentAndCleanup(true);
    });
    if (ok) {
        ok->setPosition(473, 70);
        frame->addChild(ok, 3);
    }
}

void LobbyScene::finishNewCards() {
    // Resumed before the checks below, so the music also returns after an event summon of a player
    // who already has a first card.
    m_commonUtil.resumeBackgroundMusic();
    const UserPacket* user = StaticVars::s_userPacket;
    // Read at the end of the show, not at its start, so the test sees the user packet that a
    // summon answer has stored meanwhile.
    if (!user || user->got_first_dragon != 0) return;
    requestCheckNewDragon();
    isLobbyBar = true;
    setStatusLobbyBar();
    setStatusLobbyBarData(false);
}

void LobbyScene::requestCheckNewDragon() {
    send(Endpoint::kCheckNewDragon, {userId()}, &LobbyScene::onResponseGetDragon);
}

void LobbyScene::onResponseGetDragon(const Response& response) {
    // On success the envelope has made the answer's user packet current.
    if (response.success) return;
    // Status 2 comes with a message for the player, and the request is not repeated. Any other
    // failure goes to the network error with a callback that sends the request once more.
    if (response.status == 2) {
        auto* result = response.packet<ResultPacket>("RESULT_PACKET");
        showPopup(result ? result->title : "", response.message, TextHAlignment::CENTER, nullptr);
        return;
    }
    showNetworkError([this] { requestCheckNewDragon(); });
}

// ---- news and revenge

void LobbyScene::showNewsPopup(bool atStart) {
    LobbyPopupView* view = LobbyPopupView::createWithFrameName("popup_news.png");
    if (!view) {
        if (atStart) requestCheckMission();
        return;
    }
    addChild(view, kNewsZOrder, kTagNewsView);
    Sprite* frame = view->getFrame();
    const Size& size = frame->getContentSize();
    addTitle(frame, "News", 45, size.width - 60);
    if (LxScrollView* list = LxScrollView::create(m_commonUtil.scale, Size(660, 410))) {
        list->setDirection(SCROLL_DIRECTION_VERTICAL);
        list->setScrollEase(true);
        list->setPosition(size.width / 2, 288);
        frame->addChild(list, 1, kTagListScroll);
    }
    // Shown until an answer with at least one item arrives; after a failed or empty answer it
    // simply stays.
    if (Label* empty = LobbyArt::centredLabel(kFont30, "No News")) {
        empty->setPosition(size.width / 2, 288);
        frame->addChild(empty, 1, kTagListPicture);
    }
    LxButton* ok = labelledButton(this, "c_s_btn.png", kFont25, "OK", 5, [this, view, atStart](LxButton*) {
        view->removeFromParentAndCleanup(true);
        if (atStart) requestCheckMission();
    });
    if (ok) {
        ok->setPosition(size.width / 2, 30 + ok->getContentSize().height / 2);
        frame->addChild(ok, 2);
    }
    // The player may close the popup before the answer comes. The reference keeps the view object
    // alive for the handler, which can then ask whether it still has a parent.
    RefPtr<CommonView> keep(view);
    send(Endpoint::kGetUserNews, {userId()},
         [this, keep](const Response& response) { onResponseNews(keep.get(), response); });
}

void LobbyScene::onResponseNews(CommonView* view, const Response& response) {
    auto* news = response.packet<NewsList>("NEWS_LIST");
    if (!response.success || !news || !view->getParent()) return;
    auto* popup = static_cast<LobbyPopupView*>(view);
    if (!news->list.empty()) popup->getFrame()->removeChildByTag(kTagListPicture);
    for (NewsPacket* row : news->list) addNewsRow(view, row);
}

void LobbyScene::addNewsRow(CommonView* view, NewsPacket* news) {
    auto* list = dynamic_cast<LxScrollView*>(
        static_cast<LobbyPopupView*>(view)->getFrame()->getChildByTag(kTagListScroll));
    if (!list) return;
    const float width = list->getContentSize().width;
    Node* row = Node::create();
    row->setContentSize(Size(width, kNewsRowHeight));
    row->setAnchorPoint(Vec2(0.5f, 0.5f));
    row->addChild(LayerColor::create(Color4B(0, 0, 0, 100), width, kNewsRowHeight), 0);
    row->addChild(LayerColor::create(Color4B(255, 255, 255, 200), width, 1), 1);
    auto addText = [row](Label* label, const Vec2& position) {
        if (!label) return;
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->setPosition(position);
        row->addChild(label, 2);
    };
    // An opponent id of 0 marks a notice: it shows the comment text and gets no Revenge button.
    const bool defeat = news->opponent_id != 0;
    Label* heading = Label::createWithBMFont(kFont30, defeat ? "Defeated" : "Notice");
    if (heading) heading->setColor(Color3B::RED);
    addText(heading, Vec2(10, defeat ? 65 : 70));
    if (!defeat) {
        addText(Label::createWithSystemFont(news->comment, kSystemFont, 30, Size(width - 20, 30)),
                Vec2(10, 30));
        list->addChildNode(row);
        return;
    }
    addText(Label::createWithSystemFont(
                stringf("You were beaten by %s(Lv.%d)", news->opponent_name.c_str(), news->opponent_level),
                kSystemFont, 30),
            Vec2(10, 30));
    // The button outlives this call, so its callback holds a reference to the packet of its own.
    RefPtr<NewsPacket> keep(news);
    LxButton* revenge = labelledButton(this, "c_news_btn.png", kFont25, "Revenge", 3,
                                       [this, keep](LxButton*) { requestRevenge(keep.get()); });
    if (revenge) {
        revenge->setScrollView(list);
        revenge->setPosition(width - revenge->getContentSize().width / 2 - 15, 68);
        row->addChild(revenge, 3);
    }
    list->addChildNode(row);
}

void LobbyScene::requestRevenge(NewsPacket* news) {
    if (!hasCardInAnySlot()) {
        showPopup(kWarning, "Please Set with Play Cards in slots", nullptr);
        return;
    }
    const int opponent = news->opponent_id;
    // The battle is requested from inside the answer to the deletion, so the two reach the server
    // in this order and a refused deletion starts no battle.
    send(Endpoint::kDeleteUserNews, {userId(), news->id}, [this, opponent](const Response& deleted) {
        if (!deleted.success) {
            showNetworkError(nullptr);
            return;
        }
        send(Endpoint::kStartBattle, {userId(), opponent}, [this](const Response& battle) {
            if (!battle.success) {
                showNetworkError(nullptr);
                return;
            }
            auto* mission = battle.packet<DoMissionPacket>("DO_MISSION_PACKET");
            StaticVars::replace(StaticVars::s_domissionPacket, static_cast<const DoMissionPacket*>(mission));
            StaticVars::replace(StaticVars::s_arenaRewardPacket,
                                static_cast<const ArenaRewardPacket*>(
                                    battle.packet<ArenaRewardPacket>("ARENA_REWARD_PACKET")));
            StaticVars::replace(
                StaticVars::s_arenaDailyPacket,
                static_cast<const ArenaDailyPacket*>(battle.packet<ArenaDailyPacket>("ARENA_DAILY_PACKET")));
            if (!mission) return;
            m_commonUtil.playEffect("sound/battle.mp3");
            // The battle scene takes over here, in the lobby's revenge mode (-2), once it is part of the
            // game.
        });
    });
}

// ---- the first popups: promotions, events, review

void LobbyScene::showFirstPopups() {
    // Cleared again further down the chain, by showPromotion, showEvent or onResponseCheckEvent.
    StaticVars::s_isShowShop = true;
    m_promotionShown = false;
    if (StaticVars::s_promotionPacket && !StaticVars::s_promotionPacket->list.empty()) {
        showPromotion(0);
        return;
    }
    send(Endpoint::kCheckPromotion, {}, &LobbyScene::onResponseCheckPromotion);
}

void LobbyScene::onResponseCheckPromotion(const Response& response) {
    auto* promotions = response.packet<PromotionListPacket>("PROMOTION_PACKET");
    if (response.success && promotions) {
        StaticVars::replace(StaticVars::s_promotionPacket,
                            static_cast<const PromotionListPacket*>(promotions));
        for (PromotionPacket* promotion : promotions->list)
            if (!promotion->picture.empty()) loadEventImage(promotion->picture);
    }
    // Tested on the stored packet, not on the answer: after a failed request or an empty list the
    // chain goes on with the events instead of stopping.
    if (StaticVars::s_promotionPacket && !StaticVars::s_promotionPacket->list.empty()) {
        showPromotion(0);
    } else {
        requestCheckEvent(false);
    }
}

// Shows one promotion at a time: the loop looks from `index` on for one that its draw does not
// skip, and the close button calls the method again with the next index. When the list is used up,
// the events follow.
void LobbyScene::showPromotion(int index) {
    PromotionListPacket* promotions = StaticVars::s_promotionPacket;
    const int count = promotions ? static_cast<int>(promotions->list.size()) : 0;
    for (; index < count; ++index) {
        StaticVars::s_isShowShop = false;
        PromotionPacket* promotion = promotions->list.at(index);
        if (drawPercent() < promotion->open_probability) continue;
        if (!loadEventImage(promotion->picture)) return;
        LobbyPopupView* view = LobbyPopupView::createWithFile(
            SharedDownloads::cachePath(SharedDownloads::kEventFolder, promotion->picture));
        if (!view) return;
        m_promotionShown = true;
        addChild(view, 1, kTagPromotionView);
        Sprite* frame = view->getFrame();
        LxButton* close = LxButton::create(
            this, "btn_close.png",
            [this, view, index](LxButton*) {
                showPromotion(index + 1);
                view->removeFromParentAndCleanup(true);
            },
            kButtonTypeScale);
        if (close) {
            close->setPosition(880, 560);
            frame->addChild(close, 2);
        }
        // OK opens the promotion's page but leaves the popup up; the chain goes on through the
        // close button.
        LxButton* ok = LxButton::create(
            this, "btn_promotion_ok.png", [this, index](LxButton*) { openPromotion(index); },
            kButtonTypeScale);
        if (ok) {
            ok->setPosition(frame->getContentSize().width / 2, 64);
            frame->addChild(ok, 2);
        }
        return;
    }
    requestCheckEvent(false);
}

void LobbyScene::openPromotion(int index) {
    PromotionListPacket* promotions = StaticVars::s_promotionPacket;
    // The index was taken when the popup opened and the list may have been replaced since, so the
    // range is tested again.
    if (!promotions || index >= static_cast<int>(promotions->list.size())) return;
    RefPtr<PromotionPacket> promotion(promotions->list.at(index));
    // The answer is ignored: the page opens even when the server reports a failure. The reference
    // keeps the promotion for the late callback.
    send(Endpoint::kSetPromotionGameFromLobby,
         {VrkLibController::getDeviceID(), promotion->promotion_game_id, Config::shared().promotionId},
         [promotion](const Response&) { VrkLibController::openURL(promotion->url, false); });
}

void LobbyScene::requestCheckEvent(bool fromButton) {
    send(Endpoint::kCheckEvent, {},
         [this, fromButton](const Response& response) { onResponseCheckEvent(response, fromButton); });
}

void LobbyScene::onResponseCheckEvent(const Response& response, bool fromButton) {
    auto* events = response.packet<EventListPacket>("EVENT_PACKET");
    if (response.success && events) {
        // Only a good answer replaces the stored events; after a failure those of an earlier
        // request are used.
        StaticVars::replace(StaticVars::s_eventPacket, static_cast<const EventListPacket*>(events));
        for (EventPacket* event : events->list)
            if (!event->picture.empty()) loadEventImage(event->picture);
    }
    const bool any = StaticVars::s_eventPacket && !StaticVars::s_eventPacket->list.empty();
    if (fromButton) {
        if (any) {
            showEvent(0, true);
        } else {
            StaticVars::s_isShowShop = false;
        }
        return;
    }
    // The badge count is reset here unless a promotion showing has already done it.
    if (!m_promotionShown) reSetBadgeCount(0);
    if (any) {
        showEvent(0, false);
    } else {
        StaticVars::s_isShowShop = false;
        offerReview();
    }
}

// Takes the events one by one as showPromotion does the promotions, with `fromButton` handed on
// through each close button. After a press of the event button no draw is made, so no event is
// skipped by chance.
void LobbyScene::showEvent(int index, bool fromButton) {
    EventListPacket* events = StaticVars::s_eventPacket;
    const int count = events ? static_cast<int>(events->list.size()) : 0;
    for (; index < count; ++index) {
        EventPacket* event = events->list.at(index);
        if (!fromButton && drawPercent() < event->open_probability) continue;
        if (!loadEventImage(event->picture)) return;
        LobbyPopupView* view = LobbyPopupView::createWithFile(
            SharedDownloads::cachePath(SharedDownloads::kEventFolder, event->picture));
        if (!view) return;
        addChild(view, 1, kTagEventView);
        Sprite* frame = view->getFrame();
        LxButton* close = LxButton::create(
            this, "btn_close.png",
            [this, view, index, fromButton](LxButton*) {
                showEvent(index + 1, fromButton);
                view->removeFromParentAndCleanup(true);
            },
            kButtonTypeScale);
        if (close) {
            close->setPosition(840, 530);
            frame->addChild(close, 2);
        }
        // Every product needs a place for its button; one without is not offered.
        const size_t buttons = std::min(event->product_id.size(), event->button_position.size());
        // `i` is captured by value, so each button keeps its own product: with three products and
        // two positions there are two buttons, for products 0 and 1.
        for (size_t i = 0; i < buttons; ++i) {
            LxButton* buy = LxButton::create(
                this, "btn_event_buy.png",
                [this, index, i](LxButton*) { buyFromEvent(index, static_cast<int>(i)); }, kButtonTypeScale);
            if (!buy) continue;
            buy->setPosition(event->button_position[i]);
            frame->addChild(buy, 2);
        }
        return;
    }
    StaticVars::s_isShowShop = false;
    offerReview();
}

void LobbyScene::buyFromEvent(int eventIndex, int productIndex) {
    EventListPacket* events = StaticVars::s_eventPacket;
    const UserPacket* user = StaticVars::s_userPacket;
    // Both indexes come from a popup opened earlier, so they are tested against the present list
    // before use.
    if (!events || !user || eventIndex >= static_cast<int>(events->list.size())) return;
    RefPtr<EventPacket> event(events->list.at(eventIndex));
    if (productIndex >= static_cast<int>(event->product_id.size())) return;
    const int owned =
        StaticVars::s_dragonPacket ? static_cast<int>(StaticVars::s_dragonPacket->list.size()) : 0;
    // The bought cards must fit beside the owned ones, and this is settled before the store is
    // called. With a limit of 50 and 48 cards owned, an event of 2 passes since 50 < 50 is false,
    // while one of 3 gives 50 < 51 and is refused. A card list not yet loaded counts as 0 owned.
    if (user->card_limit < owned + event->event_count) {
        showPopup(kWarning, kCardsExceeded, nullptr);
        return;
    }
    startLoading();
    // The store's answer may come after the player has left the lobby, so the callback holds both
    // the scene and the event.
    RefPtr<LobbyScene> keep(this);
    VrkLibController::purchase(event->product_id[productIndex], user->user_id,
                               [keep, event](const std::string& answer) {
                                   keep->endLoading();
                                   if (answer == "error") return;
                                   if (event->event_type == "Summon") {
                                       keep->onResponseSummon(answer);
                                   } else {
                                       keep->onResponseEvent(answer);
                                   }
                               });
}

void LobbyScene::offerReview() {
    const UserPacket* user = StaticVars::s_userPacket;
    const ReviewPacket* review = StaticVars::s_reviewPacket;
    // Asked from level 3 on, while the user's review is 0 and the server's review_status is 1; a
    // missing packet ends it quietly.
    if (!user || !review || user->level <= 2 || user->review != 0 || review->review_status != 1) return;
    // With review_for_open = 20 the draws 0 to 19 show the request and 20 to 99 end here.
    if (drawPercent() >= review->review_for_open) return;
    std::string text = review->review_noti;
    // The text may carry a backslash followed by n where a line should break; the alert gets the
    // real line break instead.
    replaceString(text, "\\n", "\n");
    const std::string url = review->review_url;
    RefPtr<LobbyScene> keep(this);
    VrkLibController::showAlert(
        "Review", text, "Yes",
        [keep, url] {
            // Sent with an empty handler, so nothing here depends on the answer. The present user
            // is marked at once, and a later chain does not ask again; "Later" leaves the mark at
            // 0.
            keep->send(Endpoint::kUpdateUserReview, {keep->userId()}, ResponseHandler());
            if (StaticVars::s_userPacket) StaticVars::s_userPacket->review = 1;
            VrkLibController::openURL(url, false);
        },
        "Later", nullptr);
}

void LobbyScene::onEventButton() {
    // Stays set while the request is under way; onResponseCheckEvent clears it if there is no
    // event, showEvent after the last one.
    StaticVars::s_isShowShop = true;
    requestCheckEvent(true);
}

// ---- purchase answers

void LobbyScene::onResponseSummon(const std::string& answer) {
    std::unique_ptr<PacketMap> packets(
        ResponseParser::parse(kParseResult | kParseUser | kParseDragonList | kParseBuild, answer.c_str()));
    auto* result = packetAt<ResultPacket>(packets.get(), "RESULT_PACKET");
    if (result && result->status == 0) {
        // The new user comes first, because refreshStatus below and later finishNewCards work from
        // the stored packet.
        StaticVars::replaceUserPacket(packetAt<UserPacket>(packets.get(), "USER_PACKET"));
        auto* build = packetAt<DragonListPacket>(packets.get(), "BUILD_PACKET");
        // BUILD_PACKET has the cards to show. Without it the animation plays for an empty list and
        // ends in finishNewCards without a card popup.
        startFirstSummon(build ? build->list : Vector<DragonPacket*>());
        refreshStatus();
        // This list is what buyFromEvent counts against the card limit, so the next purchase
        // reckons with the new cards.
        StaticVars::replaceDragonPacket(packetAt<DragonListPacket>(packets.get(), "DRAGONLIST_PACKET"));
        return;
    }
    if (result && result->status == 2) {
        showPopup(kWarning, result->message, TextHAlignment::LEFT, nullptr);
        return;
    }
    showNetworkError(nullptr);
}

void LobbyScene::onResponseEvent(const std::string& answer) {
    std::unique_ptr<PacketMap> packets(ResponseParser::parse(kParseResult | kParseUser, answer.c_str()));
    if (!packets) return;
    m_commonUtil.playEffect("sound/buy_success.mp3");
    auto* result = packetAt<ResultPacket>(packets.get(), "RESULT_PACKET");
    auto* user = packetAt<UserPacket>(packets.get(), "USER_PACKET");
    if (!result || result->status != 0 || !user) return;
    // A purchase answer is good for just the fields in the two tables, so it is laid over the
    // present user instead of taking its place; otherwise the values of the other fields would be
    // lost.
    StaticVars::replaceUserPacket(purchasedUser(*user, StaticVars::s_userPacket));
    isLobbyBar = true;
    setStatusLobbyBar();
    refreshStatus();
}
