// A new player's name: the popup, its text box, and the server's verdict.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Common/PopupView.h"
#include "Classes/Protocol/Packets.h"
#include "Classes/Scenes/IntroScene.h"
#include "Classes/Scenes/LoadingScene.h"
#include "Classes/StaticVars.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/EditBox.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "libs/LxLib/ui/LxButton.h"
#include "tests/login/LoginStage.h"

using engine::EditBox;
using engine::TextHAlignment;

namespace {

const char* const kCheckName = "login/checkUserName";

// Differs from the stage's default login answer in got_first_dragon alone; with 0 there, the
// loading scene stops to ask for a name.
std::string newPlayerLogin() {
    return LoginStage::loginAnswer().set("user_packet.got_first_dragon", 0L).str();
}

// Starts a new player's login and waits for the frame that shows the name popup.
LoadingScene* showNamePopup(LoginStage& stage) {
    // Replaces the stage's default answer, so it has to come before startLoading, which sets the
    // login requests going.
    stage.server.reply("login/loginUser", newPlayerLogin());
    LoadingScene* loading = stage.startLoading();
    if (!loading) return nullptr;
    // The name box serves as the sign that the popup exists. At this point the fade may have only
    // begun, which the layout test relies on.
    if (!stage.harness.waitFor([&] { return loading->getNameBox() != nullptr; })) return nullptr;
    return loading;
}

// The same, once the popup has faded in.
LoadingScene* openNamePopup(LoginStage& stage) {
    LoadingScene* loading = showNamePopup(stage);
    // Matches the 0.7 s fade, so taps that follow meet a fully shown popup.
    if (loading) stage.harness.advance(0.7f);
    return loading;
}

// Types into the name box as a player would: a tap focuses it, then the keys.
void typeName(LoginStage& stage, LoadingScene* loading, const std::string& text) {
    stage.harness.tap(loading->getNameBox());
    // A failure here leaves only this helper, not the test that called it; the check also keeps
    // the next line from using a null focus.
    ASSERT_EQ(EditBox::getFocused(), loading->getNameBox());
    // Text is added to what the box already holds: after "taken", typing "2" gives "taken2".
    EditBox::getFocused()->insertText(text);
}

// Searches for OK inside the name popup only, so the OK of a warning lying on top is not picked by
// mistake. Returns false when the popup or its label is missing, which lets tests stop with
// ASSERT_TRUE.
bool pressOk(LoginStage& stage) {
    engine::Node* popup = stage.harness.find(std::to_string(LoadingScene::kNamePopupTag));
    engine::Label* ok = popup ? stage.harness.findLabel("OK", popup) : nullptr;
    return ok && stage.harness.tap(ok);
}

}  // namespace

TEST(NamePopup, ANewPlayerIsAskedForANameAndAnEmptyNameSendsNothing) {
    LoginStage stage;
    LoadingScene* loading = openNamePopup(stage);
    ASSERT_NE(loading, nullptr);
    engine::Node* popup = stage.harness.find(std::to_string(LoadingScene::kNamePopupTag));
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(stage.harness.findLabel("User Name", popup), nullptr);
    EXPECT_NE(stage.harness.findLabel("It's your first time.\nPlease Input User Name", popup), nullptr);
    EXPECT_EQ(std::string(loading->getNameBox()->getPlaceHolder()), "User Name");
    EXPECT_EQ(loading->getNameBox()->getOpacity(), 255);
    // No reload request yet shows that the start sequence is held at the popup until a name is
    // accepted.
    EXPECT_EQ(stage.server.count("user/reload"), 0u);

    ASSERT_TRUE(pressOk(stage));
    ASSERT_TRUE(stage.waitForPopup("Please check Empty."));
    PopupView* warning = stage.harness.topPopup();
    EXPECT_EQ(warning->getTitle(), "Warning");
    EXPECT_EQ(warning->getAlignment(), TextHAlignment::LEFT);
    // Waiting for all requests to finish gives a wrongly sent name check time to be recorded, so
    // the zero below means something.
    stage.settle();
    EXPECT_EQ(stage.server.count(kCheckName), 0u);

    // Closing the warning leaves the name popup to try again.
    ASSERT_TRUE(stage.harness.pressPopupButton("OK"));
    EXPECT_TRUE(stage.harness.popups().empty());
    EXPECT_NE(stage.harness.find(std::to_string(LoadingScene::kNamePopupTag)), nullptr);
    // The same pointer as before shows that the scene was kept and not rebuilt.
    EXPECT_EQ(stage.settled<LoadingScene>(), loading);
}

