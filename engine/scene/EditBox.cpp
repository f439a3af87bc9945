/*
 * Runs a one-line text field: touches and SDL events come in, text is filtered, and one of two
 * labels shows the text or the placeholder. One file-wide pointer holds the focused box, so at
 * most one box is edited at a time; openKeyboard and closeKeyboard move it and tell the delegate.
 * Typed text goes from handleSdlEvent through insertText and applyRules into _text, and
 * refreshLabels copies the result to the labels. setText uses the same filter but does not call
 * the delegate. onEnter registers the touch listener, and onExit removes it after ending any
 * editing.
 */
#include "engine/scene/EditBox.h"

#include <SDL.h>

#include <new>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelFontAtlas.h"
#include "engine/scene/Scale9Sprite.h"

namespace engine {

namespace {

constexpr float kPadding = 5;
// Not owned. The destructor clears it, so it is not left pointing at a deleted box.
EditBox* s_focused = nullptr;

// Upper-case letters that have a lower-case partner at a fixed distance.
struct CaseRange {
    char32_t first, last, delta;
    bool everyOther;  // Latin Extended-A pairs alternate upper, lower
};
// A range with everyOther has to start on an upper-case letter, because toLower takes even offsets
// as upper case. The pairing shifts by one at 0x138, 0x149 and 0x178, so the ranges stop before
// those and start again after them.
constexpr CaseRange kLowerRanges[] = {
    {U'A', U'Z', 32, false},   {0xC0, 0xD6, 32, false},   {0xD8, 0xDE, 32, false},
    {0x100, 0x137, 1, true},   {0x139, 0x148, 1, true},   {0x14A, 0x177, 1, true},
    {0x179, 0x17E, 1, true},   {0x391, 0x3A1, 32, false}, {0x3A3, 0x3AB, 32, false},
    {0x410, 0x42F, 32, false}, {0x400, 0x40F, 80, false},
};

// 'A' (65) gives 'a' (97). In the paired range from 0x100, 0x101 has the odd offset 1 and comes
// back unchanged, while 0x102 becomes 0x103.
char32_t toLower(char32_t c) {
    for (const CaseRange& range : kLowerRanges) {
        if (c < range.first || c > range.last) continue;
        if (range.everyOther && (c - range.first) % 2 != 0) return c;
        return c + range.delta;
    }
    return c;
}

// The characters each input mode takes; an empty list takes any.
struct ModeCharacters {
    EditBox::InputMode mode;
    const char32_t* allowed;
};
constexpr ModeCharacters kModeCharacters[] = {
    {EditBox::InputMode::NUMERIC, U"0123456789"},
    {EditBox::InputMode::DECIMAL, U"0123456789.-"},
    {EditBox::InputMode::PHONE_NUMBER, U"0123456789+-() *#"},
};

// Control characters are refused in every mode, which keeps line breaks and tabs out of the field.
// A mode with no entry in the table takes all the rest. Characters are judged one by one, without
// regard to their neighbours.
bool allowedInMode(EditBox::InputMode mode, char32_t c) {
    if (c == U'\n' || c == U'\r' || c < 0x20) return false;
    for (const ModeCharacters& entry : kModeCharacters) {
        if (entry.mode != mode) continue;
        for (const char32_t* p = entry.allowed; *p; ++p)
            if (*p == c) return true;
        return false;
    }
    return true;
}

// For example 0xE9 takes the two-byte branch: 0xE9 >> 6 is 3, giving 0xC3, and the low six bits,
// 0x29, give 0xA9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// SDL text input depends on the video subsystem. Without it a box still takes focus and calls its
// delegate, but SDL is left alone.
bool textInputAvailable() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

}  // namespace

EditBox::EditBox() = default;

EditBox::~EditBox() {
    if (s_focused == this) s_focused = nullptr;
    if (_touchListener) _touchListener->release();
}

EditBox* EditBox::create(const Size& size, Scale9Sprite* normalSprite, Scale9Sprite* /*pressedSprite*/,
                         Scale9Sprite* /*disabledSprite*/) {
    auto* box = new (std::nothrow) EditBox();
    if (!box || !box->initWithSizeAndBackgroundSprite(size, normalSprite)) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

EditBox* EditBox::create(const Size& size, const std::string& normalImage, TextureResType texType) {
    Scale9Sprite* background = texType == TextureResType::PLIST
                                   ? Scale9Sprite::createWithSpriteFrameName(normalImage)
                                   : Scale9Sprite::create(normalImage);
    // A missing background was logged; the box still works without it.
    return create(size, background);
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    if (normalSprite) {
        _background = normalSprite;
        _background->setAnchorPoint(Vec2::ZERO);
        addChild(_background, -1);
    }
    _textLabel = Label::createWithSystemFont("", _fontName, static_cast<float>(_fontSize));
    _placeholderLabel =
        Label::createWithSystemFont("", _placeholderFontName, static_cast<float>(_placeholderFontSize));
    for (Label* label : {_textLabel, _placeholderLabel}) {
        label->setAnchorPoint(Vec2(0, 0.5f));
        addChild(label);
    }
    _textLabel->setTextColor(_fontColor);
    _placeholderLabel->setTextColor(_placeholderColor);

    _touchListener = EventListenerTouchOneByOne::create();
    // The box's own reference, given back in the destructor, keeps the listener alive after onExit
    // removes it, so onEnter can register it again.
    _touchListener->retain();
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](Touch* touch, Event*) {
        if (hitTest(touch->getLocation())) return true;
        if (isEditing()) closeKeyboard();  // a tap elsewhere ends editing
        return false;
    };
    // The position is tested again on release, so a finger that slides off the box before lifting
    // does not start editing.
    _touchListener->onTouchEnded = [this](Touch* touch, Event*) {
        if (hitTest(touch->getLocation())) openKeyboard();
    };
    // The size is set after the children exist, because the override calls layoutChildren, which
    // stretches the background and places the labels.
    setContentSize(size);
    refreshLabels();
    return true;
}

void EditBox::onEnter() {
    Node::onEnter();
    if (_touchListener && !_touchListener->isRegistered() && getEventDispatcher())
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener, this);
}

