/*
 * Builds a popup whose three knobs mirror global flags in StaticVars and lets a press change them.
 * Each press runs through toggle, which flips the flag, writes it to UserDefault, triggers
 * whatever that switch controls and finally moves the knob. The flags are the working state, and
 * the stored values follow them. The Switch values index both the row table and the knob array, so
 * their numbering ties the parts together.
 */
#include "Classes/Settings/SettingView.h"

#include "Classes/Common/Fonts.h"
#include "Classes/Common/NodeFactory.h"
#include "Classes/CommonLayer.h"
#include "Classes/Config.h"
#include "Classes/Protocol/RequestEnvelope.h"
#include "Classes/Protocol/UserPacket.h"
#include "Classes/Settings/ViewParts.h"
#include "Classes/StaticVars.h"
#include "bridge/VrkLibController.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/ui/LxButton.h"

using namespace engine;
using viewparts::place;

namespace {

// The x around which the knob moves; knobX puts it the same distance to the right for on and to
// the left for off.
constexpr float kKnobTrackX = 636;

struct SwitchRow {
    float y;
    bool* flag;
    const char* key;
};
// Indexed by SettingView::Switch, so the rows must stay in the order sound, effect, notification.
// The key is the name the value is stored under: renaming it makes a reader of the new name miss
// what was saved before.
const SwitchRow kSwitches[] = {
    {392, &StaticVars::s_isSoundOn, "sound"},
    {298, &StaticVars::s_isEffectOn, "effect"},
    {206, &StaticVars::s_isNotificationOn, "notification"},
};

}  // namespace

SettingView* SettingView::show(CommonLayer* layer) {
    if (!layer) return nullptr;
    auto* view = new SettingView();
    return viewparts::showOver(layer, view, view->initSetting(layer)) ? view : nullptr;
}

float SettingView::knobX(bool on, float knobWidth) {
    // For a knob 60 wide, on gives 636 + 30 - 5 = 661 and off gives 636 - 30 + 5 = 611. The two
    // places are thus the knob's width less 10 apart.
    return on ? kKnobTrackX + knobWidth / 2 - 5 : kKnobTrackX - knobWidth / 2 + 5;
}

bool SettingView::initSetting(CommonLayer* layer) {
    if (!CommonView::init()) return false;
    _layer = layer;
    _frame = Sprite::createWithSpriteFrameName("setting_popup.png");
    if (!addVeiledFrame(this, _frame)) return false;

    // The frame has to exist by now, because addKnob attaches each knob to it without a check.
    for (Switch which : {kSwitchSound, kSwitchEffect, kSwitchNotification}) addKnob(which);

    const UserPacket* user = StaticVars::s_userPacket;
    // Without a user packet the label is still made, with an empty text.
    _userCode = bitmapLabel(fonts::kOutline20, user ? user->user_code : "");
    if (_userCode) _userCode->setColor(Color3B::WHITE);
    place(_frame, _userCode, 1, Vec2(372, 135));
    _contact = bitmapLabel(fonts::kOutline25, Config::shared().supportContact);
    if (_contact) _contact->setColor(Color3B::WHITE);
    place(_frame, _contact, 1, Vec2(438, 53));

    _closeButton = LxButton::createWithSpriteFrameName(
        this, "setting_btn_close.png", [this](LxButton*) { removeFromParentAndCleanup(true); },
        kButtonTypeTint);
    if (_closeButton) place(_frame, _closeButton, 2, viewparts::topRightCorner(_frame, _closeButton));
    popIn(_frame, 0.4f);
    return true;
}

void SettingView::addKnob(Switch which) {
    LxButton* knob = LxButton::createWithSpriteFrameName(
        this, "setting_btn.png", [this, which](LxButton*) { toggle(which); }, kButtonTypeTint);
    // Stored even when null, so that placeKnob can recognise a knob that was not created; toggle
    // then still changes the setting.
    _knobs[which] = knob;
    if (!knob) return;
    _frame->addChild(knob, 1);
    placeKnob(which);
}

// Takes the side from the flag itself, which lets both the first layout and a later toggle use it.
// The flag must therefore hold its new value before this is called.
void SettingView::placeKnob(Switch which) {
    LxButton* knob = _knobs[which];
    if (!knob) return;
    const SwitchRow& row = kSwitches[which];
    knob->setPosition(knobX(*row.flag, knob->getContentSize().width), row.y);
}

void SettingView::toggle(Switch which) {
    const SwitchRow& row = kSwitches[which];
    const bool wasOn = *row.flag;
    // Music is stopped while the flag still reads on, and applySound starts it after the flag has
    // been set to on, so both calls on the music see a true flag.
    if (which == kSwitchSound && wasOn) _layer->getCommonUtil().stopBackgroundMusic();
    *row.flag = !wasOn;
    UserDefault* settings = UserDefault::getInstance();
    settings->setBoolForKey(row.key, *row.flag);
    // Flushed with every press, so the choice does not wait for a later save.
    settings->flush();
    if (which == kSwitchSound) applySound(wasOn);
    // The effect switch has no branch here: flipping and storing its flag is all that happens for
    // it.
    if (which == kSwitchNotification) applyNotification();
    placeKnob(which);
}

void SettingView::applySound(bool wasOn) {
    // Only the change from off to on is handled here; the opposite change was already dealt with
    // in toggle, before the flag was flipped.
    if (!wasOn) _layer->getCommonUtil().playBackgroundMusic("sound/lobby_bgm.mp3");
}

// Registers or withdraws the push token with the host and the game server, then re-arms the local
// full-energy notice only when notifications are on.
void SettingView::applyNotification() {
    // toggle has already flipped the flag, so this is the new state.
    const bool on = StaticVars::s_isNotificationOn;
    VrkLibController::registGCMNotification(on);
    // Switching off sends an empty token, and the host is not asked for one. The request has no
    // callback and its result is not checked, so the switch keeps its new side whatever becomes of
    // the report.
    const std::string token = on ? VrkLibController::getRemoteNotificationToken() : std::string();
    RequestEnvelope::send(Endpoint::kSetApnsToken,
                          {VrkLibController::getDeviceID(), VrkLibController::getBundleID(),
                           VrkLibController::getDeviceLanguage(), VrkLibController::getAppVersion(), token},
                          _layer, nullptr, false);
    // Cancelling first keeps repeated off and on presses from piling up notices. It clears every
    // local notification, so another kind added elsewhere would have to be set again here.
    VrkLibController::cancelAllLocalNotifications();
    const UserPacket* user = StaticVars::s_userPacket;
    // An energy_time of zero or less schedules nothing, and neither does a missing user packet.
    if (on && user && user->energy_time > 0) {
        VrkLibController::addLocalNotification(RequestEnvelope::kEnergyFullMessage,
                                               static_cast<float>(user->energy_time));
    }
}
