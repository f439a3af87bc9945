/*
 * Passes the frame's calls on to the wrapped painter while painting is on; while it is off, quads
 * are dropped and custom commands go to the base renderer.
 */
#include "app/OnDemandRenderer.h"

void OnDemandRenderer::beginFrame(const engine::Color4B& clearColor) {
    engine::Renderer::beginFrame(clearColor);
    if (_painting) _painter->beginFrame(clearColor);
}

void OnDemandRenderer::endFrame() {
    // Switch painting between frames only, or the painter gets an endFrame() without its
    // beginFrame().
    if (_painting) _painter->endFrame();
}

void OnDemandRenderer::drawQuad(const engine::QuadCommand& quad) {
    if (_painting) _painter->drawQuad(quad);
}

void OnDemandRenderer::addCustomCommand(const engine::Node* node, const std::function<void()>& func) {
    if (_painting) {
        _painter->addCustomCommand(node, func);
    } else {
        engine::Renderer::addCustomCommand(node, func);
    }
}

void OnDemandRenderer::onScissorChanged() {
    if (!_painting) return;
    _painter->setScissorRect(getScissorRect());
    _painter->setScissorEnabled(isScissorEnabled());
}
