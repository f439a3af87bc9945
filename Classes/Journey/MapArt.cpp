/*
 * Loads and drops sprite sheets by name through the shared engine caches.
 */
#include "Classes/Journey/MapArt.h"

#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace engine;

namespace MapArt {

void loadSheets(std::initializer_list<const char*> plists) {
    for (const char* plist : plists) SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
}

// Frames go before textures, so no cached frame is left pointing at a texture the cache has
// already dropped.
void unloadSheets(std::initializer_list<const char*> plists, std::initializer_list<const char*> textures) {
    for (const char* plist : plists) SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
    for (const char* texture : textures) TextureCache::getInstance()->removeTextureForKey(texture);
}

}  // namespace MapArt
