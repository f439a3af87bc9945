#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {

class Node;
class Texture2D;

struct QuadVertex {
    Vec2 position;  // world points, y up
    Vec2 texCoord;  // 0..1 across the texture, v = 0 at the top row of the image
};

// One transformed quad: a textured picture or, without a texture, a flat colour.
struct QuadCommand {
    enum class Blend : uint8_t { kAlpha, kAdditive };
    static constexpr int kBottomLeft = 0, kBottomRight = 1, kTopRight = 2, kTopLeft = 3;

    const Node* node = nullptr;
    Texture2D* texture = nullptr;
    Color4B color;  // tint; the alpha carries the displayed opacity
    Blend blend = Blend::kAlpha;
    QuadVertex vertices[4];  // counter-clockwise from the bottom-left
};

// Where nodes draw to. Draws happen in the order they are submitted; custom commands run at their place
// in that order, so a node can switch the scissor around its children. Engine thread only.
class Renderer {
public:
    virtual ~Renderer() = default;

    // Starts a frame: clears to the colour and turns the scissor test off.
    virtual void beginFrame(const Color4B& clearColor);
    virtual void endFrame() {}

    virtual void drawQuad(const QuadCommand& quad) = 0;
    // A quad its node keeps as it is until the node draws again or goes away: a backend may refer to it
    // instead of copying it.
    virtual void drawKeptQuad(const QuadCommand& quad) { drawQuad(quad); }
    // Kept quads drawn one after another, in that order; nodes[i] is the node of quads[i].
    virtual void drawKeptQuads(const QuadCommand* const* quads, const Node* const* /*nodes*/, size_t count) {
        for (size_t i = 0; i < count; ++i) drawKeptQuad(*quads[i]);
    }
    // Runs func now, between the draws submitted before and after it.
    virtual void addCustomCommand(const Node* node, const std::function<void()>& func);

    // The scissor rectangle is in world points; draws outside it are clipped while the test is on.
    void setScissorEnabled(bool enabled);
    bool isScissorEnabled() const { return _scissorEnabled; }
    void setScissorRect(const Rect& rect);
    const Rect& getScissorRect() const { return _scissorRect; }

    // Writes the last finished frame as a PNG file; false when the backend has no pixels or the write fails.
    virtual bool saveScreenshot(const std::string& path);

protected:
    // Called after the scissor state changed, so a backend can apply it.
    virtual void onScissorChanged() {}

private:
    bool _scissorEnabled = false;
    Rect _scissorRect;
};

}  // namespace engine
