/*
 * Holds one texture per full path, or per given name for pictures made in memory, so that asking
 * twice for a file gives the same object. Lookup and removal by key try the name as it stands,
 * then the path keyFor resolves. The cache's own hold counts as one reference, and the tests for
 * unused textures build on that.
 */
#include "engine/render/TextureCache.h"

#include <SDL.h>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {
TextureCache* s_instance = nullptr;
}

TextureCache* TextureCache::getInstance() {
    if (!s_instance) s_instance = new TextureCache();
    return s_instance;
}

void TextureCache::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

// When "ui/a.pvr.ccz" is not found, its last 8 characters are cut and "ui/a.png" is looked up. If
// that fails too, the path comes back unchanged.
std::string TextureCache::keyFor(const std::string& path) const {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    // A sheet naming a ".pvr.ccz" atlas was read from the ".png" of the same stem; the same name finds it.
    const std::string pvr = ".pvr.ccz";
    if (full.empty() && path.size() > pvr.size() &&
        path.compare(path.size() - pvr.size(), pvr.size(), pvr) == 0)
        full =
            FileUtils::getInstance()->fullPathForFilename(path.substr(0, path.size() - pvr.size()) + ".png");
    return full.empty() ? path : full;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) {
        logLine("TextureCache: empty image name");
        return nullptr;
    }
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) {
        log("TextureCache: image not found: %s", path.c_str());
        return nullptr;
    }
    // Checked by full path, so different names that lead to one file share a texture.
    if (Texture2D* cached = _textures.at(full)) return cached;

    std::string why;
    Texture2D* texture = Texture2D::createWithFile(full, &why);
    if (!texture) {
        log("TextureCache: cannot decode image: %s (%s)", path.c_str(), why.c_str());
        return nullptr;
    }
    _textures.insert(full, texture);
    return texture;
}

Texture2D* TextureCache::addImage(SDL_Surface* surface, const std::string& key) {
    Texture2D* texture = Texture2D::createWithSurface(surface, key);
    if (!texture) {
        log("TextureCache: unusable picture for %s", key.c_str());
        return nullptr;
    }
    _textures.insert(key, texture);
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    if (Texture2D* exact = _textures.at(key)) return exact;
    return _textures.at(keyFor(key));
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    // Runs on after a match, as one texture may sit under several keys. The pointer is only
    // compared, since an erase may have dropped the last hold on it.
    for (const std::string& key : _textures.keys()) {
        if (_textures.at(key) == texture) _textures.erase(key);
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    if (_textures.contains(key)) {
        _textures.erase(key);
        return;
    }
    _textures.erase(keyFor(key));
}

void TextureCache::removeAllTextures() {
    _textures.clear();
}

void TextureCache::releaseUnusedPixels(const std::unordered_map<const Texture2D*, int>& idleHolds) {
    for (const auto& entry : _textures) {
        Texture2D* texture = entry.second;
        auto idle = idleHolds.find(texture);
        const int idleCount = idle == idleHolds.end() ? 0 : idle->second;
        // Held by the cache and two idle frames, the count is 3 = 1 + 2 and the pixels go; one
        // more holder makes 4 and they stay.
        if (texture->getReferenceCount() == 1u + static_cast<unsigned>(idleCount)) texture->releasePixels();
    }
}

void TextureCache::releasePixelsExcept(const std::unordered_set<const Texture2D*>& shown) {
    for (const auto& entry : _textures) {
        if (!shown.count(entry.second)) entry.second->releasePixels();
    }
}

void TextureCache::removeUnusedTextures() {
    for (const std::string& key : _textures.keys()) {
        // Idle holds are not taken off here: a texture that a cached frame still holds stays.
        if (_textures.at(key)->getReferenceCount() == 1) _textures.erase(key);
    }
}

}  // namespace engine
