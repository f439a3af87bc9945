#include "engine/render/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"

namespace engine {

// The SDL copy of one engine texture, hung in the texture's backend slot.
struct SdlRenderer::TextureEntry {
    SdlRenderer* owner;
    Texture2D* texture;
    SDL_Texture* sdlTexture;
    unsigned version;
};

namespace {

SDL_BlendMode sdlBlend(QuadCommand::Blend blend) {
    return blend == QuadCommand::Blend::kAdditive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

constexpr int kQuadTriangles[6] = {QuadCommand::kBottomLeft, QuadCommand::kBottomRight,
                                   QuadCommand::kTopRight,   QuadCommand::kBottomLeft,
                                   QuadCommand::kTopRight,   QuadCommand::kTopLeft};

// SDL's software renderer draws an axis-aligned quad as a blit, and gets it wrong when the picture on it
// is turned a quarter (rotated sheet frames): such quads go out as four triangles around the centre.
bool needsTriangleFan(const QuadCommand& quad) {
    constexpr float kEps = 0.01f;
    auto flat = [](float d) { return std::fabs(d) < kEps; };
    const QuadVertex& bl = quad.vertices[QuadCommand::kBottomLeft];
    const QuadVertex& br = quad.vertices[QuadCommand::kBottomRight];
    const QuadVertex& tr = quad.vertices[QuadCommand::kTopRight];
    Vec2 bottom = br.position - bl.position;
    Vec2 side = tr.position - br.position;
    bool axisAligned = (flat(bottom.x) || flat(bottom.y)) && (flat(side.x) || flat(side.y));
    if (!axisAligned) return false;
    Vec2 uvBottom = br.texCoord - bl.texCoord;
    return (flat(bottom.y) && flat(uvBottom.x)) || (flat(bottom.x) && flat(uvBottom.y));
}

// SDL 2.26's software rasteriser walks the texture of a triangle in fixed point that overflows on wide
// triangles sampling deep into a large sheet (a 940-point-wide frame low on a 2048 sheet reads outside the
// picture); its textured quads therefore go out as tiles no wider or taller than this.
constexpr float kSoftwareTile = 256;

// How many tiles the edge from the bottom-left corner to that corner needs.
int softwareTiles(const QuadCommand& quad, int corner) {
    const Vec2 edge = quad.vertices[corner].position - quad.vertices[QuadCommand::kBottomLeft].position;
    return std::max(1, static_cast<int>(std::ceil(edge.length() / kSoftwareTile)));
}

// The point at (s, t) of the quad, 0..1 from its bottom-left corner across and up.
QuadVertex pointOf(const QuadCommand& quad, float s, float t) {
    const QuadVertex* v = quad.vertices;
    auto mix = [s, t](const Vec2& bl, const Vec2& br, const Vec2& tr, const Vec2& tl) {
        const Vec2 bottom = bl + (br - bl) * s;
        const Vec2 top = tl + (tr - tl) * s;
        return bottom + (top - bottom) * t;
    };
    QuadVertex point = v[QuadCommand::kBottomLeft];
    point.position = mix(v[QuadCommand::kBottomLeft].position, v[QuadCommand::kBottomRight].position,
                         v[QuadCommand::kTopRight].position, v[QuadCommand::kTopLeft].position);
    point.texCoord = mix(v[QuadCommand::kBottomLeft].texCoord, v[QuadCommand::kBottomRight].texCoord,
                         v[QuadCommand::kTopRight].texCoord, v[QuadCommand::kTopLeft].texCoord);
    return point;
}

constexpr int kFanTriangles[12] = {4, QuadCommand::kBottomLeft,  QuadCommand::kBottomRight,
                                   4, QuadCommand::kBottomRight, QuadCommand::kTopRight,
                                   4, QuadCommand::kTopRight,    QuadCommand::kTopLeft,
                                   4, QuadCommand::kTopLeft,     QuadCommand::kBottomLeft};

}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int width, int height) {
    std::unique_ptr<SdlRenderer> renderer(new SdlRenderer());
    if (!renderer->initOffscreen(width, height)) return nullptr;
    return renderer;
}

std::unique_ptr<SdlRenderer> SdlRenderer::createWindow(int width, int height, const std::string& title) {
    std::unique_ptr<SdlRenderer> renderer(new SdlRenderer());
    if (!renderer->initWindow(width, height, title)) return nullptr;
    return renderer;
}

bool SdlRenderer::initOffscreen(int width, int height) {
    if (width <= 0 || height <= 0) {
        log("SdlRenderer: bad offscreen size %dx%d", width, height);
        return false;
    }
    _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (_surface) _renderer = SDL_CreateSoftwareRenderer(_surface);
    if (!_renderer) {
        log("SdlRenderer: cannot draw offscreen (%s)", SDL_GetError());
        return false;
    }
    _width = width;
    _height = height;
    _softwareGeometry = true;
    return true;
}

bool SdlRenderer::initWindow(int width, int height, const std::string& title) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("SdlRenderer: no video (%s)", SDL_GetError());
        return false;
    }
    _window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_SHOWN);
    if (_window) _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (_window && !_renderer) _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
    if (!_renderer) {
        log("SdlRenderer: cannot open the window (%s)", SDL_GetError());
        return false;
    }
    _width = width;
    _height = height;
    SDL_RendererInfo info;
    _softwareGeometry = SDL_GetRendererInfo(_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    // World points are window points even where the drawable has more pixels.
    SDL_RenderSetLogicalSize(_renderer, width, height);
    _frameTarget =
        SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
    if (_frameTarget) SDL_SetRenderTarget(_renderer, _frameTarget);
    return true;
}

