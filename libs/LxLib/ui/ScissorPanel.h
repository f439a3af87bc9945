#pragma once

#include "engine/scene/LayerColor.h"

// A container whose children show only inside its rectangle on screen; inside another clipped area it
// clips to the overlap and puts the outer rectangle back afterwards.
class ScissorPanel : public engine::LayerColor {
public:
    static ScissorPanel* create(const engine::Size& size);

    engine::Rect getViewRect() const;
    void onBeforeDraw(engine::Renderer* renderer);
    void onAfterDraw(engine::Renderer* renderer);

    void visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform,
               uint32_t parentFlags) override;

protected:
    ScissorPanel() = default;
    void beforeDraw(engine::Renderer* renderer);
    void afterDraw(engine::Renderer* renderer);

private:
    bool _nested = false;
    engine::Rect _savedRect;
};
