// The drawn art of the pack: every kind is a picture rather than a flat box, card families keep their looks,
// labels appear only when asked for, and the contact sheet shows the whole pack.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "AssetsDir.h"
#include "tests/assets/TestPack.h"
#include "tools/assetgen/ArtTable.h"
#include "tools/assetgen/CardCatalogue.h"
#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/Painter.h"

using namespace assetgen;

namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Signed ints, so that channel differences can go below zero before std::abs.
struct Pixel {
    int r, g, b, a;
};

// Reads four bytes as R, G, B, A, so the surface must be in RGBA32 layout. Rows are stepped by
// pitch, which may be larger than width times 4. The caller keeps x and y inside the picture.
Pixel pixelAt(SDL_Surface* surface, int x, int y) {
    const Uint8* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Returns an empty pointer when the picture can't be read, so callers assert on it before use. PNG
// and JPG files both end up in the one layout that pixelAt understands.
SurfacePtr loadPackPicture(const std::string& name) {
    SurfacePtr loaded(IMG_Load((std::string(ORVANTA_ASSETS_DIR) + "/" + name).c_str()), SDL_FreeSurface);
    if (!loaded) return loaded;
    // The conversion makes a second surface; the one first loaded is freed when the function
    // returns.
    return SurfacePtr(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
}

// The caller owns the painted surface, which outlives the temporary Painter.
SurfacePtr paint(const Picture& picture, bool labels) {
    return SurfacePtr(Painter(labels).paint(picture), SDL_FreeSurface);
}

// Distinct visible colours, rounded to 4 bits a channel so that JPG noise does not count.
size_t distinctColours(SDL_Surface* surface) {
    // One flag for each possible key: four channels of 4 bits make 65536.
    std::vector<bool> seen(1 << 16);
    size_t count = 0;
    for (int y = 0; y < surface->h; ++y) {
        const Uint8* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < surface->w; ++x, p += 4) {
            // Nearly transparent pixels are skipped, since their stored colour cannot be seen.
            if (p[3] <= 24) continue;
            // Packs the top 4 bits of each channel: 217, 84, 43, 255 becomes 0xD52F. Alpha is part
            // of the key, so one colour at two clearly different opacities counts twice.
            int key = (p[0] >> 4) << 12 | (p[1] >> 4) << 8 | (p[2] >> 4) << 4 | (p[3] >> 4);
            if (!seen[key]) seen[key] = true, ++count;
        }
    }
    return count;
}

// Mean difference per channel of two pictures of one size, 0..255.
double meanDifference(SDL_Surface* a, SDL_Surface* b) {
    // The loops take their bounds from the first picture, so the second must not be smaller.
    double sum = 0;
    for (int y = 0; y < a->h; ++y) {
        for (int x = 0; x < a->w; ++x) {
            Pixel p = pixelAt(a, x, y), q = pixelAt(b, x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) + std::abs(p.a - q.a);
        }
    }
    // Alpha counts as a fourth channel: pictures that differ by 40 in red alone at every pixel
    // score 10. The 4.0 also keeps the division in floating point.
    return sum / (4.0 * a->w * a->h);
}

// Averages red, green and blue over the whole surface. Alpha is ignored, so transparent pixels
// weigh in with whatever colour they store.
std::vector<double> meanColour(SDL_Surface* surface) {
    std::vector<double> mean(3, 0);
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            Pixel p = pixelAt(surface, x, y);
            mean[0] += p.r, mean[1] += p.g, mean[2] += p.b;
        }
    }
    for (double& m : mean) m /= surface->w * surface->h;
    return mean;
}

// Straight-line distance in RGB: (10, 20, 30) and (13, 24, 30) are 5 apart.
double distance(const std::vector<double>& a, const std::vector<double>& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// Card pictures of the catalogue given, as the generator makes them.
Manifest cardManifest(const std::vector<gamedata::CardKind>& kinds) {
    auto parsed = parseManifest(
        "cards dragon_%d.plist 1..1 230x290 _0.png _1.png\n"
        "cards dragon_thumb%d.plist 1..1 90x90 _2.png _3.png\n");
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns a Manifest.
    EXPECT_TRUE(parsed.ok());
    addCardFrames(parsed.manifest, kinds);
    return parsed.manifest;
}

// Gives the first picture of that name or null. Keep the manifest alive while the result is in
// use.
const Picture* frameNamed(const Manifest& manifest, const std::string& name) {
    for (const Picture* picture : everyPicture(manifest))
        if (picture->name == name) return picture;
    return nullptr;
}

gamedata::CardKind kind(int id, const char* name, const char* colour) {
    gamedata::CardKind k;
    k.dragonId = id;
    k.name = name;
    k.colour = colour;
    return k;
}

}  // namespace

