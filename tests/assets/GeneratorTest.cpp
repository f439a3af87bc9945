// The generator as the build runs it: small manifests into a scratch folder.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "tests/assets/TestPack.h"
#include "tools/assetgen/Painter.h"

namespace fs = std::filesystem;

namespace {

// Writes the text byte for byte and hands back the path, so a call can stand directly in
// runAssetgen's argument list. An existing file of that name is replaced, which the tests below
// use to swap the manifest between two runs. The folder has to exist already, since fopen creates
// just the file.
std::string writeScratch(const std::string& dir, const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return path;
}

const char* kSmallManifest = R"(image particle_round.png 16x16 style=glow
image bg.jpg 64x48
sheet ui.plist
frame ok.png 30x20
frame gone.png 10x10
cards dragon_%d.plist 1..2 23x29 _0.png
font fonts/Tiny_12.fnt 12 regular outline=1
particle spark.plist duration=0.2
sound sound/tick.mp3 0.2
)";

}  // namespace

// Cards 2010 and 2011 share one picture family, so three cards give two families. Dealt in
// ascending order over the two sheets, 2010 lands in dragon_1 and 3050 in dragon_2.
TEST(Generator, MakesCardFramesFromTheCatalogue) {
    std::string scratch = freshTempDir("cards");
    std::string manifest = writeScratch(scratch, "manifest", kSmallManifest);
    std::string cards = writeScratch(scratch, "cards.json", R"({"cards": [{"dragon_id": 2010, "name": "A"},
        {"dragon_id": 2011, "name": "B"}, {"dragon_id": 3050, "name": "C", "color": "#00ff00"}]})");
    std::string errors;
    ASSERT_EQ(runAssetgen(manifest, cards, scratch + "/pack", errors), 0) << errors;
    std::string first = readTextFile(scratch + "/pack/dragon_1.plist");
    std::string second = readTextFile(scratch + "/pack/dragon_2.plist");
    EXPECT_NE(first.find("<key>2010_0.png</key>"), std::string::npos);
    EXPECT_NE(second.find("<key>3050_0.png</key>"), std::string::npos);
    // 2011 borrows the picture of 2010, so no frame may carry its own number.
    EXPECT_EQ(first.find("2011"), std::string::npos);
    // Card frames also exist as loose files beside the sheet that packs them.
    EXPECT_TRUE(fs::exists(scratch + "/pack/3050_0.png"));

    // Without a catalogue the card sheets still exist, empty, so the loading scene can load them.
    ASSERT_EQ(runAssetgen(manifest, "", scratch + "/bare", errors), 0) << errors;
    // The frames dictionary must be there even with nothing in it; the missing suffix shows that
    // no card frame slipped in.
    std::string bare = readTextFile(scratch + "/bare/dragon_1.plist");
    EXPECT_NE(bare.find("<key>frames</key>"), std::string::npos);
    EXPECT_EQ(bare.find("_0.png"), std::string::npos);
}

