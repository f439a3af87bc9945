// The generated pack: every manifest entry exists in the form the engine reads, and the generator is
// deterministic and incremental.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <tinyxml2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "AssetsDir.h"
#include "tests/assets/TestPack.h"
#include "tools/assetgen/Manifest.h"

namespace fs = std::filesystem;
using assetgen::Manifest;
using assetgen::Picture;

namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Manifest names may hold a subfolder, as in fonts/ or sound/, and are joined to the pack's folder
// as they stand.
std::string packPath(const std::string& name) {
    return std::string(ORVANTA_ASSETS_DIR) + "/" + name;
}

// Gives every picture the same four-byte layout, which pixelAt depends on. The conversion makes a
// new surface and the loaded one is freed on return. A file that does not load gives null, so the
// caller can report its name.
SurfacePtr loadRgba(const std::string& path) {
    SurfacePtr loaded(IMG_Load(path.c_str()), SDL_FreeSurface);
    if (!loaded) return loaded;
    return SurfacePtr(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
}

// Needs a surface with 32-bit pixels, such as loadRgba returns. The pitch counts bytes, so the row
// is found through a byte pointer before the cast to whole pixels. x and y are not checked and
// must lie inside the picture.
SDL_Color pixelAt(SDL_Surface* surface, int x, int y) {
    Uint32 value = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch)[x];
    SDL_Color c;
    SDL_GetRGBA(value, surface->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

// Takes the whole numbers out of a plist text and ignores the braces and commas: "{{2,2},{30,20}}"
// gives 2, 2, 30, 20. A fraction would fall into two numbers, so this is for whole values alone.
std::vector<int> numbersIn(const std::string& text) {
    std::vector<int> numbers;
    std::regex number("-?[0-9]+");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator();
         ++it) {
        numbers.push_back(std::stoi(it->str()));
    }
    return numbers;
}

// The dictionary under <plist>, as key -> element of its value.
std::map<std::string, const tinyxml2::XMLElement*> dictEntries(const tinyxml2::XMLElement* dict) {
    // In a plist dictionary the value is simply the element after its key, so each key is paired
    // with its next sibling. A null dict gives an empty map, and a repeated key keeps its last
    // value. The pointers belong to the document, which has to outlive the map.
    std::map<std::string, const tinyxml2::XMLElement*> entries;
    if (!dict) return entries;
    for (auto* key = dict->FirstChildElement("key"); key; key = key->NextSiblingElement("key")) {
        entries[key->GetText() ? key->GetText() : ""] = key->NextSiblingElement();
    }
    return entries;
}

// A missing element and an empty one both read as "". Together with the map's operator[], which
// gives null for an unknown key, this turns an absent entry into a failed comparison and not a
// crash.
std::string textOf(const tinyxml2::XMLElement* element) {
    return element && element->GetText() ? element->GetText() : "";
}

// "key=value" pairs of one BMFont line; quoted values lose their quotes.
std::map<std::string, std::string> fntFields(const std::string& line) {
    // The quoted form is tried first, so a quoted value may contain spaces. The line page id=0
    // file="Tiny_12.png" gives id as 0 and file as Tiny_12.png.
    std::map<std::string, std::string> fields;
    std::regex field("([A-Za-z]+)=(\"[^\"]*\"|[^ ]+)");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), field); it != std::sregex_iterator();
         ++it) {
        std::string value = (*it)[2];
        if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
        fields[(*it)[1]] = value;
    }
    return fields;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

// The manifest is loaded once and shared by all tests of the suite, as are the image and font
// libraries. The tests just read it, so their order does not matter.
class Pack : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_manifest = new Manifest(loadSourceManifest());
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        TTF_Init();
    }
    static void TearDownTestSuite() {
        // Cleared after the delete so that no stale pointer is left if the suite is set up again.
        delete s_manifest;
        s_manifest = nullptr;
        TTF_Quit();
        IMG_Quit();
    }
    static Manifest* s_manifest;
};

Manifest* Pack::s_manifest = nullptr;

TEST_F(Pack, HoldsEveryFileTheManifestLists) {
    for (const auto& file : s_manifest->outputFiles()) {
        std::error_code error;
        EXPECT_GT(fs::file_size(packPath(file), error), 0u) << file;
    }
}

