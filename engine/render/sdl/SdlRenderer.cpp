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
    unsigned serial;  // new with every upload into sdlTexture
    bool opaque;      // every texel fully opaque: untinted-alpha quads of it can be copied, not blended
};

namespace {

// Two triangles on the diagonal from bottom-left to top-right: SDL's software renderer rasterises these.
constexpr int kQuadTriangles[6] = {QuadCommand::kBottomLeft, QuadCommand::kBottomRight,
                                   QuadCommand::kTopRight,   QuadCommand::kBottomLeft,
                                   QuadCommand::kTopRight,   QuadCommand::kTopLeft};
// Split on the other diagonal, from bottom-right to top-left, SDL's software renderer recognises an
// axis-aligned quad and blits it, about fifteen times faster than rasterising it.
constexpr int kBlitTriangles[6] = {QuadCommand::kBottomLeft, QuadCommand::kBottomRight,
                                   QuadCommand::kTopLeft,    QuadCommand::kBottomRight,
                                   QuadCommand::kTopRight,   QuadCommand::kTopLeft};

// SDL's software renderer draws an axis-aligned quad as a blit, and gets it wrong when the picture on it
// is turned a quarter (rotated sheet frames): such quads go out as four triangles around the centre.
bool needsTriangleFan(const QuadVertex (&vertices)[4]) {
    constexpr float kEps = 0.01f;
    auto flat = [](float d) { return std::fabs(d) < kEps; };
    const QuadVertex& bl = vertices[QuadCommand::kBottomLeft];
    const QuadVertex& br = vertices[QuadCommand::kBottomRight];
    const QuadVertex& tr = vertices[QuadCommand::kTopRight];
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
int softwareTiles(const QuadVertex (&vertices)[4], int corner) {
    const Vec2 edge = vertices[corner].position - vertices[QuadCommand::kBottomLeft].position;
    return std::max(1, static_cast<int>(std::ceil(edge.length() / kSoftwareTile)));
}

constexpr float kPixelEps = 0.01f;

// Upright on screen: the bottom edge runs right, the left edge up.
bool isUpright(const QuadVertex (&v)[4]) {
    const Vec2 across = v[QuadCommand::kBottomRight].position - v[QuadCommand::kBottomLeft].position;
    const Vec2 up = v[QuadCommand::kTopLeft].position - v[QuadCommand::kBottomLeft].position;
    return std::fabs(across.y) <= kPixelEps && std::fabs(up.x) <= kPixelEps && across.x > 0 && up.y > 0;
}

// The picture shown upright and unmirrored along those edges.
bool showsPictureUpright(const QuadVertex (&v)[4]) {
    const Vec2 uvAcross = v[QuadCommand::kBottomRight].texCoord - v[QuadCommand::kBottomLeft].texCoord;
    const Vec2 uvUp = v[QuadCommand::kTopLeft].texCoord - v[QuadCommand::kBottomLeft].texCoord;
    return std::fabs(uvAcross.y) <= 1e-6f && std::fabs(uvUp.x) <= 1e-6f && uvAcross.x > 0 && uvUp.y < 0;
}

// True for an upright quad showing its picture upright at one texel per pixel, as a flat colour always
// is. SDL's blit of such a quad gives the same pixels however it is clipped, so painting only the damage
// matches painting the whole frame; a stretched blit does not (its clipped part is scaled on its own), so
// stretched quads are drawn otherwise.
bool blitsExactly(const QuadVertex (&v)[4], const Texture2D* texture) {
    if (!isUpright(v)) return false;
    if (!texture) return true;
    const QuadVertex& bl = v[QuadCommand::kBottomLeft];
    const QuadVertex& br = v[QuadCommand::kBottomRight];
    const QuadVertex& tl = v[QuadCommand::kTopLeft];
    return showsPictureUpright(v) &&
           std::fabs((br.texCoord.x - bl.texCoord.x) * texture->getPixelsWide() -
                     (br.position.x - bl.position.x)) < kPixelEps &&
           std::fabs((bl.texCoord.y - tl.texCoord.y) * texture->getPixelsHigh() -
                     (tl.position.y - bl.position.y)) < kPixelEps;
}

// An upright quad showing a whole-texel part of its picture upright (stretched or not): that part in
// texels and where it lands in frame pixels from the top-left, its corners rounded to whole pixels.
bool uprightPlacement(const QuadVertex (&v)[4], const Texture2D& texture, int frameHeight, SDL_Rect& source,
                      SDL_Rect& where) {
    if (!isUpright(v) || !showsPictureUpright(v)) return false;
    const QuadVertex& bl = v[QuadCommand::kBottomLeft];
    const QuadVertex& br = v[QuadCommand::kBottomRight];
    const QuadVertex& tl = v[QuadCommand::kTopLeft];
    const float texels[4] = {bl.texCoord.x * texture.getPixelsWide(), tl.texCoord.y * texture.getPixelsHigh(),
                             br.texCoord.x * texture.getPixelsWide(),
                             bl.texCoord.y * texture.getPixelsHigh()};
    int whole[4];
    for (int i = 0; i < 4; ++i) {
        whole[i] = static_cast<int>(std::lround(texels[i]));
        if (std::fabs(texels[i] - whole[i]) > kPixelEps) return false;
    }
    source = SDL_Rect{whole[0], whole[1], whole[2] - whole[0], whole[3] - whole[1]};
    const int left = static_cast<int>(std::lround(bl.position.x)),
              right = static_cast<int>(std::lround(br.position.x));
    const int top = static_cast<int>(std::lround(frameHeight - tl.position.y));
    const int bottom = static_cast<int>(std::lround(frameHeight - bl.position.y));
    where = SDL_Rect{left, top, right - left, bottom - top};
    return source.x >= 0 && source.y >= 0 && source.w > 0 && source.h > 0 &&
           source.x + source.w <= texture.getPixelsWide() && source.y + source.h <= texture.getPixelsHigh() &&
           where.w > 0 && where.h > 0;
}

// Stretched copies kept at most this long without being painted, and this large in all.
constexpr unsigned kStretchedKeepFrames = 60;
constexpr size_t kStretchedBudgetBytes = 4u << 20;

// The point at (s, t) of the quad, 0..1 from its bottom-left corner across and up.
QuadVertex pointOf(const QuadVertex (&v)[4], float s, float t) {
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

// True when no texel of the picture lets anything through; SDL copies such pictures many times faster than
// it blends them, with the same result.
bool isOpaque(const SDL_Surface* surface) {
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) return false;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < surface->w; ++x) {
            if (row[x * 4 + 3] != 255) return false;
        }
    }
    return true;
}

