/*
 * Manages a texture's pixels in memory and the handle a backend attaches to it. A texture made
 * from a surface owns that surface for life, while one made from a file takes only its size from
 * the header and decodes on the first getSurface. File pixels can be dropped after upload and are
 * read again from the path in _key when next asked for.
 */
#include "engine/render/Texture2D.h"

#include <SDL.h>

#include <new>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/PictureFile.h"

namespace engine {

namespace {

// Takes over the surface: it returns either the same one or a converted copy with the original
// freed. A failed conversion gives null, with the original freed too.
SDL_Surface* asRgba(SDL_Surface* surface) {
    if (!surface || surface->format->format == SDL_PIXELFORMAT_RGBA32) return surface;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    return converted;
}

}  // namespace

// Owns the surface from the call on, also when it returns null, so the caller must not free it.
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

Texture2D* Texture2D::createWithFile(const std::string& fullPath, std::string* why) {
    std::vector<unsigned char> bytes = FileUtils::getInstance()->getDataFromFile(fullPath);
    PictureFile::Header header = PictureFile::readHeader(bytes);
    if (!header.usable()) {
        if (why) *why = header.refusal;
        return nullptr;
    }
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) return nullptr;
    texture->_pixelsWide = header.width;
    texture->_pixelsHigh = header.height;
    texture->_key = fullPath;
    texture->_fromFile = true;
    texture->autorelease();
    return texture;
}

SDL_Surface* Texture2D::getSurface() {
    // Returns at once when the pixels are present, cannot be reloaded, or failed before, so a bad
    // file is not read and logged on every call.
    if (_surface || !_fromFile || _unreadable) return _surface;
    std::vector<unsigned char> bytes = FileUtils::getInstance()->getDataFromFile(_key);
    if (bytes.empty()) {
        log("Texture2D: cannot read %s", _key.c_str());
        _unreadable = true;  // once is enough: it stays blank
        return nullptr;
    }
    PictureFile::Header header = PictureFile::readHeader(bytes);
    // The size given out at creation must stay true, so a file replaced by one of other dimensions
    // is refused; decode passes this reason on to the log.
    if (header.usable() && (header.width != _pixelsWide || header.height != _pixelsHigh))
        header.refusal = "its size changed since it was loaded";
    std::string why;
    _surface = PictureFile::decode(bytes, header, &why);
    if (!_surface) {
        log("Texture2D: cannot decode %s (%s)", _key.c_str(), why.c_str());
        _unreadable = true;
    }
    return _surface;
}

void Texture2D::dropSurfaceAfterUpload() {
    // A surface that did not come from a file is kept, since nothing could bring it back.
    if (!_fromFile || !_surface) return;
    SDL_FreeSurface(_surface);
    _surface = nullptr;
}

void Texture2D::releasePixels() {
    if (!_fromFile) return;
    dropSurfaceAfterUpload();
    releaseBackendHandle();
}

Texture2D::~Texture2D() {
    releaseBackendHandle();
    if (_surface) SDL_FreeSurface(_surface);
}

void Texture2D::setBackendHandle(const void* owner, void* handle, HandleDeleter deleter) {
    // The old handle goes first, through the deleter it was set with, before the fields are
    // overwritten.
    releaseBackendHandle();
    _handleOwner = owner;
    _handle = handle;
    _handleDeleter = std::move(deleter);
}

void Texture2D::releaseBackendHandle() {
    // Clearing the fields afterwards makes a second call harmless, as when the destructor follows
    // releasePixels.
    if (_handle && _handleDeleter) _handleDeleter(_handle);
    _handle = nullptr;
    _handleOwner = nullptr;
    _handleDeleter = nullptr;
}

}  // namespace engine
