#include "engine/render/Texture2D.h"

#include <SDL.h>

#include <new>

namespace engine {

Texture2D* Texture2D::createWithSurface(SDL_Surface* surface, const std::string& key) {
    if (!surface) return nullptr;
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        if (!converted) return nullptr;
        surface = converted;
    }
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
