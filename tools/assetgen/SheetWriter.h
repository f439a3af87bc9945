#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/AtlasPacker.h"

namespace assetgen {

class Painter;
struct Picture;
struct Sheet;

// The TexturePacker property list (format 2) of a sheet whose frames were packed into `atlas`.
std::string sheetPlist(const Sheet& sheet, const PackedAtlas& atlas);

// Paints every frame, packs them into the sheet's ".png" atlas, writes the ".plist" beside it and the loose
// copy of every frame. Paths are relative to `root`.
bool writeSheet(const Sheet& sheet, const Painter& painter, const std::string& root, std::string& error);

// One loose picture.
bool writePicture(const Picture& picture, const Painter& painter, const std::string& root,
                  std::string& error);

// XML text escaping for names written into property lists.
std::string xmlEscape(const std::string& text);

// Writes the bytes, creating the folders on the way.
bool writeFile(const std::string& path, const std::string& bytes, std::string& error);

}  // namespace assetgen
