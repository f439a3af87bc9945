// The settings popup: its three switches, stored at once and applied at once (music, push registration,
// local notifications), and what it shows.
#include <string>
#include <vector>

#include "Classes/Protocol/RequestEnvelope.h"
#include "Classes/Settings/SettingView.h"
#include "engine/audio/recording/RecordingAudioEngine.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/ui/LxButton.h"
#include "tests/shop/ShopStage.h"
#include "tests/support/ScriptedHost.h"

using namespace engine;
using Kind = RecordingAudioEngine::Kind;

namespace {

// Each test opens the popup, taps a knob and then compares three things that must agree: the flag
// in StaticVars, the value in UserDefault and the knob's place.
class SettingsTest : public ShopStage {
protected:
    // The flags have to be set before this call, as the popup places its knobs by them. After the
    // half second the frame stands at full scale, which the first test checks.
    SettingView* openSettings() {
        SettingView* view = SettingView::show(layer);
        harness.advance(0.5f);
        return view;
    }
    void press(SettingView* view, SettingView::Switch which) { harness.tap(view->getKnob(which)); }
    // A missing key reads as true, so a false here proves that the switch was written.
    static bool stored(const char* key) { return UserDefault::getInstance()->getBoolForKey(key, true); }
    // Takes the expected place from the view's own formula and the knob's real width; the first
    // test pins that formula to fixed numbers.
    static float onX(SettingView* view, SettingView::Switch which, bool on) {
        return SettingView::knobX(on, view->getKnob(which)->getContentSize().width);
    }
};

}  // namespace

TEST_F(SettingsTest, ShowsTheSwitchesWhereTheyStandWithTheCodeAndTheContact) {
    StaticVars::s_isSoundOn = true;
    StaticVars::s_isEffectOn = false;
    StaticVars::s_isNotificationOn = true;
    Config::shared().supportContact = "help@orvanta.test";
    SettingView* view = openSettings();
    ASSERT_NE(nullptr, view);
    // Both arrays are indexed by the Switch value, so their order must stay sound, effect,
    // notification.
    const float ys[] = {392, 298, 206};
    const bool on[] = {true, false, true};
    for (SettingView::Switch which :
         {SettingView::kSwitchSound, SettingView::kSwitchEffect, SettingView::kSwitchNotification}) {
        EXPECT_EQ(Vec2(onX(view, which, on[which]), ys[which]), view->getKnob(which)->getPosition()) << which;
    }
    // For a knob 90 wide the half width is 45, less a margin of 5, which puts it 40 to either side
    // of 636: 676 when on, 596 when off.
    EXPECT_EQ(636 + 45 - 5, SettingView::knobX(true, 90));
    EXPECT_EQ(636 - 45 + 5, SettingView::knobX(false, 90));
    EXPECT_EQ("ABC123", view->getUserCodeLabel()->getString());
    EXPECT_EQ("help@orvanta.test", view->getContactLabel()->getString());
    EXPECT_FLOAT_EQ(1.0f, view->getFrame()->getScale());

    // Keeps the view alive after the closing tap, so that its missing parent can be read.
    RefPtr<SettingView> kept(view);
    harness.tap(view->getCloseButton());
    EXPECT_EQ(nullptr, view->getParent());
}

TEST_F(SettingsTest, SoundOffStopsTheMusicAndSoundOnRestartsTheLobbyTheme) {
    // Battle music on purpose: if the switch resumed the earlier track instead of starting the
    // lobby theme, the check further down would tell them apart.
    layer->getCommonUtil().playBackgroundMusic("sound/battle_bgm.mp3");
    // Without music playing first, the silence after the tap would prove nothing.
    ASSERT_TRUE(harness.audio()->isBackgroundMusicPlaying());
    SettingView* view = openSettings();

    press(view, SettingView::kSwitchSound);
    EXPECT_FALSE(StaticVars::s_isSoundOn);
    EXPECT_FALSE(stored("sound"));
    EXPECT_FALSE(harness.audio()->isBackgroundMusicPlaying());
    // Exactly one stop. The same count at the end of the test shows that turning sound on starts
    // the theme without another stop.
    EXPECT_EQ(1, harness.audio()->count(Kind::kStopMusic));
    EXPECT_EQ(onX(view, SettingView::kSwitchSound, false),
              view->getKnob(SettingView::kSwitchSound)->getPositionX());

    // Whatever played before, turning sound on starts the lobby theme.
    press(view, SettingView::kSwitchSound);
    EXPECT_TRUE(StaticVars::s_isSoundOn);
    EXPECT_TRUE(stored("sound"));
    EXPECT_TRUE(harness.audio()->isBackgroundMusicPlaying());
    EXPECT_TRUE(isAsset(harness.audio()->currentMusic(), "sound/lobby_bgm.mp3"))
        << harness.audio()->currentMusic();
    EXPECT_EQ(onX(view, SettingView::kSwitchSound, true),
              view->getKnob(SettingView::kSwitchSound)->getPositionX());
    EXPECT_EQ(1, harness.audio()->count(Kind::kStopMusic));
}

