// assetgen: builds the stand-in asset pack from assets/manifest (and the card catalogue) into a folder.
//   assetgen --manifest FILE --out DIR --fonts DIR [--cards FILE] [--jobs N] [--labels]
// --labels paints plain boxes with their names instead of the drawn art.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "libs/GameData/Catalogue.h"
#include "tools/assetgen/CardCatalogue.h"
#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/PackGenerator.h"

namespace {

// The options that take a value; "--labels" is the one switch.
const char* const kValueOptions[] = {"--manifest", "--out", "--fonts", "--cards", "--jobs"};

// Fills the map with one entry per option given; a repeated option keeps its last value. Fails on
// an unknown name, on a value option at the end of the line, or when one of the three required
// options is absent.
bool parseOptions(int argc, char** argv, std::map<std::string, std::string>& options) {
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--labels") {
            options[name] = "1";
            continue;
        }
        bool known = false;
        // == binds tighter than |=, so this ORs in each comparison, and std::string compares the
        // text, not the pointer.
        for (const char* option : kValueOptions) known |= name == option;
        if (!known || i + 1 >= argc) return false;
        // Stepping i here consumes the value, so the loop does not read it as an option name. It
        // is taken as is, even if it starts with dashes.
        options[name] = argv[++i];
    }
    return options.count("--manifest") && options.count("--out") && options.count("--fonts");
}

// Exit status 2 marks a bad command line; report() gives 1 for failures in the work itself.
int usage() {
    std::fprintf(
        stderr,
        "usage: assetgen --manifest FILE --out DIR --fonts DIR [--cards FILE] [--jobs N] [--labels]\n");
    return 2;
}

int report(const std::vector<std::string>& errors) {
    for (const auto& error : errors) std::fprintf(stderr, "assetgen: %s\n", error.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> options;
    if (!parseOptions(argc, argv, options)) return usage();

    std::string text, error;
    if (!gamedata::readDataFile(options["--manifest"], &text, &error)) return report({error});
    assetgen::ManifestResult parsed = assetgen::parseManifest(text);
    if (!parsed.ok()) return report(parsed.errors);
    if (options.count("--cards")) {
        std::string json;
        std::vector<gamedata::CardKind> kinds;
        if (!gamedata::readDataFile(options["--cards"], &json, &error)) return report({error});
        if (!gamedata::parseCards(json, &kinds, &error)) return report({options["--cards"] + ": " + error});
        assetgen::addCardFrames(parsed.manifest, kinds);
        // The card frames joined the manifest after it was parsed, so the combined manifest has to
        // be checked before anything is generated.
        auto errors = assetgen::validateManifest(parsed.manifest);
        if (!errors.empty()) return report(errors);
    }

    assetgen::PackOptions pack;
    pack.outputDir = options["--out"];
    pack.fontDir = options["--fonts"];
    // atoi yields 0 for text such as "abc", which the range check below turns into the usage
    // message; "4x" counts as 4.
    pack.jobs = options.count("--jobs") ? std::atoi(options["--jobs"].c_str()) : 2;
    pack.labels = options.count("--labels") > 0;
    if (pack.jobs < 1 || pack.jobs > 16) return usage();

    if (TTF_Init() != 0) return report({std::string("SDL_ttf: ") + TTF_GetError()});
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    // The errors are held until both libraries are shut down, so a failed run cleans up just as a
    // good one does.
    auto errors = assetgen::generatePack(parsed.manifest, pack);
    IMG_Quit();
    TTF_Quit();
    if (!errors.empty()) return report(errors);
    return 0;
}
