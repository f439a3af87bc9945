/*
 * Gives the asset tests their inputs: files of the source tree, the parsed manifest with the card
 * frames added, a run of the generator in a child process, and empty scratch folders. Paths are
 * built from the source folder fixed at build time, so the tests do not depend on the working
 * directory. Problems in the manifest or the card catalogue are reported as test failures, yet the
 * loader still returns what it has.
 */
#include "tests/assets/TestPack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

#include "AssetsDir.h"
#include "BuildSettings.h"
#include "tests/support/ScratchFolder.h"
#include "tools/assetgen/CardCatalogue.h"

namespace fs = std::filesystem;

std::string sourcePath(const std::string& relative) {
    return std::string(ORVANTA_SOURCE_DIR) + "/" + relative;
}

std::string readTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

assetgen::Manifest loadSourceManifest() {
    auto parsed = assetgen::parseManifest(readTextFile(sourcePath("assets/manifest")));
    // EXPECT is used because the ASSERT macros cannot stand in a function that returns a value.
    EXPECT_TRUE(parsed.ok()) << (parsed.errors.empty() ? "" : parsed.errors.front());
    std::string cards = sourcePath("data/cards.json");
    if (fs::exists(cards)) {
        std::vector<gamedata::CardKind> kinds;
        std::string error;
        EXPECT_TRUE(gamedata::parseCards(readTextFile(cards), &kinds, &error)) << error;
        assetgen::addCardFrames(parsed.manifest, kinds);
    }
    return parsed.manifest;
}

std::vector<const assetgen::Picture*> everyPicture(const assetgen::Manifest& manifest) {
    // The pointers lead into the caller's manifest, which must outlive them and stay unchanged;
    // passing a temporary would leave them dangling.
    std::vector<const assetgen::Picture*> pictures;
    for (const auto& picture : manifest.images) pictures.push_back(&picture);
    for (const auto& sheet : manifest.sheets)
        for (const auto& frame : sheet.frames) pictures.push_back(&frame);
    return pictures;
}

int runAssetgen(const std::string& manifestPath, const std::string& cardsPath, const std::string& outputDir,
                std::string& errors, const std::string& extraArguments) {
    // The log lies beside the output folder, not in it, so it does not mix with the generated
    // files.
    std::string log = outputDir + ".log";
    std::string command = std::string("'") + ASSETGEN_PATH + "' --manifest '" + manifestPath + "' --out '" +
                          outputDir + "' --fonts '" + ORVANTA_DEJAVU_DIR + "' --jobs 2";
    if (!cardsPath.empty()) command += " --cards '" + cardsPath + "'";
    // Added without quotes, so the shell splits it into several arguments; the paths are quoted
    // and may hold spaces, but not a single quote.
    if (!extraArguments.empty()) command += " " + extraArguments;
    command += " 2> '" + log + "'";
    int status = std::system(command.c_str());
    errors = readTextFile(log);
    // Gives -1 when the command did not end by a normal exit, which keeps that apart from the exit
    // codes 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string freshTempDir(const std::string& name) {
    return freshScratchFolder("assets_tests/" + name).string();
}
