#pragma once

#include <string>

#include "Classes/CardPicture.h"

namespace engine {
class ProgressTimer;
}  // namespace engine

// The full-size picture of a card: the rank background with the dragon picture, frame, stars, skill icon
// and labels laid on top, each decoration switched on and off through its setter.
class CardSprite : public CardPictureOf<CardSprite> {
public:
    // The frame name the card asks for: "<base>_0.png" below level 20, "<base>_1.png" from 20.
    static std::string pictureName(const std::string& base, int level);

    void setSkillType(bool on);
    void setLevelLabel(bool on);
    void setRankLabel(bool on);
    void setEnhanceLabel(bool on);
    void setNameLabel(bool on);
    void setRatioLabel(bool on);
    void setHpCover();
    void setHpData(float percent);
    // Tints the card and every decoration except its text labels.
    void setColor(const engine::Color3B& color) override;

    engine::ProgressTimer* getHpBar() const { return _hpBar; }
    engine::Sprite* getLevelCircle() const { return _levelCircle; }
    engine::Label* getRankLabel() const { return _rankLabel; }
    engine::Label* getEnhanceLabel() const { return _enhanceLabel; }
    engine::Label* getRatioLabel() const { return _ratioLabel; }
    engine::Label* getNameLabel() const { return _nameLabel; }

private:
    friend class CardPictureOf<CardSprite>;
    CardSprite();

    bool initPicture(engine::SpriteFrame* picture, const std::string& pictureName, DragonPacket* packet);
    void addStars();

    engine::ProgressTimer* _hpBar = nullptr;
    engine::Sprite* _levelCircle = nullptr;
    engine::Label* _rankLabel = nullptr;
    engine::Label* _enhanceLabel = nullptr;
    engine::Label* _ratioLabel = nullptr;
    engine::Label* _nameLabel = nullptr;
};
