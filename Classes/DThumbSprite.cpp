#include "Classes/DThumbSprite.h"

#include "Classes/CommonUtil.h"
#include "Classes/DCardSprite.h"
#include "Classes/Protocol/DragonPacket.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace engine;

namespace {

const char* const kLevelFont = "fonts/ChunkFive_outline_25.fnt";
constexpr int kFirstAwakenedLevel = 20;
constexpr float kSkillScale = 0.6f;
constexpr float kStarHeight = 86;
constexpr float kStarStep = 16;

}  // namespace

using CardArt::addSprite;
using CardArt::removeSlot;

std::string ThumbSprite::pictureName(const std::string& base, int level) {
    return base + (level < kFirstAwakenedLevel ? "_2.png" : "_3.png");
}

ThumbSprite* ThumbSprite::createWithSpriteFrameName(DragonPacket* packet) {
    if (!packet) return nullptr;
    return createWithSpriteFrameName(CardSprite::pictureBase(packet->dragon_id), packet);
}

ThumbSprite* ThumbSprite::createWithSpriteFrameName(const std::string& pictureBaseName,
                                                    DragonPacket* packet) {
    if (!packet) return nullptr;
    std::string name = pictureName(pictureBaseName, packet->level);
    SpriteFrame* picture = CardArt::pictureFrame(name);
    return picture ? createWithSpriteFrame(picture, name, packet) : nullptr;
}

ThumbSprite* ThumbSprite::createWithSpriteFrame(SpriteFrame* picture, const std::string& pictureName,
                                                DragonPacket* packet) {
    auto* thumb = new ThumbSprite();
    return CardArt::keepIfBuilt(thumb, thumb->initThumb(picture, pictureName, packet));
}

ThumbSprite* ThumbSprite::create(DragonPacket* packet) {
    auto* thumb = new ThumbSprite();
    const bool built = thumb->Sprite::init();
    if (built && packet) {
        thumb->_packet = packet;
        packet->retain();
    }
    return CardArt::keepIfBuilt(thumb, built);
}

ThumbSprite::~ThumbSprite() {
    if (_packet) _packet->release();
}

bool ThumbSprite::initThumb(SpriteFrame* picture, const std::string& pictureName, DragonPacket* packet) {
    if (!picture || !packet) return false;
    SpriteFrame* background = SpriteFrameCache::getInstance()->getSpriteFrameByName("thumb_bg.jpg");
    if (!background || !initWithSpriteFrame(background)) return false;
    _pictureName = pictureName;
    _packet = packet;
    _packet->retain();
    _isSelected = false;
    if (packet->dragon_id <= 0) return true;
    const Size& size = getContentSize();
    const Vec2 centre(size.width / 2, size.height / 2);
    if (Sprite* dragon = Sprite::createWithSpriteFrame(picture)) {
        dragon->setPosition(centre);
        addChild(dragon, 0);
    }
    addSprite(this, stringf("thumb_card_%d.png", packet->start_rank), centre, 1);
    addStars();
    setSkillType(true);
    setLevelLabel(true);
    return true;
}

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

void ThumbSprite::setSelectCover(bool selected) {
    _isSelected = selected;
    removeSlot(_selectCover);
    if (!selected) return;
    const Size& size = getContentSize();
    _selectCover = addSprite(this, "ec_select_thumb.png", Vec2(size.width / 2, size.height / 2), 5);
}

void ThumbSprite::setWidth(float width) {
    _widthScale = CardArt::applyWidth(this, width, _widthScale);
}

void ThumbSprite::setColor(const Color3B& color) {
    Sprite::setColor(color);
    for (Node* child : getChildren()) child->setColor(color);
}