// Editing ends before the node leaves the scene, so the delegate still hears the end and the focus
// does not stay on a box that is off stage.
void EditBox::onExit() {
    if (isEditing()) closeKeyboard();
    if (_touchListener && getEventDispatcher()) getEventDispatcher()->removeEventListener(_touchListener);
    Node::onExit();
}

// The point is moved into the box's own space, where the box spans from (0, 0) to its content
// size.
bool EditBox::hitTest(const Vec2& worldPoint) const {
    if (!isVisible()) return false;
    Vec2 local = convertToNodeSpace(worldPoint);
    return Rect(Vec2::ZERO, getContentSize()).containsPoint(local);
}

void EditBox::setContentSize(const Size& size) {
    Node::setContentSize(size);
    layoutChildren();
}

void EditBox::layoutChildren() {
    const Size& size = getContentSize();
    if (_background) _background->setPreferredSize(size);
    for (Label* label : {_textLabel, _placeholderLabel}) {
        // setContentSize is virtual and may run before the labels have been created.
        if (!label) continue;
        label->setPosition(kPadding, size.height / 2);
    }
}

// Only accepted characters use up room. In NUMERIC mode with room for 2, "a1b2c3" gives "12": the
// letters are skipped, and the loop stops once two digits are taken.
std::string EditBox::applyRules(const std::string& incoming, size_t roomLeft) const {
    std::string out;
    size_t taken = 0;
    for (char32_t c : utf8ToCodepoints(incoming)) {
        if (taken >= roomLeft) break;
        if (!allowedInMode(_inputMode, c)) continue;
        if (_inputFlag == InputFlag::LOWERCASE_ALL_CHARACTERS) c = toLower(c);
        appendUtf8(out, c);
        ++taken;
    }
    return out;
}

std::string EditBox::getDisplayedText() const {
    if (_inputFlag != InputFlag::PASSWORD) return _text;
    std::string dots;
    // One dot (U+25CF in UTF-8) per character, not per byte, so a two-byte letter still shows a
    // single dot.
    for (size_t i = 0, n = utf8ToCodepoints(_text).size(); i < n; ++i) dots += "\xE2\x97\x8F";
    return dots;
}

void EditBox::refreshLabels() {
    if (!_textLabel || !_placeholderLabel) return;
    _textLabel->setString(getDisplayedText());
    _placeholderLabel->setString(_placeholder);
    _textLabel->setVisible(!_text.empty());
    _placeholderLabel->setVisible(_text.empty());
}

// Replaces the whole text, so the full maximum length is available. Null counts as empty text.
void EditBox::setText(const char* text) {
    size_t room = _maxLength > 0 ? static_cast<size_t>(_maxLength) : SIZE_MAX;
    _text = applyRules(text ? text : "", room);
    refreshLabels();
}

void EditBox::insertText(const std::string& text) {
    // Length is counted in characters, like the limit. With a maximum of 5 and 3 characters
    // present, room is 2; text already at or over the limit gives 0 instead of wrapping below
    // zero.
    size_t length = utf8ToCodepoints(_text).size();
    size_t room =
        _maxLength > 0 ? (length < static_cast<size_t>(_maxLength) ? _maxLength - length : 0) : SIZE_MAX;
    std::string accepted = applyRules(text, room);
    // Input that was dropped entirely changes nothing, so the delegate is not called.
    if (accepted.empty()) return;
    _text += accepted;
    refreshLabels();
    if (_delegate) _delegate->editBoxTextChanged(this, _text);
}

