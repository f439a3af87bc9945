/*
 * Builds the full-size card in layers. initPicture lays the background and, when the packet holds
 * a dragon, goes on with the dragon picture, the stars and the switchable decorations, which read
 * _packet and place themselves by the card's content size. Each switch empties its slot before
 * filling it again, so switching on twice leaves one decoration. The HP bar stands apart:
 * setHpCover creates it, and setHpData does nothing until that has succeeded.
 */
#include "Classes/DCardSprite.h"

#include "Classes/Common/Fonts.h"
#include "Classes/Common/NodeFactory.h"
#include "Classes/CommonUtil.h"
#include "Classes/Protocol/DragonPacket.h"
#include "engine/action/ActionProgress.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/SpriteFrame.h"

using namespace engine;

namespace {

const char* const kLevelFont = fonts::kChunkFive;
const char* const kRankFont = fonts::kOutline24;
const char* const kEnhanceFont = fonts::kOutline23;
const char* const kNameFont = fonts::kOutline18;
const char* const kRatioFont = fonts::kOutline30;
constexpr float kHpSeconds = 0.3f;

struct RankName {
    int rank;
    const char* name;
};
constexpr RankName kRankNames[] = {{2, "SPECIAL"}, {3, "RARE"}, {4, "EPIC"}, {5, "LEGEND"}};

// A rank without a row, such as 1 or 6, gives "NORMAL", so the result is never null.
const char* rankName(int startRank) {
    for (const RankName& row : kRankNames)
        if (row.rank == startRank) return row.name;
    return "NORMAL";
}

}  // namespace

std::string CardSprite::pictureName(const std::string& base, int level) {
    return pictureNameByLevel(base, level, "_0.png", "_1.png");
}

CardSprite::CardSprite() : CardPictureOf("ec_select_cover.png") {}

bool CardSprite::initPicture(SpriteFrame* picture, const std::string& pictureName, DragonPacket* packet) {
    // The packet is tested first because building the frame name already reads start_rank.
    if (!packet ||
        !initBackground(picture, stringf("c_card_bg_%d.jpg", packet->start_rank), pictureName, packet)) {
        return false;
    }
    // A packet without a dragon stops at the background and still counts as success.
    if (packet->dragon_id <= 0) return true;
    addDragon(picture, stringf("c_card_deck_%d.png", packet->start_rank));
    addStars();
    setSkillType(true);
    setLevelLabel(true);
    setRankLabel(true);
    setEnhanceLabel(true);
    setNameLabel(true);
    setRatioLabel(false);
    return true;
}

// Empty stars are spaced by their own width plus 1, filled ones by a fixed 20. The rows coincide
// for a 19 by 19 empty star: the third of each then stands at x 60, y 46.5.
void CardSprite::addStars() {
    for (int i = 0; i < _packet->total_star_count; ++i) {
        Sprite* star = Sprite::createWithSpriteFrameName("c_empty_star.png");
        // The frame name is the same on each pass, so one failure ends the row.
        if (!star) break;
        const Size& s = star->getContentSize();
        star->setPosition(20 + i * (s.width + 1), 37 + s.height / 2);
        addChild(star, 2);
    }
    for (int i = 0; i < _packet->star_count; ++i)
        addSprite(this, "c_card_star.png", Vec2(20 + 20 * i, 46.5f), 3);
}

void CardSprite::setSkillType(bool on) {
    removeSlot(_skillIcon);
    removeSlot(_skillRing);
    if (!on) return;
    const float H = getContentSize().height;
    _skillIcon = addSprite(this, stringf("skill_type_%02d.png", _packet->skill_type), Vec2(28, H - 29), 3);
    _skillRing = addSprite(this, stringf("c_card_circle_%d.png", _packet->start_rank), Vec2(28, H - 29), 4);
}

