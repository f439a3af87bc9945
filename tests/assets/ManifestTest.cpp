// The manifest reader, the card catalogue as the pack reads it, and the atlas packer, on small texts and on
// the real files.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tests/assets/TestPack.h"
#include "tools/assetgen/AtlasPacker.h"
#include "tools/assetgen/CardCatalogue.h"
#include "tools/assetgen/Manifest.h"

using namespace assetgen;

namespace {

// Looks through the sheets in order and returns the first frame of that name. sheetName is written
// on a hit alone, so after a miss it still holds its former value. The result points into the
// manifest: it is valid as long as the manifest lives and its frame lists do not change.
const Picture* findFrame(const Manifest& manifest, const std::string& name,
                         std::string* sheetName = nullptr) {
    for (const auto& sheet : manifest.sheets) {
        for (const auto& frame : sheet.frames) {
            if (frame.name == name) {
                if (sheetName) *sheetName = sheet.name;
                return &frame;
            }
        }
    }
    return nullptr;
}

}  // namespace

TEST(Manifest, ReadsEveryKindOfEntry) {
    // One entry of each kind, with uneven spacing, quoted names, a full-line comment and a
    // trailing one, so the splitting into words is tested along with the meaning.
    auto parsed = parseManifest(R"(# a comment
image  bg.jpg 1140x640
image  loading_%d.png 1..3 100x90 style=glow   # trailing comment
sheet  ui.plist
frame  m_bg_0%d.jpg 6..7 300x200 style=band
frame  "odd name.png" 10x10
cards  dragon_%d.plist 1..2 230x290 _0.png _1.png
font   fonts/Sample_25.fnt 25 bold outline=2
ttf    "fonts/Some Face.ttf" regular
particle burst.plist duration=0.2 start=255,0,51,255 gravity=0,-10 textureFileName=loading_1.png
sound  sound/click.mp3 0.25
)");
    // The message is built just when the assertion fails, and then there is at least one error for
    // front() to return.
    ASSERT_TRUE(parsed.ok()) << parsed.errors.front();
    const Manifest& m = parsed.manifest;

    // bg.jpg plus the three members of loading_%d.png: the range 1..3 includes both ends, so index
    // 3 is loading_3.png.
    ASSERT_EQ(m.images.size(), 4u);
    EXPECT_EQ(m.images[0].name, "bg.jpg");
    // No style was given, so the picture falls back to solid.
    EXPECT_EQ(m.images[0].style, Style::kSolid);
    EXPECT_EQ(m.images[3].name, "loading_3.png");
    EXPECT_EQ(m.images[3].width, 100);
    EXPECT_EQ(m.images[3].height, 90);
    EXPECT_EQ(m.images[3].style, Style::kGlow);

    ASSERT_EQ(m.sheets.size(), 3u);  // ui plus the two card sheets
    EXPECT_EQ(m.sheets[0].texture, "ui.png");
    ASSERT_EQ(m.sheets[0].frames.size(), 3u);
    // The 0 in front of %d is plain text and stays, so 6 becomes 06.
    EXPECT_EQ(m.sheets[0].frames[0].name, "m_bg_06.jpg");
    EXPECT_EQ(m.sheets[0].frames[1].name, "m_bg_07.jpg");
    EXPECT_EQ(m.sheets[0].frames[1].style, Style::kBand);
    EXPECT_EQ(m.sheets[0].frames[2].name, "odd name.png");
    EXPECT_EQ(m.sheets[2].name, "dragon_2.plist");
    // One cards line gives two sheets and one cardSheets record. The record keeps the suffixes,
    // because the frames themselves cannot be made until addCardFrames gets the catalogue.
    ASSERT_EQ(m.cardSheets.size(), 1u);
    EXPECT_EQ(m.cardSheets[0].suffixes, (std::vector<std::string>{"_0.png", "_1.png"}));

    ASSERT_EQ(m.fonts.size(), 1u);
    // The page is the font's own name with .png in its place, in the same folder.
    EXPECT_EQ(m.fonts[0].page, "fonts/Sample_25.png");
    EXPECT_EQ(m.fonts[0].size, 25);
    EXPECT_TRUE(m.fonts[0].bold);
    EXPECT_EQ(m.fonts[0].outline, 2);
    ASSERT_EQ(m.trueTypeFonts.size(), 1u);
    EXPECT_EQ(m.trueTypeFonts[0].name, "fonts/Some Face.ttf");
    EXPECT_FALSE(m.trueTypeFonts[0].bold);

    ASSERT_EQ(m.particles.size(), 1u);
    // The settings are a list of pairs; the map is there for looking them up by key.
    std::map<std::string, std::string> settings(m.particles[0].settings.begin(),
                                                m.particles[0].settings.end());
    EXPECT_EQ(settings["duration"], "0.2");
    // The manifest writes colours from 0 to 255 and the particle file wants shares of one: 255 /
    // 255 is 1 and 51 / 255 is 0.2.
    EXPECT_EQ(settings["startColorRed"], "1");
    EXPECT_EQ(settings["startColorGreen"], "0");
    EXPECT_EQ(settings["startColorBlue"], "0.2");
    // A two-number option is split over two keys, so the second half of 0,-10 ends up under
    // gravityy.
    EXPECT_EQ(settings["gravityy"], "-10");
    ASSERT_EQ(m.sounds.size(), 1u);
    EXPECT_DOUBLE_EQ(m.sounds[0].seconds, 0.25);

    // Patterns with a range are remembered in file order, whichever kind of entry they come from:
    // loading_%d.png, the m_bg one, then dragon_%d.plist.
    ASSERT_EQ(m.families.size(), 3u);
    EXPECT_EQ(m.families[0].pattern, "loading_%d.png");
    EXPECT_EQ(m.families[2].pattern, "dragon_%d.plist");

    // assetNames goes beyond the names written in the manifest. A sheet also answers for its
    // texture, as .png and as .pvr.ccz, and a font for its page.
    auto names = m.assetNames();
    for (const char* name :
         {"bg.jpg", "ui.plist", "ui.png", "ui.pvr.ccz", "m_bg_07.jpg", "dragon_1.plist",
          "fonts/Sample_25.fnt", "fonts/Sample_25.png", "burst.plist", "sound/click.mp3"}) {
        EXPECT_TRUE(names.count(name)) << name;
    }
}

