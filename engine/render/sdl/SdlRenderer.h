#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/render/Renderer.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Color;
struct SDL_Vertex;
struct SDL_Window;

namespace engine {

// Draws through SDL2's 2D renderer: into a window, or offscreen into a surface with no display at all.
// Consecutive quads of one texture and blend go out as one SDL_RenderGeometry call.
class SdlRenderer : public Renderer {
public:
    static constexpr int kDefaultWidth = 960;
    static constexpr int kDefaultHeight = 640;

    // Null, with a log line, when SDL cannot make the window or the surface.
    static std::unique_ptr<SdlRenderer> createWindow(int width = kDefaultWidth, int height = kDefaultHeight,
                                                     const std::string& title = "Orvanta");
    static std::unique_ptr<SdlRenderer> createOffscreen(int width = kDefaultWidth,
                                                        int height = kDefaultHeight);
    ~SdlRenderer() override;

    void beginFrame(const Color4B& clearColor) override;
    void endFrame() override;
    void drawQuad(const QuadCommand& quad) override;
    void addCustomCommand(const Node* node, const std::function<void()>& func) override;
    bool saveScreenshot(const std::string& path) override;

    // A copy of the frame drawn so far (RGBA32, top row first); the caller frees it. Null on failure.
    SDL_Surface* readPixels();
    // Sends the quads gathered so far; custom commands that draw with SDL directly call this first.
    void flush();

    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    bool isOffscreen() const { return _window == nullptr; }
    SDL_Window* getWindow() const { return _window; }
    SDL_Renderer* getSdlRenderer() const { return _renderer; }
    // Geometry calls sent since the frame began, to see batching work.
    int getGeometryCallCount() const { return _geometryCalls; }
    // Batches SDL refused since the renderer was made (the first is logged).
    int getRefusedBatchCount() const { return _refusedBatches; }

protected:
    void onScissorChanged() override;

private:
    struct TextureEntry;
    SdlRenderer() = default;
    bool initOffscreen(int width, int height);
    bool initWindow(int width, int height, const std::string& title);
    SDL_Texture* textureFor(Texture2D* texture);
    void applyScissor();
    static float clampUnit(float value);
    // Adds one quad's vertices and triangles (four around the centre with `fan`) to the batch.
    void appendQuad(const QuadVertex (&corners)[4], const SDL_Color& color, bool fan);
    int batchQuads() const;
    void forget(TextureEntry* entry);

    SDL_Window* _window = nullptr;
    SDL_Surface* _surface = nullptr;      // offscreen target
    SDL_Texture* _frameTarget = nullptr;  // window mode: frames are drawn here so they can be read back
    SDL_Renderer* _renderer = nullptr;
    int _width = 0;
    int _height = 0;
    bool _softwareGeometry = false;

    std::vector<SDL_Vertex> _vertices;
    std::vector<int> _indices;
    Texture2D* _batchTexture = nullptr;
    SDL_Texture* _batchSdlTexture = nullptr;
    QuadCommand::Blend _batchBlend = QuadCommand::Blend::kAlpha;
    int _geometryCalls = 0;
    int _refusedBatches = 0;
    std::unordered_set<TextureEntry*> _entries;
};

}  // namespace engine
