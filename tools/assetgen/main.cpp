// assetgen: builds the stand-in asset pack from assets/manifest (and the card catalogue) into a folder.
//   assetgen --manifest FILE --out DIR --fonts DIR [--cards FILE] [--jobs N]
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tools/assetgen/CardCatalogue.h"
#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/PackGenerator.h"

namespace {

bool readText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: assetgen --manifest FILE --out DIR --fonts DIR [--cards FILE] [--jobs N]\n");
    return 2;
}

int report(const std::vector<std::string>& errors) {
    for (const auto& error : errors) std::fprintf(stderr, "assetgen: %s\n", error.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> options;
    for (int i = 1; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
    if ((argc - 1) % 2 != 0 || !options.count("--manifest") || !options.count("--out") ||
        !options.count("--fonts")) {
        return usage();
    }

    std::string text;
    if (!readText(options["--manifest"], text)) return report({"cannot read " + options["--manifest"]});
    assetgen::ManifestResult parsed = assetgen::parseManifest(text);
    if (!parsed.ok()) return report(parsed.errors);
    if (options.count("--cards")) {
        std::string json, error;
        std::vector<assetgen::CardKind> kinds;
        if (!readText(options["--cards"], json)) return report({"cannot read " + options["--cards"]});
        if (!assetgen::parseCardCatalogue(json, kinds, error))
            return report({options["--cards"] + ": " + error});
        assetgen::addCardFrames(parsed.manifest, kinds);
        auto errors = assetgen::validateManifest(parsed.manifest);
        if (!errors.empty()) return report(errors);
    }

    assetgen::PackOptions pack;
    pack.outputDir = options["--out"];
    pack.fontDir = options["--fonts"];
    pack.jobs = options.count("--jobs") ? std::atoi(options["--jobs"].c_str()) : 2;
    if (pack.jobs < 1 || pack.jobs > 16) return usage();

    if (TTF_Init() != 0) return report({std::string("SDL_ttf: ") + TTF_GetError()});
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    auto errors = assetgen::generatePack(parsed.manifest, pack);
    IMG_Quit();
    TTF_Quit();
    if (!errors.empty()) return report(errors);
    return 0;
}