// Each text is broken in one place, and the first error reported must contain the message, line
// number included.
TEST(Manifest, RefusesBrokenLinesWithTheirLineNumber) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"picture a.png 10x10", "manifest:1: unknown kind \"picture\""},
        {"frame a.png 10x10", "manifest:1: a frame needs a sheet line above it"},
        {"image a.png 10by10", "manifest:1: \"a.png\" needs a size WxH"},
        {"image a.png 0x10", "manifest:1: \"a.png\" needs a size WxH"},
        {"image a.gif 10x10", "manifest:1: a picture ends in .png or .jpg"},
        {"image a_%d.png 10x10", "manifest:1: family \"a_%d.png\" needs a range"},
        {"image a_%d.png 5..2 10x10", "manifest:1: family \"a_%d.png\" needs a range"},
        {"image a.png 10x10 style=sparkle", "manifest:1: unknown option \"style=sparkle\""},
        {"ttf \"fonts/a.ttf regular", "manifest:1: unclosed quote"},
        {"font fonts/a.fnt 25 italic", "manifest:1: font NAME.fnt SIZE regular|bold"},
        {"font fonts/a.fnt 25 bold width=40", "manifest:1: bad option \"width=40\""},
        {"font fonts/a.fnt 25 bold outline=2 width=101", "manifest:1: bad option \"width=101\""},
        {"particle p.plist wobble=3", "manifest:1: unknown particle key \"wobble\""},
        {"particle p.plist start=300,0,0,255", "manifest:1: bad number \"300\" in \"start\""},
        {"particle p.plist gravity=1", "manifest:1: \"gravity\" needs 2 comma-separated numbers"},
        {"particle p.plist speed=fast", "manifest:1: \"speed\" needs a number"},
        {"image particle_round.png 8x8\nparticle p.plist textureFileName=spark.png",
         "manifest:2: particle texture \"spark.png\" is not in the manifest"},
        {"sound a.mp3 9", "manifest:1: a sound lasts 0.05 to 5 seconds"},
        {"sound a.midi 0.5", "manifest:1: sound NAME.mp3 SECONDS"},
        {"\nimage a.png 10x10\nimage a.png 20x20", "manifest:3: \"a.png\" is already made by line 2"},
        {"image common.png 10x10\nsheet common.plist",
         "manifest:2: \"common.png\" is already made by line 1"},
        {"sheet s.plist\nframe a.png 4x4\nimage a.png 4x4",
         "manifest:3: \"a.png\" is already made by line 2"},
        {"image ../outside.png 10x10",
         "manifest:1: \"../outside.png\" must be a relative path inside the pack"},
        {"image /tmp/a.png 10x10", "manifest:1: \"/tmp/a.png\" must be a relative path inside the pack"},
    };
    for (const auto& c : cases) {
        auto parsed = parseManifest(c.text);
        // Has to be an assertion that ends the test, since front() on an empty error list would be
        // undefined.
        ASSERT_FALSE(parsed.ok()) << c.text;
        EXPECT_NE(parsed.errors.front().find(c.message), std::string::npos)
            << c.text << "\n  gave: " << parsed.errors.front();
    }
}

