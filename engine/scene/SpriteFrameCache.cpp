/*
 * Turns XML property lists into PlistValue trees and builds from them the named sprite frames that
 * the game looks up. A sheet passes from sheetKey through readPlistFile to
 * addFramesFromDictionary, which picks a frame builder by the sheet's format number and stores the
 * results. Two tables work together: _frames finds a frame by name, and _framesBySheet remembers
 * which names came from which sheet, so a sheet can be recognised as loaded and removed as a
 * whole. Reading is lenient: a missing or mistyped value becomes a kNone value or a fallback, so
 * the frame builders need few checks of their own.
 */
#include "engine/scene/SpriteFrameCache.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

// ---- property lists ----

namespace {

// Bounds the recursion between readElement and readDict, so a deeply nested file cannot exhaust
// the stack. The top value is depth 0; an element at depth 65 comes back as kNone and its children
// are not visited.
constexpr int kMaxPlistDepth = 64;

// One shared empty value, so a failed lookup can still return a reference that stays valid after
// the call.
const PlistValue& noValue() {
    static const PlistValue none;
    return none;
}

PlistValue readElement(const tinyxml2::XMLElement* element, int depth);

// Pairs each "key" element with the element right after it. Elements met where a key is expected
// are skipped, and a repeated key keeps its last value.
PlistValue readDict(const tinyxml2::XMLElement* element, int depth) {
    PlistValue value;
    value.type = PlistValue::Type::kDict;
    for (auto* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (std::strcmp(child->Name(), "key") != 0) continue;
        const char* key = child->GetText();
        auto* content = child->NextSiblingElement();
        // A key at the very end has no value to pair with and is dropped.
        if (!content) break;
        value.dict[key ? key : ""] = readElement(content, depth + 1);
        // Steps onto the value, so the loop's own advance moves past it to the next key.
        child = content;
    }
    return value;
}

PlistValue readElement(const tinyxml2::XMLElement* element, int depth) {
    PlistValue value;
    if (depth > kMaxPlistDepth) return value;
    const char* name = element->Name();
    const char* text = element->GetText();
    if (std::strcmp(name, "dict") == 0) return readDict(element, depth);
    if (std::strcmp(name, "array") == 0) {
        value.type = PlistValue::Type::kArray;
        for (auto* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
            value.array.push_back(readElement(child, depth + 1));
        return value;
    }
    // Set before the type is known, so numbers keep their written form and an unknown tag stays
    // kNone but carries its text. GetText gives null for an element without text, which a
    // std::string must not be built from.
    value.text = text ? text : "";
    if (std::strcmp(name, "string") == 0) {
        value.type = PlistValue::Type::kString;
    } else if (std::strcmp(name, "integer") == 0 || std::strcmp(name, "real") == 0) {
        value.type = name[0] == 'i' ? PlistValue::Type::kInteger : PlistValue::Type::kReal;
        value.number = std::strtod(value.text.c_str(), nullptr);
    } else if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
        value.type = PlistValue::Type::kBool;
        value.boolean = name[0] == 't';
        // Mirrors the flag as 1 or 0, which asDouble returns for booleans.
        value.number = value.boolean ? 1 : 0;
    } else if (std::strcmp(name, "date") == 0) {
        value.type = PlistValue::Type::kDate;
    } else if (std::strcmp(name, "data") == 0) {
        value.type = PlistValue::Type::kData;
    }
    return value;
}

// Tries to read a number at each position and moves on one character when there is none, so
// braces, commas and spaces act as separators. "{{1,2},{3,4}}" gives 1, 2, 3, 4.
std::vector<float> numbersIn(const std::string& text) {
    std::vector<float> numbers;
    const char* p = text.c_str();
    while (*p) {
        char* end = nullptr;
        float number = std::strtof(p, &end);
        if (end != p) {
            // strtof also accepts words such as "inf" and "nan". They become 0 rather than being
            // dropped, so the numbers after them keep their places.
            numbers.push_back(std::isfinite(number) ? number : 0.0f);
            p = end;
        } else {
            ++p;
        }
    }
    return numbers;
}

}  // namespace

