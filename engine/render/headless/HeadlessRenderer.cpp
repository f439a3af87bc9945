#include "engine/render/headless/HeadlessRenderer.h"

namespace engine {

template <typename T>
T* HeadlessRenderer::Pool<T>::add(const T& item) {
    const size_t chunk = _used / kChunk;
    if (chunk == _chunks.size()) _chunks.push_back(std::make_unique<T[]>(kChunk));
    T* slot = &_chunks[chunk][_used % kChunk];
    *slot = item;
    ++_used;
    return slot;
}

void HeadlessRenderer::beginFrame(const Color4B& clearColor) {
    _draws.clear();
    _copies.clear();
    _scissors.clear();
    Renderer::beginFrame(clearColor);
    _clearColor = clearColor;
    _inFrame = true;
}

void HeadlessRenderer::endFrame() {
    _inFrame = false;
    ++_frames;
}

void HeadlessRenderer::onScissorChanged() {
    _scissor = _scissors.add(HeadlessScissor{isScissorEnabled(), getScissorRect()});
}

void HeadlessRenderer::drawQuad(const QuadCommand& quad) {
    drawKeptQuad(*_copies.add(quad));
}

void HeadlessRenderer::drawKeptQuad(const QuadCommand& quad) {
    if (!_scissor) onScissorChanged();
    _draws.push_back(HeadlessDraw{quad.node, &quad, _scissor, nullptr, HeadlessDraw::Kind::kQuad});
}

void HeadlessRenderer::drawKeptQuads(const QuadCommand* const* quads, const Node* const* nodes,
                                     size_t count) {
    if (!_scissor) onScissorChanged();
    // The nodes come with the quads, so that a run of quads is recorded without reading them.
    for (size_t i = 0; i < count; ++i)
        _draws.push_back(HeadlessDraw{nodes[i], quads[i], _scissor, nullptr, HeadlessDraw::Kind::kQuad});
}

void HeadlessRenderer::addCustomCommand(const Node* node, const std::function<void()>& func) {
    if (!_scissor) onScissorChanged();
    const size_t index = _draws.size();
    _draws.push_back(HeadlessDraw{node, nullptr, _scissor, _scissor, HeadlessDraw::Kind::kCustom});
    if (func) func();
    // The command may have drawn quads itself; its entry stays where it started.
    _draws[index].scissorAfter = _scissor;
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