TEST(Manifest, ExpandsFamilies) {
    struct Case {
        const char* pattern;
        int n;
        const char* name;
    };
    // %d writes the bare number, while %02d pads to two digits: 7 gives 07 and 12 stays 12. Text
    // after the placeholder is kept, and a pattern without one comes back unchanged.
    const Case cases[] = {
        {"m_bg_0%d.jpg", 3, "m_bg_03.jpg"},
        {"m_%02d.jpg", 7, "m_07.jpg"},
        {"skill_type_%02d.png", 12, "skill_type_12.png"},
        {"dragon_thumb%d.plist", 4, "dragon_thumb4.plist"},
        {"f_0%d_01.png", 2, "f_02_01.png"},
        {"plain.png", 5, "plain.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(expandFamily(c.pattern, c.n), c.name) << c.pattern;
    // The cut is at the last dot, so the dot inside a.b_25 survives. The new ending may hold two
    // dots itself.
    EXPECT_EQ(replaceExtension("fonts/a.b_25.fnt", ".png"), "fonts/a.b_25.png");
    EXPECT_EQ(replaceExtension("w_map_1.plist", ".pvr.ccz"), "w_map_1.pvr.ccz");
}

TEST(CardCatalogue, ReadsKindsAndDealsFamiliesOverTheSheets) {
    std::vector<gamedata::CardKind> kinds;
    std::string error;
    // Keys the reader has no use for, the nested growth object and the whole of "other", must be
    // stepped over without an error. The raw string leaves the escapes to the parser, which has to
    // turn the accented letter into its two UTF-8 bytes.
    ASSERT_TRUE(gamedata::parseCards(R"({"cards": [
        {"dragon_id": 1234, "name": "Caf\u00e9 Drake", "color": "#102030", "skill_type": 4, "start_rank": 5,
         "growth": {"nested": [1, 2.5e1, -3]}},
        {"dragon_id": 1011, "name": "Ember Drake", "skill_type": 1},
        {"dragon_id": 1010, "name": "Ember Whelp", "color": "#d9542b"},
        {"dragon_id": 1020, "name": "Frost \"Drake\"", "color": "bad"}
    ], "other": {"note": "no id here"}})",
                                     &kinds, &error))
        << error;
    // The kinds keep the order of the document, so 1234 comes first although it is the highest id.
    ASSERT_EQ(kinds.size(), 4u);
    EXPECT_EQ(kinds[0].dragonId, 1234);
    EXPECT_EQ(kinds[0].name, "Caf\xc3\xa9 Drake");
    EXPECT_EQ(kinds[0].skillType, 4);
    EXPECT_EQ(kinds[0].startRank, 5);
    EXPECT_EQ(kinds[3].name, "Frost \"Drake\"");

    // Two cards lines with different suffixes and sizes: the big pictures go over two sheets, the
    // thumbs into one.
    auto parsed = parseManifest(
        "cards dragon_%d.plist 1..2 20x30 _0.png _1.png\n"
        "cards dragon_thumb%d.plist 1..1 9x9 _2.png");
    ASSERT_TRUE(parsed.ok());
    // Adds frames to the sheets already in the manifest. Validation comes after it, so that the
    // new names are checked along with the rest.
    addCardFrames(parsed.manifest, kinds);
    EXPECT_TRUE(validateManifest(parsed.manifest).empty());
    std::string sheet;
    // Bases in ascending order, dealt round-robin: 1010 -> sheet 1, 1020 -> sheet 2, 1230 -> sheet 1.
    const struct {
        const char* frame;
        const char* sheet;
    } expected[] = {{"1010_0.png", "dragon_1.plist"},      {"1010_1.png", "dragon_1.plist"},
                    {"1020_0.png", "dragon_2.plist"},      {"1230_1.png", "dragon_1.plist"},
                    {"1010_2.png", "dragon_thumb1.plist"}, {"1230_2.png", "dragon_thumb1.plist"}};
    // The last digit of an id does not count towards its picture: 1234 is looked up as 1230, and
    // 1010 and 1011 share 1010. Three bases over two sheets bring the third back to sheet 1.
    for (const auto& e : expected) {
        const Picture* frame = findFrame(parsed.manifest, e.frame, &sheet);
        ASSERT_NE(frame, nullptr) << e.frame;
        EXPECT_EQ(sheet, e.sheet) << e.frame;
        // "dragon_" is seven characters long, so index 7 is the t of dragon_thumb1 or the digit of
        // dragon_1. Thumbs were declared 9 wide and cards 20.
        EXPECT_EQ(frame->width, e.sheet[7] == 't' ? 9 : 20) << e.frame;
    }
    EXPECT_EQ(findFrame(parsed.manifest, "1011_0.png"), nullptr);  // shares the picture of 1010
    // Neither cards line asks for the suffix _3.
    EXPECT_EQ(findFrame(parsed.manifest, "1010_3.png"), nullptr);
    const Picture* ember = findFrame(parsed.manifest, "1010_0.png");
    EXPECT_EQ(ember->caption, "Ember Whelp");  // the family's lowest id, wherever it stands in the file
    EXPECT_TRUE(ember->hasColour);
    EXPECT_EQ(ember->rgb, 0xd9542bu);
    // An unreadable colour does not fail the document; the card just counts as having none.
    EXPECT_FALSE(findFrame(parsed.manifest, "1020_0.png")->hasColour);
}