// The circle keeps 3 points from the right and bottom edges: 60 wide on a 300 wide card, its
// centre is at x 267. The number has a fixed place of its own, so it shows even when the circle's
// frame is missing.
void CardSprite::setLevelLabel(bool on) {
    removeSlot(_levelLabel);
    removeSlot(_levelCircle);
    if (!on) return;
    const float W = getContentSize().width;
    _levelCircle = Sprite::createWithSpriteFrameName(stringf("c_card_level_%d.png", _packet->start_rank));
    if (_levelCircle) {
        const Size& c = _levelCircle->getContentSize();
        _levelCircle->setPosition(W - c.width / 2 - 3, 3 + c.height / 2);
        addChild(_levelCircle, 3);
    }
    _levelLabel = Label::createWithTTF(stringf("%d", _packet->level), kLevelFont, 22);
    if (_levelLabel) {
        _levelLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
        _levelLabel->setPosition(W - 35, 22);
        addChild(_levelLabel, 4);
    }
}

void CardSprite::setRankLabel(bool on) {
    removeSlot(_rankLabel);
    if (!on) return;
    const Size& size = getContentSize();
    _rankLabel =
        addBitmapLabel(this, kRankFont, rankName(_packet->start_rank),
                       Vec2(size.width / 2 + 23, size.height - 33), Vec2(0.5f, 0.5f), Color3B::WHITE, 3);
    if (_rankLabel) _rankLabel->setColor(Color3B(255, 240, 128));
}

// Anchored at its right edge, so a longer text such as "+10" grows leftwards from x 46.
void CardSprite::setEnhanceLabel(bool on) {
    removeSlot(_enhanceLabel);
    if (!on) return;
    _enhanceLabel = addBitmapLabel(this, kEnhanceFont, stringf("+%d", _packet->enhance_count),
                                   Vec2(46, getContentSize().height - 31), Vec2(1, 0.5f), Color3B::WHITE, 5);
}

void CardSprite::setNameLabel(bool on) {
    removeSlot(_nameLabel);
    if (!on) return;
    _nameLabel =
        addBitmapLabel(this, kNameFont, _packet->name, Vec2(10, 22), Vec2(0, 0.5f), Color3B::WHITE, 3);
    if (_nameLabel) _nameLabel->setColor(Color3B(250, 158, 0));
}

void CardSprite::setRatioLabel(bool on) {
    removeSlot(_ratioLabel);
    if (!on) return;
    const Size& size = getContentSize();
    _ratioLabel =
        addBitmapLabel(this, kRatioFont, stringf("%.2f", _packet->enhance_ratio),
                       Vec2(size.width / 2, size.height / 2 - 50), Vec2(0.5f, 0), Color3B::WHITE, 3);
}

// Hangs the bar under the card: a background 20 high gets its centre at y -10, so its top touches
// the card's bottom edge. _hpBar is set only once both pictures exist.
void CardSprite::setHpCover() {
    Sprite* background = Sprite::createWithSpriteFrameName("c_hp_bg.png");
    if (!background) return;
    const Size& b = background->getContentSize();
    background->setPosition(getContentSize().width / 2, -b.height / 2);
    addChild(background, 3);
    ProgressTimer* bar = leftFilledBar("c_hp_cover.png", 100, Vec2(0, 0));
    if (!bar) return;
    bar->setPosition(b.width / 2, b.height / 2);
    background->addChild(bar, 4);
    _hpBar = bar;
}

// The slide starts from the percentage the bar shows now, so a new value never makes it jump back
// to full first.
void CardSprite::setHpData(float percent) {
    if (!_hpBar) return;
    _hpBar->runAction(ProgressFromTo::create(kHpSeconds, _hpBar->getPercentage(), percent));
}

void CardSprite::setColor(const Color3B& color) {
    Sprite::setColor(color);
    for (Node* child : getChildren()) {
        // Labels are skipped because the rank and name labels carry colours of their own, which a
        // tint would overwrite.
        if (!dynamic_cast<Label*>(child)) child->setColor(color);
    }
}
