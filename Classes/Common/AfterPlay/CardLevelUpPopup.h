#pragma once

#include <functional>
#include <string>

namespace engine {
class Sprite;
}  // namespace engine
class CommonLayer;
class DragonPacket;
class LobbyPopupView;

// One card that gained a level: its information panel with the five stats written as "new(" ↑ "gain)".
namespace CardLevelUpPopup {

// How a stat line tells what changed: the gain after an up arrow (a level gained), or the size of the
// change after an up arrow for a rise of 1 or more and a down arrow otherwise (a card operation).
enum class Change { kGain, kRiseOrFall };

// "%s(" with the new value; "%d)" with the gain, 0 without a before card.
std::string valueText(int value);
std::string gainText(int after, const DragonPacket* before, int (DragonPacket::*stat)() const);
// "%s)" with the size of the change in score format, 0 without a before card.
std::string changeText(int after, const DragonPacket* before, int (DragonPacket::*stat)() const);
// The five stat lines on the frame, at the panel's stat places (the panel leaves its own out).
void addStatLines(engine::Sprite* frame, const DragonPacket& after, const DragonPacket* before,
                  Change change);

// Plays "sound/card_levelup.mp3" and opens the popup at z 1; OK runs onOk and then closes it. The before
// card may be null. Null when the card or the frame is missing.
LobbyPopupView* show(CommonLayer* layer, DragonPacket* after, const DragonPacket* before,
                     const std::function<void()>& onOk);

}  // namespace CardLevelUpPopup