bool isEmpty(const SDL_Rect& r) {
    return r.w <= 0 || r.h <= 0;
}

SDL_Rect intersection(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect r{0, 0, 0, 0};
    if (!SDL_IntersectRect(&a, &b, &r)) r = SDL_Rect{0, 0, 0, 0};
    return r;
}

SDL_Rect unionOf(const SDL_Rect& a, const SDL_Rect& b) {
    if (isEmpty(a)) return b;
    if (isEmpty(b)) return a;
    SDL_Rect r;
    SDL_UnionRect(&a, &b, &r);
    return r;
}

bool operator==(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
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
    // Software-drawn frames go to the screen through the video driver's own framebuffer: the GL texture SDL
    // would use instead loads a GL driver (on machines without a GPU, a software one on many threads) to
    // show pixels that are already drawn. A hint or variable the user set still wins.
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (driver && SDL_strcasecmp(driver, "software") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (_window) _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (_window && !_renderer) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
    }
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
    if (_frameTarget) {
        // The kept frame replaces what the window shows; it is not laid over it.
        SDL_SetTextureBlendMode(_frameTarget, SDL_BLENDMODE_NONE);
        SDL_SetRenderTarget(_renderer, _frameTarget);
    }
    SDL_AddEventWatch(&SdlRenderer::watchWindow, this);
    return true;
}

// A window shown again, exposed or resized may have lost what it showed: the next frame is painted whole.
int SdlRenderer::watchWindow(void* self, SDL_Event* event) {
    auto* renderer = static_cast<SdlRenderer*>(self);
    if (event->type == SDL_WINDOWEVENT && event->window.windowID == SDL_GetWindowID(renderer->_window)) {
        switch (event->window.event) {
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                renderer->_wholeNext = true;
                break;
            default:
                break;
        }
    }
    return 0;
}

