#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Map.h"

namespace engine {

class SpriteFrame;
class Texture2D;

// One value of an XML property list, as sprite sheets and particle files are written.
struct PlistValue {
    enum class Type { kNone, kString, kInteger, kReal, kBool, kDate, kData, kArray, kDict };
    Type type = Type::kNone;
    std::string text;  // string, date and data content; numbers keep their written form
    double number = 0;
    bool boolean = false;
    std::vector<PlistValue> array;
    std::map<std::string, PlistValue> dict;

    bool isNone() const { return type == Type::kNone; }
    // A missing key gives a value of type kNone.
    const PlistValue& operator[](const std::string& key) const;
    std::string asString() const;
    double asDouble(double fallback = 0) const;
    // Values that do not fit the type give the fallback.
    float asFloat(float fallback = 0) const;
    int asInt(int fallback = 0) const;
    bool asBool(bool fallback = false) const;
};

// Reads the top value of a property list file (found through FileUtils); kNone when missing or malformed.
PlistValue readPlistFile(const std::string& filename);
PlistValue parsePlist(const std::string& xml);
// "{{1,2},{3,4}}", "{5,6}": every number in order, for the sheet geometry strings.
Rect rectFromString(const std::string& text);
Vec2 pointFromString(const std::string& text);
Size sizeFromString(const std::string& text);

// Named frames from sprite sheets (TexturePacker property lists, formats 0 to 3).
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // The texture named in the sheet's metadata (next to the sheet; ".pvr.ccz" is read as the ".png" of the
    // same stem), or the sheet's own name with ".png". False, with a log line, when nothing was added.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    // The texture the sheet's frames are cut from; null when the sheet is not loaded.
    Texture2D* getTextureOfSheet(const std::string& plist) const;
    void addSpriteFrame(SpriteFrame* frame, const std::string& frameName);

    // Null for a name no sheet has.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    void removeSpriteFrames();
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromTexture(Texture2D* texture);
    void removeUnusedSpriteFrames();
    size_t getSpriteFrameCount() const { return _frames.size(); }
    // How many of each texture's holds are frames that only this cache holds: a texture held by nothing
    // but those and the texture cache is on no node.
    std::unordered_map<const Texture2D*, int> countIdleFrameHolds() const;

private:
    SpriteFrameCache() = default;
    bool addFramesFromDictionary(const PlistValue& root, Texture2D* texture, const std::string& sheetKey);
    std::string sheetKey(const std::string& plist) const;

    Map<std::string, SpriteFrame*> _frames;
    std::map<std::string, std::vector<std::string>> _framesBySheet;
};

}  // namespace engine
