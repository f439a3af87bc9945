/*
 * Turns a card's level or skill progress into a percentage and draws it as a horizontal bar on a
 * background sprite. Both kinds share one growth factor, taken from the card's start rank, and
 * differ in the level, the experience and the art they use.
 */
#include "Classes/Common/AfterPlay/GrowthBar.h"

#include "Classes/Lobby/CardInfoPanel.h"
#include "Classes/Protocol/DragonPacket.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

struct BarArt {
    const char* background;
    const char* bar;
};
constexpr BarArt kArt[] = {
    {"popup_card_level_bg.png", "popup_card_level_bar.png"},
    {"popup_card_skill_bg.png", "popup_card_skill_bar.png"},
};

}  // namespace

namespace GrowthBar {

float percent(const DragonPacket& card, Kind kind) {
    const float growth = CardInfoPanel::growthFactor(card.start_rank);
    if (kind == Kind::kSkill)
        return CardInfoPanel::experiencePercent(card.skill_level, card.skill_exp, growth);
    return CardInfoPanel::experiencePercent(card.level, card.exp, growth);
}

ProgressTimer* addTo(Node* parent, const DragonPacket& card, Kind kind, const Vec2& position) {
    const BarArt& art = kArt[kind == Kind::kSkill ? 1 : 0];
    Sprite* holder = parent ? Sprite::createWithSpriteFrameName(art.background) : nullptr;
    if (!holder) return nullptr;
    holder->setPosition(position);
    parent->addChild(holder);
    // The background is already on the parent here, so a null return for a missing bar picture
    // still leaves the background showing.
    Sprite* picture = Sprite::createWithSpriteFrameName(art.bar);
    ProgressTimer* bar = picture ? ProgressTimer::create(picture) : nullptr;
    if (!bar) return nullptr;
    bar->setType(ProgressTimer::Type::BAR);
    // Midpoint x 0 pins the left edge and the rate (1, 0) lets the width alone follow the
    // percentage.
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPosition(holder->getContentSize().width / 2 - 2, holder->getContentSize().height / 2);
    bar->setPercentage(percent(card, kind));
    holder->addChild(bar);
    return bar;
}

}  // namespace GrowthBar
