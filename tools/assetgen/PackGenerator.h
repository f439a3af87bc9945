#pragma once

#include <string>
#include <vector>

namespace assetgen {

struct Manifest;

struct PackOptions {
    std::string outputDir;
    std::string fontDir;  // holds DejaVuSans.ttf and DejaVuSans-Bold.ttf
    int jobs = 2;
    bool labels = false;  // plain boxes with their names instead of the drawn art
};

// Writes the whole pack for the manifest into the output folder, spread over `jobs` threads, the contact
// sheet ("contact_sheet.html"), then the index of the files written ("assetgen.index"); files listed by an
// earlier index and no longer made are removed.
// Errors come back as messages; the index is written only when nothing failed.
std::vector<std::string> generatePack(const Manifest& manifest, const PackOptions& options);

}  // namespace assetgen
