#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;

// A picture cut in nine by its cap insets: corners keep their size, edges stretch along one axis and the
// centre along both, so a panel can take any size. Cap insets are in the picture's pixels from its top-left;
// an empty inset rectangle cuts the picture in even thirds.
class Scale9Sprite : public Node {
public:
    static Scale9Sprite* create();
    // Null, with a log line, when the picture or frame cannot be found.
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets = Rect::ZERO);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& spriteFrameName,
                                                   const Rect& capInsets = Rect::ZERO);

    bool initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    void setSpriteFrame(SpriteFrame* spriteFrame);
    SpriteFrame* getSpriteFrame() const { return _frame.get(); }

    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }
    void setInsetLeft(float inset);
    void setInsetTop(float inset);
    void setInsetRight(float inset);
    void setInsetBottom(float inset);
    float getInsetLeft() const { return _left; }
    float getInsetTop() const { return _top; }
    float getInsetRight() const { return _right; }
    float getInsetBottom() const { return _bottom; }

    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }
    // The picture's own size.
    const Size& getOriginalSize() const { return _originalSize; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    Scale9Sprite();
    ~Scale9Sprite() override;
    void updateInsets();

    RefPtr<SpriteFrame> _frame;
    Rect _capInsets;
    Size _originalSize;
    float _left = 0, _top = 0, _right = 0, _bottom = 0;
};

}  // namespace engine