// A squeezed font stands in for a narrower face: every advance and picture shrinks to its share, the line
// height stays.
TEST(Generator, AFontsWidthShareNarrowsItsGlyphsAndKeepsItsLineHeight) {
    std::string scratch = freshTempDir("narrow");
    // The two fonts differ in nothing but the name and width=75, so a difference in their
    // measurements comes from that option.
    std::string manifest = writeScratch(scratch, "manifest",
                                        "font fonts/Wide_30.fnt 30 bold outline=2\n"
                                        "font fonts/Narrow_30.fnt 30 bold outline=2 width=75\n");
    std::string errors;
    ASSERT_EQ(runAssetgen(manifest, "", scratch + "/pack", errors), 0) << errors;
    // Reads one number out of a .fnt text: it finds the line by its opening words, then the first
    // " key=" from there on, and skips key.size() + 2 characters for the space and the equals
    // sign. The space in front keeps a key from matching the tail of a longer one. A missing line
    // or key gives -1. The search does not stop at the line's end, so ask just for keys that line
    // has.
    auto field = [](const std::string& text, const std::string& line, const std::string& key) {
        size_t at = text.find(line);
        if (at == std::string::npos) return -1;
        size_t value = text.find(" " + key + "=", at);
        return value == std::string::npos ? -1 : std::atoi(text.c_str() + value + key.size() + 2);
    };
    const std::string wide = readTextFile(scratch + "/pack/fonts/Wide_30.fnt");
    const std::string narrow = readTextFile(scratch + "/pack/fonts/Narrow_30.fnt");
    EXPECT_EQ(field(wide, "common ", "lineHeight"), field(narrow, "common ", "lineHeight"));
    for (const char* glyph : {"char id=87 ", "char id=105 ", "char id=109 "}) {  // W, i, m
        SCOPED_TRACE(glyph);
        // Two units of the advance stay fixed while the rest scales, so they come off before the
        // comparison. A wide advance of 22 leaves 20, three quarters of which is 15, so the narrow
        // font should show 17, give or take one.
        const int wideAdvance = field(wide, glyph, "xadvance") - 2,
                  narrowAdvance = field(narrow, glyph, "xadvance") - 2;
        // A glyph that field cannot find gives -1 - 2 = -3 and stops the test here, before two
        // missing glyphs could be compared with each other.
        ASSERT_GT(wideAdvance, 0);
        EXPECT_NEAR(narrowAdvance, wideAdvance * 0.75, 1.0);
        EXPECT_NEAR(field(narrow, glyph, "width"), field(wide, glyph, "width") * 0.75, 1.0);
        EXPECT_EQ(field(narrow, glyph, "height"), field(wide, glyph, "height"));
    }
}

TEST(Generator, RemovesWhatTheManifestNoLongerListsAndKeepsTheRest) {
    std::string scratch = freshTempDir("incremental");
    std::string pack = scratch + "/pack";
    std::string errors;
    // The first run fills the pack and its index; the second run below must use the same pack
    // folder, or there would be nothing to remove.
    ASSERT_EQ(runAssetgen(writeScratch(scratch, "manifest", kSmallManifest), "", pack, errors), 0) << errors;
    ASSERT_TRUE(fs::exists(pack + "/gone.png"));
    // A file the generator did not write and does not list in its index. It has to survive the
    // clean-up.
    writeScratch(pack, "not_ours.txt", "left alone");

    std::string shorter = kSmallManifest;
    // The length counts the newline too, so the whole line goes and no blank one stays behind.
    shorter.erase(shorter.find("frame gone.png"), std::string("frame gone.png 10x10\n").size());
    ASSERT_EQ(runAssetgen(writeScratch(scratch, "manifest", shorter), "", pack, errors), 0) << errors;
    EXPECT_FALSE(fs::exists(pack + "/gone.png"));
    EXPECT_EQ(readTextFile(pack + "/ui.plist").find("gone.png"), std::string::npos);
    EXPECT_TRUE(fs::exists(pack + "/ok.png"));
    EXPECT_TRUE(fs::exists(pack + "/not_ours.txt"));
    // The index has to forget the file as well, in step with the folder.
    EXPECT_EQ(readTextFile(pack + "/assetgen.index").find("gone.png"), std::string::npos);
}