TEST_F(Pack, PicturesHaveTheirSizeAndFormat) {
    for (const Picture* picture : everyPicture(*s_manifest)) {
        // Reads the first bytes straight from the file, because the decoder goes by content and
        // would accept a JPEG under a .png name.
        std::ifstream in(packPath(picture->name), std::ios::binary);
        char magic[4] = {};
        in.read(magic, 4);
        bool jpg = picture->name.size() > 4 && picture->name.substr(picture->name.size() - 4) == ".jpg";
        // A JPEG is known by three bytes, and the fourth differs from file to file; it is copied
        // from what was read so that it compares equal. A PNG is checked on all four.
        EXPECT_EQ(std::string(magic, 4), jpg ? std::string("\xFF\xD8\xFF", 3) + magic[3] : "\x89PNG")
            << picture->name;
        // Decoding the whole picture shows that it is readable beyond its first bytes, and gives
        // the real size to hold against the manifest.
        SurfacePtr surface = loadRgba(packPath(picture->name));
        ASSERT_TRUE(surface) << picture->name << ": " << IMG_GetError();
        EXPECT_EQ(surface->w, picture->width) << picture->name;
        EXPECT_EQ(surface->h, picture->height) << picture->name;
    }
}

TEST_F(Pack, StylesLeaveTheRightPartsClear) {
    struct Case {
        const char* name;
        bool opaqueCentre;
        bool opaqueEdge;
    };
    // A deck frame must let the card picture show through, a blur overlay must not hide the scene, a button
    // is solid, a far landscape layer is solid, a near one is clear above its ground.
    const Case cases[] = {
        {"c_card_deck_1.png", false, true},  {"c_blur.png", false, false},  {"c_s_btn.png", true, true},
        {"particle_round.png", true, false}, {"f_01_01.png", false, false},
    };
    // Alpha 200 and up counts as opaque. For c_card_deck_1.png the centre must stay below that and
    // the edge reach it. The edge is sampled in the leftmost column, a quarter of the way down,
    // and so not in a corner.
    for (const auto& c : cases) {
        SurfacePtr surface = loadRgba(packPath(c.name));
        ASSERT_TRUE(surface) << c.name;
        EXPECT_EQ(pixelAt(surface.get(), surface->w / 2, surface->h / 2).a >= 200, c.opaqueCentre) << c.name;
        EXPECT_EQ(pixelAt(surface.get(), 0, surface->h / 4).a >= 200, c.opaqueEdge) << c.name;
    }
    SurfacePtr layer = loadRgba(packPath("f_01_01.png"));
    // Five rows above the bottom, the same layer that is clear at its centre must be fully opaque.
    EXPECT_EQ(pixelAt(layer.get(), 10, layer->h - 5).a, 255);  // the ground
}

