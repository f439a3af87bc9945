/*
 * Writes pictures and sprite sheets to disk. For a sheet, the frame sizes are packed first, then
 * each frame is painted, copied to its place on the atlas page and saved on its own; the page
 * follows, and the property list comes last. Frames and packed rectangles are matched by index all
 * the way through, so neither list may be reordered alone. Each step stops at the first failure
 * and passes its message up, leaving files already written in place.
 */
#include "tools/assetgen/SheetWriter.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/Painter.h"

namespace assetgen {

namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Origin first, then size: a 64 by 32 frame at 2, 2 becomes {{2,2},{64,32}}.
std::string rectText(int x, int y, int w, int h) {
    return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," +
           std::to_string(h) + "}}";
}

std::string sizeText(int w, int h) {
    return "{" + std::to_string(w) + "," + std::to_string(h) + "}";
}

// Stops before the outer dictionary, which sheetPlist opens and closes along with the plist
// element itself.
const char* kPlistHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

}  // namespace

// Each character is replaced once while copying into a new string, so the ampersands written here
// are not escaped again. Bytes of UTF-8 letters pass through unchanged.
std::string xmlEscape(const std::string& text) {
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

bool writeFile(const std::string& path, const std::string& bytes, std::string& error) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    // Binary mode keeps line ends as given on every platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the stream, so the test below covers a failed open, write and flush
    // together.
    out.close();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

std::string sheetPlist(const Sheet& sheet, const PackedAtlas& atlas) {
    // Sorting indices instead of the frames puts the keys in name order while index i still finds
    // both the frame and its rectangle.
    std::vector<size_t> order(sheet.frames.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return sheet.frames[a].name < sheet.frames[b].name; });
    std::string xml = kPlistHead;
    xml += "    <dict>\n        <key>frames</key>\n        <dict>\n";
    for (size_t index : order) {
        const Picture& frame = sheet.frames[index];
        const PackedRect& rect = atlas.rects[index];
        xml += "            <key>" + xmlEscape(frame.name) + "</key>\n            <dict>\n";
        xml += "                <key>frame</key>\n                <string>" +
               rectText(rect.x, rect.y, rect.width, rect.height) + "</string>\n";
        // Frames are packed whole and upright: no offset, no rotation, and a source rectangle that
        // covers the full size. If the packer ever trimmed or turned a frame, these entries would
        // have to change with it.
        xml += "                <key>offset</key>\n                <string>{0,0}</string>\n";
        xml += "                <key>rotated</key>\n                <false/>\n";
        xml += "                <key>sourceColorRect</key>\n                <string>" +
               rectText(0, 0, rect.width, rect.height) + "</string>\n";
        xml += "                <key>sourceSize</key>\n                <string>" +
               sizeText(rect.width, rect.height) + "</string>\n            </dict>\n";
    }
    // Only the file name is written, without its folders, so "ui/icons.png" becomes "icons.png"
    // and is found beside the property list.
    std::string texture = xmlEscape(std::filesystem::path(sheet.texture).filename().string());
    xml += "        </dict>\n        <key>metadata</key>\n        <dict>\n";
    xml += "            <key>format</key>\n            <integer>2</integer>\n";
    xml += "            <key>realTextureFileName</key>\n            <string>" + texture + "</string>\n";
    xml += "            <key>size</key>\n            <string>" + sizeText(atlas.width, atlas.height) +
           "</string>\n";
    xml += "            <key>textureFileName</key>\n            <string>" + texture + "</string>\n";
    xml += "        </dict>\n    </dict>\n</plist>\n";
    return xml;
}

bool writePicture(const Picture& picture, const Painter& painter, const std::string& root,
                  std::string& error) {
    // The painter hands over ownership, and the smart pointer frees the surface on every way out.
    SurfacePtr surface(painter.paint(picture), SDL_FreeSurface);
    if (!surface) {
        error = "cannot paint " + picture.name + ": " + SDL_GetError();
        return false;
    }
    return savePicture(surface.get(), root + "/" + picture.name, error);
}

bool writeSheet(const Sheet& sheet, const Painter& painter, const std::string& root, std::string& error) {
    std::vector<PackedRect> sizes;
    // One size per frame, in frame order, because the rectangles are read back below by the same
    // index.
    for (const auto& frame : sheet.frames) sizes.push_back({0, 0, frame.width, frame.height});
    PackedAtlas atlas = packAtlas(sizes, 2);
    SurfacePtr page(SDL_CreateRGBSurfaceWithFormat(0, atlas.width, atlas.height, 32, SDL_PIXELFORMAT_RGBA32),
                    SDL_FreeSurface);
    if (!page) {
        error = "cannot make the atlas of " + sheet.name + ": " + SDL_GetError();
        return false;
    }
    // Clears the page to full transparency, so the space between frames shows nothing.
    SDL_FillRect(page.get(), nullptr, SDL_MapRGBA(page->format, 0, 0, 0, 0));
    for (size_t i = 0; i < sheet.frames.size(); ++i) {
        SurfacePtr frame(painter.paint(sheet.frames[i]), SDL_FreeSurface);
        if (!frame) {
            error = "cannot paint " + sheet.frames[i].name + ": " + SDL_GetError();
            return false;
        }
        // Copies pixels with their alpha as they are. Blending onto the clear page would multiply
        // colour by alpha: a red of 200 at alpha 128 would land as about 100, and the sprite would
        // look darker than its loose copy.
        SDL_SetSurfaceBlendMode(frame.get(), SDL_BLENDMODE_NONE);
        // The blit reads only x and y from this rectangle and may write the clipped area back into
        // it, so it works on a local copy and the atlas keeps its own values for the property
        // list.
        SDL_Rect at{atlas.rects[i].x, atlas.rects[i].y, atlas.rects[i].width, atlas.rects[i].height};
        SDL_BlitSurface(frame.get(), nullptr, page.get(), &at);
        if (!savePicture(frame.get(), root + "/" + sheet.frames[i].name, error)) return false;
    }
    // The page is saved before the property list, so a run that cannot save the atlas writes no
    // list for it.
    if (!savePicture(page.get(), root + "/" + sheet.texture, error)) return false;
    return writeFile(root + "/" + sheet.name, sheetPlist(sheet, atlas), error);
}

}  // namespace assetgen