SdlRenderer::~SdlRenderer() {
    if (_window) SDL_DelEventWatch(&SdlRenderer::watchWindow, this);
    std::unordered_set<TextureEntry*> entries = _entries;
    for (TextureEntry* entry : entries) entry->texture->releaseBackendHandle();
    dropStretched(nullptr);
    if (_frameTarget) SDL_DestroyTexture(_frameTarget);
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
    if (_window) SDL_DestroyWindow(_window);
    // Video stays up for the process: taking it down unloads GL drivers that keep their allocations, and the
    // next window would pay for the start again. SDL_Quit at exit ends it.
}

void SdlRenderer::forget(TextureEntry* entry) {
    dropStretched(entry);
    SDL_DestroyTexture(entry->sdlTexture);
    _entries.erase(entry);
    // Quads of this frame that showed it are gone with it; the last frame's are only compared by serial.
    std::erase_if(_frame, [entry](const Gathered& quad) { return quad.entry == entry; });
    _painted = std::min(_painted, _frame.size());
    delete entry;
}

SdlRenderer::TextureEntry* SdlRenderer::textureFor(Texture2D* texture) {
    auto* entry = static_cast<TextureEntry*>(texture->getBackendHandle(this));
    if (entry && entry->version == texture->getSurfaceVersion()) return entry;
    if (entry) {
        // The picture changed (a font page took new glyphs): refresh the copy in place, so quads already
        // gathered with it stay valid.
        SDL_Surface* surface = texture->getSurface();
        if (surface && SDL_UpdateTexture(entry->sdlTexture, nullptr, surface->pixels, surface->pitch) == 0) {
            entry->version = texture->getSurfaceVersion();
            entry->serial = _nextSerial++;
            entry->opaque = isOpaque(surface);
            return entry;
        }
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
    if (entry) {
        // The copy could not be refreshed: quads gathered with the old one move to the new one.
        SDL_DestroyTexture(entry->sdlTexture);
        entry->sdlTexture = made;
        entry->version = texture->getSurfaceVersion();
        entry->serial = _nextSerial++;
        entry->opaque = isOpaque(surface);
    } else {
        entry = new TextureEntry{this,          texture,          made, texture->getSurfaceVersion(),
                                 _nextSerial++, isOpaque(surface)};
        _entries.insert(entry);
        texture->setBackendHandle(this, entry, [](void* handle) {
            auto* dying = static_cast<TextureEntry*>(handle);
            dying->owner->forget(dying);
        });
    }
    texture->dropSurfaceAfterUpload();
    return entry;
}

void SdlRenderer::beginFrame(const Color4B& clearColor) {
    if (_inFrame) endFrame();
    _previous.swap(_frame);
    _frame.clear();
    _painted = 0;
    _paintingAsGathered = false;
    _geometryCalls = 0;
    _clearColor = clearColor;
    _inFrame = true;
    Renderer::beginFrame(clearColor);
}

bool SdlRenderer::Gathered::sameAs(const Gathered& other) const {
    if (serial != other.serial || color != other.color || blend != other.blend || clipped != other.clipped)
        return false;
    if (clipped && !(clip == other.clip)) return false;
    for (int i = 0; i < 4; ++i) {
        if (!(vertices[i].position == other.vertices[i].position) ||
            !(vertices[i].texCoord == other.vertices[i].texCoord))
            return false;
    }
    return true;
}

SDL_Rect SdlRenderer::findDamage() {
    const SDL_Rect whole{0, 0, _width, _height};
    // Without a kept frame target a window's back buffer is not ours to keep.
    const bool kept = !_window || _frameTarget;
    if (!_damageRedraw || !kept || _wholeNext.exchange(false) || _clearColor != _lastClearColor) return whole;
    // Quads in the same place on both lists are matched from the front and from the back; what lies
    // between was added, removed or changed.
    const size_t common = std::min(_frame.size(), _previous.size());
    size_t front = 0;
    while (front < common && _frame[front].sameAs(_previous[front])) ++front;
    size_t back = 0;
    while (back < common - front &&
           _frame[_frame.size() - 1 - back].sameAs(_previous[_previous.size() - 1 - back]))
        ++back;
    const size_t newEnd = _frame.size() - back, oldEnd = _previous.size() - back;
    SDL_Rect damage{0, 0, 0, 0};
    if (newEnd - front == oldEnd - front) {
        // As many on both sides: only those that differ, pair by pair.
        for (size_t i = front; i < newEnd; ++i) {
            if (_frame[i].sameAs(_previous[i])) continue;
            damage = unionOf(damage, unionOf(_frame[i].bounds, _previous[i].bounds));
        }
    } else {
        for (size_t i = front; i < newEnd; ++i) damage = unionOf(damage, _frame[i].bounds);
        for (size_t i = front; i < oldEnd; ++i) damage = unionOf(damage, _previous[i].bounds);
    }
    return intersection(damage, whole);
}

void SdlRenderer::endFrame() {
    if (!_inFrame) return;
    _inFrame = false;
    // A picture refreshed after some of its quads were gathered shows its new pixels in all of them.
    for (Gathered& quad : _frame) {
        if (quad.entry) quad.serial = quad.entry->serial;
    }
    if (_paintingAsGathered) {
        paint(_painted, SDL_Rect{0, 0, _width, _height});
        _damage = SDL_Rect{0, 0, _width, _height};
        // What was drawn directly is not on the list: the next frame cannot be matched against this one.
        _wholeNext = true;
    } else {
        _damage = findDamage();
        if (!isEmpty(_damage)) {
            clearArea(_damage);
            paint(0, _damage);
        }
    }
    _lastClearColor = _clearColor;
    _painted = _frame.size();
    applyClip(nullptr);
    if (!isEmpty(_damage)) {
        trimStretched();
        present();
    }
}

void SdlRenderer::present() {
    if (!_window) {
        // SDL queues draws until something reads or presents; run them so the queue does not grow.
        SDL_RenderFlush(_renderer);
        return;
    }
    if (!_frameTarget) {
        SDL_RenderPresent(_renderer);
        return;
    }
    SDL_SetRenderTarget(_renderer, nullptr);
    SDL_RenderSetClipRect(_renderer, nullptr);
    // SDL's software renderer keeps the window's pixels between presents, so only the damage needs
    // copying there when window pixels are frame pixels; other renderers get the whole frame.
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(_renderer, &outputWidth, &outputHeight);
    const bool partial = _softwareGeometry && outputWidth == _width && outputHeight == _height;
    if (partial) {
        SDL_RenderCopy(_renderer, _frameTarget, &_damage, &_damage);
    } else {
        SDL_RenderCopy(_renderer, _frameTarget, nullptr, nullptr);
    }
    SDL_RenderPresent(_renderer);
    SDL_SetRenderTarget(_renderer, _frameTarget);
}

void SdlRenderer::clearArea(const SDL_Rect& area) {
    applyClip(nullptr);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, _clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    if (area.w == _width && area.h == _height) {
        SDL_RenderClear(_renderer);
    } else {
        SDL_RenderFillRect(_renderer, &area);
    }
}

SDL_Rect SdlRenderer::boundsOf(const QuadCommand& quad) const {
    float minX = quad.vertices[0].position.x, maxX = minX;
    float minY = quad.vertices[0].position.y, maxY = minY;
    for (const QuadVertex& v : quad.vertices) {
        minX = std::min(minX, v.position.x), maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y), maxY = std::max(maxY, v.position.y);
    }
    // One pixel around it for the rasteriser's rounding; y turns to count from the top.
    const SDL_Rect whole{0, 0, _width, _height};
    if (!(minX <= maxX && minY <= maxY)) return whole;  // not a number: anywhere
    const float left = std::max(-1.0f, std::floor(minX) - 1),
                right = std::min(_width + 1.0f, std::ceil(maxX) + 1);
    const float top = std::max(-1.0f, std::floor(_height - maxY) - 1),
                bottom = std::min(_height + 1.0f, std::ceil(_height - minY) + 1);
    if (right <= left || bottom <= top) return SDL_Rect{0, 0, 0, 0};
    SDL_Rect bounds{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                    static_cast<int>(bottom - top)};
    bounds = intersection(bounds, whole);
    return _clipOn ? intersection(bounds, _clip) : bounds;
}

