#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/Map.h"

struct SDL_Surface;

namespace engine {

class Texture2D;

// Decoded pictures by the full path they were found under. One cache for the process:
// TextureCache::getInstance() (the director hands out the same one).
class TextureCache {
public:
    static TextureCache* getInstance();
    static void destroyInstance();

    // Finds the PNG or JPEG through FileUtils and reads its size (the pixels come when it is first drawn);
    // null and one log line when it cannot.
    Texture2D* addImage(const std::string& path);
    // Keeps a picture made in memory under the key; the surface is taken over.
    Texture2D* addImage(SDL_Surface* surface, const std::string& key);

    // The key may be the name given to addImage or the full path.
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // Drops the textures nothing else holds.
    void removeUnusedTextures();
    // Keeps them, but lets the pixels of those from files go, with every backend's copy (at a scene
    // change: the pictures of the scene gone cost nothing until shown again). Holds that do not show a
    // texture (frames only a frame cache keeps) are given per texture and do not count as uses.
    void releaseUnusedPixels(const std::unordered_map<const Texture2D*, int>& idleHolds = {});
    // The same for every picture from a file but the given ones, held or not (the scene going out of a
    // transition is no longer drawn; the one coming in shows these).
    void releasePixelsExcept(const std::unordered_set<const Texture2D*>& shown);
    size_t getTextureCount() const { return _textures.size(); }

private:
    TextureCache() = default;
    std::string keyFor(const std::string& path) const;

    Map<std::string, Texture2D*> _textures;
};

}  // namespace engine