void EditBox::deleteBackward() {
    if (_text.empty()) return;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the start of the last character. For
    // the bytes 61 C3 A9, cut goes from 2 to 1 and the erase leaves 61.
    size_t cut = _text.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(_text[cut]) & 0xC0) == 0x80) --cut;
    _text.erase(cut);
    refreshLabels();
    if (_delegate) _delegate->editBoxTextChanged(this, _text);
}

void EditBox::pressReturn() {
    if (!isEditing()) return;
    closeKeyboard();
    if (_delegate) _delegate->editBoxReturn(this);
}

void EditBox::openKeyboard() {
    if (isEditing()) return;
    // The old box closes first, so its delegate hears the end of editing before this box's
    // delegate hears the beginning.
    if (s_focused) s_focused->closeKeyboard();
    s_focused = this;
    if (textInputAvailable()) SDL_StartTextInput();
    if (_delegate) _delegate->editBoxEditingDidBegin(this);
}

void EditBox::closeKeyboard() {
    if (!isEditing()) return;
    // Focus is cleared before the delegate is called, so isEditing() is already false in the
    // callback and a nested closeKeyboard returns at once.
    s_focused = nullptr;
    if (textInputAvailable()) SDL_StopTextInput();
    if (_delegate) _delegate->editBoxEditingDidEnd(this);
}

EditBox* EditBox::getFocused() {
    return s_focused;
}

bool EditBox::handleSdlEvent(const SDL_Event& event) {
    // The delegate may change the focus during these calls; the event stays with the box that had
    // it on arrival.
    EditBox* box = s_focused;
    if (!box) return false;
    if (event.type == SDL_TEXTINPUT) {
        box->insertText(event.text.text);
        return true;
    }
    if (event.type != SDL_KEYDOWN) return false;
    switch (event.key.keysym.sym) {
        case SDLK_BACKSPACE:
            box->deleteBackward();
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            box->pressReturn();
            return true;
        // Escape ends editing without editBoxReturn, unlike the return key.
        case SDLK_ESCAPE:
            box->closeKeyboard();
            return true;
        default:
            return false;
    }
}

void EditBox::setFont(const char* fontName, int fontSize) {
    setFontName(fontName);
    setFontSize(fontSize);
}

void EditBox::setFontName(const char* fontName) {
    _fontName = fontName ? fontName : "";
    if (_textLabel) _textLabel->setSystemFontName(_fontName);
}

// A size of zero or less is ignored and the previous one stays.
void EditBox::setFontSize(int fontSize) {
    if (fontSize <= 0) return;
    _fontSize = fontSize;
    if (_textLabel) _textLabel->setSystemFontSize(static_cast<float>(fontSize));
}

void EditBox::setFontColor(const Color3B& color) {
    setFontColor(Color4B(color, 255));
}

void EditBox::setFontColor(const Color4B& color) {
    _fontColor = color;
    if (_textLabel) _textLabel->setTextColor(color);
}

void EditBox::setPlaceHolder(const char* text) {
    _placeholder = text ? text : "";
    refreshLabels();
}

void EditBox::setPlaceholderFont(const char* fontName, int fontSize) {
    setPlaceholderFontName(fontName);
    setPlaceholderFontSize(fontSize);
}

void EditBox::setPlaceholderFontName(const char* fontName) {
    _placeholderFontName = fontName ? fontName : "";
    if (_placeholderLabel) _placeholderLabel->setSystemFontName(_placeholderFontName);
}

void EditBox::setPlaceholderFontSize(int fontSize) {
    if (fontSize <= 0) return;
    _placeholderFontSize = fontSize;
    if (_placeholderLabel) _placeholderLabel->setSystemFontSize(static_cast<float>(fontSize));
}

void EditBox::setPlaceholderFontColor(const Color3B& color) {
    setPlaceholderFontColor(Color4B(color, 255));
}

void EditBox::setPlaceholderFontColor(const Color4B& color) {
    _placeholderColor = color;
    if (_placeholderLabel) _placeholderLabel->setTextColor(color);
}

void EditBox::setMaxLength(int maxLength) {
    _maxLength = maxLength;
    // Existing text is cut to the new limit at once. The delegate is not told, because this goes
    // through setText.
    if (_maxLength > 0) setText(_text);
}

// Refilters the stored text: the lower-case flag rewrites _text for good, while PASSWORD changes
// only what getDisplayedText returns.
void EditBox::setInputFlag(InputFlag flag) {
    _inputFlag = flag;
    setText(_text);
}

}  // namespace engine
