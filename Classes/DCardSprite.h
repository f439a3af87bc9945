#pragma once

#include <string>

#include "engine/scene/Sprite.h"

namespace engine {
class Label;
class Node;
class ProgressTimer;
class SpriteFrame;
}  // namespace engine

class DragonPacket;

// What both card pictures are built with.
namespace CardArt {
// The loaded frame of that name; null, with "Invalid spriteFrameName: <name>" in the log, when missing.
engine::SpriteFrame* pictureFrame(const std::string& name);
// A sprite of a loaded frame added to the parent; null when the frame is missing.
engine::Sprite* addSprite(engine::Node* parent, const std::string& frame, const engine::Vec2& position,
                          int z);
// Scales the picture uniformly to that width and gives the factor; the last factor when it has no width.
float applyWidth(engine::Sprite* picture, float width, float lastFactor);

// Takes a decoration off its picture and empties its slot.
template <class Slot>
void removeSlot(Slot*& slot) {
    if (!slot) return;
    slot->removeFromParentAndCleanup(true);
    slot = nullptr;
}

// The new picture auto-released when it was built, otherwise released and null.
template <class Picture>
Picture* keepIfBuilt(Picture* picture, bool built) {
    if (!built) {
        picture->release();
        return nullptr;
    }
    picture->autorelease();
    return picture;
}
}  // namespace CardArt

// The full-size picture of a card: the rank background with the dragon picture, frame, stars, skill icon
// and labels laid on top, each decoration switched on and off through its setter.
class CardSprite : public engine::Sprite {
public:
    // The picture base of a card kind: kinds that differ only in the last digit share one picture.
    static std::string pictureBase(int dragonId);
    // The frame name the card asks for: "<base>_0.png" below level 20, "<base>_1.png" from 20.
    static std::string pictureName(const std::string& base, int level);

    // Null, with "Invalid spriteFrameName: <name>" in the log, when the picture frame is not loaded.
    static CardSprite* createWithSpriteFrameName(DragonPacket* packet);
    static CardSprite* createWithSpriteFrameName(const std::string& pictureBaseName, DragonPacket* packet);
    static CardSprite* createWithSpriteFrame(engine::SpriteFrame* picture, const std::string& pictureName,
                                             DragonPacket* packet);
    // An empty card that only holds the packet (an empty deck place).
    static CardSprite* create(DragonPacket* packet);

    void setSkillType(bool on);
    void setLevelLabel(bool on);
    void setRankLabel(bool on);
    void setEnhanceLabel(bool on);
    void setNameLabel(bool on);
    void setRatioLabel(bool on);
    void setHpCover();
    void setHpData(float percent);
    void setSelectCover(bool selected);
    void setWidth(float width);
    // Tints the card and every decoration except its text labels.
    void setColor(const engine::Color3B& color) override;

    DragonPacket* getPacket() const { return _packet; }
    const std::string& getPictureName() const { return _pictureName; }
    bool isSelected() const { return _isSelected; }
    float getWidthScale() const { return _widthScale; }
    engine::ProgressTimer* getHpBar() const { return _hpBar; }
    engine::Sprite* getSelectCover() const { return _selectCover; }
    engine::Sprite* getSkillIcon() const { return _skillIcon; }
    engine::Sprite* getLevelCircle() const { return _levelCircle; }
    engine::Label* getLevelLabel() const { return _levelLabel; }
    engine::Label* getRankLabel() const { return _rankLabel; }
    engine::Label* getEnhanceLabel() const { return _enhanceLabel; }
    engine::Label* getRatioLabel() const { return _ratioLabel; }
    engine::Label* getNameLabel() const { return _nameLabel; }

protected:
    CardSprite() = default;
    ~CardSprite() override;

private:
    bool initCard(engine::SpriteFrame* picture, const std::string& pictureName, DragonPacket* packet);
    void addArt(engine::SpriteFrame* picture);
    void addStars();

    std::string _pictureName;
    DragonPacket* _packet = nullptr;
    engine::ProgressTimer* _hpBar = nullptr;
    engine::Sprite* _selectCover = nullptr;
    bool _isSelected = false;
    engine::Sprite* _skillIcon = nullptr;
    engine::Sprite* _skillRing = nullptr;  // goes with the skill icon
    engine::Sprite* _levelCircle = nullptr;
    engine::Label* _levelLabel = nullptr;
    engine::Label* _rankLabel = nullptr;
    engine::Label* _enhanceLabel = nullptr;
    engine::Label* _ratioLabel = nullptr;
    engine::Label* _nameLabel = nullptr;
    float _widthScale = 1.0f;
};