// The source manifest is loaded once for the whole suite and shared by its tests, which only read
// it.
class Art : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        s_manifest = new Manifest(loadSourceManifest());
    }
    static void TearDownTestSuite() {
        delete s_manifest;
        IMG_Quit();
    }
    static Manifest* s_manifest;
};

Manifest* Art::s_manifest = nullptr;

TEST_F(Art, EveryKindIsDrawnNotFilled) {
    struct Kind {
        const char* group;
        size_t minimumColours;  // a flat box with a border has two or three
        bool clearCorners;      // rounded: the corner pixels let the scene show through
    };
    const Kind kinds[] = {
        {"buttons", 24, true},        {"cards", 6, false},        {"slots and rows", 24, false},
        {"icons", 16, true},          {"titles", 24, true},       {"shop", 40, true},
        {"panels", 12, false},        {"bars", 6, true},          {"backgrounds", 60, false},
        {"areas", 60, false},         {"area layers", 24, false}, {"effects", 8, false},
        {"card pictures", 60, false},
    };
    std::map<std::string, const Kind*> byGroup;
    // The map keeps addresses of the array's own elements, so the loop variable has to be a
    // reference; a copy would leave dangling pointers.
    for (const Kind& kind : kinds) byGroup[kind.group] = &kind;
    std::map<std::string, int> seen;
    for (const Picture* picture : everyPicture(*s_manifest)) {
        std::string group = artFor(*picture).group;
        // Stops before the lookup below, where operator[] would insert a null pointer for an
        // unknown group and then dereference it.
        ASSERT_TRUE(byGroup.count(group)) << picture->name << " has no kind of its own (" << group << ")";
        const Kind& kind = *byGroup[group];
        ++seen[group];
        SurfacePtr surface = loadPackPicture(picture->name);
        ASSERT_TRUE(surface) << picture->name;
        EXPECT_GE(distinctColours(surface.get()), kind.minimumColours) << picture->name;
        if (kind.clearCorners) {
            for (auto [x, y] :
                 {std::pair{0, 0}, std::pair{surface->w - 1, 0}, std::pair{0, surface->h - 1}}) {
                EXPECT_LT(pixelAt(surface.get(), x, y).a, 40) << picture->name << " corner " << x << "," << y;
            }
        }
    }
    // Catches a table row that no picture falls under, whose limits would otherwise go untested. A
    // group never met reads as 0 here.
    for (const Kind& kind : kinds) EXPECT_GT(seen[kind.group], 0) << kind.group;
}

TEST_F(Art, ButtonsOfOneRoleShareTheirColourAndDifferByGlyph) {
    SurfacePtr summon = loadPackPicture("c_btn_summon.png"), cards = loadPackPicture("c_btn_cards.png");
    SurfacePtr action = loadPackPicture("c_btn.png");
    ASSERT_TRUE(summon && cards && action);
    // Same menu blue at the rim, different pictures in the middle; the action button is another colour.
    Pixel a = pixelAt(summon.get(), 50, 8), b = pixelAt(cards.get(), 50, 8),
          c = pixelAt(action.get(), 110, 8);
    // The limits are sums over three channels, so 12 allows about 4 per channel.
    EXPECT_LT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 12);
    EXPECT_GT(std::abs(a.r - c.r) + std::abs(a.g - c.g) + std::abs(a.b - c.b), 80);
    // Compares whole pictures, so both buttons need the same size. With rims this close, the
    // difference has to come from elsewhere in the picture.
    EXPECT_GT(meanDifference(summon.get(), cards.get()), 3.0);
}

