#pragma once

#include <functional>

class CommonLayer;
class LobbyPopupView;
struct RewardEntry;

// "Item Received": the reward's picture, name and description and its count before and after.
namespace ItemPopup {

inline const char* const kTitle = "Item Received";

// Opens the popup at z 1 on the layer; OK runs onOk and then closes it. Null when the frame is missing.
LobbyPopupView* show(CommonLayer* layer, const RewardEntry& entry, const std::function<void()>& onOk);

}  // namespace ItemPopup