// Uses showNamePopup and not openNamePopup, because the end of the test measures the fade from its
// start and needs it not to have run yet.
TEST(NamePopup, ThePopupItsTextBoxAndItsButtonAreLaidOutAsDesigned) {
    LoginStage stage;
    LoadingScene* loading = showNamePopup(stage);
    ASSERT_NE(loading, nullptr);
    engine::Node* popupView = stage.harness.find(std::to_string(LoadingScene::kNamePopupTag));
    ASSERT_NE(popupView, nullptr);
    const engine::Size size = popupView->getContentSize();
    engine::Label* prompt =
        stage.harness.findLabel("It's your first time.\nPlease Input User Name", popupView);
    ASSERT_NE(prompt, nullptr);
    // Two nodes matter here: popupView, found by tag, covers the whole area, and popup is the
    // framed panel inside it that holds the labels and the button. Positions below are relative to
    // whichever of them is the parent.
    engine::Node* popup = prompt->getParent();
    // The text box shows "User Name" too, as its placeholder: the title is the one on the popup.
    engine::Label* title = stage.harness.findLabel("User Name", popup);
    engine::Label* okLabel = stage.harness.findLabel("OK", popup);
    ASSERT_TRUE(title && okLabel);
    // The caption is a child of the button, so the button is reached through its label.
    engine::Node* ok = okLabel->getParent();
    EXPECT_NE(dynamic_cast<LxButton*>(ok), nullptr);
    const engine::Size frame = popup->getContentSize();
    const engine::Size button = ok->getContentSize();
    EditBox* box = loading->getNameBox();
    engine::LayerColor* dim = nullptr;
    // Keeps the first LayerColor among the children; later ones are ignored.
    for (engine::Node* child : popupView->getChildren()) {
        if (!dim) dim = dynamic_cast<engine::LayerColor*>(child);
    }
    ASSERT_NE(dim, nullptr);

    // The name box is measured against the full view and not the panel, since it is a child of
    // popupView; it sits 20 below the centre. The dimmer is given its own anchor as the expected
    // value, so for it only position and z order are really tested.
    expectPlacements({
        {"dimmer", dim, {0, 0}, dim->getAnchorPoint(), 0},
        {"popup", popup, {size.width / 2, size.height / 2}, {0.5f, 0.5f}, 0},
        {"title", title, {frame.width / 2, frame.height - 21}, {0.5f, 0.5f}, 0},
        {"prompt", prompt, {33, frame.height - 50}, {0, 1}, 0},
        {"name box", box, {size.width / 2, size.height / 2 - 20}, {0.5f, 0.5f}, 0},
        {"OK button", ok, {frame.width / 2, 15 + button.height / 2}, {0.5f, 0.5f}, 0},
        {"OK caption", okLabel, {button.width / 2, button.height / 2 - 5}, {0.5f, 0.5f}, 0},
    });
    EXPECT_EQ(dim->getContentSize(), size);
    EXPECT_EQ(dim->getColor(), engine::Color3B::BLACK);
    EXPECT_EQ(dim->getOpacity(), 150);
    EXPECT_EQ(popup->getParent(), popupView);
    EXPECT_EQ(box->getParent(), popupView);
    EXPECT_TRUE(endsWith(title->getBMFontFilePath(), "fonts/ChunkFive_outline_23.fnt"));
    EXPECT_TRUE(endsWith(prompt->getBMFontFilePath(), "fonts/ChunkFive_outline_25.fnt"));
    EXPECT_TRUE(endsWith(okLabel->getBMFontFilePath(), "fonts/ChunkFive_outline_25.fnt"));
    // The prompt starts 33 from the left edge and may be frame width minus 55 wide, which leaves
    // 22 free on the right before it wraps.
    EXPECT_NEAR(prompt->getMaxLineWidth(), frame.width - 55, 0.01);

    EXPECT_EQ(box->getContentSize(), engine::Size(340, 55));
    EXPECT_EQ(box->getFontName(), "Droid Sans");
    EXPECT_EQ(box->getFontSize(), 25);
    EXPECT_EQ(box->getFontColor(), engine::Color4B(0, 0, 0, 255));
    EXPECT_EQ(box->getMaxLength(), 12);
    EXPECT_EQ(box->getReturnType(), EditBox::KeyboardReturnType::DONE);
    EXPECT_EQ(box->getInputFlag(), EditBox::InputFlag::LOWERCASE_ALL_CHARACTERS);
    // The loading scene itself receives the box's events.
    EXPECT_EQ(box->getDelegate(), loading);

    // All of it fades in together over 0.7 s.
    const std::vector<engine::Node*> fading = {popup, box, title, prompt, ok, okLabel};
    // Half of the 0.7 s fade should give an opacity near 127. The bounds allow 97 to 159, so a
    // frame more or less does not fail the test.
    stage.harness.advance(0.35f);
    for (engine::Node* node : fading) {
        EXPECT_GT(node->getOpacity(), 96);
        EXPECT_LT(node->getOpacity(), 160);
    }
    // Brings the total to 0.75 s, just past the end of the fade, where every node must be fully
    // opaque.
    stage.harness.advance(0.4f);
    for (engine::Node* node : fading) EXPECT_EQ(node->getOpacity(), 255);
}

