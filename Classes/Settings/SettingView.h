#pragma once

#include <array>

#include "Classes/CommonView.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class CommonLayer;
class LxButton;

// The settings popup: the sound, effects and notifications switches, the player's code and the support
// contact. Each switch is stored in the settings store at once and takes effect at once.
class SettingView : public CommonView {
public:
    enum Switch { kSwitchSound = 0, kSwitchEffect = 1, kSwitchNotification = 2 };

    static SettingView* show(CommonLayer* layer);

    // Flips the switch, stores it and applies it, then moves its knob to the new side.
    void toggle(Switch which);
    // The knob's x in the frame for a switch that is on or off.
    static float knobX(bool on, float knobWidth);

    engine::Sprite* getFrame() const { return _frame; }
    LxButton* getKnob(Switch which) const { return _knobs.at(which); }
    LxButton* getCloseButton() const { return _closeButton; }
    engine::Label* getUserCodeLabel() const { return _userCode; }
    engine::Label* getContactLabel() const { return _contact; }

protected:
    SettingView() = default;

private:
    bool initSetting(CommonLayer* layer);
    void addKnob(Switch which);
    void placeKnob(Switch which);
    void applySound(bool wasOn);
    void applyNotification();

    CommonLayer* _layer = nullptr;  // the scene layer the popup lies on; it outlives the view
    engine::Sprite* _frame = nullptr;
    std::array<LxButton*, 3> _knobs{};
    LxButton* _closeButton = nullptr;
    engine::Label* _userCode = nullptr;
    engine::Label* _contact = nullptr;
};