// Gives the empty value for anything but a dictionary too, so chained lookups such as
// root["metadata"]["format"] need no check in between. The reference lives only as long as the
// tree it points into.
const PlistValue& PlistValue::operator[](const std::string& key) const {
    if (type != Type::kDict) return noValue();
    auto it = dict.find(key);
    return it == dict.end() ? noValue() : it->second;
}

std::string PlistValue::asString() const {
    return text;
}

double PlistValue::asDouble(double fallback) const {
    switch (type) {
        case Type::kInteger:
        case Type::kReal:
        case Type::kBool:
            return number;
        case Type::kString: {
            char* end = nullptr;
            double parsed = std::strtod(text.c_str(), &end);
            // A string counts as a number if it starts with one: "12px" gives 12, while "px" gives
            // the fallback.
            return end == text.c_str() ? fallback : parsed;
        }
        default:
            return fallback;
    }
}

float PlistValue::asFloat(float fallback) const {
    double value = asDouble(fallback);
    // The range is tested while the value is still a double, because converting one too large for
    // a float is undefined.
    return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max()
               ? static_cast<float>(value)
               : fallback;
}

int PlistValue::asInt(int fallback) const {
    double value = asDouble(fallback);
    // NaN fails both comparisons and so gives the fallback, as 3e9 does. A value that fits is cut
    // toward zero: 2.9 becomes 2.
    bool fits = value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
    return fits ? static_cast<int>(value) : fallback;
}

bool PlistValue::asBool(bool fallback) const {
    if (type == Type::kBool) return boolean;
    // The match is exact and case-sensitive; any other string, "True" included, is false and does
    // not give the fallback.
    if (type == Type::kString) return text == "true" || text == "1" || text == "YES";
    if (type == Type::kInteger || type == Type::kReal) return number != 0;
    return fallback;
}

PlistValue parsePlist(const std::string& xml) {
    tinyxml2::XMLDocument document;
    if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return {};
    const tinyxml2::XMLElement* top = document.RootElement();
    // The usual "plist" wrapper is optional: a file whose root is already the dictionary is read
    // directly.
    if (top && std::strcmp(top->Name(), "plist") == 0) top = top->FirstChildElement();
    if (!top) return {};
    return readElement(top, 0);
}

PlistValue readPlistFile(const std::string& filename) {
    std::string xml = FileUtils::getInstance()->getStringFromFile(filename);
    if (xml.empty()) return {};
    return parsePlist(xml);
}

Rect rectFromString(const std::string& text) {
    std::vector<float> n = numbersIn(text);
    // Too few numbers give the zero rectangle rather than a half-filled one; numbers past the
    // fourth are ignored.
    if (n.size() < 4) return Rect::ZERO;
    return Rect(n[0], n[1], n[2], n[3]);
}

Vec2 pointFromString(const std::string& text) {
    std::vector<float> n = numbersIn(text);
    return n.size() < 2 ? Vec2::ZERO : Vec2(n[0], n[1]);
}

Size sizeFromString(const std::string& text) {
    std::vector<float> n = numbersIn(text);
    return n.size() < 2 ? Size::ZERO : Size(n[0], n[1]);
}

// ---- the cache ----

