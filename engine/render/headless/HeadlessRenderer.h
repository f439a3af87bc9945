#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

// The scissor test as it stood at some point of a frame.
struct HeadlessScissor {
    bool enabled = false;
    Rect rect;
};

// What the headless backend saw: one entry per quad or custom command, in drawing order. Entries point
// at what they show instead of copying it; all of it stays valid until the next frame begins (a quad its
// node keeps, as long as the node lives).
struct HeadlessDraw {
    enum class Kind : uint8_t { kQuad, kCustom };
    const Node* node = nullptr;
    const QuadCommand* quad = nullptr;  // kQuad only
    // At the quad, or just before the custom command ran.
    const HeadlessScissor* scissor = nullptr;
    // kCustom only: right after the command ran.
    const HeadlessScissor* scissorAfter = nullptr;
    Kind kind = Kind::kQuad;
};

// Renders nothing and records every draw, for tests and runs without a display.
// The record is cleared at the start of each frame; its storage is kept for the next one. A frame only notes
// the quads and nodes in drawing order and where the scissor changed; the entries are laid out when asked
// for.
class HeadlessRenderer : public Renderer {
public:
    void beginFrame(const Color4B& clearColor) override;
    void endFrame() override;
    void drawQuad(const QuadCommand& quad) override;
    void drawKeptQuad(const QuadCommand& quad) override;
    void drawKeptQuads(const QuadCommand* const* quads, const Node* const* nodes, size_t count) override;
    void addCustomCommand(const Node* node, const std::function<void()>& func) override;

    // Valid until the next draw or frame.
    const std::vector<HeadlessDraw>& getDraws() const;
    // The nodes of the recorded quads, in drawing order.
    std::vector<const Node*> getDrawnNodes() const;
    // The first quad drawn by the node, or null.
    const HeadlessDraw* findQuad(const Node* node) const;
    size_t countQuads(const Node* node) const;
    unsigned long getFrameCount() const { return _frames; }
    const Color4B& getClearColor() const { return _clearColor; }
    bool isInFrame() const { return _inFrame; }

protected:
    void onScissorChanged() override;

private:
    // Items that keep their address while more are added, reused frame after frame.
    template <typename T>
    class Pool {
    public:
        T* add(const T& item);
        void clear() { _used = 0; }

    private:
        static constexpr size_t kChunk = 256;
        std::vector<std::unique_ptr<T[]>> _chunks;
        size_t _used = 0;
    };

    // Where the scissor changed, by the number of entries drawn before.
    struct ScissorMark {
        size_t from;
        const HeadlessScissor* scissor;
    };
    // A custom command's entry and the scissor right after it ran.
    struct CustomMark {
        size_t index;
        const HeadlessScissor* scissorAfter;
    };
    void noteScissor();

    // One of each per entry; a custom command has no quad.
    std::vector<const QuadCommand*> _quads;
    std::vector<const Node*> _nodes;
    std::vector<ScissorMark> _scissorMarks;
    std::vector<CustomMark> _customs;
    // Laid out from the notes above when asked for; stale once anything was noted since.
    mutable std::vector<HeadlessDraw> _draws;
    mutable bool _drawsStale = false;
    Pool<QuadCommand> _copies;  // quads no node keeps
    Pool<HeadlessScissor> _scissors;
    const HeadlessScissor* _scissor = nullptr;
    unsigned long _frames = 0;
    Color4B _clearColor{0, 0, 0, 255};
    bool _inFrame = false;
};

std::unique_ptr<HeadlessRenderer> createHeadlessRenderer();

}  // namespace engine