TEST_F(Pack, SheetsNameTheirFramesInsideTheirAtlas) {
    for (const auto& sheet : s_manifest->sheets) {
        tinyxml2::XMLDocument document;
        // The parsed document has to stay alive for the whole pass, since the maps below point
        // into it.
        ASSERT_EQ(document.LoadFile(packPath(sheet.name).c_str()), tinyxml2::XML_SUCCESS) << sheet.name;
        auto root = dictEntries(document.RootElement()->FirstChildElement("dict"));
        auto metadata = dictEntries(root["metadata"]);
        EXPECT_EQ(textOf(metadata["format"]), "2") << sheet.name;
        std::string texture = textOf(metadata["textureFileName"]);
        // The plist names its texture relative to its own folder, while the manifest names it from
        // the top of the pack; joining the two must lead to the same file.
        EXPECT_EQ(fs::path(sheet.name).parent_path() / texture, fs::path(sheet.texture)) << sheet.name;
        SurfacePtr atlas = loadRgba(packPath(sheet.texture));
        ASSERT_TRUE(atlas) << sheet.texture;
        // The size is written as "{w,h}" and must be that of the real picture, as frame positions
        // are worked out from it.
        EXPECT_EQ(numbersIn(textOf(metadata["size"])), (std::vector<int>{atlas->w, atlas->h})) << sheet.name;

        auto frames = dictEntries(root["frames"]);
        // Comparing the two sets as a whole catches a frame that is missing as well as one that
        // should not be there.
        std::set<std::string> listed;
        for (const auto& [name, value] : frames) listed.insert(name);
        std::set<std::string> wanted;
        for (const auto& frame : sheet.frames) wanted.insert(frame.name);
        EXPECT_EQ(listed, wanted) << sheet.name;

        for (const auto& frame : sheet.frames) {
            auto fields = dictEntries(frames[frame.name]);
            // The text has the form "{{x,y},{w,h}}". The count is asserted first, because the
            // lines after it index all four numbers.
            auto rect = numbersIn(textOf(fields["frame"]));
            ASSERT_EQ(rect.size(), 4u) << frame.name;
            EXPECT_EQ(rect[2], frame.width) << frame.name;
            EXPECT_EQ(rect[3], frame.height) << frame.name;
            EXPECT_TRUE(rect[0] >= 0 && rect[1] >= 0 && rect[0] + rect[2] <= atlas->w &&
                        rect[1] + rect[3] <= atlas->h)
                << frame.name << " lies outside " << sheet.texture;
            // Plist booleans carry their value in the element's name and have no text, so the name
            // is compared. An absent entry becomes "" and fails.
            EXPECT_STREQ(fields["rotated"] ? fields["rotated"]->Name() : "", "false") << frame.name;
            EXPECT_EQ(numbersIn(textOf(fields["sourceSize"])), (std::vector<int>{frame.width, frame.height}));
            // Source size equal to the frame size and an offset of zero mean that no clear border
            // was trimmed away.
            EXPECT_EQ(numbersIn(textOf(fields["offset"])), (std::vector<int>{0, 0}));
            // The atlas holds the very picture of the frame's loose copy (PNG copies are lossless).
            if (frame.name.substr(frame.name.size() - 4) == ".png") {
                SurfacePtr loose = loadRgba(packPath(frame.name));
                ASSERT_TRUE(loose) << frame.name;
                // The centre and two opposite corners, so a rectangle shifted by a few pixels is
                // likely to show. The y given to pixelAt is counted from the top in both pictures.
                for (auto [x, y] : {std::pair{frame.width / 2, frame.height / 2}, std::pair{0, 0},
                                    std::pair{frame.width - 1, frame.height - 1}}) {
                    SDL_Color a = pixelAt(atlas.get(), rect[0] + x, rect[1] + y);
                    SDL_Color b = pixelAt(loose.get(), x, y);
                    EXPECT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a) << frame.name;
                }
            }
        }
    }
}