namespace {

SpriteFrameCache* s_instance = nullptr;

// Newer sheets name the geometry one way, older ones the other; the first key present wins.
struct FrameKeys {
    const char* rect;
    const char* offset;
    const char* rotated;
    const char* sourceSize;
};
constexpr FrameKeys kFrameKeyTable[] = {
    {"textureRect", "spriteOffset", "textureRotated", "spriteSourceSize"},
    {"frame", "offset", "rotated", "sourceSize"},
};

// Takes a pointer to a FrameKeys member, so one loop serves all four fields. Each field is looked
// up by itself, so a frame may mix the two naming styles.
const PlistValue& firstPresent(const PlistValue& frame, const char* FrameKeys::*field) {
    for (const FrameKeys& keys : kFrameKeyTable) {
        const PlistValue& value = frame[keys.*field];
        if (!value.isNone()) return value;
    }
    return noValue();
}

// Format 0 stores each measure under its own number key and has no rotation here. A missing
// original size falls back to the rectangle's, and a negative one loses its sign: -32 becomes 32.
SpriteFrame* frameFromFormat0(const PlistValue& f, Texture2D* texture) {
    Rect rect(f["x"].asFloat(), f["y"].asFloat(), f["width"].asFloat(), f["height"].asFloat());
    Vec2 offset(f["offsetX"].asFloat(), f["offsetY"].asFloat());
    Size original(std::abs(f["originalWidth"].asFloat(rect.size.width)),
                  std::abs(f["originalHeight"].asFloat(rect.size.height)));
    return SpriteFrame::createWithTexture(texture, rect, false, offset, original);
}

SpriteFrame* frameFromGeometryStrings(const PlistValue& f, Texture2D* texture) {
    Rect rect = rectFromString(firstPresent(f, &FrameKeys::rect).asString());
    Vec2 offset = pointFromString(firstPresent(f, &FrameKeys::offset).asString());
    bool rotated = firstPresent(f, &FrameKeys::rotated).asBool();
    const PlistValue& source = firstPresent(f, &FrameKeys::sourceSize);
    // No source size means the picture was not trimmed, so the rectangle's size serves. A size
    // that is present but unreadable gives Size::ZERO instead.
    Size original = source.isNone() ? rect.size : sizeFromString(source.asString());
    return SpriteFrame::createWithTexture(texture, rect, rotated, offset, original);
}

// Keeps the trailing slash so a file name can be appended directly: "ui/a.plist" gives "ui/", and
// a bare name gives an empty string.
std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool endsWith(const std::string& text, const std::string& tail) {
    // The length test comes first, since the subtraction would wrap round for a text shorter than
    // the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Call only once endsWith has confirmed the tail; it is cut off by length, without being compared.
std::string replaceTail(const std::string& text, const std::string& tail, const std::string& with) {
    return text.substr(0, text.size() - tail.size()) + with;
}

// The texture named by the sheet, looked for beside the sheet first and then on the search paths.
std::string textureNameFor(const std::string& sheetPath, const PlistValue& root) {
    const PlistValue& metadata = root["metadata"];
    std::string name = metadata["textureFileName"].asString();
    if (name.empty()) name = metadata["realTextureFileName"].asString();
    if (name.empty()) {
        // No name in the metadata: "ui/a.plist" leads to "ui/a.png".
        std::string base = sheetPath;
        if (endsWith(base, ".plist")) base = replaceTail(base, ".plist", "");
        return base + ".png";
    }
    if (endsWith(name, ".pvr.ccz")) name = replaceTail(name, ".pvr.ccz", ".png");
    FileUtils* files = FileUtils::getInstance();
    std::string beside = directoryOf(sheetPath) + name;
    if (!files->isAbsolutePath(name) && files->isFileExist(beside)) return beside;
    return name;
}

}  // namespace

// Created on first use. After destroyInstance the next call makes a new, empty cache, and pointers
// to the old one must not be used.
SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!s_instance) s_instance = new SpriteFrameCache();
    return s_instance;
}

void SpriteFrameCache::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

