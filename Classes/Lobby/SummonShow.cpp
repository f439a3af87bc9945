#include "Classes/Lobby/SummonShow.h"

#include "Classes/Common/Fonts.h"
#include "Classes/Common/Texts.h"
#include "Classes/CommonLayer.h"
#include "Classes/CommonView.h"
#include "Classes/Lobby/CardInfoPanel.h"
#include "Classes/Lobby/LobbyPopupView.h"
#include "Classes/Protocol/DragonPacket.h"
#include "engine/action/ActionAnimate.h"
#include "engine/action/ActionEase.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Animation.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "libs/LxLib/ui/LxButton.h"

using namespace engine;

namespace {

constexpr int kSummonFrames = 8;
constexpr float kFrameSeconds = 0.2f;
constexpr float kRiseSeconds = 2.0f;   // each of the picture's two moves
constexpr float kWooshAfter = 1.0f;    // after the burst
constexpr float kLightAfter = 1.4f;    // after the burst: the light and the white flash begin
constexpr float kFlashSeconds = 1.5f;  // the white fade and the light's growth
constexpr float kLightFadeSeconds = 0.3f;

}  // namespace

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
    RefPtr<CommonView> keep(view);
    shade->runAction(Sequence::create(DelayTime::create(_style.firstCardSeconds),
                                      CallFunc::create([this, keep, closeView] {
                                          if (closeView) keep->removeFromParentAndCleanup(true);
                                          showCard(0);
                                      }),
                                      nullptr));
}

void SummonShow::animate(CommonView* view) {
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

    const CommonUtil& util = _layer->getCommonUtil();
    util.pauseBackgroundMusic();
    util.playEffect("sound/enhance.mp3");
    RefPtr<CommonView> keep(view);
    auto burst = CallFunc::create([this, keep, layer, inner] { startBurst(keep.get(), layer, inner); });
    background->runAction(
        Sequence::create(EaseSineOut::create(MoveTo::create(kRiseSeconds, Vec2(W / 2, H - bh / 2))),
                         MoveTo::create(kRiseSeconds, Vec2(W / 2, H / 2 + 150)), burst, nullptr));
}

// Four seconds in: the sound, the particles, the frames of the summoning and the flash that ends it.
void SummonShow::startBurst(CommonView* view, Node* layer, Sprite* inner) {
    const Size& size = view->getContentSize();
    const float W = size.width, H = size.height;
    const CommonUtil& util = _layer->getCommonUtil();
    util.playEffect("sound/summon.mp3");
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
        inner->runAction(Animate::create(Animation::createWithSpriteFrames(frames, kFrameSeconds)));
    if (const char* woosh = _style.wooshSound) {
        const std::string file = woosh;
        layer->runAction(Sequence::create(
            DelayTime::create(kWooshAfter),
            CallFunc::create([this, file] { _layer->getCommonUtil().playEffect(file); }), nullptr));
    }
    Sprite* light = Sprite::createWithSpriteFrameName("summon_ani_light.png");
    if (light) {
        light->setPosition(W / 2, H / 2);
        light->setScale(0.7f);
        light->setOpacity(0);
        layer->addChild(light, 3);
        light->runAction(
            Sequence::create(DelayTime::create(kLightAfter), FadeIn::create(kLightFadeSeconds), nullptr));
        light->runAction(
            Sequence::create(DelayTime::create(kLightAfter), ScaleTo::create(kFlashSeconds, 2.0f), nullptr));
    }
    LayerColor* white = LayerColor::create(Color4B(255, 255, 255, 0), W, H);
    view->addChild(white, 5);
    // Held here: the view may be taken away in the same frame as this fade ends.
    RefPtr<Sprite> keepLight(light);
    RefPtr<Sprite> keepInner(inner);
    RefPtr<Node> keepLayer(layer);
    white->runAction(Sequence::create(DelayTime::create(kLightAfter), FadeIn::create(kFlashSeconds),
                                      CallFunc::create([white, keepLight, keepInner, keepLayer] {
                                          white->removeFromParentAndCleanup(true);
                                          if (keepLight) keepLight->removeFromParentAndCleanup(true);
                                          keepInner->removeFromParentAndCleanup(true);
                                          keepLayer->removeFromParentAndCleanup(true);
                                      }),
                                      nullptr));
}

void SummonShow::showCard(int index) {
    if (index < 0) return;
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
    LxButton* ok = LobbyArt::labelledButton(_layer, "c_s_btn.png", fonts::kOutline33, texts::kOk, 5,
                                            [this, view, index](LxButton*) {
                                                showCard(index + 1);
                                                view->removeFromParentAndCleanup(true);
                                            });
    if (ok) {
        ok->setPosition(473, 70);
        frame->addChild(ok, 3);
    }
}

void SummonShow::finish() {
    _layer->getCommonUtil().resumeBackgroundMusic();
    if (_onEnd) _onEnd();
}
