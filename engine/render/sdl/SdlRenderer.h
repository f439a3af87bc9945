#pragma once

#include <SDL_blendmode.h>
#include <SDL_rect.h>

#include <atomic>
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
union SDL_Event;

namespace engine {

// Draws through SDL2's 2D renderer: into a window, or offscreen into a surface with no display at all.
// A frame's quads are gathered first and painted when it ends, and only where they differ from the frame
// before: the bounds of the quads that changed, came or went are cleared and everything over them drawn
// again, clipped to them, into the kept frame. A frame like the last one paints and presents nothing.
// Consecutive quads of one texture, blend and clip go out as one SDL_RenderGeometry call.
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

    // A copy of the frame drawn so far (RGBA32, top row first, every pixel opaque); the caller frees it.
    // Null on failure.
    SDL_Surface* readPixels();
    // Paints the quads gathered so far; custom commands that draw with SDL directly call this first
    // (such a frame, and the one after it, is painted whole).
    void flush();
    // Off paints every frame whole, as a reference for the partial painting.
    void setDamageRedraw(bool on) { _damageRedraw = on; }
    // Where the last frame painted, in frame pixels from the top-left; empty when it matched the one before.
    const SDL_Rect& getLastDamage() const { return _damage; }

    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    bool isOffscreen() const { return _window == nullptr; }
    SDL_Window* getWindow() const { return _window; }
    SDL_Renderer* getSdlRenderer() const { return _renderer; }
    // Geometry calls the last frame sent, to see batching work.
    int getGeometryCallCount() const { return _geometryCalls; }
    // Batches SDL refused since the renderer was made (the first is logged).
    int getRefusedBatchCount() const { return _refusedBatches; }

protected:
    void onScissorChanged() override;

private:
    struct TextureEntry;
    // One quad of a frame as gathered: what it shows and where, to paint it and to compare frames.
    struct Gathered {
        TextureEntry* entry;  // null for a flat colour
        unsigned serial;      // the upload of the texture it showed, to notice a picture that changed
        QuadVertex vertices[4];
        Color4B color;
        QuadCommand::Blend blend;
        bool clipped;
        SDL_Rect clip;    // frame pixels, while clipped
        SDL_Rect bounds;  // the pixels it can touch, clip included
        bool sameAs(const Gathered& other) const;
    };
    SdlRenderer() = default;
    bool initOffscreen(int width, int height);
    bool initWindow(int width, int height, const std::string& title);
    TextureEntry* textureFor(Texture2D* texture);
    void updateClip();
    void applyClip(const SDL_Rect* clip);
    static float clampUnit(float value);
    static void makeOpaque(SDL_Surface* frame);
    SDL_Rect boundsOf(const QuadCommand& quad) const;
    // Where this frame differs from the last painted one; the whole frame when they cannot be matched.
    SDL_Rect findDamage();
    void clearArea(const SDL_Rect& area);
    // Paints the gathered quads from `first` on that reach into the area, clipped to it.
    void paint(size_t first, const SDL_Rect& area);
    void paintQuad(const Gathered& quad, SDL_Texture* sdlTexture);
    static SDL_BlendMode blendFor(const Gathered& quad);
    void present();
    static int watchWindow(void* self, SDL_Event* event);
    // How a quad goes to SDL as triangles: rasterised, as SDL's blit, or as four around the centre.
    enum class Split { kTriangles, kBlit, kFan };
    // Adds one quad's vertices and triangles to the batch.
    void appendQuad(const QuadVertex (&corners)[4], const SDL_Color& color, Split split);
    int batchQuads() const;
    void sendBatch();
    void forget(TextureEntry* entry);
    // A stretched part of a picture drawn once at the size a quad shows it, then copied one texel per
    // pixel: software rasterising is slow, and SDL's stretched blit scales a clipped part on its own, so a
    // damage repaint would not match a whole one. Kept while frames paint it.
    struct Stretched {
        TextureEntry* entry;
        unsigned serial;  // the upload it was drawn from
        SDL_Rect source;  // texels of the picture
        int width, height;
        SDL_Texture* picture;
        unsigned lastFrame;  // the painted frame that last used it
    };
    // The stretched copy for an upright quad that stretches its picture, and where it goes (frame pixels
    // from the top-left); null for any other quad, or when no copy can be made.
    SDL_Texture* stretchedFor(const Gathered& quad, SDL_Rect& where);
    SDL_Texture* makeStretched(TextureEntry* entry, const SDL_Rect& source, int width, int height);
    void copyStretched(SDL_Texture* picture, const SDL_Rect& where, const SDL_Rect& clip, SDL_BlendMode blend,
                       const Color4B& color);
    void dropStretched(const TextureEntry* entry);  // every copy for null
    // After a painted frame: lets copies go that were not painted for a while, or beyond the budget.
    void trimStretched();

    SDL_Window* _window = nullptr;
    SDL_Surface* _surface = nullptr;      // offscreen target
    SDL_Texture* _frameTarget = nullptr;  // window mode: frames are drawn here so they can be read back
    SDL_Renderer* _renderer = nullptr;
    int _width = 0;
    int _height = 0;
    bool _softwareGeometry = false;

    std::vector<Gathered> _frame, _previous;
    bool _inFrame = false;
    bool _damageRedraw = true;
    bool _paintingAsGathered = false;    // something drew with SDL directly: the frame is painted whole
    size_t _painted = 0;                 // gathered quads already painted this frame
    std::atomic<bool> _wholeNext{true};  // the kept frame cannot be trusted (first frame, window exposed)
    Color4B _clearColor, _lastClearColor;
    bool _clipOn = false;
    SDL_Rect _clip{0, 0, 0, 0};
    SDL_Rect _damage{0, 0, 0, 0};
    unsigned _nextSerial = 1;

    std::vector<SDL_Vertex> _vertices;
    std::vector<int> _indices;
    SDL_Texture* _batchSdlTexture = nullptr;
    SDL_BlendMode _batchBlend = SDL_BLENDMODE_BLEND;
    SDL_Rect _batchClip{0, 0, 0, 0};
    int _geometryCalls = 0;
    int _refusedBatches = 0;
    std::unordered_set<TextureEntry*> _entries;
    std::vector<Stretched> _stretched;
    size_t _stretchedBytes = 0;
    unsigned _paintedFrames = 0;
};

}  // namespace engine
