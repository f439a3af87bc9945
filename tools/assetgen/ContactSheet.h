#pragma once

#include <string>

namespace assetgen {

struct Manifest;

constexpr const char* kContactSheetName = "contact_sheet.html";

// An HTML page beside the pack that shows every picture with its name and size, grouped by kind, for review
// in a browser; picture paths are relative to the pack folder.
std::string contactSheet(const Manifest& manifest);

}  // namespace assetgen