// Each document has a single fault, and parseCards must return false and also say why.
TEST(CardCatalogue, RefusesMalformedDocuments) {
    const char* documents[] = {
        R"({"cards": [{"dragon_id": 1010}])",                // unclosed object
        R"({"cards": [{"dragon_id": 1010},]})",              // trailing comma
        R"({"cards": [{"dragon_id": "1010"}]})",             // id as text
        R"({"cards": [{"dragon_id": 0}]})",                  // no usable id
        R"({"cards": [{"name": "a\qb", "dragon_id": 5}]})",  // bad escape
        R"({"cards": []} extra)",                            // text after the document
        R"({"cards": [{"dragon_id": 1-2}]})",                // bad number
    };
    for (const char* document : documents) {
        // Fresh for each document, so a message left from the one before cannot pass for this
        // one's.
        std::vector<gamedata::CardKind> kinds;
        std::string error;
        EXPECT_FALSE(gamedata::parseCards(document, &kinds, &error)) << document;
        EXPECT_FALSE(error.empty()) << document;
    }
}

TEST(AtlasPacker, PlacesEveryRectangleInsideWithoutOverlap) {
    // A single rectangle, three large equal ones, a mix with a very thin one and two twins, and an
    // empty rectangle beside a real one.
    const std::vector<std::vector<PackedRect>> inputs = {
        {{0, 0, 10, 10}},
        {{0, 0, 1140, 640}, {0, 0, 1140, 640}, {0, 0, 1140, 640}},
        {{0, 0, 24, 28}, {0, 0, 500, 120}, {0, 0, 19, 19}, {0, 0, 19, 19}, {0, 0, 960, 640}, {0, 0, 1, 300}},
        {{0, 0, 0, 0}, {0, 0, 30, 30}},
    };
    for (const auto& sizes : inputs) {
        // The 2 is the gap to keep, both between rectangles and towards the atlas edges.
        PackedAtlas atlas = packAtlas(sizes, 2);
        ASSERT_EQ(atlas.rects.size(), sizes.size());
        for (size_t i = 0; i < sizes.size(); ++i) {
            // Results stand at the index of their input, whatever order the packer placed them in.
            // Callers match them up by that index.
            const auto& a = atlas.rects[i];
            EXPECT_EQ(a.width, sizes[i].width);
            EXPECT_EQ(a.height, sizes[i].height);
            // With the gap on all four sides, a 10x10 rectangle alone needs an atlas of at least
            // 14x14.
            EXPECT_GE(a.x, 2);
            EXPECT_GE(a.y, 2);
            EXPECT_LE(a.x + a.width + 2, atlas.width);
            EXPECT_LE(a.y + a.height + 2, atlas.height);
            for (size_t j = i + 1; j < sizes.size(); ++j) {
                const auto& b = atlas.rects[j];
                // Two rectangles are apart when one axis has the gap between them, in either
                // order. With a at x 2 and 10 wide, b is clear of it from x 14 on.
                bool apart = a.x + a.width + 2 <= b.x || b.x + b.width + 2 <= a.x ||
                             a.y + a.height + 2 <= b.y || b.y + b.height + 2 <= a.y;
                // A rectangle without width covers nothing, so its place may coincide with
                // another's.
                EXPECT_TRUE(apart || a.width == 0 || b.width == 0) << i << " and " << j;
            }
        }
        // Packing the same sizes again must give the same places, or the built sheets would change
        // from run to run.
        PackedAtlas again = packAtlas(sizes, 2);
        for (size_t i = 0; i < sizes.size(); ++i) {
            EXPECT_EQ(again.rects[i].x, atlas.rects[i].x);
            EXPECT_EQ(again.rects[i].y, atlas.rects[i].y);
        }
    }
}

