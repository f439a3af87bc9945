#include "engine/render/Texture2D.h"

#include <SDL.h>
#include <SDL_image.h>

#include <new>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

SDL_Surface* decodeFile(const std::string& fullPath) {
    std::vector<unsigned char> bytes = FileUtils::getInstance()->getDataFromFile(fullPath);
    if (bytes.empty()) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    return rw ? IMG_Load_RW(rw, 1) : nullptr;
}

SDL_Surface* asRgba(SDL_Surface* surface) {
    if (!surface || surface->format->format == SDL_PIXELFORMAT_RGBA32) return surface;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    return converted;
}

}  // namespace

Texture2D* Texture2D::createWithSurface(SDL_Surface* surface, const std::string& key) {
    surface = asRgba(surface);
    if (!surface) return nullptr;
    if (surface->w <= 0 || surface->h <= 0) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    texture->_surface = surface;
    texture->_pixelsWide = surface->w;
    texture->_pixelsHigh = surface->h;
    texture->_key = key;
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createWithFile(const std::string& fullPath) {
    Texture2D* texture = createWithSurface(decodeFile(fullPath), fullPath);
    if (texture) texture->_fromFile = true;
    return texture;
}

SDL_Surface* Texture2D::getSurface() {
    if (_surface || !_fromFile) return _surface;
    SDL_Surface* again = asRgba(decodeFile(_key));
    if (again && (again->w != _pixelsWide || again->h != _pixelsHigh)) {
        SDL_FreeSurface(again);
        again = nullptr;
    }
    if (!again) {
        log("Texture2D: cannot read %s again", _key.c_str());
        _fromFile = false;  // once is enough: it stays without pixels
    }
    _surface = again;
    return _surface;
}

void Texture2D::dropSurfaceAfterUpload() {
    if (!_fromFile || !_surface) return;
    SDL_FreeSurface(_surface);
    _surface = nullptr;
}

Texture2D::~Texture2D() {
    releaseBackendHandle();
    if (_surface) SDL_FreeSurface(_surface);
}

void Texture2D::setBackendHandle(const void* owner, void* handle, HandleDeleter deleter) {
    releaseBackendHandle();
    _handleOwner = owner;
    _handle = handle;
    _handleDeleter = std::move(deleter);
}

void Texture2D::releaseBackendHandle() {
    if (_handle && _handleDeleter) _handleDeleter(_handle);
    _handle = nullptr;
    _handleOwner = nullptr;
    _handleDeleter = nullptr;
}

}  // namespace engine
