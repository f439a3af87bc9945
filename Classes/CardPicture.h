#pragma once

#include <string>

#include "Classes/Common/NodeFactory.h"
#include "Classes/Protocol/DragonPacket.h"
#include "engine/scene/Sprite.h"

namespace engine {
class Label;
class Node;
class SpriteFrame;
}  // namespace engine

// What the full-size card and the thumbnail share: the packet they hold for their whole life, the
// background with the dragon picture and the rank frame on it, the selection cover and the width. Each
// decoration sits in its own slot so that it can be switched on and off.
class CardPicture : public engine::Sprite {
public:
    // The picture base of a card kind: kinds that differ only in the last digit share one picture.
    static std::string pictureBase(int dragonId);

    // Stores the selected flag; true lays the selection cover over the picture.
    void setSelectCover(bool selected);
    // Scales the picture uniformly to that width.
    void setWidth(float width);

    DragonPacket* getPacket() const { return _packet; }
    const std::string& getPictureName() const { return _pictureName; }
    bool isSelected() const { return _isSelected; }
    float getWidthScale() const { return _widthScale; }
    engine::Sprite* getSelectCover() const { return _selectCover; }
    engine::Sprite* getSkillIcon() const { return _skillIcon; }
    engine::Label* getLevelLabel() const { return _levelLabel; }

protected:
    explicit CardPicture(const char* selectCoverFrame) : _selectCoverFrame(selectCoverFrame) {}
    ~CardPicture() override;

    // The loaded frame of that name; null, with "Invalid spriteFrameName: <name>" in the log, when missing.
    static engine::SpriteFrame* pictureFrame(const std::string& name);
    // Takes a decoration off the picture and empties its slot.
    template <class Slot>
    static void removeSlot(Slot*& slot) {
        if (!slot) return;
        slot->removeFromParentAndCleanup(true);
        slot = nullptr;
    }

    // "<base><young>" below level 20, "<base><awakened>" from 20: a card's picture changes as it grows.
    static std::string pictureNameByLevel(const std::string& base, int level, const char* young,
                                          const char* awakened);
    // An empty picture that only holds the packet (an empty deck place).
    bool initPlaceholder(DragonPacket* packet);
    // The background frame, the picture name and the packet; false when the picture, the packet or the
    // background is missing.
    bool initBackground(engine::SpriteFrame* picture, const std::string& backgroundFrame,
                        const std::string& pictureName, DragonPacket* packet);
    // The dragon picture and the rank frame over it, both centred.
    void addDragon(engine::SpriteFrame* picture, const std::string& rankFrame);

    DragonPacket* _packet = nullptr;
    engine::Sprite* _skillIcon = nullptr;
    engine::Sprite* _skillRing = nullptr;  // goes with the skill icon
    engine::Label* _levelLabel = nullptr;

private:
    void holdPacket(DragonPacket* packet);

    const char* _selectCoverFrame;
    std::string _pictureName;
    engine::Sprite* _selectCover = nullptr;
    bool _isSelected = false;
    float _widthScale = 1.0f;
};

// The factories of a picture class: Picture gives its frame name rule (pictureName) and its build step
// (initPicture); every factory gives an auto-released picture, or null when it cannot be built.
template <class Picture>
class CardPictureOf : public CardPicture {
public:
    // Null, with "Invalid spriteFrameName: <name>" in the log, when the picture frame is not loaded.
    static Picture* createWithSpriteFrameName(DragonPacket* packet);
    static Picture* createWithSpriteFrameName(const std::string& pictureBaseName, DragonPacket* packet);
    static Picture* createWithSpriteFrame(engine::SpriteFrame* picture, const std::string& pictureName,
                                          DragonPacket* packet);
    static Picture* create(DragonPacket* packet);

protected:
    using CardPicture::CardPicture;
};

template <class Picture>
Picture* CardPictureOf<Picture>::createWithSpriteFrameName(DragonPacket* packet) {
    if (!packet) return nullptr;
    return createWithSpriteFrameName(pictureBase(packet->dragon_id), packet);
}

template <class Picture>
Picture* CardPictureOf<Picture>::createWithSpriteFrameName(const std::string& pictureBaseName,
                                                           DragonPacket* packet) {
    if (!packet) return nullptr;
    const std::string name = Picture::pictureName(pictureBaseName, packet->level);
    engine::SpriteFrame* picture = pictureFrame(name);
    return picture ? createWithSpriteFrame(picture, name, packet) : nullptr;
}

template <class Picture>
Picture* CardPictureOf<Picture>::createWithSpriteFrame(engine::SpriteFrame* picture,
                                                       const std::string& pictureName, DragonPacket* packet) {
    auto* built = new Picture();
    return keepIfBuilt(built, built->initPicture(picture, pictureName, packet));
}

template <class Picture>
Picture* CardPictureOf<Picture>::create(DragonPacket* packet) {
    auto* built = new Picture();
    return keepIfBuilt(built, built->initPlaceholder(packet));
}
