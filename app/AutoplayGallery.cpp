/*
 * Turns a list of pictures into one static HTML page and saves it in their folder. The page is a
 * fixed head, one figure for each picture and a fixed tail with a script. That script runs in the
 * browser after loading, so a missing picture shows up there and not while the page is built.
 */
#include "app/AutoplayGallery.h"

#include "engine/platform/FileUtils.h"

namespace autoplay {

namespace {

// The empty paragraph "broken" is filled by the script in kPageEnd, so its id has to match there.
constexpr const char* kPageStart = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Orvanta autoplay</title>
<style>
body { background: #1d1b26; color: #eee; font-family: sans-serif; margin: 24px; }
figure { display: inline-block; margin: 0 16px 24px 0; vertical-align: top; }
img { width: 480px; border: 1px solid #555; }
figcaption { margin-top: 4px; }
.step { color: #f0c040; }
#broken { color: #ff6060; }
</style>
</head>
<body>
<h1>Orvanta autoplay</h1>
<p id="broken"></p>
)";

// Counts the pictures the browser could decode and names the others.
constexpr const char* kPageEnd = R"(<script>
window.addEventListener("load", function () {
  var images = document.querySelectorAll("img");
  var loaded = 0, broken = [];
  images.forEach(function (img) {
    if (img.complete && img.naturalWidth > 0) loaded++; else broken.push(img.getAttribute("src"));
  });
  document.body.setAttribute("data-pictures", images.length);
  document.body.setAttribute("data-loaded", loaded);
  if (broken.length) document.getElementById("broken").textContent = "Not shown: " + broken.join(", ");
});
</script>
</body>
</html>
)";

// Goes through the text once, so an ampersand it adds is not escaped again: "R&D" becomes
// "R&amp;D". Single quotes stay as they are, so attributes built from the result need double
// quotes.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string figure(size_t number, const GalleryPicture& picture) {
    std::string src = escaped(picture.file);
    std::string name = escaped(picture.name);
    return "<figure><img src=\"" + src + "\" alt=\"" + name + "\"><figcaption>" + std::to_string(number) +
           ". <span class=\"step\">" + escaped(picture.step) + "</span>: " + name +
           "</figcaption></figure>\n";
}

}  // namespace

// Numbers start at 1, and an empty list still gives a complete page.
std::string galleryPage(const std::vector<GalleryPicture>& pictures) {
    std::string page = kPageStart;
    for (size_t i = 0; i < pictures.size(); ++i) page += figure(i + 1, pictures[i]);
    return page + kPageEnd;
}

// The page must land in the pictures' own folder, because their file names are relative to it.
bool writeGallery(const std::string& folder, const std::vector<GalleryPicture>& pictures) {
    return engine::FileUtils::getInstance()->writeStringToFile(galleryPage(pictures),
                                                               folder + "/" + kGalleryPage);
}

}  // namespace autoplay