TEST_F(SettingsTest, TheEffectsSwitchIsStoredAndSilencesEffects) {
    SettingView* view = openSettings();
    press(view, SettingView::kSwitchEffect);
    EXPECT_FALSE(StaticVars::s_isEffectOn);
    EXPECT_FALSE(stored("effect"));
    // Drops what the recording holds from opening the popup and tapping, so the count below covers
    // only the playEffect call.
    harness.audio()->clear();
    // The call goes through the layer's common helper, where the flag must keep it from reaching
    // the audio engine.
    layer->getCommonUtil().playEffect("sound/get_potion.mp3");
    EXPECT_EQ(0, harness.audio()->count(Kind::kPlayEffect));

    press(view, SettingView::kSwitchEffect);
    EXPECT_TRUE(StaticVars::s_isEffectOn);
    EXPECT_TRUE(stored("effect"));
    // The settings store keeps the switch across a restart of the store.
    UserDefault::destroyInstance();
    EXPECT_TRUE(stored("effect"));
}

TEST_F(SettingsTest, TheNotificationSwitchRegistersThePushTokenAndReArmsTheEnergyNotice) {
    // energyTime above 0 means energy is still filling, and only then is there a notice to arm.
    // The token is the payload's last part; when turned off it is empty, so the payload ends in
    // "::".
    struct Case {
        const char* name;
        bool before;
        int energyTime;
        const char* registArgument;
        const char* payload;
        std::vector<std::string> hostCalls;
    } cases[] = {
        {"turned off",
         true,
         3000,
         "false",
         "test-device-0001::com.kestrum.orvanta::en::1.0.0::",
         {"registGcmNotification", "cancelAllLocalNotifications"}},
        {"turned on, energy filling",
         false,
         3000,
         "true",
         "test-device-0001::com.kestrum.orvanta::en::1.0.0::test-gcm-token",
         {"registGcmNotification", "cancelAllLocalNotifications", "addLocalNotification"}},
        {"turned on, energy full",
         false,
         0,
         "true",
         "test-device-0001::com.kestrum.orvanta::en::1.0.0::test-gcm-token",
         {"registGcmNotification", "cancelAllLocalNotifications"}},
    };
    server.reply("social/setApnsToken", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the popup opens, so that one tap turns the switch to the opposite of before.
        StaticVars::s_isNotificationOn = c.before;
        user().energy_time = c.energyTime;
        SettingView* view = openSettings();
        // Cleared after opening, so that only what the tap causes is recorded.
        server.clearRequests();
        harness.host()->clearCalls();

        press(view, SettingView::kSwitchNotification);
        EXPECT_EQ(!c.before, StaticVars::s_isNotificationOn);
        EXPECT_EQ(!c.before, stored("notification"));
        EXPECT_EQ(onX(view, SettingView::kSwitchNotification, !c.before),
                  view->getKnob(SettingView::kSwitchNotification)->getPositionX());

        // Keeps only the calls with "Notification" in their name, in the order they were made. The
        // order matters: old notices are cancelled before the new one is added, as a cancel
        // afterwards would remove it too.
        std::vector<std::string> effects;
        for (const auto& call : harness.host()->calls()) {
            if (call.name.find("Notification") != std::string::npos) effects.push_back(call.name);
        }
        EXPECT_EQ(c.hostCalls, effects);
        // Stops the test on null, because the next line reads through this pointer.
        ASSERT_NE(nullptr, harness.host()->last("registGcmNotification"));
        EXPECT_EQ(c.registArgument, harness.host()->last("registGcmNotification")->args.at(0));
        // The list compared above already settles whether a notice was due; this checks its
        // contents where there is one. The delay is passed as decimal text, "3000" for an
        // energyTime of 3000.
        if (const auto* added = harness.host()->last("addLocalNotification")) {
            EXPECT_EQ(RequestEnvelope::kEnergyFullMessage, added->args.at(0));
            EXPECT_EQ(std::to_string(c.energyTime), added->args.at(1));
        }

        ASSERT_TRUE(waitForRequests("social/setApnsToken"));
        auto sent = server.requestsTo("social/setApnsToken");
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ("apnsInfo", sent[0].field);
        EXPECT_TRUE(sent[0].enciphered);
        EXPECT_EQ(c.payload, sent[0].payload);
        // Closes this popup so that the next case opens its own, with the knob placed by the new
        // flag.
        harness.tap(view->getCloseButton());
    }
}

TEST_F(SettingsTest, SwitchesChangeEvenWhenTheServerIsAway) {
    // Stopped before the popup opens, so the token report sent by the tap finds nobody to answer
    // it.
    server.stop();
    StaticVars::s_isNotificationOn = false;
    SettingView* view = openSettings();
    press(view, SettingView::kSwitchNotification);
    EXPECT_TRUE(StaticVars::s_isNotificationOn);
    EXPECT_TRUE(stored("notification"));
    // Gives the failed request some time to come back, so that a popup about it would have shown
    // by now.
    harness.advance(0.2f);
    EXPECT_TRUE(harness.popups().empty());
}
