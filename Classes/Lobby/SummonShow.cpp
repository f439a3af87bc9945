/*
 * Runs a summon show as a chain of delayed actions and button callbacks. play() darkens the view,
 * starts the reveal and schedules showCard(0); each OK calls showCard(index + 1), and the first
 * index past the cards schedules finish(). The cards and the end callback sit in members between
 * these steps, so one show must end before the next play().
 */
#include "Classes/Lobby/SummonShow.h"
#include "Classes/Common/NodeFactory.h"

#include "Classes/Common/Fonts.h"
#include "Classes/Common/RevealAnimation.h"
#include "Classes/Common/Texts.h"
#include "Classes/CommonLayer.h"
#include "Classes/CommonView.h"
#include "Classes/Lobby/CardInfoPanel.h"
#include "Classes/Lobby/LobbyPopupView.h"
#include "Classes/Protocol/DragonPacket.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/LayerColor.h"
#include "libs/LxLib/ui/LxButton.h"

using namespace engine;

SummonShow::SummonShow(CommonLayer* layer, Style style) : _layer(layer), _style(style) {}

void SummonShow::play(CommonView* view, const Vector<DragonPacket*>& cards, std::function<void()> onEnd) {
    if (!view) return;
    const Size& size = view->getContentSize();
    LayerColor* shade = LayerColor::create(Color4B(0, 0, 0, 100), size.width, size.height);
    if (!shade) return;
    shade->setPosition(0, 0);
    view->addChild(shade, _style.shadeZ);
    animate(view);
    _cards = cards;
    _onEnd = std::move(onEnd);
    const bool closeView = _style.closeViewAtFirstCard;
    // The callback removes the view that holds the shade running this very action; the extra
    // reference keeps the view alive until the callback is done with it.
    RefPtr<CommonView> keep(view);
    shade->runAction(Sequence::create(DelayTime::create(_style.firstCardSeconds),
                                      CallFunc::create([this, keep, closeView] {
                                          if (closeView) keep->removeFromParentAndCleanup(true);
                                          showCard(0);
                                      }),
                                      nullptr));
}

void SummonShow::animate(CommonView* view) {
    RevealArt art = kSummonReveal;
    art.wooshSound = _style.wooshSound;
    playReveal(view, _layer->getCommonUtil(), art);
}

void SummonShow::showCard(int index) {
    if (index < 0) return;
    // With 3 cards, the OK on card 2 calls showCard(3) and lands here. An empty list lands here at
    // once from showCard(0), so it ends without a popup.
    if (static_cast<size_t>(index) >= _cards.size()) {
        _layer->runAction(Sequence::create(DelayTime::create(_style.endSeconds),
                                           CallFunc::create([this] { finish(); }), nullptr));
        return;
    }
    _layer->getCommonUtil().playEffect("sound/card_levelup.mp3");
    LobbyPopupView* view = LobbyPopupView::createWithFrameName("popup_card_levelup.png");
    if (!view) return;
    _layer->addChild(view, _style.popupZ, _style.popupTag);
    Sprite* frame = view->getFrame();
    LobbyArt::addTitle(frame, "Details", 40);
    CardInfoPanel::addTo(frame, _cards.at(index), CardInfoPanel::CostLabel::kTrueType);
    LxButton* ok = labelledButton(_layer, "c_s_btn.png", fonts::kOutline33, texts::kOk, 5,
                                  [this, view, index](LxButton*) {
                                      // The next popup goes up first. Removal comes last because
                                      // it can destroy the button, and with it this lambda and its
                                      // captured index.
                                      showCard(index + 1);
                                      view->removeFromParentAndCleanup(true);
                                  });
    if (ok) {
        ok->setPosition(473, 70);
        frame->addChild(ok, 3);
    }
}

// The music resumes before the callback runs; an empty callback is accepted and skipped.
void SummonShow::finish() {
    _layer->getCommonUtil().resumeBackgroundMusic();
    if (_onEnd) _onEnd();
}
