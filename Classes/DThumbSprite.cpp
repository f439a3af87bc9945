/*
 * Builds the card thumbnail in the same order as the full-size card: background first, then, for a
 * packet with a dragon, the picture with its rank frame, the stars, the skill icon and the level.
 * The two switches empty their slots before refilling them, so they can be called again at any
 * time after the packet is in place.
 */
#include "Classes/DThumbSprite.h"

#include "Classes/Common/Fonts.h"
#include "Classes/Common/NodeFactory.h"
#include "Classes/CommonUtil.h"
#include "Classes/Protocol/DragonPacket.h"
#include "engine/scene/Label.h"
#include "engine/scene/SpriteFrame.h"

using namespace engine;

namespace {

const char* const kLevelFont = fonts::kOutline25;
constexpr float kSkillScale = 0.6f;
constexpr float kStarHeight = 86;
constexpr float kStarStep = 16;

}  // namespace

std::string ThumbSprite::pictureName(const std::string& base, int level) {
    return pictureNameByLevel(base, level, "_2.png", "_3.png");
}

ThumbSprite::ThumbSprite() : CardPictureOf("ec_select_thumb.png") {}

bool ThumbSprite::initPicture(SpriteFrame* picture, const std::string& pictureName, DragonPacket* packet) {
    if (!initBackground(picture, "thumb_bg.jpg", pictureName, packet)) return false;
    // Without a dragon the thumbnail is just its background, and the call still succeeds.
    if (packet->dragon_id <= 0) return true;
    addDragon(picture, stringf("thumb_card_%d.png", packet->start_rank));
    addStars();
    setSkillType(true);
    setLevelLabel(true);
    return true;
}

// Empty stars run leftwards from the right edge, filled ones rightwards from the leftmost empty
// star. With W 120, 5 in total and 2 filled, the empties stand at 109, 93, 77, 61 and 45, and the
// filled ones cover 45 and 61.
void ThumbSprite::addStars() {
    const float W = getContentSize().width;
    const int total = _packet->total_star_count;
    for (int i = 0; i < total; ++i)
        addSprite(this, "thumb_empty_star.png", Vec2(W - 11 - kStarStep * i, kStarHeight), 2);
    for (int i = 0; i < _packet->star_count; ++i)
        addSprite(this, "thumb_star.png", Vec2(W - 11 - kStarStep * (total - 1) + kStarStep * i, kStarHeight),
                  3);
}

void ThumbSprite::setSkillType(bool on) {
    removeSlot(_skillIcon);
    removeSlot(_skillRing);
    if (!on) return;
    const Vec2 place(17, getContentSize().height - 17);
    _skillIcon = addSprite(this, stringf("skill_type_%02d.png", _packet->skill_type), place, 3);
    if (_skillIcon) _skillIcon->setScale(kSkillScale);
    // The ring shares z 3 with the icon and is added after it, which puts it on top.
    _skillRing = addSprite(this, stringf("c_card_circle_%d.png", _packet->start_rank), place, 3);
    if (_skillRing) _skillRing->setScale(kSkillScale);
}

void ThumbSprite::setLevelLabel(bool on) {
    removeSlot(_levelLabel);
    if (!on) return;
    _levelLabel = Label::createWithBMFont(kLevelFont, stringf("Lv.%d", _packet->level), TextHAlignment::LEFT);
    if (!_levelLabel) return;
    _levelLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    _levelLabel->setPosition(getContentSize().width / 2, 5);
    addChild(_levelLabel, 4);
}

void ThumbSprite::setColor(const Color3B& color) {
    Sprite::setColor(color);
    for (Node* child : getChildren()) child->setColor(color);
}