void SdlRenderer::drawQuad(const QuadCommand& quad) {
    if (!_inFrame) return;
    TextureEntry* entry = nullptr;
    if (quad.texture) {
        entry = textureFor(quad.texture);
        if (!entry) return;
    }
    Gathered gathered{entry,         entry ? entry->serial : 0, {}, quad.color, quad.blend, _clipOn, _clip,
                      boundsOf(quad)};
    std::copy(std::begin(quad.vertices), std::end(quad.vertices), gathered.vertices);
    _frame.push_back(gathered);
}

void SdlRenderer::paint(size_t first, const SDL_Rect& area) {
    for (size_t i = first; i < _frame.size(); ++i) {
        const Gathered& quad = _frame[i];
        if (isEmpty(intersection(quad.bounds, area))) continue;
        const SDL_Rect clip = quad.clipped ? intersection(quad.clip, area) : area;
        SDL_Texture* sdlTexture = quad.entry ? quad.entry->sdlTexture : nullptr;
        const SDL_BlendMode blend = blendFor(quad);
        SDL_Rect where;
        if (SDL_Texture* picture = stretchedFor(quad, where)) {
            copyStretched(picture, where, clip, blend, quad.color);
            continue;
        }
        if (!_vertices.empty() &&
            (sdlTexture != _batchSdlTexture || blend != _batchBlend || !(clip == _batchClip)))
            sendBatch();
        _batchSdlTexture = sdlTexture;
        _batchBlend = blend;
        _batchClip = clip;
        paintQuad(quad, sdlTexture);
    }
    sendBatch();
}

