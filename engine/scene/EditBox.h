#pragma once

#include <string>

#include "engine/scene/Node.h"

union SDL_Event;

namespace engine {

class EditBox;
class EventListenerTouchOneByOne;
class Label;
class Scale9Sprite;

// Told about editing; the box does not own its delegate.
class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* /*editBox*/) {}
    virtual void editBoxEditingDidEnd(EditBox* /*editBox*/) {}
    virtual void editBoxTextChanged(EditBox* /*editBox*/, const std::string& /*text*/) {}
    virtual void editBoxReturn(EditBox* editBox) = 0;
};

// A one-line text field on a nine-slice background. A tap on it focuses it; the app then feeds the keyboard
// to EditBox::getFocused() (or hands SDL events to EditBox::handleSdlEvent). Whatever comes in, typed or set,
// follows the box's rules: its maximum length, input mode and input flag.
class EditBox : public Node {
public:
    enum class KeyboardReturnType { DEFAULT, DONE, SEND, SEARCH, GO, NEXT };
    enum class InputMode { ANY, EMAIL_ADDRESS, NUMERIC, PHONE_NUMBER, URL, DECIMAL, SINGLE_LINE };
    enum class InputFlag {
        PASSWORD,
        SENSITIVE,
        INITIAL_CAPS_WORD,
        INITIAL_CAPS_SENTENCE,
        INITIAL_CAPS_ALL_CHARACTERS,
        LOWERCASE_ALL_CHARACTERS,
    };
    // LOCAL: the background is an image file; PLIST: a sprite frame name.
    enum class TextureResType { LOCAL, PLIST };

    static EditBox* create(const Size& size, Scale9Sprite* normalSprite,
                           Scale9Sprite* pressedSprite = nullptr, Scale9Sprite* disabledSprite = nullptr);
    static EditBox* create(const Size& size, const std::string& normalImage,
                           TextureResType texType = TextureResType::LOCAL);

    bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite);

    void setText(const char* text);
    void setText(const std::string& text) { setText(text.c_str()); }
    const char* getText() const { return _text.c_str(); }
    // What the box shows: the text, dots for a password, or nothing (the placeholder shows then).
    std::string getDisplayedText() const;

    void setFont(const char* fontName, int fontSize);
    void setFontName(const char* fontName);
    void setFontSize(int fontSize);
    const std::string& getFontName() const { return _fontName; }
    int getFontSize() const { return _fontSize; }
    void setFontColor(const Color3B& color);
    void setFontColor(const Color4B& color);
    const Color4B& getFontColor() const { return _fontColor; }

    void setPlaceHolder(const char* text);
    const char* getPlaceHolder() const { return _placeholder.c_str(); }
    void setPlaceholderFont(const char* fontName, int fontSize);
    void setPlaceholderFontName(const char* fontName);
    void setPlaceholderFontSize(int fontSize);
    void setPlaceholderFontColor(const Color3B& color);
    void setPlaceholderFontColor(const Color4B& color);
    const Color4B& getPlaceholderFontColor() const { return _placeholderColor; }

    // In characters; 0 or less means no limit.
    void setMaxLength(int maxLength);
    int getMaxLength() const { return _maxLength; }
    void setReturnType(KeyboardReturnType type) { _returnType = type; }
    KeyboardReturnType getReturnType() const { return _returnType; }
    void setInputMode(InputMode mode) { _inputMode = mode; }
    InputMode getInputMode() const { return _inputMode; }
    // Only PASSWORD (shown as dots) and LOWERCASE_ALL_CHARACTERS change anything on the desktop.
    void setInputFlag(InputFlag flag);
    InputFlag getInputFlag() const { return _inputFlag; }

    void setDelegate(EditBoxDelegate* delegate) { _delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return _delegate; }

    void setContentSize(const Size& size) override;
    Scale9Sprite* getBackgroundSprite() const { return _background; }
    Label* getTextLabel() const { return _textLabel; }
    Label* getPlaceholderLabel() const { return _placeholderLabel; }

    // ---- editing
    // Focuses the box (ending editing in any other) and starts SDL text input when a window exists.
    void openKeyboard();
    void closeKeyboard();
    bool isEditing() const { return getFocused() == this; }
    // Typed text (UTF-8) at the end; what breaks the box's rules is dropped.
    void insertText(const std::string& text);
    void deleteBackward();
    // The return key: editing ends, then the delegate hears editBoxReturn.
    void pressReturn();

    // The box being edited, or null.
    static EditBox* getFocused();
    // Routes SDL_TEXTINPUT, backspace and return to the focused box; true when the event was used.
    static bool handleSdlEvent(const SDL_Event& event);

    void onEnter() override;
    void onExit() override;

protected:
    EditBox();
    ~EditBox() override;

    // The text after the box's rules; extra characters past the maximum length are cut.
    std::string applyRules(const std::string& incoming, size_t roomLeft) const;
    void refreshLabels();
    void layoutChildren();
    bool hitTest(const Vec2& worldPoint) const;

    std::string _text;
    std::string _placeholder;
    std::string _fontName = "Droid Sans";
    int _fontSize = 20;
    std::string _placeholderFontName = "Droid Sans";
    int _placeholderFontSize = 20;
    Color4B _fontColor{255, 255, 255, 255};
    Color4B _placeholderColor{166, 166, 166, 255};
    int _maxLength = -1;
    KeyboardReturnType _returnType = KeyboardReturnType::DEFAULT;
    InputMode _inputMode = InputMode::ANY;
    InputFlag _inputFlag = InputFlag::INITIAL_CAPS_ALL_CHARACTERS;
    EditBoxDelegate* _delegate = nullptr;

    Scale9Sprite* _background = nullptr;
    Label* _textLabel = nullptr;
    Label* _placeholderLabel = nullptr;
    EventListenerTouchOneByOne* _touchListener = nullptr;
};

}  // namespace engine