// The real manifest and card catalogue agree with what the game's code and data rely on.
TEST(SourceManifest, CoversTheCatalogueAndTheStartUpSheets) {
    Manifest manifest = loadSourceManifest();
    // An empty list means no errors. The source manifest has been through card frames and real
    // names by now, so clashes between the two would show here.
    EXPECT_TRUE(validateManifest(manifest).empty());

    // The loading scene loads these before anything is shown; popups and the loading indicator need their
    // frames from the first request on.
    const std::set<std::string> startUpSheets = {
        "common.plist",   "common2.plist",  "common3.plist",  "common4.plist",  "common5.plist",
        "ani.plist",      "ani2.plist",     "dragon_1.plist", "dragon_2.plist", "dragon_3.plist",
        "dragon_4.plist", "dragon_5.plist", "dragon_6.plist", "dragon_7.plist"};
    for (const auto& name : startUpSheets) EXPECT_NE(manifest.findSheet(name), nullptr) << name;
    std::vector<std::string> needed = {"popup_1.png", "c_s_btn.png", "popup_2.png", "c_blur.png"};
    // The loading indicator has eight pictures, numbered 1 to 8.
    for (int i = 1; i <= 8; ++i) needed.push_back("loading_" + std::to_string(i) + ".png");
    for (const auto& name : needed) {
        std::string sheet;
        ASSERT_NE(findFrame(manifest, name, &sheet), nullptr) << name;
        // Being in some sheet is not enough: the frame must be in one of those loaded at the
        // start, or it would be missing when first needed.
        EXPECT_TRUE(startUpSheets.count(sheet)) << name << " lives in " << sheet;
    }

    std::vector<gamedata::CardKind> kinds;
    std::string error;
    std::string json = readTextFile(sourcePath("data/cards.json"));
    // Skipping here, and not at the top, keeps the checks above in force when there is no
    // catalogue.
    if (json.empty()) GTEST_SKIP() << "no card catalogue yet";
    ASSERT_TRUE(gamedata::parseCards(json, &kinds, &error)) << error;
    ASSERT_FALSE(kinds.empty());
    auto names = manifest.assetNames();
    auto expand = [](const char* pattern, int n) { return expandFamily(pattern, n); };
    for (const auto& kind : kinds) {
        // Cards of one family share pictures, so the names are built from the base and not from
        // the card's own id.
        std::string base = std::to_string(pictureBase(kind.dragonId));
        for (const char* suffix : {"_0.png", "_1.png", "_2.png", "_3.png"}) {
            EXPECT_TRUE(names.count(base + suffix)) << base + suffix;
        }
        // The skill picture is numbered with two digits, so skill 4 needs skill_type_04.png.
        EXPECT_TRUE(names.count(expand("skill_type_%02d.png", kind.skillType))) << kind.dragonId;
        // These families are numbered by the starting rank, so each must reach as far as the
        // highest rank in the catalogue.
        for (const char* pattern : {"c_card_bg_%d.jpg", "c_card_deck_%d.png", "c_card_circle_%d.png",
                                    "c_card_level_%d.png", "thumb_card_%d.png"}) {
            EXPECT_TRUE(names.count(expand(pattern, kind.startRank))) << pattern << " " << kind.dragonId;
        }
    }
    std::string sheet;
    ASSERT_NE(findFrame(manifest, std::to_string(pictureBase(kinds[0].dragonId)) + "_0.png", &sheet),
              nullptr);
    // rfind with position 0 compares at the start alone, which makes it a prefix test. The large
    // picture belongs to a dragon_ sheet and the _3 picture to a dragon_thumb one.
    EXPECT_EQ(sheet.rfind("dragon_", 0), 0u);
    ASSERT_NE(findFrame(manifest, std::to_string(pictureBase(kinds[0].dragonId)) + "_3.png", &sheet),
              nullptr);
    EXPECT_EQ(sheet.rfind("dragon_thumb", 0), 0u);
}
