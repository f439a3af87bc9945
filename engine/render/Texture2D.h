#pragma once

#include <functional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

struct SDL_Surface;

namespace engine {

// A picture. The surface is always RGBA32; a backend may hang its own object (the SDL renderer's
// SDL_Texture) in the handle slot, tagged with the backend that made it. A picture from a file knows its
// size from the file's header and is decoded when first drawn; it lets its surface go once a backend holds
// its copy, and reads the file again if another backend asks. A picture made in memory (a font page that
// grows) keeps its surface.
class Texture2D : public Ref {
public:
    using HandleDeleter = std::function<void(void* handle)>;

    // Takes the surface over (converted to RGBA32 when needed); null when the surface is null or unusable.
    static Texture2D* createWithSurface(SDL_Surface* surface, const std::string& key = "");
    // The PNG or JPEG at the full path (through FileUtils), sized by its header and decoded on first use;
    // null, with the reason, when it is missing, neither format, or larger than PictureFile allows.
    static Texture2D* createWithFile(const std::string& fullPath, std::string* why = nullptr);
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
    // The pixels; decoded from the file when it has none (null when that fails: one log line, and the
    // picture stays blank from then on).
    SDL_Surface* getSurface();
    bool hasSurface() const { return _surface != nullptr; }
    // A backend calls this once it holds its own copy of the pixels.
    void dropSurfaceAfterUpload();
    // A picture from a file nobody shows lets go of its pixels and every backend's copy; drawn again, it
    // is read again. Pictures made in memory keep theirs.
    void releasePixels();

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
    bool _fromFile = false;
    bool _unreadable = false;  // its file could not be read or decoded: it stays blank
    const void* _handleOwner = nullptr;
    void* _handle = nullptr;
    HandleDeleter _handleDeleter;
};

}  // namespace engine
