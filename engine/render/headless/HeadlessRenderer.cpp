/*
 * Records a frame as two parallel lists, quads and nodes, where a null quad stands for a custom
 * command. Scissor states go into a pool and are noted by the entry index they start at. getDraws
 * merges these notes into full entries on demand and keeps the result until something new is
 * noted.
 */
#include "engine/render/headless/HeadlessRenderer.h"

namespace engine {

// Slot 300 is item 44 of chunk 1. Growing moves only the pointers to the chunks, so addresses
// handed out stay good; after clear the same chunks are filled again.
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
    _quads.clear();
    _nodes.clear();
    _scissorMarks.clear();
    _customs.clear();
    _drawsStale = true;
    _copies.clear();
    _scissors.clear();
    // The pool's slots are about to be reused; null makes the first draw note the scissor afresh.
    _scissor = nullptr;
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
    // Changes with no entry between them share one mark, the last one winning. The replaced state
    // stays in the pool, as a custom command's scissorAfter may point at it.
    if (!_scissorMarks.empty() && _scissorMarks.back().from == _quads.size()) {
        _scissorMarks.back().scissor = _scissor;
    } else {
        _scissorMarks.push_back(ScissorMark{_quads.size(), _scissor});
    }
    _drawsStale = true;
}

void HeadlessRenderer::noteScissor() {
    // Ensures the first mark of a frame starts at entry 0, so no entry is left without a scissor.
    if (!_scissor) onScissorChanged();
    _drawsStale = true;
}

void HeadlessRenderer::drawQuad(const QuadCommand& quad) {
    drawKeptQuad(*_copies.add(quad));
}

void HeadlessRenderer::drawKeptQuad(const QuadCommand& quad) {
    noteScissor();
    _quads.push_back(&quad);
    _nodes.push_back(quad.node);
}

void HeadlessRenderer::drawKeptQuads(const QuadCommand* const* quads, const Node* const* nodes,
                                     size_t count) {
    noteScissor();
    // The nodes come with the quads, so that a run of quads is noted without reading them.
    _quads.insert(_quads.end(), quads, quads + count);
    _nodes.insert(_nodes.end(), nodes, nodes + count);
}

void HeadlessRenderer::addCustomCommand(const Node* node, const std::function<void()>& func) {
    noteScissor();
    const size_t index = _quads.size();
    _quads.push_back(nullptr);
    _nodes.push_back(node);
    // Kept as an index because the command may add custom commands itself and make the vector
    // reallocate.
    const size_t mark = _customs.size();
    _customs.push_back(CustomMark{index, _scissor});
    if (func) func();
    // The command may have drawn quads itself; its entry stays where it started.
    _customs[mark].scissorAfter = _scissor;
    // Set again in case the command called getDraws, which would have laid out its entry before
    // scissorAfter was known.
    _drawsStale = true;
}

const std::vector<HeadlessDraw>& HeadlessRenderer::getDraws() const {
    if (!_drawsStale) return _draws;
    _draws.resize(_quads.size());
    size_t mark = 0;
    const HeadlessScissor* scissor = nullptr;
    for (size_t i = 0; i < _quads.size(); ++i) {
        // With marks from 0 and 3, entries 0 to 2 get the first scissor and later ones the second.
        while (mark < _scissorMarks.size() && _scissorMarks[mark].from <= i)
            scissor = _scissorMarks[mark++].scissor;
        _draws[i] = HeadlessDraw{_nodes[i], _quads[i], scissor, nullptr,
                                 _quads[i] ? HeadlessDraw::Kind::kQuad : HeadlessDraw::Kind::kCustom};
    }
    for (const CustomMark& custom : _customs) _draws[custom.index].scissorAfter = custom.scissorAfter;
    _drawsStale = false;
    return _draws;
}

std::vector<const Node*> HeadlessRenderer::getDrawnNodes() const {
    std::vector<const Node*> nodes;
    nodes.reserve(_nodes.size());
    for (size_t i = 0; i < _nodes.size(); ++i) {
        if (_quads[i]) nodes.push_back(_nodes[i]);
    }
    return nodes;
}

const HeadlessDraw* HeadlessRenderer::findQuad(const Node* node) const {
    for (size_t i = 0; i < _nodes.size(); ++i) {
        // Entries share their index with the notes, so the layout is only built once a match is
        // found.
        if (_quads[i] && _nodes[i] == node) return &getDraws()[i];
    }
    return nullptr;
}

size_t HeadlessRenderer::countQuads(const Node* node) const {
    size_t count = 0;
    for (size_t i = 0; i < _nodes.size(); ++i) count += _quads[i] && _nodes[i] == node ? 1 : 0;
    return count;
}

std::unique_ptr<HeadlessRenderer> createHeadlessRenderer() {
    return std::make_unique<HeadlessRenderer>();
}

}  // namespace engine
