/*
 * Builds a popup with a card's stats after a level-up, each shown as the new value with the
 * difference in brackets. A line is laid out from left to right as value text, arrow and closing
 * text, each placed by the measured end of the one before. Stats are read through member function
 * pointers taken from the panel's table, so one routine serves them all. The change mode selects
 * both the rule for the arrow and the format of the difference; the popup uses the gain mode.
 */
#include "Classes/Common/AfterPlay/CardLevelUpPopup.h"

#include "Classes/Common/AfterPlay/PopupArt.h"
#include "Classes/Common/Fonts.h"
#include "Classes/Common/Texts.h"
#include "Classes/CommonLayer.h"
#include "Classes/Lobby/CardInfoPanel.h"
#include "Classes/Lobby/LobbyPopupView.h"
#include "Classes/Protocol/DragonPacket.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

constexpr float kArrowScale = 0.6f;

// "1,234(" then the arrow, its left edge 5 into the text's end and 5 higher, then "12)" from its right edge.
void addStatLine(Sprite* frame, const CardInfoPanel::StatLine& line, const DragonPacket& after,
                 const DragonPacket* before, CardLevelUpPopup::Change change) {
    const Vec2 left(0, 0.5f);
    const int now = (after.*line.value)();
    Label* value =
        PopupArt::addLabel(frame, fonts::kOutline18, CardLevelUpPopup::valueText(now), line.position, left);
    // Without a value label the width counts as 0, and the arrow starts at the line's own
    // position.
    const float textEnd = line.position.x + (value ? value->getContentSize().width : 0);
    float gainX = textEnd;
    // Gain mode and a missing earlier card always point up; otherwise the stat must have grown by
    // at least 1.
    const bool rose =
        change == CardLevelUpPopup::Change::kGain || !before || now - (before->*line.value)() >= 1;
    if (Sprite* arrow = Sprite::createWithSpriteFrameName(rose ? "arrow_up.png" : "arrow_down.png")) {
        arrow->setScale(kArrowScale);
        // The content size ignores the scale, so it is applied by hand. An arrow 40 wide has a
        // half width of 12: its centre lies 7 past the text's end and the closing text starts 19
        // past it. With no arrow that text follows the value directly.
        const float half = arrow->getContentSize().width * kArrowScale / 2;
        arrow->setPosition(textEnd + half - 5, line.position.y + 5);
        frame->addChild(arrow, 2);
        gainX = arrow->getPositionX() + half;
    }
    const std::string gain = change == CardLevelUpPopup::Change::kGain
                                 ? CardLevelUpPopup::gainText(now, before, line.value)
                                 : CardLevelUpPopup::changeText(now, before, line.value);
    PopupArt::addLabel(frame, fonts::kOutline18, gain, Vec2(gainX, line.position.y), left);
}

}  // namespace

namespace CardLevelUpPopup {

std::string valueText(int value) {
    return toScoreString(value) + "(";
}

std::string gainText(int after, const DragonPacket* before, int (DragonPacket::*stat)() const) {
    // The sign is kept, so 120 falling to 100 would read "-20)". Without an earlier card the gain
    // is 0.
    return stringf("%d)", before ? after - (before->*stat)() : 0);
}

std::string changeText(int after, const DragonPacket* before, int (DragonPacket::*stat)() const) {
    const int change = before ? after - (before->*stat)() : 0;
    // The sign is dropped because the arrow carries the direction: 120 falling to 100 reads "20)".
    return toScoreString(change < 0 ? -change : change) + ")";
}

void addStatLines(Sprite* frame, const DragonPacket& after, const DragonPacket* before, Change change) {
    if (!frame) return;
    for (const CardInfoPanel::StatLine& line : CardInfoPanel::statLines())
        addStatLine(frame, line, after, before, change);
}

// The card after the level-up is required, while the earlier one may be null, which shows every
// gain as 0.
LobbyPopupView* show(CommonLayer* layer, DragonPacket* after, const DragonPacket* before,
                     const std::function<void()>& onOk) {
    if (!layer || !after) return nullptr;
    layer->getCommonUtil().playEffect("sound/card_levelup.mp3");
    LobbyPopupView* view = PopupArt::open(layer, "popup_card_levelup.png", 1);
    if (!view) return nullptr;
    Sprite* frame = view->getFrame();
    const Size& size = frame->getContentSize();
    PopupArt::addHolder(frame, "popup_levelup.png", Vec2(size.width / 2, size.height - 10));
    // The panel leaves out its own stat lines because the call below draws them with arrows and
    // gains, at positions from the same table.
    CardInfoPanel::addTo(frame, after, CardInfoPanel::CostLabel::kBitmapFont,
                         CardInfoPanel::StatLines::kLeftOut);
    addStatLines(frame, *after, before, Change::kGain);
    PopupArt::addCloseButton(layer, view, frame, "c_s_btn.png", Vec2(473, 70), fonts::kOutline33, texts::kOk,
                             onOk);
    return view;
}

}  // namespace CardLevelUpPopup