SDL_BlendMode SdlRenderer::blendFor(const Gathered& quad) {
    if (quad.blend == QuadCommand::Blend::kAdditive) return SDL_BLENDMODE_ADD;
    const bool letsThrough = !quad.entry || !quad.entry->opaque || quad.color.a != 255;
    return letsThrough ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
}

void SdlRenderer::paintQuad(const Gathered& quad, SDL_Texture* sdlTexture) {
    const SDL_Color color{quad.color.r, quad.color.g, quad.color.b, quad.color.a};
    Split split = Split::kTriangles;
    if (_softwareGeometry && needsTriangleFan(quad.vertices)) {
        split = Split::kFan;
    } else if (_softwareGeometry && blitsExactly(quad.vertices, quad.entry ? quad.entry->texture : nullptr)) {
        split = Split::kBlit;
    }
    const bool tiled = _softwareGeometry && sdlTexture;
    const int across = tiled ? softwareTiles(quad.vertices, QuadCommand::kBottomRight) : 1;
    const int up = tiled ? softwareTiles(quad.vertices, QuadCommand::kTopLeft) : 1;
    if (across == 1 && up == 1) {
        appendQuad(quad.vertices, color, split);
        return;
    }
    for (int row = 0; row < up; ++row) {
        for (int column = 0; column < across; ++column) {
            const float s0 = static_cast<float>(column) / across,
                        s1 = static_cast<float>(column + 1) / across;
            const float t0 = static_cast<float>(row) / up, t1 = static_cast<float>(row + 1) / up;
            const QuadVertex tile[4] = {pointOf(quad.vertices, s0, t0), pointOf(quad.vertices, s1, t0),
                                        pointOf(quad.vertices, s1, t1), pointOf(quad.vertices, s0, t1)};
            appendQuad(tile, color, split);
        }
    }
}

void SdlRenderer::appendQuad(const QuadVertex (&corners)[4], const SDL_Color& color, Split split) {
    const int base = static_cast<int>(_vertices.size());
    const float height = static_cast<float>(_height);
    for (const QuadVertex& v : corners) {
        _vertices.push_back(SDL_Vertex{SDL_FPoint{v.position.x, height - v.position.y}, color,
                                       SDL_FPoint{clampUnit(v.texCoord.x), clampUnit(v.texCoord.y)}});
    }
    if (split == Split::kFan) {
        Vec2 centre, uv;
        for (const QuadVertex& v : corners) centre += v.position * 0.25f, uv += v.texCoord * 0.25f;
        _vertices.push_back(SDL_Vertex{SDL_FPoint{centre.x, height - centre.y}, color,
                                       SDL_FPoint{clampUnit(uv.x), clampUnit(uv.y)}});
        for (int corner : kFanTriangles) _indices.push_back(base + corner);
        return;
    }
    for (int corner : split == Split::kBlit ? kBlitTriangles : kQuadTriangles)
        _indices.push_back(base + corner);
}

