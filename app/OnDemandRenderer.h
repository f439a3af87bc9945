#pragma once

#include <memory>

#include "engine/render/Renderer.h"

// Offscreen runs without anyone watching: frames are laid out as usual (custom commands and the scissor
// still run in order) but no pixels are painted, except for the frames that are asked for, such as a
// screenshot's. Software rasterising every frame would slow scripts down tenfold.
class OnDemandRenderer : public engine::Renderer {
public:
    explicit OnDemandRenderer(std::unique_ptr<engine::Renderer> painter) : _painter(std::move(painter)) {}

    // Paints the frames from now on, or stops painting them.
    void setPainting(bool painting) { _painting = painting; }
    bool isPainting() const { return _painting; }
    engine::Renderer* getPainter() const { return _painter.get(); }

    void beginFrame(const engine::Color4B& clearColor) override;
    void endFrame() override;
    void drawQuad(const engine::QuadCommand& quad) override;
    void addCustomCommand(const engine::Node* node, const std::function<void()>& func) override;
    bool saveScreenshot(const std::string& path) override { return _painter->saveScreenshot(path); }

protected:
    void onScissorChanged() override;

private:
    std::unique_ptr<engine::Renderer> _painter;
    bool _painting = false;
};
