#pragma once

#include <string>
#include <vector>

// The page that shows an autoplay's pictures in the order they were taken, with their names.
namespace autoplay {

struct GalleryPicture {
    std::string file;  // relative to the page
    std::string step;  // the plan step that took it
    std::string name;  // what it shows
};

// "index.html" next to the pictures.
constexpr const char* kGalleryPage = "index.html";

// Plain static HTML without outside resources. Once loaded, its body carries data-pictures (how many) and
// data-loaded (how many of them the browser could show); a line at the top names the ones that failed.
std::string galleryPage(const std::vector<GalleryPicture>& pictures);
// Writes the page into `folder`; false when it cannot be written.
bool writeGallery(const std::string& folder, const std::vector<GalleryPicture>& pictures);

}  // namespace autoplay