// Keys sheets by full path, so different spellings that resolve to the same file count as one
// sheet. If no path is found, the name as given is the key.
std::string SpriteFrameCache::sheetKey(const std::string& plist) const {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    return full.empty() ? plist : full;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    std::string key = sheetKey(plist);
    if (_framesBySheet.count(key)) return true;
    PlistValue root = readPlistFile(key);
    // One test covers a missing file, malformed XML and a list without frames, since each of them
    // yields a value that is not a dictionary.
    if (root["frames"].type != PlistValue::Type::kDict) {
        log("SpriteFrameCache: cannot read sheet %s", plist.c_str());
        return false;
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(textureNameFor(key, root));
    if (!texture) {
        log("SpriteFrameCache: no texture for sheet %s", plist.c_str());
        return false;
    }
    return addFramesFromDictionary(root, texture, key);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName) {
    // The texture is fetched before the sheet is looked up, so a texture that fails to load gives
    // false even for a loaded sheet.
    Texture2D* texture = TextureCache::getInstance()->addImage(textureFileName);
    if (!texture) {
        log("SpriteFrameCache: no texture %s for sheet %s", textureFileName.c_str(), plist.c_str());
        return false;
    }
    return addSpriteFramesWithFile(plist, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    std::string key = sheetKey(plist);
    // A loaded sheet keeps the frames it has; the texture passed here is then ignored.
    if (_framesBySheet.count(key)) return true;
    PlistValue root = readPlistFile(key);
    if (root["frames"].type != PlistValue::Type::kDict || !texture) {
        log("SpriteFrameCache: cannot read sheet %s", plist.c_str());
        return false;
    }
    return addFramesFromDictionary(root, texture, key);
}

bool SpriteFrameCache::addFramesFromDictionary(const PlistValue& root, Texture2D* texture,
                                               const std::string& sheet) {
    // A sheet without a format number is read as format 0; any other number means geometry
    // strings.
    int format = root["metadata"]["format"].asInt(0);
    // This reference stays valid through the loop, as a std::map does not move its elements.
    std::vector<std::string>& names = _framesBySheet[sheet];
    for (const auto& [name, entry] : root["frames"].dict) {
        if (entry.type != PlistValue::Type::kDict) continue;
        SpriteFrame* frame =
            format == 0 ? frameFromFormat0(entry, texture) : frameFromGeometryStrings(entry, texture);
        if (!frame) continue;
        _frames.insert(name, frame);
        names.push_back(name);
        // Aliases are further names for the same frame object. They are recorded as well, so
        // removing the sheet removes them too. An entry without aliases yields an empty array and
        // the loop does nothing.
        for (const PlistValue& alias : entry["aliases"].array) {
            _frames.insert(alias.asString(), frame);
            names.push_back(alias.asString());
        }
    }
    return !names.empty();
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return _framesBySheet.count(sheetKey(plist)) != 0;
}

Texture2D* SpriteFrameCache::getTextureOfSheet(const std::string& plist) const {
    auto it = _framesBySheet.find(sheetKey(plist));
    if (it == _framesBySheet.end()) return nullptr;
    // Single frames may have been removed since loading, so the first one still held supplies the
    // texture.
    for (const std::string& name : it->second) {
        if (SpriteFrame* frame = _frames.at(name)) return frame->getTexture();
    }
    return nullptr;
}

// The name is not recorded under a sheet, so removeSpriteFramesFromFile will not reach it unless a
// sheet lists the same name.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& frameName) {
    _frames.insert(frameName, frame);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    return _frames.at(name);
}

// Both tables are cleared together; a sheet left in _framesBySheet would count as loaded and not
// be read again.
void SpriteFrameCache::removeSpriteFrames() {
    _frames.clear();
    _framesBySheet.clear();
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = _framesBySheet.find(sheetKey(plist));
    if (it == _framesBySheet.end()) return;
    for (const std::string& name : it->second) _frames.erase(name);
    // Forgetting the sheet lets a later addSpriteFramesWithFile read it afresh.
    _framesBySheet.erase(it);
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    _frames.erase(name);
}

// Goes through all held frames rather than a sheet's list, so frames added singly go as well. The
// texture pointer is only compared.
void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
    for (const std::string& name : _frames.keys()) {
        if (_frames.at(name)->getTexture() == texture) _frames.erase(name);
    }
}

std::unordered_map<const Texture2D*, int> SpriteFrameCache::countIdleFrameHolds() const {
    std::unordered_map<const Texture2D*, int> holds;
    for (const auto& entry : _frames) {
        // A count of 1 means the cache's own hold is the only one. Three such frames on one
        // texture give it a total of 3; frames without a texture are left out.
        if (entry.second->getReferenceCount() == 1 && entry.second->getTexture())
            ++holds[entry.second->getTexture()];
    }
    return holds;
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (const std::string& name : _frames.keys()) {
        if (_frames.at(name)->getReferenceCount() == 1) _frames.erase(name);
    }
}

}  // namespace engine