TEST_F(Art, FamiliesKeepTheirLookAndEvolvedFormsAreGrander) {
    // The same family read from either of its kinds paints the same picture; another family another one.
    Manifest whelp = cardManifest({kind(1010, "Ember Whelp", "#d9542b")});
    // Kind 1011 is looked up below under 1010 as well: frames are expected to carry the family's
    // id, not that of the kind they were read from.
    Manifest drake = cardManifest({kind(1011, "Ember Drake", "#d9542b")});
    Manifest frost = cardManifest({kind(1020, "Frost Drake", "#6fc3e8")});
    for (const char* suffix : {"_0.png", "_1.png", "_2.png", "_3.png"}) {
        const Picture* a = frameNamed(whelp, std::string("1010") + suffix);
        const Picture* b = frameNamed(drake, std::string("1010") + suffix);
        const Picture* other = frameNamed(frost, std::string("1020") + suffix);
        ASSERT_TRUE(a && b && other) << suffix;
        // Labels stay off so that painted file names do not add to the differences measured.
        SurfacePtr pa = paint(*a, false), pb = paint(*b, false), po = paint(*other, false);
        // Exactly zero, so painting has to be repeatable and must not depend on which kind of the
        // family supplied the frame.
        EXPECT_EQ(meanDifference(pa.get(), pb.get()), 0.0) << suffix;
        EXPECT_GT(meanDifference(pa.get(), po.get()), 20.0) << suffix;
    }
    SurfacePtr young = paint(*frameNamed(whelp, "1010_0.png"), false);
    SurfacePtr grand = paint(*frameNamed(whelp, "1010_1.png"), false);
    EXPECT_GT(meanDifference(young.get(), grand.get()), 8.0);

    // A thumbnail is its own card's creature: its colours are nearer its card than another family's card.
    SurfacePtr thumb = paint(*frameNamed(whelp, "1010_2.png"), false);
    SurfacePtr otherCard = paint(*frameNamed(frost, "1020_0.png"), false);
    // Thumbnail and card differ in size (90x90 against 230x290), which rules out a pixel by pixel
    // comparison; mean colours do not depend on size.
    EXPECT_LT(distance(meanColour(thumb.get()), meanColour(young.get())),
              distance(meanColour(thumb.get()), meanColour(otherCard.get())));
}

TEST_F(Art, NamesArePaintedOnlyInLabelledMode) {
    for (const char* name :
         {"c_btn_summon.png", "popup_1.png", "c_card_deck_3.png", "l_list_bg.png", "1010_0.png"}) {
        const Picture* picture = frameNamed(*s_manifest, name);
        ASSERT_NE(picture, nullptr) << name;
        // The label on its own serves as a mask: its solid pixels tell where to look in the two
        // paintings. Coordinates are shared, so the label must not reach beyond the picture.
        SurfacePtr ink = SurfacePtr(paintNameLabel(*picture), SDL_FreeSurface);
        SurfacePtr labelled = paint(*picture, true), drawn = paint(*picture, false);
        ASSERT_TRUE(ink && labelled && drawn) << name;
        // Where the name's letters are, the labelled picture shows them and the drawn one does not.
        int letters = 0, inLabelled = 0, inDrawn = 0;
        for (int y = 0; y < ink->h; ++y) {
            for (int x = 0; x < ink->w; ++x) {
                Pixel letter = pixelAt(ink.get(), x, y);
                // Soft letter edges blend with the art beneath and would match neither picture
                // reliably, so only almost opaque pixels count.
                if (letter.a < 250) continue;
                ++letters;
                auto same = [&](SDL_Surface* s) {
                    Pixel p = pixelAt(s, x, y);
                    return std::abs(p.r - letter.r) + std::abs(p.g - letter.g) + std::abs(p.b - letter.b) <
                           24;
                };
                inLabelled += same(labelled.get());
                inDrawn += same(drawn.get());
            }
        }
        // A label with hardly any solid pixels would prove nothing.
        EXPECT_GT(letters, 12) << name;
        // With 200 letter pixels, more than 180 must show in the labelled picture and fewer than
        // 100 in the drawn one. The second limit is not zero because the art may happen to have
        // the letter colour in places.
        EXPECT_GT(inLabelled, letters * 9 / 10) << name;
        EXPECT_LT(inDrawn, letters / 2) << name;
    }
}

TEST_F(Art, TheContactSheetShowsEveryPictureByKind) {
    std::string html = readTextFile(std::string(ORVANTA_ASSETS_DIR) + "/contact_sheet.html");
    ASSERT_FALSE(html.empty());
    for (const char* heading : {"<h2>buttons", "<h2>card pictures", "<h2>backgrounds", "<h2>bitmap fonts"}) {
        EXPECT_NE(html.find(heading), std::string::npos) << heading;
    }
    for (const Picture* picture : everyPicture(*s_manifest)) {
        // The opening src=" and the closing quote force a match on the full name, so a longer name
        // ending the same way does not count.
        std::string entry = "src=\"" + picture->name + "\"";
        ASSERT_NE(html.find(entry), std::string::npos) << picture->name;
        std::string size = std::to_string(picture->width) + " x " + std::to_string(picture->height);
        // The search starts at the picture's own entry, so an equal size listed earlier cannot
        // satisfy it.
        EXPECT_NE(html.find(size, html.find(entry)), std::string::npos) << picture->name;
    }
}
