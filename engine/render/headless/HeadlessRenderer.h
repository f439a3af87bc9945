#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

// What the headless backend saw: one entry per quad or custom command, in drawing order.
struct HeadlessDraw {
    enum class Kind { kQuad, kCustom };
    HeadlessDraw() = default;
    // A quad with the scissor state at it, made in one go: frames record thousands of these.
    HeadlessDraw(const QuadCommand& drawn, bool scissorOn, const Rect& scissor)
        : node(drawn.node), quad(drawn), scissorEnabled(scissorOn), scissorRect(scissor) {}
    Kind kind = Kind::kQuad;
    const Node* node = nullptr;
    QuadCommand quad;  // kQuad only
    // The scissor state at the quad, or just before the custom command ran.
    bool scissorEnabled = false;
    Rect scissorRect;
    // kCustom only: the scissor state right after the command ran.
    bool scissorEnabledAfter = false;
    Rect scissorRectAfter;
};

// Renders nothing and records every draw, for tests and runs without a display.
// The record is cleared at the start of each frame.
class HeadlessRenderer : public Renderer {
public:
    void beginFrame(const Color4B& clearColor) override;
    void endFrame() override;
    void drawQuad(const QuadCommand& quad) override;
    void addCustomCommand(const Node* node, const std::function<void()>& func) override;

    const std::vector<HeadlessDraw>& getDraws() const { return _draws; }
    // The nodes of the recorded quads, in drawing order.
    std::vector<const Node*> getDrawnNodes() const;
    // The first quad drawn by the node, or null.
    const HeadlessDraw* findQuad(const Node* node) const;
    size_t countQuads(const Node* node) const;
    unsigned long getFrameCount() const { return _frames; }
    const Color4B& getClearColor() const { return _clearColor; }
    bool isInFrame() const { return _inFrame; }

private:
    std::vector<HeadlessDraw> _draws;
    unsigned long _frames = 0;
    Color4B _clearColor{0, 0, 0, 255};
    bool _inFrame = false;
};

std::unique_ptr<HeadlessRenderer> createHeadlessRenderer();

}  // namespace engine