TEST_F(Pack, BitmapFontsParseAndCoverPrintableAscii) {
    for (const auto& font : s_manifest->fonts) {
        std::stringstream lines(readTextFile(packPath(font.name)));
        std::string line;
        std::map<std::string, std::string> info, common, page;
        std::set<int> ids;
        // Starting at -1 makes an absent "chars" or "kernings" line fail even when no such entries
        // follow, since 0 would match.
        int declaredChars = -1, declaredKernings = -1, kernings = 0;
        SurfacePtr pageImage(nullptr, SDL_FreeSurface);
        std::vector<std::map<std::string, std::string>> chars;
        while (std::getline(lines, line)) {
            // The space at the end of each word matters: without it "char" would also match the
            // "chars" line, and "kerning" the "kernings" line.
            if (startsWith(line, "info ")) info = fntFields(line);
            if (startsWith(line, "common ")) common = fntFields(line);
            if (startsWith(line, "page ")) page = fntFields(line);
            if (startsWith(line, "chars ")) declaredChars = std::stoi(fntFields(line)["count"]);
            if (startsWith(line, "char ")) chars.push_back(fntFields(line));
            if (startsWith(line, "kernings ")) declaredKernings = std::stoi(fntFields(line)["count"]);
            if (startsWith(line, "kerning ")) {
                auto pair = fntFields(line);
                EXPECT_TRUE(std::stoi(pair["first"]) >= 32 && std::stoi(pair["second"]) <= 126) << line;
                ++kernings;
            }
        }
        // stoi throws on an empty text, so a field that is missing fails the test and does not
        // read as 0.
        EXPECT_EQ(std::stoi(info["size"]), font.size) << font.name;
        EXPECT_EQ(std::stoi(info["outline"]), font.outline) << font.name;
        EXPECT_GT(std::stoi(common["lineHeight"]), font.size) << font.name;
        EXPECT_GT(std::stoi(common["base"]), 0) << font.name;
        // As with the sheets, the page is named relative to the font's own folder.
        EXPECT_EQ(fs::path(font.name).parent_path() / page["file"], fs::path(font.page)) << font.name;
        pageImage = loadRgba(packPath(font.page));
        ASSERT_TRUE(pageImage) << font.page;
        EXPECT_EQ(std::stoi(common["scaleW"]), pageImage->w);
        EXPECT_EQ(std::stoi(common["scaleH"]), pageImage->h);
        // Printable ASCII runs from 32 to 126, and 126 - 32 + 1 is 95. The declared count and the
        // lines really present are checked separately.
        EXPECT_EQ(declaredChars, 95) << font.name;
        EXPECT_EQ(declaredKernings, kernings) << font.name;
        ASSERT_EQ(chars.size(), 95u) << font.name;
        for (auto& c : chars) {
            int id = std::stoi(c["id"]), x = std::stoi(c["x"]), y = std::stoi(c["y"]);
            int w = std::stoi(c["width"]), h = std::stoi(c["height"]);
            ids.insert(id);
            // Holds for the space too: it may have nothing to draw but must still move the pen.
            EXPECT_GT(std::stoi(c["xadvance"]), 0) << font.name << " char " << id;
            EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= pageImage->w && y + h <= pageImage->h)
                << font.name << " " << id;
            // One broad letter stands for the whole font. Its rectangle is searched for at least
            // one fully opaque pixel that is nearly white and one that is nearly black.
            if (id == 'W') {
                // A white fill inside a dark outline.
                bool white = false, dark = false;
                for (int py = y; py < y + h; ++py) {
                    for (int px = x; px < x + w; ++px) {
                        SDL_Color p = pixelAt(pageImage.get(), px, py);
                        white |= p.a == 255 && p.r > 240 && p.g > 240 && p.b > 240;
                        dark |= p.a == 255 && p.r < 20 && p.g < 20 && p.b < 20;
                    }
                }
                EXPECT_TRUE(white && dark) << font.name;
            }
        }
        // 95 different ids with 32 as the lowest and 126 as the highest leave no room for a gap,
        // so this covers the complete range.
        EXPECT_EQ(ids.size(), 95u) << font.name;
        EXPECT_EQ(*ids.begin(), 32);
        EXPECT_EQ(*ids.rbegin(), 126);
    }
}

TEST_F(Pack, TrueTypeFontsOpen) {
    for (const auto& font : s_manifest->trueTypeFonts) {
        TTF_Font* opened = TTF_OpenFont(packPath(font.name).c_str(), 22);
        EXPECT_NE(opened, nullptr) << font.name << ": " << TTF_GetError();
        // Closed here because fonts must be gone before TTF_Quit runs at the end of the suite.
        if (opened) TTF_CloseFont(opened);
    }
}

TEST_F(Pack, ParticlesCarryTheCommonLayoutAndFinish) {
    // Keys that an emitter file must hold whatever its settings are; a manifest line sets just a
    // few, so the generator has to fill in the others.
    const char* required[] = {"emitterType",
                              "duration",
                              "maxParticles",
                              "emissionRate",
                              "particleLifespan",
                              "speed",
                              "angle",
                              "angleVariance",
                              "gravityx",
                              "gravityy",
                              "startColorRed",
                              "startColorAlpha",
                              "finishColorRed",
                              "finishColorAlpha",
                              "startParticleSize",
                              "finishParticleSize",
                              "sourcePositionVariancex",
                              "sourcePositionVariancey",
                              "maxRadius",
                              "rotatePerSecond",
                              "blendFuncSource",
                              "blendFuncDestination",
                              "textureFileName"};
    for (const auto& particle : s_manifest->particles) {
        tinyxml2::XMLDocument document;
        ASSERT_EQ(document.LoadFile(packPath(particle.name).c_str()), tinyxml2::XML_SUCCESS) << particle.name;
        auto entries = dictEntries(document.RootElement()->FirstChildElement("dict"));
        for (const char* key : required) EXPECT_TRUE(entries.count(key)) << particle.name << " lacks " << key;
        // Reads an entry as a number. For an absent or empty one stod throws, which ends the test
        // as a failure.
        auto number = [&](const char* key) { return std::stod(textOf(entries[key])); };
        // The game removes its emitters when they finish, so none may run for ever.
        EXPECT_GT(number("duration"), 0) << particle.name;
        EXPECT_GT(number("maxParticles"), 0) << particle.name;
        EXPECT_GT(number("particleLifespan"), 0) << particle.name;
        // The rate must follow from the other two: 100 particles living 0.5 seconds need 200 a
        // second to keep the emitter full.
        EXPECT_NEAR(number("emissionRate"), number("maxParticles") / number("particleLifespan"), 0.01);
        // Colours are shares of one in these files, so a value left on the 0 to 255 scale would be
        // caught here.
        for (const char* key : {"startColorRed", "startColorAlpha", "finishColorRed", "finishColorAlpha"}) {
            EXPECT_TRUE(number(key) >= 0 && number(key) <= 1) << particle.name << " " << key;
        }
        // The texture is looked up beside the particle file, so the path starts from that file's
        // folder.
        std::string texture = textOf(entries["textureFileName"]);
        SurfacePtr image = loadRgba(packPath((fs::path(particle.name).parent_path() / texture).string()));
        EXPECT_TRUE(image) << particle.name << " names " << texture;
    }
}

