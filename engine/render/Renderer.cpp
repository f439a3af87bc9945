/*
 * Keeps the scissor state shared by the backends. Each change is stored first and then announced
 * through onScissorChanged, so an override can read the new values from the getters.
 */
#include "engine/render/Renderer.h"

namespace engine {

void Renderer::beginFrame(const Color4B&) {
    _scissorEnabled = false;
    _scissorRect = Rect::ZERO;
    onScissorChanged();
}

void Renderer::addCustomCommand(const Node*, const std::function<void()>& func) {
    if (func) func();
}

void Renderer::setScissorEnabled(bool enabled) {
    _scissorEnabled = enabled;
    onScissorChanged();
}

void Renderer::setScissorRect(const Rect& rect) {
    _scissorRect = rect;
    onScissorChanged();
}

bool Renderer::saveScreenshot(const std::string&) {
    return false;
}

}  // namespace engine
