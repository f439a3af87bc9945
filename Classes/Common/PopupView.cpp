/*
 * Builds a modal box in a fixed order: veil and frame, then buttons, then texts. The texts come
 * last because the message is centred in the space between the buttons and the title, so addTexts
 * needs the height of a finished button. A press goes through close, which runs the choice's
 * callback and then takes the popup off its parent.
 */
#include "Classes/Common/PopupView.h"

#include "Classes/Common/Fonts.h"
#include "Classes/Common/NodeFactory.h"
#include "libs/LxLib/ui/LxButton.h"

using namespace engine;

namespace {

constexpr float kButtonBottom = 15;
// Each of two buttons is moved this far from the middle, which leaves 10 between them.
constexpr float kButtonGap = 5;
constexpr float kTextInset = 60;
constexpr float kTitleTop = 25;
constexpr float kTitleBand = 35;
constexpr float kMessageTop = 7;
constexpr float kOpenSeconds = 0.4f;

}  // namespace

PopupView* PopupView::create(const std::string& title, const std::string& message, TextHAlignment alignment,
                             const std::vector<Choice>& choices) {
    auto* view = new PopupView();
    return keepIfBuilt(view, view->initPopup(title, message, alignment, choices));
}

bool PopupView::initPopup(const std::string& title, const std::string& message, TextHAlignment alignment,
                          const std::vector<Choice>& choices) {
    if (!CommonView::init()) return false;
    _title = title;
    _message = message;
    _alignment = alignment;
    _frame = Sprite::createWithSpriteFrameName("popup_1.png");
    if (!addVeiledFrame(this, _frame, 0)) return false;

    addButtons(choices);
    // With buttons 60 high the text area starts at 15 + 60 = 75; with none it starts at 15.
    float buttonTop = kButtonBottom;
    if (!_buttons.empty()) buttonTop += _buttons.front()->getContentSize().height;
    addTexts(buttonTop);
    popIn(_frame, kOpenSeconds);
    return true;
}

void PopupView::addButtons(const std::vector<Choice>& choices) {
    const Size frame = _frame->getContentSize();
    for (size_t i = 0; i < choices.size(); ++i) {
        // Copied because the choices belong to the caller and may be gone when the button is
        // pressed.
        auto callback = choices[i].callback;
        LxButton* button = labelledButton(
            this, "c_s_btn.png", fonts::kOutline25, choices[i].text, 5,
            [this, callback](LxButton*) { close(callback); }, 0);
        if (!button) continue;
        const Size size = button->getContentSize();
        // One button sits in the middle; two sit side by side around it.
        float x = frame.width / 2;
        // For buttons 100 wide in a frame 400 wide the centres land at 200 - 55 = 145 and 200 + 55
        // = 255.
        if (choices.size() == 2) x += (i == 0 ? -1 : 1) * (size.width / 2 + kButtonGap);
        button->setPosition(x, kButtonBottom + size.height / 2);
        _frame->addChild(button);
        _buttons.push_back(button);
    }
}

void PopupView::addTexts(float bottom) {
    const Size frame = _frame->getContentSize();
    float band = 0;
    if (!_title.empty()) {
        _titleLabel = Label::createWithBMFont(fonts::kOutline30, _title, TextHAlignment::CENTER,
                                              frame.width - kTextInset);
        if (_titleLabel) {
            _titleLabel->setPosition(frame.width / 2, frame.height - kTitleTop);
            _frame->addChild(_titleLabel);
        }
        // The band is kept free for any title that is not empty, even when its label could not be
        // made.
        band = kTitleBand;
    }
    _messageLabel =
        Label::createWithBMFont(fonts::kOutline25, _message, _alignment, frame.width - kTextInset);
    if (_messageLabel) {
        _messageLabel->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        // In a frame 300 high with a title and a bottom of 75, top is 300 - 7 - 35 = 258, so the
        // message is centred at 166.5 and may be 183 high.
        float top = frame.height - kMessageTop - band;
        _messageLabel->setPosition(frame.width / 2, (bottom + top) / 2);
        fitWrappedLabel(_messageLabel, frame.width - kTextInset, top - bottom);
        _frame->addChild(_messageLabel);
    }
}

void PopupView::close(const std::function<void()>& callback) {
    // The callback may open the next popup or change the scene; this view stays alive until it is done.
    retain();
    // The argument lives in the button's own lambda. This copy outlasts it should the callback
    // take the button away.
    auto keep = callback;
    if (keep) keep();
    // The callback may already have removed the popup.
    if (getParent()) removeFromParentAndCleanup(true);
    release();
}
