#pragma once

#include <string>

#include "Classes/CardPicture.h"

// The small square picture of a card: the thumbnail background with the dragon picture, rank frame,
// stars, skill icon and level.
class ThumbSprite : public CardPictureOf<ThumbSprite> {
public:
    // The frame name the thumbnail asks for: "<base>_2.png" below level 20, "<base>_3.png" from 20.
    static std::string pictureName(const std::string& base, int level);

    void setSkillType(bool on);
    void setLevelLabel(bool on);
    // Tints the thumbnail and all of its children, labels included.
    void setColor(const engine::Color3B& color) override;

private:
    friend class CardPictureOf<ThumbSprite>;
    ThumbSprite();

    bool initPicture(engine::SpriteFrame* picture, const std::string& pictureName, DragonPacket* packet);
    void addStars();
};
