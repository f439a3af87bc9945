#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Classes/CommonView.h"
#include "engine/scene/Label.h"

class LxButton;

// A modal notice or question: the dimmed scene, the "popup_1.png" frame with an optional title, the
// message and one or two buttons. A button runs its callback first and then closes the popup.
class PopupView : public CommonView {
public:
    struct Choice {
        std::string text;
        std::function<void()> callback;
    };

    static PopupView* create(const std::string& title, const std::string& message,
                             engine::TextHAlignment alignment, const std::vector<Choice>& choices);

    const std::string& getTitle() const { return _title; }
    const std::string& getMessage() const { return _message; }
    engine::TextHAlignment getAlignment() const { return _alignment; }
    engine::Sprite* getFrame() const { return _frame; }
    engine::Label* getTitleLabel() const { return _titleLabel; }
    engine::Label* getMessageLabel() const { return _messageLabel; }
    const std::vector<LxButton*>& getButtons() const { return _buttons; }

protected:
    PopupView() = default;

private:
    bool initPopup(const std::string& title, const std::string& message, engine::TextHAlignment alignment,
                   const std::vector<Choice>& choices);
    void addButtons(const std::vector<Choice>& choices);
    void addTexts(float bottom);
    void close(const std::function<void()>& callback);

    std::string _title;
    std::string _message;
    engine::TextHAlignment _alignment = engine::TextHAlignment::LEFT;
    engine::Sprite* _frame = nullptr;
    engine::Label* _titleLabel = nullptr;
    engine::Label* _messageLabel = nullptr;
    std::vector<LxButton*> _buttons;
};
