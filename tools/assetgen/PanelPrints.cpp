#include "tools/assetgen/PanelPrints.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "tools/assetgen/ArtTable.h"
#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Draw.h"
#include "tools/assetgen/Manifest.h"

namespace assetgen {

namespace {

const Rgb kCaption = Rgb::hex(0xE8C98A);

// A card's stats in the order every scene lists them.
const char* const kStatNames[] = {"STR", "ATK", "DEF", "INT", "SPD"};

enum class Print {
    kTag,        // a small plate with a word centred at x, just left of the value the scene places
    kCaption,    // a word in the panel's gold
    kSwitchRow,  // a row strip with its caption at the left and the switch track centred at x
    kTitle,      // a word in the title band (x and y unused)
};

// Points are the scene's own, from the panel's bottom-left corner with y up, so a row reads against
// the code that places the value beside it.
struct PrintRow {
    const char* picture;
    Print kind;
    double x, y;
    const char* text;
};

const PrintRow kPrints[] = {
    // The card details: strength, attack and defence in the left column, intelligence and speed in the
    // right; the numbers start at x 347 and 528.
    {"popup_card_levelup.png", Print::kTag, 316, 345, kStatNames[0]},
    {"popup_card_levelup.png", Print::kTag, 316, 283, kStatNames[1]},
    {"popup_card_levelup.png", Print::kTag, 316, 222, kStatNames[2]},
    {"popup_card_levelup.png", Print::kTag, 497, 345, kStatNames[3]},
    {"popup_card_levelup.png", Print::kTag, 497, 283, kStatNames[4]},
    // The settings: three switches whose knobs slide about x 636, the player's code and the contact.
    {"setting_popup.png", Print::kTitle, 0, 0, "SETTINGS"},
    {"setting_popup.png", Print::kSwitchRow, 636, 392, "MUSIC"},
    {"setting_popup.png", Print::kSwitchRow, 636, 298, "SOUND EFFECTS"},
    {"setting_popup.png", Print::kSwitchRow, 636, 206, "NOTIFICATIONS"},
    {"setting_popup.png", Print::kCaption, 160, 135, "USER CODE"},
    {"setting_popup.png", Print::kCaption, 160, 53, "CONTACT"},
};

void tag(Canvas& c, double x, double y, const char* text, double h = 26) {
    const double w = 54;
    c.roundedRect(x - w / 2, y - h / 2, w, h, h / 2);
    c.stroke(kInk, 2, 0.8, true);
    c.fillVertical(Rgb::hex(0x5A4A7A), Rgb::hex(0x3A3050), y - h / 2, y + h / 2);
    c.text(text, x, y, std::min(15.0, h * 0.6), kCaption, w - 10);
}

// The track a 90-point knob slides in: "ON" shows at the left while the knob sits right, "OFF" at the
// right while it sits left.
void switchTrack(Canvas& c, double x, double y) {
    const double w = 180, h = 52;
    c.roundedRect(x - w / 2, y - h / 2, w, h, h / 2);
    c.stroke(kInk, 3, 0.9, true);
    c.fillVertical(Rgb::hex(0x14101E), Rgb::hex(0x2E2844), y - h / 2, y + h / 2);
    c.text("ON", x - w / 4, y, 20, Rgb::hex(0x6CD66C));
    c.text("OFF", x + w / 4, y, 20, Rgb::hex(0x9A94A8));
}

void switchRow(Canvas& c, double width, double x, double y, const char* caption) {
    const double margin = 44, h = 60;
    c.roundedRect(margin, y - h / 2, width - 2 * margin, h, 14);
    c.fill(kInk, 0.28);
    c.text(caption, (margin + x - 90) / 2, y, 28, kCaption, x - 90 - margin - 30, 2);
    switchTrack(c, x, y);
}

}  // namespace

void printPanelParts(Canvas& c, const Picture& p, const PanelBand& band) {
    const double w = c.width(), h = c.height();
    for (const PrintRow& row : kPrints) {
        if (p.name != row.picture) continue;
        const double y = h - row.y;
        switch (row.kind) {
            case Print::kTag:
                tag(c, row.x, y, row.text);
                break;
            case Print::kCaption:
                c.text(row.text, row.x, y, 22, kCaption, 0, 2);
                break;
            case Print::kSwitchRow:
                switchRow(c, w, row.x, y, row.text);
                break;
            case Print::kTitle:
                c.text(row.text, w / 2, band.top + band.height / 2, band.height * 0.55, Rgb{1, 1, 1}, w * 0.5,
                       3);
                break;
        }
    }
}

void drawStatLine(Canvas& c, const ArtRow& row, const Picture& p) {
    // A slim bar in the middle of its picture: the combine page sets the box's title close above the top
    // row. The scene right-aligns the value; the name sits at the left.
    const double h = c.height(), bar = std::min(h, 26.0);
    plateBand(c, row, (h - bar) / 2, bar);
    const int stat = numberAt(p, 0, 1) - 1;
    if (stat < 0 || stat >= static_cast<int>(std::size(kStatNames))) return;
    tag(c, 8 + 27, h / 2, kStatNames[stat], bar - 4);
}

}  // namespace assetgen
