#pragma once

#include <functional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

struct SDL_Surface;

namespace engine {

// A decoded picture. The surface (always RGBA32) stays here for every backend; a backend may hang its own
// object (the SDL renderer's SDL_Texture) in the handle slot, tagged with the backend that made it.
class Texture2D : public Ref {
public:
    using HandleDeleter = std::function<void(void* handle)>;

    // Takes the surface over (converted to RGBA32 when needed); null when the surface is null or unusable.
    static Texture2D* createWithSurface(SDL_Surface* surface, const std::string& key = "");
    ~Texture2D() override;

    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    // One point is one pixel in this engine.
    Size getContentSize() const {
        return Size(static_cast<float>(_pixelsWide), static_cast<float>(_pixelsHigh));
    }
    Size getContentSizeInPixels() const { return getContentSize(); }
    bool hasPremultipliedAlpha() const { return false; }
    // The full path it was loaded from (the texture cache key), or the name given for a surface in memory.
    const std::string& getPath() const { return _key; }
    SDL_Surface* getSurface() const { return _surface; }

    // Marks the surface as changed (font atlases grow); backends rebuild their copy when the version moves.
    void markSurfaceChanged() { ++_surfaceVersion; }
    unsigned getSurfaceVersion() const { return _surfaceVersion; }

    // Nearest-pixel or linear sampling, as backends honour it.
    void setAliasTexParameters() { _antiAlias = false; }
    void setAntiAliasTexParameters() { _antiAlias = true; }
    bool isAntiAlias() const { return _antiAlias; }

    void* getBackendHandle(const void* owner) const { return owner == _handleOwner ? _handle : nullptr; }
    // Replaces the slot, deleting what was there first.
    void setBackendHandle(const void* owner, void* handle, HandleDeleter deleter);
    void releaseBackendHandle();
    const void* getBackendHandleOwner() const { return _handleOwner; }

private:
    Texture2D() = default;

    SDL_Surface* _surface = nullptr;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    std::string _key;
    unsigned _surfaceVersion = 0;
    bool _antiAlias = true;
    const void* _handleOwner = nullptr;
    void* _handle = nullptr;
    HandleDeleter _handleDeleter;
};

}  // namespace engine
