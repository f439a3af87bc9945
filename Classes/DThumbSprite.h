#pragma once

#include <string>

#include "engine/scene/Sprite.h"

namespace engine {
class Label;
class SpriteFrame;
}  // namespace engine

class DragonPacket;

// The small square picture of a card: the thumbnail background with the dragon picture, rank frame,
// stars, skill icon and level.
class ThumbSprite : public engine::Sprite {
public:
    // The frame name the thumbnail asks for: "<base>_2.png" below level 20, "<base>_3.png" from 20.
    static std::string pictureName(const std::string& base, int level);

    // Null, with "Invalid spriteFrameName: <name>" in the log, when the picture frame is not loaded.
    static ThumbSprite* createWithSpriteFrameName(DragonPacket* packet);
    static ThumbSprite* createWithSpriteFrameName(const std::string& pictureBaseName, DragonPacket* packet);
    static ThumbSprite* createWithSpriteFrame(engine::SpriteFrame* picture, const std::string& pictureName,
                                              DragonPacket* packet);
    static ThumbSprite* create(DragonPacket* packet);

    void setSkillType(bool on);
    void setLevelLabel(bool on);
    void setSelectCover(bool selected);
    void setWidth(float width);
    // Tints the thumbnail and all of its children, labels included.
    void setColor(const engine::Color3B& color) override;

    DragonPacket* getPacket() const { return _packet; }
    const std::string& getPictureName() const { return _pictureName; }
    bool isSelected() const { return _isSelected; }
    float getWidthScale() const { return _widthScale; }
    engine::Sprite* getSelectCover() const { return _selectCover; }
    engine::Sprite* getSkillIcon() const { return _skillIcon; }
    engine::Label* getLevelLabel() const { return _levelLabel; }

protected:
    ThumbSprite() = default;
    ~ThumbSprite() override;

private:
    bool initThumb(engine::SpriteFrame* picture, const std::string& pictureName, DragonPacket* packet);
    void addStars();

    std::string _pictureName;
    DragonPacket* _packet = nullptr;
    engine::Sprite* _selectCover = nullptr;
    bool _isSelected = false;
    engine::Sprite* _skillIcon = nullptr;
    engine::Sprite* _skillRing = nullptr;  // goes with the skill icon
    engine::Label* _levelLabel = nullptr;
    float _widthScale = 1.0f;
};
