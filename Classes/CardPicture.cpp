/*
 * Builds a card picture in layers on one sprite: the background is the sprite itself, with the
 * dragon at 0, the rank frame at 1 and the selection cover at 5. The background has to be set
 * first, because the other layers are centred on its content size. The packet is retained by
 * whichever init succeeds and released by the destructor, so an init may succeed only once per
 * object.
 */
#include "Classes/CardPicture.h"

#include "Classes/Common/NodeFactory.h"
#include "Classes/CommonUtil.h"
#include "engine/base/Log.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace engine;

std::string CardPicture::pictureBase(int dragonId) {
    // Integer division drops the last digit: 127 becomes 120.
    return itoa(dragonId / 10 * 10);
}

std::string CardPicture::pictureNameByLevel(const std::string& base, int level, const char* young,
                                            const char* awakened) {
    constexpr int kFirstAwakenedLevel = 20;
    return base + (level < kFirstAwakenedLevel ? young : awakened);
}

CardPicture::~CardPicture() {
    if (_packet) _packet->release();
}

SpriteFrame* CardPicture::pictureFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) log("Invalid spriteFrameName: %s", name.c_str());
    return frame;
}

void CardPicture::holdPacket(DragonPacket* packet) {
    _packet = packet;
    if (_packet) _packet->retain();
}

bool CardPicture::initPlaceholder(DragonPacket* packet) {
    if (!Sprite::init()) return false;
    holdPacket(packet);
    return true;
}

bool CardPicture::initBackground(SpriteFrame* picture, const std::string& backgroundFrame,
                                 const std::string& pictureName, DragonPacket* packet) {
    // The packet is taken only after the last check, so a failed build leaves nothing for the
    // destructor to release.
    if (!picture || !packet) return false;
    SpriteFrame* background = SpriteFrameCache::getInstance()->getSpriteFrameByName(backgroundFrame);
    if (!background || !initWithSpriteFrame(background)) return false;
    _pictureName = pictureName;
    holdPacket(packet);
    _isSelected = false;
    return true;
}

void CardPicture::addDragon(SpriteFrame* picture, const std::string& rankFrame) {
    const Size& size = getContentSize();
    const Vec2 centre(size.width / 2, size.height / 2);
    if (Sprite* dragon = Sprite::createWithSpriteFrame(picture)) {
        dragon->setPosition(centre);
        addChild(dragon, 0);
    }
    addSprite(this, rankFrame, centre, 1);
}

void CardPicture::setSelectCover(bool selected) {
    _isSelected = selected;
    // The old cover goes first, so selecting twice does not stack two covers.
    removeSlot(_selectCover);
    if (!selected) return;
    const Size& size = getContentSize();
    _selectCover = addSprite(this, _selectCoverFrame, Vec2(size.width / 2, size.height / 2), 5);
}

void CardPicture::setWidth(float width) {
    const float own = getContentSize().width;
    // Guards the division; a picture without width keeps its scale. A 300 wide picture set to 150
    // gets scale 0.5.
    if (own <= 0) return;
    _widthScale = width / own;
    setScale(_widthScale);
}
