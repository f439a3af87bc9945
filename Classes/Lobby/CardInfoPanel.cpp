/*
 * Lays out a card's picture, texts and bars at fixed places on a popup frame. The drawing function
 * reads the card once, so later changes to the card do not reach the texts already placed, and it
 * hands back only the skill level label and the skill bar. The skill line takes its word from a
 * small table searched from the top. The growth and percent functions are plain arithmetic on
 * their arguments and touch no node.
 */
#include "Classes/Lobby/CardInfoPanel.h"

#include "Classes/Common/AfterPlay/GrowthBar.h"
#include "Classes/Common/Fonts.h"
#include "Classes/Common/NodeFactory.h"
#include "Classes/CommonUtil.h"
#include "Classes/DCardSprite.h"
#include "Classes/Protocol/DragonPacket.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

const Color3B kGold(201, 161, 97);
const Color3B kXpGold(201, 161, 92);
// Indexed by start rank less one, so rank 3 reads 17; growthFactor keeps ranks outside 1 to 5 away
// from the array.
constexpr float kGrowth[] = {10, 13, 17, 24, 32};
constexpr float kCardWidth = 235;
constexpr int kMaxSkillLevel = 20;

struct SkillNameRow {
    int skillType;
    int skill1;  // 0: any
    const char* name;
};
// The first matching row wins, so the catch-all row of type 1 has to stay below its two specific
// rows. Type 1 with skill1 102 gives "Defense", while type 1 with any unlisted skill1 gives an
// empty name.
constexpr SkillNameRow kSkillNames[] = {
    {1, 101, "Power"}, {1, 102, "Defense"}, {1, 0, ""}, {2, 0, "Speed"}, {3, 0, "Buff"}, {4, 0, "Heal"},
};

const std::vector<CardInfoPanel::StatLine> kStats = {
    {&DragonPacket::getCurrentSTR, Vec2(347, 345)}, {&DragonPacket::getCurrentATK, Vec2(347, 283)},
    {&DragonPacket::getCurrentDEF, Vec2(347, 222)}, {&DragonPacket::getCurrentINT, Vec2(528, 345)},
    {&DragonPacket::getCurrentSPD, Vec2(528, 283)},
};

Label* addLabel(Node* parent, const char* font, const std::string& text, const Vec2& position,
                const Color3B& color = Color3B::WHITE, const Vec2& anchor = Vec2(0, 0.5f)) {
    return addBitmapLabel(parent, font, text, position, anchor, color);
}

}  // namespace

namespace CardInfoPanel {

float growthFactor(int startRank) {
    if (startRank < 1 || startRank > 5) return 0;
    return kGrowth[startRank - 1];
}

float experiencePercent(int level, int experience, float growth) {
    const float L = static_cast<float>(level);
    const float e = static_cast<float>(experience);
    // Experience is a running total, and level L covers the span from L(L-1)g/2 to L(L+1)g/2. With
    // growth 10, level 3 runs from 30 to 60, so an experience of 45 fills half the bar. The result
    // is not clamped: a total outside the span gives less than 0 or more than 100.
    const float low = L * (L - 1) * growth / 2;
    const float high = L * (L + 1) * growth / 2;
    // Level 1 starts at zero, so its share is simply e / high. Level 0 or a growth of 0 makes high
    // zero, and the test avoids the division.
    if (level < 2) return high > 0 ? e / high * 100 : 0;
    return high > low ? (e - low) / (high - low) * 100 : 0;
}

const std::vector<StatLine>& statLines() {
    return kStats;
}

std::string skillName(int skillType, int skill1) {
    for (const SkillNameRow& row : kSkillNames) {
        if (row.skillType == skillType && (row.skill1 == 0 || row.skill1 == skill1)) return row.name;
    }
    return "Magic";
}

Parts addTo(Node* frame, DragonPacket* card, CostLabel cost, StatLines stats) {
    Parts parts;
    // Without a frame or a card nothing is drawn and both returned pointers are null, so a caller
    // has to check them before animating.
    if (!frame || !card) return parts;
    if (CardSprite* picture = CardSprite::createWithSpriteFrameName(card->clone())) {
        picture->setWidth(kCardWidth);
        picture->setPosition(154, 310);
        frame->addChild(picture);
    }
    addLabel(frame, fonts::kOutline33, "LEVEL", Vec2(304, 457), kGold);
    addLabel(frame, fonts::kOutline30, stringf("%d/%d", card->level, card->max_level), Vec2(533, 457),
             Color3B::WHITE, Vec2(0.5f, 0.5f));
    addLabel(frame, fonts::kOutline33, "XP", Vec2(304, 423), kXpGold);
    GrowthBar::addTo(frame, *card, GrowthBar::Kind::kLevel, Vec2(517, 423));
    if (stats == StatLines::kShown) {
        for (const StatLine& stat : kStats)
            addLabel(frame, fonts::kOutline18, toScoreString((card->*stat.value)()), stat.position);
    }

    addLabel(frame, fonts::kOutline33, "COST", Vec2(304, 144), kGold);
    if (Sprite* coin = Sprite::createWithSpriteFrameName("c_coin.png")) {
        coin->setScale(0.7f);
        coin->setPosition(438, 149);
        frame->addChild(coin);
    }
    // Both fonts put the value at the same place with the same left-middle anchor, which addLabel
    // supplies by default and the other branch must set itself.
    if (cost == CostLabel::kBitmapFont) {
        addLabel(frame, fonts::kOutline30, toScoreString(card->value), Vec2(488, 144));
    } else if (Label* value = Label::createWithTTF(toScoreString(card->value), fonts::kChunkFive, 30)) {
        value->setAnchorPoint(Vec2(0, 0.5f));
        value->setPosition(488, 144);
        frame->addChild(value);
    }

    addLabel(frame, fonts::kOutline23, "Skill : " + skillName(card->skill_type, card->skill1), Vec2(48, 100),
             kGold);
    addLabel(frame, fonts::kOutline23, "LEVEL", Vec2(48, 70), kGold);
    parts.skillLevel = addLabel(frame, fonts::kOutline23, stringf("%d/%d", card->skill_level, kMaxSkillLevel),
                                Vec2(196, 70), Color3B::WHITE, Vec2(0.5f, 0.5f));
    addLabel(frame, fonts::kOutline23, "XP", Vec2(48, 40), kGold);
    parts.skillBar = GrowthBar::addTo(frame, *card, GrowthBar::Kind::kSkill, Vec2(193, 45));
    return parts;
}

}  // namespace CardInfoPanel