SdlRenderer::~SdlRenderer() {
    std::unordered_set<TextureEntry*> entries = _entries;
    for (TextureEntry* entry : entries) entry->texture->releaseBackendHandle();
    if (_frameTarget) SDL_DestroyTexture(_frameTarget);
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
    if (_window) SDL_DestroyWindow(_window);
    // Video stays up for the process: taking it down unloads GL drivers that keep their allocations, and the
    // next window would pay for the start again. SDL_Quit at exit ends it.
}

void SdlRenderer::forget(TextureEntry* entry) {
    SDL_DestroyTexture(entry->sdlTexture);
    _entries.erase(entry);
    delete entry;
}

SDL_Texture* SdlRenderer::textureFor(Texture2D* texture) {
    auto* entry = static_cast<TextureEntry*>(texture->getBackendHandle(this));
    if (entry && entry->version == texture->getSurfaceVersion()) return entry->sdlTexture;
    if (entry) {
        // The picture changed (a font page took new glyphs): refresh the copy in place, so quads already
        // gathered with it stay valid.
        SDL_Surface* surface = texture->getSurface();
        if (surface && SDL_UpdateTexture(entry->sdlTexture, nullptr, surface->pixels, surface->pitch) == 0) {
            entry->version = texture->getSurfaceVersion();
            return entry->sdlTexture;
        }
        flush();
    }
    // Same layout as the engine's surfaces, so a changed picture can be copied straight in.
    SDL_Surface* surface = texture->getSurface();
    if (!surface) return nullptr;
    SDL_Texture* made = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                          surface->w, surface->h);
    if (made && SDL_UpdateTexture(made, nullptr, surface->pixels, surface->pitch) != 0) {
        SDL_DestroyTexture(made);
        made = nullptr;
    }
    if (!made) {
        log("SdlRenderer: cannot upload %s (%s)", texture->getPath().c_str(), SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(made, texture->isAntiAlias() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    entry = new TextureEntry{this, texture, made, texture->getSurfaceVersion()};
    _entries.insert(entry);
    texture->setBackendHandle(this, entry, [](void* handle) {
        auto* dying = static_cast<TextureEntry*>(handle);
        dying->owner->forget(dying);
    });
    texture->dropSurfaceAfterUpload();
    return made;
}

void SdlRenderer::beginFrame(const Color4B& clearColor) {
    flush();
    _geometryCalls = 0;
    Renderer::beginFrame(clearColor);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    SDL_RenderClear(_renderer);
}

void SdlRenderer::endFrame() {
    flush();
    if (!_window) {
        // SDL queues draws until something reads or presents; run them so the queue does not grow.
        SDL_RenderFlush(_renderer);
        return;
    }
    if (_frameTarget) {
        SDL_SetRenderTarget(_renderer, nullptr);
        SDL_RenderSetClipRect(_renderer, nullptr);
        SDL_RenderCopy(_renderer, _frameTarget, nullptr, nullptr);
        SDL_RenderPresent(_renderer);
        SDL_SetRenderTarget(_renderer, _frameTarget);
        applyScissor();
    } else {
        SDL_RenderPresent(_renderer);
    }
}

void SdlRenderer::drawQuad(const QuadCommand& quad) {
    SDL_Texture* sdlTexture = nullptr;
    if (quad.texture) {
        sdlTexture = textureFor(quad.texture);
        if (!sdlTexture) return;
    }
    if (!_vertices.empty() &&
        (quad.texture != _batchTexture || sdlTexture != _batchSdlTexture || quad.blend != _batchBlend))
        flush();
    _batchTexture = quad.texture;
    _batchSdlTexture = sdlTexture;
    _batchBlend = quad.blend;

    const SDL_Color color{quad.color.r, quad.color.g, quad.color.b, quad.color.a};
    const bool fan = _softwareGeometry && needsTriangleFan(quad);
    const int across = _softwareGeometry && quad.texture ? softwareTiles(quad, QuadCommand::kBottomRight) : 1;
    const int up = _softwareGeometry && quad.texture ? softwareTiles(quad, QuadCommand::kTopLeft) : 1;
    if (across == 1 && up == 1) {
        appendQuad(quad.vertices, color, fan);
        return;
    }
    for (int row = 0; row < up; ++row) {
        for (int column = 0; column < across; ++column) {
            const float s0 = static_cast<float>(column) / across,
                        s1 = static_cast<float>(column + 1) / across;
            const float t0 = static_cast<float>(row) / up, t1 = static_cast<float>(row + 1) / up;
            const QuadVertex tile[4] = {pointOf(quad, s0, t0), pointOf(quad, s1, t0), pointOf(quad, s1, t1),
                                        pointOf(quad, s0, t1)};
            appendQuad(tile, color, fan);
        }
    }
}

void SdlRenderer::appendQuad(const QuadVertex (&corners)[4], const SDL_Color& color, bool fan) {
    const int base = static_cast<int>(_vertices.size());
    const float height = static_cast<float>(_height);
    for (const QuadVertex& v : corners) {
        _vertices.push_back(SDL_Vertex{SDL_FPoint{v.position.x, height - v.position.y}, color,
                                       SDL_FPoint{clampUnit(v.texCoord.x), clampUnit(v.texCoord.y)}});
    }
    if (fan) {
        Vec2 centre, uv;
        for (const QuadVertex& v : corners) centre += v.position * 0.25f, uv += v.texCoord * 0.25f;
        _vertices.push_back(SDL_Vertex{SDL_FPoint{centre.x, height - centre.y}, color,
                                       SDL_FPoint{clampUnit(uv.x), clampUnit(uv.y)}});
        for (int corner : kFanTriangles) _indices.push_back(base + corner);
        return;
    }
    for (int corner : kQuadTriangles) _indices.push_back(base + corner);
}

// SDL refuses a whole batch when one texture coordinate leaves 0..1, which a frame rectangle reaching
// past its sheet (or rounding) can do; the edge texel is what such a vertex means anyway.
float SdlRenderer::clampUnit(float value) {
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

int SdlRenderer::batchQuads() const {
    return static_cast<int>(_indices.size() / 6);
}

void SdlRenderer::flush() {
    if (_vertices.empty()) return;
    SDL_BlendMode blend = sdlBlend(_batchBlend);
    if (_batchSdlTexture) SDL_SetTextureBlendMode(_batchSdlTexture, blend);
    SDL_SetRenderDrawBlendMode(_renderer, blend);
    if (SDL_RenderGeometry(_renderer, _batchSdlTexture, _vertices.data(), static_cast<int>(_vertices.size()),
                           _indices.data(), static_cast<int>(_indices.size())) != 0) {
        ++_refusedBatches;
        if (_refusedBatches == 1)
            log("SdlRenderer: a batch of %d quads was refused: %s", batchQuads(), SDL_GetError());
    }
    ++_geometryCalls;
    _vertices.clear();
    _indices.clear();
    _batchTexture = nullptr;
    _batchSdlTexture = nullptr;
}

void SdlRenderer::addCustomCommand(const Node* node, const std::function<void()>& func) {
    flush();
    Renderer::addCustomCommand(node, func);
}

void SdlRenderer::onScissorChanged() {
    flush();
    applyScissor();
}

void SdlRenderer::applyScissor() {
    if (!_renderer) return;
    if (!isScissorEnabled()) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        return;
    }
    // World rectangles are y up from the bottom; the clip rectangle counts pixels down from the top.
    const Rect& r = getScissorRect();
    int left = static_cast<int>(std::floor(r.getMinX()));
    int right = static_cast<int>(std::ceil(r.getMaxX()));
    int top = static_cast<int>(std::floor(_height - r.getMaxY()));
    int bottom = static_cast<int>(std::ceil(_height - r.getMinY()));
    SDL_Rect clip{left, top, std::max(0, right - left), std::max(0, bottom - top)};
    if (clip.w == 0 || clip.h == 0) {
        // An empty clip rectangle means "no clipping" to SDL; clip to a pixel outside the frame instead.
        clip = SDL_Rect{-2, -2, 1, 1};
    }
    SDL_RenderSetClipRect(_renderer, &clip);
}

SDL_Surface* SdlRenderer::readPixels() {
    flush();
    SDL_RenderFlush(_renderer);
    if (_surface) return SDL_ConvertSurfaceFormat(_surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormat(0, _width, _height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!copy) return nullptr;
    SDL_Rect* whole = nullptr;
    if (SDL_RenderReadPixels(_renderer, whole, SDL_PIXELFORMAT_RGBA32, copy->pixels, copy->pitch) != 0) {
        SDL_FreeSurface(copy);
        return nullptr;
    }
    return copy;
}

bool SdlRenderer::saveScreenshot(const std::string& path) {
    SDL_Surface* frame = readPixels();
    if (!frame) {
        log("SdlRenderer: no pixels for screenshot %s", path.c_str());
        return false;
    }
    bool saved = IMG_SavePNG(frame, path.c_str()) == 0;
    if (!saved) log("SdlRenderer: cannot write screenshot %s (%s)", path.c_str(), IMG_GetError());
    SDL_FreeSurface(frame);
    return saved;
}

}  // namespace engine