TEST_F(Pack, SoundsPlayAsEffectsAndAsMusic) {
    // Has to come before SDL_Init, which picks the driver. The last argument 0 leaves a driver
    // alone that was already chosen in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card needed, whatever runs the test
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(48000, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    Mix_Init(MIX_INIT_MP3);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // The device may settle on another rate or channel count than was asked for, so the length
    // below is worked out from what it really uses.
    Mix_QuerySpec(&frequency, &format, &channels);
    for (const auto& sound : s_manifest->sounds) {
        std::string path = packPath(sound.name);
        // The loader decodes the file and converts it to the device's format, so the buffer holds
        // plain samples.
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        ASSERT_NE(chunk, nullptr) << sound.name << ": " << Mix_GetError();
        // Bytes divided by bytes per second, at two bytes a sample. With 48000 Hz in stereo that
        // is 192000 a second, so 38400 bytes last 0.2 seconds.
        double seconds = static_cast<double>(chunk->alen) / (frequency * channels * 2);
        EXPECT_TRUE(seconds >= 0.2 && seconds <= 1.05) << sound.name << " lasts " << seconds;
        EXPECT_NEAR(seconds, sound.seconds, 0.03) << sound.name;
        int peak = 0;
        // The samples may be read as 16-bit because the device was opened with that format; alen
        // counts bytes, hence the half.
        auto* samples = reinterpret_cast<const Sint16*>(chunk->abuf);
        for (Uint32 i = 0; i < chunk->alen / 2; ++i)
            peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        EXPECT_GT(peak, 2000) << sound.name << " is silent";
        // Channel -1 takes the first free one. It is halted again before the chunk is freed, so
        // playback does not touch released memory.
        EXPECT_GE(Mix_PlayChannel(-1, chunk, 0), 0) << sound.name;
        Mix_HaltChannel(-1);
        Mix_FreeChunk(chunk);

        // The same file goes through the music loader as well, a separate path in SDL_mixer.
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        ASSERT_NE(music, nullptr) << sound.name << ": " << Mix_GetError();
        // -1 repeats without end, so the music has to be halted by hand before it is freed.
        EXPECT_EQ(Mix_PlayMusic(music, -1), 0) << sound.name;
        Mix_HaltMusic();
        Mix_FreeMusic(music);
    }
    // Closed in the reverse order of opening, after the last chunk and music are freed.
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Builds the real manifest again into an empty folder and compares it with the pack the build
// made, file by file.
TEST_F(Pack, ASecondRunGivesTheSameBytes) {
    std::string out = freshTempDir("again");
    std::string cards = sourcePath("data/cards.json");
    std::string errors;
    // An empty path stands for no catalogue, so the test also works in a tree without cards.json.
    ASSERT_EQ(runAssetgen(sourcePath("assets/manifest"), fs::exists(cards) ? cards : "", out, errors), 0)
        << errors;
    std::vector<std::string> files = s_manifest->outputFiles();
    // The index is not among the manifest's outputs, so it is added by hand to be compared too.
    files.push_back("assetgen.index");
    for (const auto& file : files) {
        std::string built = readTextFile(packPath(file));
        // Must come first: two files that both read as empty would count as equal.
        ASSERT_FALSE(built.empty()) << file;
        // Compared inside EXPECT_TRUE so that a difference reports the file's name and does not
        // print both contents, which are often binary.
        EXPECT_TRUE(built == readTextFile(out + "/" + file)) << file << " differs between runs";
    }
}
