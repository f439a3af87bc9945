#pragma once

#include <functional>
#include <string>

class CommonLayer;
class DragonPacket;
class LobbyPopupView;

// One card that gained a level: its information panel with the five stats written as "new(" ↑ "gain)".
namespace CardLevelUpPopup {

// "%s(" with the new value; "%d)" with the gain, 0 without a before card.
std::string valueText(int value);
std::string gainText(int after, const DragonPacket* before, int (DragonPacket::*stat)() const);

// Plays "sound/card_levelup.mp3" and opens the popup at z 1; OK runs onOk and then closes it. The before
// card may be null. Null when the card or the frame is missing.
LobbyPopupView* show(CommonLayer* layer, DragonPacket* after, const DragonPacket* before,
                     const std::function<void()>& onOk);

}  // namespace CardLevelUpPopup
