/*
 * Plays a story of fading captions over drifting backgrounds, then records that it has been seen
 * and opens the lobby. Two tables hold the captions and backgrounds, grouped by start time. A
 * single timeline action on the scene calls startRowsAt for each group, which gives every matching
 * row its own action sequence. The skip button and the end of the timeline both go through
 * endStory.
 */
#include "Classes/Scenes/IntroScene.h"

#include <string>

#include "Classes/Common/Fonts.h"
#include "Classes/CommonView.h"
#include "Classes/Scenes/LobbyScene.h"
#include "engine/action/Actions.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "libs/LxLib/ui/LxButton.h"

using namespace engine;

namespace {

const char* const kCaptionFont = fonts::kOutline30;
constexpr int kCaptionWidth = 877;
constexpr float kCaptionY = 166;
constexpr float kFadeSeconds = 0.5f;
constexpr float kBackgroundFadeSeconds = 1.0f;

// A caption waits, fades in, stays, fades out and goes; the last one stays once it is in.
struct CaptionRow {
    // Seconds on the main timeline. It has to equal one of the values in kRowStarts, or the row is
    // never started.
    float start;
    const char* text;
    // Seconds from the start of the row's group, not from the caption before it.
    float wait;
    float stay;  // negative: the caption stays for good
};

// Each wait follows from the rows before it, as a caption takes 0.5 + stay + 0.5 seconds. The
// first lasts 7.5, so the second waits 7.5 and the third 15, which ends at 22.5, just as the next
// group starts. Changing one stay means shifting the later waits and perhaps the group starts.
const CaptionRow kCaptions[] = {
    {0,
     "It was all the wizards' dream to breed the mightiest Dragon for their career sake to become Grand "
     "Wizard.",
     0, 6.5f},
    {0,
     "However things were never have gone right, as all the dragon flee away whenever the wizards try to "
     "keep them.",
     7.5f, 6.5f},
    {0,
     "Now, this wizard with full of talent and curiousity have cast the ancient spell to summon the dragon.",
     15, 6.5f},
    {22.5f, "BUT..", 0, 2.5f},
    {22.5f, "The casted spell somehow did work but brought the wizard into the most insane situation.", 3.5f,
     6.5f},
    {33.5f, "The wizard has summoned himself to a world of the Dragon!", 0, 6.5f},
    {33.5f, "The Wizard has found misterious egg", 7.5f, 4.5f},
    {33.5f, "Now the wizard has to solve this enigma and set for the journey with a misterious egg.", 13, -1},
};

// A background fades in, drifts, and (unless it stays) fades out and goes.
struct BackgroundRow {
    float start;
    int index;
    float rise;  // points up; negative moves down
    // The length of the drift alone; the fades of one second each come on top.
    float seconds;
    bool stays;
};

// The drifts are fitted to the groups: 1 + 20.5 + 1 = 22.5 seconds for the first and 1 + 9 + 1 =
// 11 for the second, so each is gone just as the next begins at 22.5 and 33.5.
const BackgroundRow kBackgrounds[] = {
    {0, 0, 900, 20.5f, false},
    {22.5f, 1, -800, 9, false},
    {33.5f, 2, 850, 18, true},
};

// Where each row group starts on the main timeline.
const float kRowStarts[] = {0, 22.5f, 33.5f};

// Builds the sequence from the parts the row needs: a wait of 0 adds no delay, and a negative stay
// ends the sequence after the fade-in, so that caption is neither faded out nor removed.
FiniteTimeAction* captionAction(const CaptionRow& row) {
    Vector<FiniteTimeAction*> steps;
    if (row.wait > 0) steps.pushBack(DelayTime::create(row.wait));
    steps.pushBack(FadeIn::create(kFadeSeconds));
    if (row.stay >= 0) {
        steps.pushBack(DelayTime::create(row.stay));
        steps.pushBack(FadeOut::create(kFadeSeconds));
        steps.pushBack(RemoveSelf::create());
    }
    return Sequence::create(steps);
}

FiniteTimeAction* backgroundAction(const BackgroundRow& row) {
    Vector<FiniteTimeAction*> steps;
    steps.pushBack(FadeIn::create(kBackgroundFadeSeconds));
    steps.pushBack(MoveBy::create(row.seconds, Vec2(0, row.rise)));
    if (!row.stays) {
        steps.pushBack(FadeOut::create(kBackgroundFadeSeconds));
        steps.pushBack(RemoveSelf::create());
    }
    return Sequence::create(steps);
}

}  // namespace

IntroScene::~IntroScene() = default;

void IntroScene::onEnter() {
    enterWithBars(false, false, false);
}

