#pragma once

#include <string>

namespace assetgen {

struct BitmapFont;

// Renders printable ASCII of the DejaVu face at the font's size, squeezed to the font's width share, white
// with a black outline, into the ".png" page and writes the text form of the BMFont description (info,
// common, page, chars, char, kernings).
bool writeBitmapFont(const BitmapFont& font, const std::string& fontPath, const std::string& root,
                     std::string& error);

}  // namespace assetgen