TEST(Generator, FailsOnABrokenManifestAndLeavesThePackAlone) {
    std::string scratch = freshTempDir("broken");
    std::string pack = scratch + "/pack";
    std::string errors;
    ASSERT_EQ(runAssetgen(writeScratch(scratch, "manifest", kSmallManifest), "", pack, errors), 0) << errors;
    // Kept as the state before the failing run, to be compared as a whole afterwards.
    std::string index = readTextFile(pack + "/assetgen.index");

    // The tenth line gives its size as "10" without a height, while the nine before it are sound.
    // The error must point at exactly that line.
    std::string broken = std::string(kSmallManifest) + "frame late.png 10\n";
    EXPECT_NE(runAssetgen(writeScratch(scratch, "manifest", broken), "", pack, errors), 0);
    EXPECT_NE(errors.find("manifest:10: \"late.png\" needs a size WxH"), std::string::npos) << errors;
    EXPECT_EQ(readTextFile(pack + "/assetgen.index"), index);
    EXPECT_FALSE(fs::exists(pack + "/late.png"));

    // The JSON breaks off inside the array. The manifest is whole again, so the failure can come
    // from the catalogue alone, and the message has to name that file.
    std::string cards = writeScratch(scratch, "cards.json", "{\"cards\": [");
    EXPECT_NE(runAssetgen(writeScratch(scratch, "manifest", kSmallManifest), cards, pack, errors), 0);
    EXPECT_NE(errors.find("cards.json"), std::string::npos) << errors;
}

TEST(Generator, TheLabelsSwitchPaintsNamedBoxesAndAnUnknownSwitchIsRefused) {
    std::string scratch = freshTempDir("labels");
    std::string manifest = writeScratch(scratch, "manifest", kSmallManifest);
    std::string errors;
    // Both runs read the same manifest and differ just in the switch, each with its own folder so
    // that neither overwrites the other's ok.png.
    ASSERT_EQ(runAssetgen(manifest, "", scratch + "/labelled", errors, "--labels"), 0) << errors;
    ASSERT_EQ(runAssetgen(manifest, "", scratch + "/drawn", errors), 0) << errors;
    IMG_Init(IMG_INIT_PNG);
    using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
    // Converts to four bytes per pixel, which the byte loop in difference counts on. A file that
    // does not load gives a null pointer, caught by the assertion below.
    auto load = [](const std::string& path) {
        SurfacePtr loaded(IMG_Load(path.c_str()), SDL_FreeSurface);
        return SurfacePtr(
            loaded ? SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0) : nullptr,
            SDL_FreeSurface);
    };
    // Name and size repeat the manifest's line for ok.png, so the painter gets the same request as
    // the generator did.
    assetgen::Picture ok;
    ok.name = "ok.png", ok.width = 30, ok.height = 20;
    SurfacePtr expected(assetgen::Painter(true).paint(ok), SDL_FreeSurface);
    SurfacePtr labelled = load(scratch + "/labelled/ok.png"), drawn = load(scratch + "/drawn/ok.png");
    ASSERT_TRUE(expected && labelled && drawn);
    // Text may land a shade differently from process to process; the boxes themselves are the same.
    auto difference = [](SDL_Surface* a, SDL_Surface* b) {
        // Mean difference per colour byte, from 0 to 255. Rows are stepped by pitch because they
        // may be padded. For 30x20 there are 2400 bytes, so a sum of 4800 gives 2.0. The loops
        // take their size from the first surface, so the second must be at least as large.
        double sum = 0;
        for (int y = 0; y < a->h; ++y) {
            const Uint8* p = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
            const Uint8* q = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
            for (int i = 0; i < a->w * 4; ++i) sum += std::abs(p[i] - q[i]);
        }
        return sum / (a->w * a->h * 4.0);
    };
    // Below 2 allows for slightly different text edges; above 10 means the normal drawing is
    // plainly another picture.
    EXPECT_LT(difference(labelled.get(), expected.get()), 2.0);
    EXPECT_GT(difference(drawn.get(), expected.get()), 10.0);
    EXPECT_TRUE(fs::exists(scratch + "/labelled/contact_sheet.html"));
    IMG_Quit();

    // One letter short of the real switch: it must be refused with exit code 2 and the usage text,
    // not taken as an abbreviation.
    EXPECT_EQ(runAssetgen(manifest, "", scratch + "/other", errors, "--label"), 2);
    EXPECT_NE(errors.find("usage: assetgen"), std::string::npos) << errors;
}
