/*
 * Builds one opponent entry for a scroll list. The button carries the thumbnails, level and name
 * as its children, so they move and are pressed as one, and a slightly taller plain node around it
 * provides the spacing in the list. The caller receives the node and adds it to the list itself.
 */
#include "Classes/Arena/OpponentRow.h"

#include <string>

#include "Classes/Common/Fonts.h"
#include "Classes/CommonUtil.h"
#include "Classes/DThumbSprite.h"
#include "Classes/Protocol/ArenaPackets.h"
#include "engine/scene/Label.h"
#include "libs/LxLib/ui/LxButton.h"
#include "libs/LxLib/ui/LxScrollView.h"

using namespace engine;

namespace OpponentRow {

namespace {

constexpr float kThumbWidth = 80;
constexpr float kThumbGap = 4;
constexpr float kThumbTopMargin = 25;
const Color3B kLevelColour(245, 218, 137);
constexpr float kNameSize = 30;

void addThumbnails(LxButton* button, ArenaPacket* opponent, float firstX) {
    const float height = button->getContentSize().height;
    // Counts only the thumbnails really made, so a card without a picture leaves no hole in the
    // row.
    int place = 0;
    for (DragonPacket* card : opponent->dragons) {
        ThumbSprite* thumb = ThumbSprite::createWithSpriteFrameName(card);
        if (!thumb) continue;
        thumb->setWidth(kThumbWidth);
        // Read after setWidth, since the content size stays unscaled and the spacing needs the
        // width as drawn.
        const float scale = thumb->getScale();
        const Size& own = thumb->getContentSize();
        // Each step is one drawn width plus the gap of 4. Vertically, the top edges line up 25
        // below the button's top, whatever the height of the thumbnail.
        thumb->setPosition(firstX + place * (own.width * scale + kThumbGap),
                           height - own.height * scale / 2 - kThumbTopMargin);
        button->addChild(thumb, 1);
        ++place;
    }
}

void addLevelAndName(LxButton* button, ArenaPacket* opponent) {
    // The name's left edge when there is no level label: the level's own 25 plus a gap of 30. A
    // level label 100 wide moves it to 155.
    float nameX = 55;
    if (Label* level = Label::createWithBMFont(fonts::kOutline30, stringf("Level %d", opponent->level))) {
        level->setColor(kLevelColour);
        level->setAnchorPoint(Vec2::ZERO);
        level->setPosition(25, 0);
        button->addChild(level, 2);
        nameX += level->getContentSize().width;
    }
    // A system font, because a bitmap font can draw only the characters baked into it and player
    // names may hold others.
    if (Label* name = Label::createWithSystemFont(opponent->user_name, fonts::kDroidSans, kNameSize)) {
        name->setAnchorPoint(Vec2::ZERO);
        name->setPosition(nameX, 10);
        button->addChild(name, 2);
    }
}

}  // namespace

Node* create(Ref* target, LxScrollView* list, ArenaPacket* opponent, float firstThumbX,
             const std::function<void()>& onPress) {
    if (!opponent) return nullptr;
    // The press calls onPress directly, so it must hold a function. The button keeps its own copy.
    LxButton* button = LxButton::createWithSpriteFrameName(
        target, "battle_list_row.png", [onPress](LxButton*) { onPress(); }, kButtonTypeTint);
    if (!button) return nullptr;
    button->setScrollView(list);
    const Size& own = button->getContentSize();
    Node* row = Node::create();
    // The extra 10 is split evenly by centring the button, which leaves 5 above and 5 below, or 10
    // between neighbouring rows.
    row->setContentSize(Size(own.width, own.height + 10));
    row->setAnchorPoint(Vec2(0.5f, 0.5f));
    button->setPosition(row->getContentSize().width / 2, row->getContentSize().height / 2);
    row->addChild(button);
    addThumbnails(button, opponent, firstThumbX);
    addLevelAndName(button, opponent);
    return row;
}

}  // namespace OpponentRow