TEST(NamePopup, TheNameReachesTheServerAsTypedWithinTheBoxRules) {
    struct Case {
        const char* typed;
        const char* sent;
    };
    // The second name has 14 characters: the box lowers its capitals and drops the final "er" to
    // stay within 12.
    const Case cases[] = {
        {"my dragon", "my dragon"},
        // Lower case, at most twelve characters, spaces kept.
        {"Red Wing Rider", "red wing rid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new stage for each case gives a fresh server, empty settings and a new login; the
        // previous stage is torn down at the end of its round.
        LoginStage stage;
        // The answer carries the expected name back, so the packet checks below show that the
        // client stored the server's reply. What was typed is proved separately by the recorded
        // request fields.
        stage.server.reply(kCheckName, fixtures::Answer{{"result_packet", "result_ok"},
                                                        {"user_packet", "user"},
                                                        {"dragon_packet", "dragon_list"}}
                                           .set("user_packet.user_name", c.sent)
                                           .str());
        LoadingScene* loading = openNamePopup(stage);
        ASSERT_NE(loading, nullptr);
        typeName(stage, loading, c.typed);
        ASSERT_TRUE(pressOk(stage));

        ASSERT_TRUE(stage.waitForScene<IntroScene>());
        EXPECT_EQ(stage.fieldsOf(kCheckName), (std::vector<std::string>{"42", c.sent}));
        ASSERT_NE(StaticVars::s_userPacket, nullptr);
        ASSERT_NE(StaticVars::s_originUserPacket, nullptr);
        // The current and the origin packet must be two objects with equal content; if both
        // pointed to one object, a change to the current data would alter the origin as well.
        EXPECT_NE(StaticVars::s_userPacket, StaticVars::s_originUserPacket);
        EXPECT_EQ(StaticVars::s_userPacket->user_name, c.sent);
        EXPECT_EQ(StaticVars::s_originUserPacket->user_name, c.sent);
        EXPECT_NE(StaticVars::s_dragonPacket, nullptr);
        EXPECT_NE(StaticVars::s_originDragonPacket, nullptr);
    }
}

// A refusal keeps the scene and the typed text, in contrast to a failed result, which restarts
// loading in the next test.
TEST(NamePopup, ARefusedNameShowsTheServersMessageAndAnotherMayBeTried) {
    LoginStage stage;
    stage.server.reply(kCheckName, LoginStage::resultOnly("result_refused"));
    LoadingScene* loading = openNamePopup(stage);
    ASSERT_NE(loading, nullptr);
    typeName(stage, loading, "taken");
    ASSERT_TRUE(pressOk(stage));

    ASSERT_TRUE(stage.waitForPopup("Not allowed"));
    EXPECT_EQ(stage.harness.topPopup()->getTitle(), "Warning");
    EXPECT_EQ(stage.harness.topPopup()->getAlignment(), TextHAlignment::CENTER);
    ASSERT_TRUE(stage.harness.pressPopupButton("OK"));
    stage.settle();
    EXPECT_EQ(stage.settled<LoadingScene>(), loading);
    // One setUserGame request means the start sequence ran once; a restart would have sent a
    // second.
    EXPECT_EQ(stage.server.count("promotion/setUserGame"), 1u);

    // The box still holds "taken", so one more character is enough to make a new name.
    typeName(stage, loading, "2");
    ASSERT_TRUE(pressOk(stage));
    ASSERT_TRUE(stage.waitForRequests(kCheckName, 2));
    // Index 1 is the second request, the retry.
    EXPECT_EQ(stage.fieldsOf(kCheckName, 1), (std::vector<std::string>{"42", "taken2"}));
}

TEST(NamePopup, AFailedNameCheckRestartsTheLoadingScene) {
    LoginStage stage;
    stage.server.reply(kCheckName, LoginStage::resultOnly("result_failed"));
    LoadingScene* loading = openNamePopup(stage);
    ASSERT_NE(loading, nullptr);
    engine::RefPtr<LoadingScene> first(loading);  // kept, so a new scene cannot take its address
    typeName(stage, loading, "anyone");
    ASSERT_TRUE(pressOk(stage));

    ASSERT_TRUE(stage.waitForPopup("Network Error"));
    ASSERT_TRUE(stage.harness.pressPopupButton("OK"));
    // The second setUserGame request shows that the start sequence is running again from its
    // beginning.
    ASSERT_TRUE(stage.waitForRequests("promotion/setUserGame", 2));
    // Waits for a settled loading scene at a different address, since the old one would satisfy a
    // check by type alone.
    ASSERT_TRUE(stage.waitThroughSceneChanges([&] {
        auto* now = stage.settled<LoadingScene>();
        return now && now != loading;
    }));
}
