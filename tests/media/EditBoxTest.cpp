/*
 * Drives EditBox inside a running scene, checking what text it keeps, how it gains and loses
 * focus, and how it shows passwords and its background. The fixture writes a small texture and a
 * frame list, loads the list into the shared SpriteFrameCache and starts a scene, so a box can
 * find its background frame by name. Touches go through the director's EventDispatcher, while keys
 * go straight to the static EditBox::handleSdlEvent, which passes them to the one focused box.
 * Because director, caches and focus are shared, TearDown resets the director and purges the font
 * atlases before the base class cleans up.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/scene/EditBox.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelFontAtlas.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/media/MediaFixture.h"

using namespace engine;
using Flag = EditBox::InputFlag;
using Mode = EditBox::InputMode;

namespace {

// Flattens the delegate calls into one list of strings, so a test can compare their order and
// their text in a single check.
struct Recorder : EditBoxDelegate {
    std::vector<std::string> events;
    void editBoxEditingDidBegin(EditBox*) override { events.push_back("began"); }
    void editBoxEditingDidEnd(EditBox*) override { events.push_back("ended"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override {
        events.push_back("changed:" + text);
    }
    void editBoxReturn(EditBox*) override { events.push_back("return"); }
};

class EditBoxTest : public MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        writeSolidPng("field.png", 30, 30, {40, 40, 40, 255});
        writeText("ui.plist",
                  "<plist><dict><key>frames</key><dict><key>field_bg.png</key><dict>"
                  "<key>frame</key><string>{{0,0},{30,30}}</string></dict></dict>"
                  "<key>metadata</key><dict><key>format</key><integer>2</integer>"
                  "<key>textureFileName</key><string>field.png</string></dict></dict></plist>");
        // The list refers to field.png, so both files are written before this load. A failed
        // assertion in SetUp makes gtest skip the test body, which keeps makeBox from running
        // without its frame.
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui.plist"));
        _scene = Scene::create();
        Director::getInstance()->runWithScene(_scene);
        Director::getInstance()->advance(Director::kFrameSeconds);
    }
    void TearDown() override {
        Director::getInstance()->reset();
        FontAtlasCache::purge();
        MediaTest::TearDown();
    }
    EditBox* makeBox() {
        EditBox* box = EditBox::create(Size(200, 40), "field_bg.png", EditBox::TextureResType::PLIST);
        box->setPosition(100, 100);  // covers x 0..200, y 80..120
        _scene->addChild(box);
        Director::getInstance()->advance(Director::kFrameSeconds);
        return box;
    }
    // Both events carry touch id 1 and the same position, so they read as the start and end of one
    // finger's tap.
    void tap(const Vec2& at) {
        EventDispatcher* events = Director::getInstance()->getEventDispatcher();
        events->dispatchTouch(EventTouch::EventCode::BEGAN, 1, at);
        events->dispatchTouch(EventTouch::EventCode::ENDED, 1, at);
    }
    Scene* _scene = nullptr;
};

TEST_F(EditBoxTest, TextFollowsMaximumLengthInputFlagAndMode) {
    struct Case {
        const char* label;
        int maxLength;
        Flag flag;
        Mode mode;
        std::vector<std::string> typed;
        std::string expected;
    };
    // A maxLength of 0 sets no limit, as the longer results show. With a limit of 5, "abc" leaves
    // room for two more characters, so "defgh" adds just "de". The numeric mode drops the letter
    // and the minus sign, turning "12a3" and "-4" into "1234".
    const Case cases[] = {
        {"stops at the maximum", 5, Flag::SENSITIVE, Mode::ANY, {"abc", "defgh"}, "abcde"},
        {"lowers every character",
         0,
         Flag::LOWERCASE_ALL_CHARACTERS,
         Mode::ANY,
         {"HeLLo ", "W\xC3\x96RLD"},
         "hello w\xC3\xB6rld"},
        {"both at once", 4, Flag::LOWERCASE_ALL_CHARACTERS, Mode::ANY, {"ABCDEF"}, "abcd"},
        {"multibyte counts as one",
         3,
         Flag::SENSITIVE,
         Mode::ANY,
         {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
         "\xC3\xA9\xC3\xA9\xC3\xA9"},
        {"numbers only", 0, Flag::SENSITIVE, Mode::NUMERIC, {"12a3", "-4"}, "1234"},
        {"no line breaks", 0, Flag::SENSITIVE, Mode::ANY, {"a\nb\r"}, "ab"},
    };
    for (const Case& c : cases) {
        // A fresh box for each case keeps the text, limit and flags of one case out of the next.
        EditBox* box = makeBox();
        box->setMaxLength(c.maxLength);
        box->setInputFlag(c.flag);
        box->setInputMode(c.mode);
        box->openKeyboard();
        for (const std::string& piece : c.typed) box->insertText(piece);
        EXPECT_EQ(std::string(box->getText()), c.expected) << c.label;
        // Text set by a script obeys the same rules.
        std::string joined;
        for (const std::string& piece : c.typed) joined += piece;
        // This must replace the typed text rather than add to it: the lowercase case has no limit,
        // so appending would show the phrase twice.
        box->setText(joined);
        EXPECT_EQ(std::string(box->getText()), c.expected) << c.label << " (set)";
        box->removeFromParent();
    }
}

TEST_F(EditBoxTest, TapFocusesTypingReachesTheDelegateAndReturnEnds) {
    EditBox* box = makeBox();
    Recorder recorder;
    box->setDelegate(&recorder);
    box->setPlaceHolder("name");
    box->setFontColor(Color3B(10, 20, 30));
    EXPECT_TRUE(box->getPlaceholderLabel()->isVisible());
    EXPECT_EQ(box->getPlaceholderLabel()->getString(), "name");

    tap(Vec2(300, 100));  // outside: nothing happens
    EXPECT_EQ(EditBox::getFocused(), nullptr);
    tap(Vec2(150, 110));
    EXPECT_EQ(EditBox::getFocused(), box);

    // SDL_Event is a union, so it is cleared first and then only the members belonging to its type
    // are filled in. The text member is a fixed-size array, so the sample has to stay short.
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "ab");
    SDL_Event backspace{};
    backspace.type = SDL_KEYDOWN;
    backspace.key.keysym.sym = SDLK_BACKSPACE;
    SDL_Event enter{};
    enter.type = SDL_KEYDOWN;
    enter.key.keysym.sym = SDLK_RETURN;
    EXPECT_TRUE(EditBox::handleSdlEvent(text));
    EXPECT_TRUE(EditBox::handleSdlEvent(backspace));
    // One letter is left after the backspace, and any text at all is enough to hide the
    // placeholder.
    EXPECT_FALSE(box->getPlaceholderLabel()->isVisible());
    EXPECT_EQ(box->getTextLabel()->getString(), "a");
    EXPECT_TRUE(EditBox::handleSdlEvent(enter));
    EXPECT_EQ(EditBox::getFocused(), nullptr);
    EXPECT_FALSE(EditBox::handleSdlEvent(text));  // nobody focused: not used
    EXPECT_EQ(std::string(box->getText()), "a");

    // This point lies just inside the lower left corner of the box, and the next one lies below
    // its bottom edge at y 80.
    tap(Vec2(10, 85));
    tap(Vec2(10, 10));  // a tap elsewhere ends editing
    // The Return key reports "ended" before "return", while a tap elsewhere reports "ended" alone.
    // The first tap outside and the text sent without focus leave no entry.
    std::vector<std::string> expected = {"began",  "changed:ab", "changed:a", "ended",
                                         "return", "began",      "ended"};
    EXPECT_EQ(recorder.events, expected);
}

TEST_F(EditBoxTest, PasswordsShowDotsAndBackgroundFollowsTheSize) {
    EditBox* box = makeBox();
    box->setInputFlag(Flag::PASSWORD);
    box->setText("secret");
    EXPECT_EQ(std::string(box->getText()), "secret");
    // Only the displayed text is masked, with one U+25CF per character, so "secret" gives six.
    // getText still returns the real value.
    EXPECT_EQ(utf8ToCodepoints(box->getDisplayedText()), std::u32string(6, U'\u25CF'));
    ASSERT_NE(box->getBackgroundSprite(), nullptr);
    EXPECT_EQ(box->getBackgroundSprite()->getContentSize(), Size(200, 40));
    box->setContentSize(Size(120, 30));
    EXPECT_EQ(box->getBackgroundSprite()->getContentSize(), Size(120, 30));

    // An unknown frame name still yields a usable pointer, and the problem shows up as exactly one
    // log line.
    EXPECT_NE(EditBox::create(Size(50, 20), "missing_frame.png", EditBox::TextureResType::PLIST), nullptr);
    EXPECT_EQ(countLogLines("missing_frame.png"), 1);
}

}  // namespace
