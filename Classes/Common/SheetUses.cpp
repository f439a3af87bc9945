#include "Classes/Common/SheetUses.h"

#include <map>
#include <utility>

#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace engine;

namespace {

struct Uses {
    int count = 0;
    bool owned = false;  // loaded by its first use, so the last use unloads it
};

// Engine thread only, like the caches it counts for.
std::map<std::string, Uses>& uses() {
    static std::map<std::string, Uses> table;
    return table;
}

void unload(const std::string& plist) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    Texture2D* texture = frames->getTextureOfSheet(plist);
    frames->removeSpriteFramesFromFile(plist);
    // Sprites still on screen keep their frames, and the frames their texture, until they go.
    if (texture) TextureCache::getInstance()->removeTexture(texture);
}

}  // namespace

namespace SheetUses {

bool use(const std::string& plist) {
    Uses& entry = uses()[plist];
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // Checked at every use, not only the first: a cache emptied behind the counts is filled again.
    bool loaded = frames->isSpriteFramesWithFileLoaded(plist);
    if (!loaded && !frames->addSpriteFramesWithFile(plist)) {
        if (entry.count == 0) uses().erase(plist);
        return false;
    }
    if (!loaded)
        entry.owned = true;
    else if (entry.count == 0)
        entry.owned = false;
    ++entry.count;
    return true;
}

void unuse(const std::string& plist) {
    auto it = uses().find(plist);
    if (it == uses().end()) return;
    if (--it->second.count > 0) return;
    bool owned = it->second.owned;
    uses().erase(it);
    if (owned) unload(plist);
}

int useCount(const std::string& plist) {
    auto it = uses().find(plist);
    return it == uses().end() ? 0 : it->second.count;
}

}  // namespace SheetUses

SheetHold::SheetHold(std::vector<std::string> sheets) {
    for (std::string& sheet : sheets) {
        if (SheetUses::use(sheet))
            _held.push_back(std::move(sheet));
        else
            _allLoaded = false;
    }
}

SheetHold::~SheetHold() {
    release();
}

void SheetHold::release() {
    for (const std::string& sheet : _held) SheetUses::unuse(sheet);
    _held.clear();
}
