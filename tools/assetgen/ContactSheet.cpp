/*
 * Builds one HTML page in memory: a fixed head, a section per art group, a section for bitmap
 * fonts if there are some, and the closing tags. contactSheet first sorts pointers to the
 * manifest's pictures into the groups that artFor names, and only then writes, because each
 * heading shows its group's final count. Names and groups pass through xmlEscape before they enter
 * the markup.
 */
#include "tools/assetgen/ContactSheet.h"

#include <map>
#include <vector>

#include "tools/assetgen/ArtTable.h"
#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/SheetWriter.h"

namespace assetgen {

namespace {

const char* kHead =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Orvanta stand-in pack</title>\n<style>\n"
    "body{background:#1c1a26;color:#eee;font:13px sans-serif;margin:20px}\n"
    "h2{border-bottom:1px solid #555;padding-bottom:4px}\n"
    "figure{display:inline-block;vertical-align:top;margin:6px;text-align:center}\n"
    "img{max-width:320px;max-height:240px;background:repeating-conic-gradient(#444 0 25%,#333 0 50%) 0 "
    "0/16px "
    "16px}\n"
    "figcaption{margin-top:3px}\n.size{color:#999}\n"
    "</style></head><body>\n<h1>Orvanta stand-in pack</h1>\n";

// A picture's name is both its path and its caption, so one escaped copy serves src, alt and the
// text. The size is only printed; the page's style limits how large the image appears.
void addFigure(std::string& html, const std::string& name, int width, int height) {
    std::string escaped = xmlEscape(name);
    html += "<figure><img src=\"" + escaped + "\" loading=\"lazy\" alt=\"" + escaped + "\"><figcaption>" +
            escaped + "<br><span class=\"size\">" + std::to_string(width) + " x " + std::to_string(height) +
            "</span></figcaption></figure>\n";
}

}  // namespace

std::string contactSheet(const Manifest& manifest) {
    // Groups in the order the art table first names them; pictures in manifest order within a group.
    std::vector<std::string> order;
    // The map sorts by group name, so the separate order list is what keeps first-seen order. The
    // pointers lead into the manifest, which must stay unchanged until the page is built.
    std::map<std::string, std::vector<const Picture*>> groups;
    auto add = [&](const Picture& picture) {
        std::string group = artFor(picture).group;
        if (!groups.count(group)) order.push_back(group);
        groups[group].push_back(&picture);
    };
    for (const auto& picture : manifest.images) add(picture);
    for (const auto& sheet : manifest.sheets)
        for (const auto& frame : sheet.frames) add(frame);

    std::string html = kHead;
    for (const auto& group : order) {
        html += "<h2>" + xmlEscape(group) + " (" + std::to_string(groups[group].size()) + ")</h2>\n";
        for (const Picture* picture : groups[group])
            addFigure(html, picture->name, picture->width, picture->height);
    }
    if (!manifest.fonts.empty()) {
        html += "<h2>bitmap fonts (" + std::to_string(manifest.fonts.size()) + ")</h2>\n";
        for (const auto& font : manifest.fonts) {
            std::string escaped = xmlEscape(font.name);
            // A font is shown by its page image but labelled with its own name, and its size is in
            // points instead of pixels.
            html += "<figure><img src=\"" + xmlEscape(font.page) + "\" loading=\"lazy\" alt=\"" + escaped +
                    "\"><figcaption>" + escaped + "<br><span class=\"size\">" + std::to_string(font.size) +
                    " pt</span></figcaption></figure>\n";
        }
    }
    html += "</body></html>\n";
    return html;
}

}  // namespace assetgen
