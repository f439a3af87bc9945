#pragma once

#include <unordered_set>

#include "engine/render/Renderer.h"

namespace engine {

// Draws nothing: gathers the textures of the quads a visit gives it, to learn what a scene shows before
// it is drawn. Custom commands are not run (they may draw through a real backend).
class TextureCollector : public Renderer {
public:
    void drawQuad(const QuadCommand& quad) override {
        if (quad.texture) _textures.insert(quad.texture);
    }
    void addCustomCommand(const Node*, const std::function<void()>&) override {}
    const std::unordered_set<const Texture2D*>& textures() const { return _textures; }

private:
    std::unordered_set<const Texture2D*> _textures;
};

}  // namespace engine
