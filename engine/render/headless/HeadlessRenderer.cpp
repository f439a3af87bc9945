#include "engine/render/headless/HeadlessRenderer.h"

namespace engine {

void HeadlessRenderer::beginFrame(const Color4B& clearColor) {
    Renderer::beginFrame(clearColor);
    _draws.clear();
    _clearColor = clearColor;
    _inFrame = true;
}

void HeadlessRenderer::endFrame() {
    _inFrame = false;
    ++_frames;
}

void HeadlessRenderer::drawQuad(const QuadCommand& quad) {
    _draws.emplace_back(quad, isScissorEnabled(), getScissorRect());
}

void HeadlessRenderer::addCustomCommand(const Node* node, const std::function<void()>& func) {
    HeadlessDraw before;
    before.kind = HeadlessDraw::Kind::kCustom;
    before.node = node;
    before.scissorEnabled = isScissorEnabled();
    before.scissorRect = getScissorRect();
    size_t index = _draws.size();
    _draws.push_back(before);
    if (func) func();
    // The command may have drawn quads itself; its entry stays where it started.
    _draws[index].scissorEnabledAfter = isScissorEnabled();
    _draws[index].scissorRectAfter = getScissorRect();
}

std::vector<const Node*> HeadlessRenderer::getDrawnNodes() const {
    std::vector<const Node*> nodes;
    nodes.reserve(_draws.size());
    for (const HeadlessDraw& draw : _draws) {
        if (draw.kind == HeadlessDraw::Kind::kQuad) nodes.push_back(draw.node);
    }
    return nodes;
}

const HeadlessDraw* HeadlessRenderer::findQuad(const Node* node) const {
    for (const HeadlessDraw& draw : _draws) {
        if (draw.kind == HeadlessDraw::Kind::kQuad && draw.node == node) return &draw;
    }
    return nullptr;
}

size_t HeadlessRenderer::countQuads(const Node* node) const {
    size_t count = 0;
    for (const HeadlessDraw& draw : _draws) {
        if (draw.kind == HeadlessDraw::Kind::kQuad && draw.node == node) ++count;
    }
    return count;
}

std::unique_ptr<HeadlessRenderer> createHeadlessRenderer() {
    return std::make_unique<HeadlessRenderer>();
}

}  // namespace engine