// SDL refuses a whole batch when one texture coordinate leaves 0..1, which a frame rectangle reaching
// past its sheet (or rounding) can do; the edge texel is what such a vertex means anyway.
float SdlRenderer::clampUnit(float value) {
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

SDL_Texture* SdlRenderer::stretchedFor(const Gathered& quad, SDL_Rect& where) {
    if (!_softwareGeometry || !quad.entry || needsTriangleFan(quad.vertices)) return nullptr;
    SDL_Rect source;
    if (!uprightPlacement(quad.vertices, *quad.entry->texture, _height, source, where)) return nullptr;
    if (where.w == source.w && where.h == source.h) return nullptr;  // blitted as it is
    const size_t bytes = static_cast<size_t>(where.w) * static_cast<size_t>(where.h) * 4;
    if (bytes > kStretchedBudgetBytes) return nullptr;
    for (Stretched& kept : _stretched) {
        if (kept.entry == quad.entry && kept.serial == quad.serial && kept.width == where.w &&
            kept.height == where.h && SDL_RectEquals(&kept.source, &source)) {
            kept.lastFrame = _paintedFrames;
            return kept.picture;
        }
    }
    sendBatch();  // drawing the copy switches the render target
    SDL_Texture* picture = makeStretched(quad.entry, source, where.w, where.h);
    if (!picture) return nullptr;
    _stretched.push_back(
        Stretched{quad.entry, quad.serial, source, where.w, where.h, picture, _paintedFrames});
    _stretchedBytes += bytes;
    return picture;
}

SDL_Texture* SdlRenderer::makeStretched(TextureEntry* entry, const SDL_Rect& source, int width, int height) {
    SDL_Texture* picture =
        SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!picture) return nullptr;
    SDL_Texture* target = SDL_GetRenderTarget(_renderer);
    SDL_SetTextureBlendMode(entry->sdlTexture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(entry->sdlTexture, 255, 255, 255);
    SDL_SetTextureAlphaMod(entry->sdlTexture, 255);
    bool drawn = SDL_SetRenderTarget(_renderer, picture) == 0 &&
                 SDL_RenderCopy(_renderer, entry->sdlTexture, &source, nullptr) == 0;
    if (SDL_SetRenderTarget(_renderer, target) != 0) drawn = false;
    if (!drawn) {
        SDL_DestroyTexture(picture);
        return nullptr;
    }
    return picture;
}

void SdlRenderer::copyStretched(SDL_Texture* picture, const SDL_Rect& where, const SDL_Rect& clip,
                                SDL_BlendMode blend, const Color4B& color) {
    sendBatch();
    applyClip(&clip);
    SDL_SetTextureBlendMode(picture, blend);
    SDL_SetTextureColorMod(picture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(picture, color.a);
    if (SDL_RenderCopy(_renderer, picture, nullptr, &where) != 0) {
        ++_refusedBatches;
        if (_refusedBatches == 1) log("SdlRenderer: a stretched copy was refused: %s", SDL_GetError());
    }
    ++_geometryCalls;
}

void SdlRenderer::dropStretched(const TextureEntry* entry) {
    std::erase_if(_stretched, [this, entry](const Stretched& kept) {
        if (entry && kept.entry != entry) return false;
        SDL_DestroyTexture(kept.picture);
        _stretchedBytes -= static_cast<size_t>(kept.width) * static_cast<size_t>(kept.height) * 4;
        return true;
    });
}

void SdlRenderer::trimStretched() {
    ++_paintedFrames;
    auto drop = [this](const Stretched& kept) {
        SDL_DestroyTexture(kept.picture);
        _stretchedBytes -= static_cast<size_t>(kept.width) * static_cast<size_t>(kept.height) * 4;
    };
    std::erase_if(_stretched, [this, &drop](const Stretched& kept) {
        if (_paintedFrames - kept.lastFrame <= kStretchedKeepFrames) return false;
        drop(kept);
        return true;
    });
    if (_stretchedBytes <= kStretchedBudgetBytes) return;
    // Over the budget: the copies painted longest ago go first.
    std::sort(_stretched.begin(), _stretched.end(),
              [](const Stretched& a, const Stretched& b) { return a.lastFrame > b.lastFrame; });
    while (_stretchedBytes > kStretchedBudgetBytes && !_stretched.empty()) {
        drop(_stretched.back());
        _stretched.pop_back();
    }
}

int SdlRenderer::batchQuads() const {
    return static_cast<int>(_indices.size() / 6);
}

void SdlRenderer::sendBatch() {
    if (_vertices.empty()) return;
    applyClip(&_batchClip);
    if (_batchSdlTexture) SDL_SetTextureBlendMode(_batchSdlTexture, _batchBlend);
    SDL_SetRenderDrawBlendMode(_renderer, _batchBlend);
    if (SDL_RenderGeometry(_renderer, _batchSdlTexture, _vertices.data(), static_cast<int>(_vertices.size()),
                           _indices.data(), static_cast<int>(_indices.size())) != 0) {
        ++_refusedBatches;
        if (_refusedBatches == 1)
            log("SdlRenderer: a batch of %d quads was refused: %s", batchQuads(), SDL_GetError());
    }
    ++_geometryCalls;
    _vertices.clear();
    _indices.clear();
    _batchSdlTexture = nullptr;
}

void SdlRenderer::flush() {
    if (!_inFrame) return;
    const SDL_Rect whole{0, 0, _width, _height};
    if (!_paintingAsGathered) {
        _paintingAsGathered = true;
        clearArea(whole);
    }
    paint(_painted, whole);
    _painted = _frame.size();
    // Whoever draws next directly expects the scissor of this point in the frame.
    applyClip(_clipOn ? &_clip : nullptr);
}

void SdlRenderer::addCustomCommand(const Node* node, const std::function<void()>& func) {
    Renderer::addCustomCommand(node, func);
}

void SdlRenderer::onScissorChanged() {
    updateClip();
}

void SdlRenderer::updateClip() {
    _clipOn = isScissorEnabled();
    if (!_clipOn) return;
    // World rectangles are y up from the bottom; the clip rectangle counts pixels down from the top.
    const Rect& r = getScissorRect();
    int left = static_cast<int>(std::floor(r.getMinX()));
    int right = static_cast<int>(std::ceil(r.getMaxX()));
    int top = static_cast<int>(std::floor(_height - r.getMaxY()));
    int bottom = static_cast<int>(std::ceil(_height - r.getMinY()));
    _clip = SDL_Rect{left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

void SdlRenderer::applyClip(const SDL_Rect* clip) {
    if (!_renderer) return;
    if (!clip) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        return;
    }
    // An empty clip rectangle means "no clipping" to SDL; clip to a pixel outside the frame instead.
    const SDL_Rect outside{-2, -2, 1, 1};
    SDL_RenderSetClipRect(_renderer, isEmpty(*clip) ? &outside : clip);
}

SDL_Surface* SdlRenderer::readPixels() {
    flush();
    SDL_RenderFlush(_renderer);
    SDL_Surface* copy = nullptr;
    if (_surface) {
        copy = SDL_ConvertSurfaceFormat(_surface, SDL_PIXELFORMAT_RGBA32, 0);
    } else {
        copy = SDL_CreateRGBSurfaceWithFormat(0, _width, _height, 32, SDL_PIXELFORMAT_RGBA32);
        if (copy &&
            SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, copy->pixels, copy->pitch)) {
            SDL_FreeSurface(copy);
            copy = nullptr;
        }
    }
    if (copy) makeOpaque(copy);
    return copy;
}

// A frame is what a screen shows, which has no see-through pixels; blending leaves the frame's own alpha
// a little short of full in places (SDL's blits round it), which a screenshot must not keep.
void SdlRenderer::makeOpaque(SDL_Surface* frame) {
    if (SDL_MUSTLOCK(frame) && SDL_LockSurface(frame) != 0) return;
    for (int y = 0; y < frame->h; ++y) {
        auto* row = static_cast<Uint8*>(frame->pixels) + static_cast<ptrdiff_t>(y) * frame->pitch;
        for (int x = 0; x < frame->w; ++x) row[4 * x + 3] = 255;  // RGBA32: alpha is the fourth byte
    }
    if (SDL_MUSTLOCK(frame)) SDL_UnlockSurface(frame);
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