void IntroScene::initMainView() {
    _mainView = addMainView();
    if (!_mainView) return;
    const Size size = _mainView->getContentSize();
    const float w = size.width;
    const float h = size.height;

    _frame = Sprite::create("intro_main.png");
    // Without the frame picture this is 0, and the backgrounds are placed from the middle of the
    // view.
    const float frameHeight = _frame ? _frame->getContentSize().height : 0;
    if (_frame) {
        _frame->setPosition(w / 2, h / 2);
        // The frame at order 3 lies over the backgrounds at 2, and the skip button at 4 lies over
        // both.
        _mainView->addChild(_frame, 3);
    }
    struct Placement {
        const char* file;
        Vec2 anchor;
        Vec2 position;
    };
    // The first and third hang by their top edge from the top of the frame and drift up; the
    // second stands on its bottom edge, 100 above the frame's bottom, and drifts down. With a view
    // 640 high and a frame of 600, those edges start at 620 and 120.
    const Placement placements[] = {
        {"intro_bg_1.jpg", Vec2(0.5f, 1), Vec2(w / 2, h / 2 + frameHeight / 2)},
        {"intro_bg_2.jpg", Vec2(0.5f, 0), Vec2(w / 2, h / 2 - frameHeight / 2 + 100)},
        {"intro_bg_3.jpg", Vec2(0.5f, 1), Vec2(w / 2, h / 2 + frameHeight / 2)},
    };
    for (int i = 0; i < 3; ++i) {
        Sprite* background = Sprite::create(placements[i].file);
        if (!background) continue;
        // All the backgrounds are added at once, so each has to stay invisible until its own row
        // fades it in.
        background->setOpacity(0);
        background->setAnchorPoint(placements[i].anchor);
        background->setPosition(placements[i].position);
        _mainView->addChild(background, 2);
        _backgrounds[i] = background;
    }

    // Started only after _frame and _backgrounds are filled, because startRowsAt reads both.
    runTimeline();

    _skipButton = LxButton::create(
        this, Size(200, 60), [this](LxButton*) { endStory(); }, kButtonTypeTint);
    if (_skipButton) {
        _skipButton->setPosition(462 + w / 2, h / 2 - 260);
        if (Label* caption = Label::createWithTTF("Skip", fonts::kChunkFive, 30)) {
            caption->setTextColor(Color4B(59, 32, 18, 255));
            caption->setAnchorPoint(Vec2(0.5f, 0.5f));
            const Size button = _skipButton->getContentSize();
            caption->setPosition(button.width / 2, button.height / 2);
            _skipButton->addChild(caption);
        }
        _mainView->addChild(_skipButton, 4);
    }
}

// Turns the absolute group starts into the gaps between them: no delay, then 22.5, then 11
// seconds. The starts must therefore be in ascending order. The last delay fills up the rest, so
// endStory comes at kStoryLength.
void IntroScene::runTimeline() {
    Vector<FiniteTimeAction*> steps;
    float previous = 0;
    for (float start : kRowStarts) {
        if (start > previous) steps.pushBack(DelayTime::create(start - previous));
        // start is captured by value, as the callback runs long after this loop has moved on.
        steps.pushBack(CallFunc::create([this, start] { startRowsAt(start); }));
        previous = start;
    }
    steps.pushBack(DelayTime::create(kStoryLength - previous));
    steps.pushBack(CallFunc::create([this] { endStory(); }));
    Action* timeline = Sequence::create(steps);
    // The tag lets endStory find and stop the timeline.
    timeline->setTag(kTimelineTag);
    runAction(timeline);
}

void IntroScene::startRowsAt(float time) {
    for (const BackgroundRow& row : kBackgrounds) {
        Sprite* background = _backgrounds[row.index];
        // Comparing floats for equality works here because the tables and kRowStarts hold the same
        // literals and no value is computed on the way.
        if (row.start == time && background) background->runAction(backgroundAction(row));
    }
    // Captions are children of the frame and placed in its coordinates, so without a frame only
    // the backgrounds play.
    if (!_frame) return;
    const float x = _frame->getContentSize().width / 2;
    for (const CaptionRow& row : kCaptions) {
        if (row.start != time) continue;
        Label* caption =
            Label::createWithBMFont(kCaptionFont, row.text, TextHAlignment::CENTER, kCaptionWidth);
        if (!caption) continue;
        caption->setAnchorPoint(Vec2(0.5f, 0.5f));
        caption->setPosition(x, kCaptionY);
        // Hidden from the start, or the text would be visible during its wait and then blink out
        // when the fade-in begins.
        caption->setOpacity(0);
        _frame->addChild(caption);
        caption->runAction(captionAction(row));
    }
}

void IntroScene::endStory() {
    // Skip and the end of the timeline may both come during the fade; only the first one leaves.
    if (_leaving) return;
    _leaving = true;
    if (_skipButton) _skipButton->setEnable(false);
    // Stops the groups still to come and the timeline's own call to endStory when the player skips
    // early.
    stopActionByTag(kTimelineTag);
    UserDefault* settings = UserDefault::getInstance();
    // Stored and flushed before leaving, whether the story was skipped or ran to its end.
    settings->setBoolForKey("firsttime", false);
    settings->flush();
    replaceFadeScene(LobbyScene::scene());
}
