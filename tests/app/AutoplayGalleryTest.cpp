// The autoplay as CI runs it: the whole plan in its own process on the embedded server, then its gallery
// page opened in headless Chromium, which must show every picture.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/AutoplayGallery.h"
#include "tests/app/AppProcess.h"

namespace {

namespace fs = std::filesystem;

// Runs the autoplay as a child process, then checks what it leaves behind: the exit status, the
// log, the numbered pictures and the gallery page. picturesIn lists the files on disk, and
// openInChromium loads the page and turns the resulting DOM into a PageCount that can be held
// against that list. A page built by hand with broken pictures shows that the count really drops
// when something does not load, and a run without a reachable server covers the failing exit. Each
// test works in a scratch folder of its own.
constexpr const char* kChromium = "/usr/bin/chromium";

using apptest::readFile;
using apptest::runApp;
using apptest::scratch;

// What the page's own script found once Chromium had loaded it and its pictures.
struct PageCount {
    // Stays -1 when Chromium cannot be started or the page carries no count, which keeps that
    // apart from a page that counted 0 pictures.
    int pictures = -1;
    int loaded = -1;
    std::string dom;
};

// Gets the counts by running Chromium through a shell pipe, collecting the dumped DOM from its
// standard output, and picking two attributes out of that text. The DOM is returned as well, so
// that a failed check can print it.
PageCount openInChromium(const fs::path& page, const fs::path& folder) {
    fs::path profile = folder / "chromium-profile";
    // A profile left by an earlier run is removed, so that no old state reaches this one.
    fs::remove_all(profile);
    // "timeout" ends a hung browser after 120 seconds. The virtual time budget lets the page's own
    // clock run 10 seconds ahead before the DOM is dumped. Chromium refuses to run as root with
    // its sandbox on, hence the switch for user id 0. Its messages go to chromium.log, so the pipe
    // carries only the DOM.
    std::string command =
        std::string("timeout 120 ") + kChromium +
        " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
        " --disable-component-update --disable-sync --virtual-time-budget=10000" +
        (geteuid() == 0 ? " --no-sandbox" : "") + " --user-data-dir=" + profile.string() +
        " --dump-dom file://" + fs::absolute(page).string() + " 2>" + (folder / "chromium.log").string();
    PageCount count;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return count;
    char buffer[4096];
    // fread returns 0 at the end of the output. The buffer is not null-terminated, so the append
    // needs the length n.
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;) count.dom.append(buffer, n);
    pclose(pipe);
    // The match points into count.dom, so that string must not change while the match is in use.
    // An attribute data-pictures="3" gives 3.
    std::smatch match;
    if (std::regex_search(count.dom, match, std::regex(R"re(data-pictures="(\d+)")re")))
        count.pictures = std::stoi(match[1]);
    if (std::regex_search(count.dom, match, std::regex(R"re(data-loaded="(\d+)")re")))
        count.loaded = std::stoi(match[1]);
    return count;
}

// True only if the file exists and this process may execute it.
bool haveChromium() {
    return access(kChromium, X_OK) == 0;
}

std::vector<std::string> picturesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".png") names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order; sorting by name restores the order of the
    // pictures because of their number prefix, with 02 ahead of 10.
    std::sort(names.begin(), names.end());
    return names;
}

// The scenes and popups the plan must show, in the order it shows them.
constexpr const char* kScenesInOrder[] = {"name popup",
                                          "intro",
                                          "lobby",
                                          "arena",
                                          "arena battle",
                                          "arena lost black list",
                                          "player levelup",
                                          "arena revenge list",
                                          "card list",
                                          "summon offers",
                                          "summon card",
                                          "lobby deck",
                                          "revenge battle",
                                          "revenge won",
                                          "arena revenge empty",
                                          "combine popup",
                                          "evolve popup",
                                          "enhance popup",
                                          "sold",
                                          "shop",
                                          "settings",
                                          "game list",
                                          "world map",
                                          "mission map",
                                          "zone popup",
                                          "field map",
                                          "battle deal",
                                          "battle won",
                                          "card levelup",
                                          "area clear",
                                          "give up confirm",
                                          "spot chest",
                                          "spot coins",
                                          "spot battle",
                                          "spot experience",
                                          "spot big chest",
                                          "spot boss",
                                          "boss won",
                                          "mission 3 clear",
                                          "lobby end"};

// A 1x1 PNG.
const unsigned char kTinyPng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
                                  0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
                                  0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
                                  0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xdf, 0xc0, 0x00,
                                  0x00, 0x04, 0x01, 0x01, 0x80, 0xc5, 0x2a, 0x18, 0x5d, 0x00, 0x00, 0x00,
                                  0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

}  // namespace

TEST(Autoplay, PlaysThePlanThroughEverySceneAndChromiumShowsEveryPictureOfItsGallery) {
    fs::path folder = scratch("autoplay-gallery");
    fs::path shots = folder / "shots";
    apptest::AppRun run = runApp(
        "--autoplay --data-dir " + (folder / "data").string() + " --screenshots " + shots.string(), folder);
    // Nothing below is worth checking after a failed run, so the test stops here and prints the
    // log.
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("orvanta: autoplay done"), std::string::npos) << run.output;

    // One picture at least of every scene and of the views over the lobby, numbered and shown in the order
    // they were taken: the arena battle lost and its revenge won, the player's level-up, every kind of spot
    // in one mission, the boss.
    std::vector<std::string> pictures = picturesIn(shots);
    // front() on an empty vector is undefined, so this must stop the test.
    ASSERT_FALSE(pictures.empty());
    EXPECT_EQ(pictures.front(), "01-loading.png");
    std::string page = readFile(shots / autoplay::kGalleryPage);
    // Position of the last caption found. Every search starts there, which turns a plain text
    // search into a check of the order.
    size_t from = 0;
    for (const char* shown : kScenesInOrder) {
        // The ": " in front and the closing tag behind pin the whole scene name: searching for
        // "arena" passes over "arena battle", whose text goes on before the tag.
        size_t at = page.find(": " + std::string(shown) + "</figcaption>", from);
        EXPECT_NE(at, std::string::npos) << shown << " is missing or out of order";
        // A scene that was not found leaves the position alone, so the scenes after it are still
        // checked and one gap does not fail them all.
        if (at != std::string::npos) from = at;
    }
    for (const std::string& picture : pictures)
        EXPECT_NE(page.find("src=\"" + picture + "\""), std::string::npos) << picture;

    // Skipping leaves the test at once, so it comes after the checks that need no browser; those
    // run on every machine.
    if (!haveChromium()) GTEST_SKIP() << "chromium is not installed; scripts/deps.sh installs it";
    PageCount count = openInChromium(shots / autoplay::kGalleryPage, folder);
    // Every file was found in the page above; equal numbers now also rule out page entries without
    // a file.
    EXPECT_EQ(count.pictures, static_cast<int>(pictures.size())) << count.dom;
    // This would hold for -1 and -1 too, so it relies on the comparison above to show that a count
    // was read.
    EXPECT_EQ(count.loaded, count.pictures) << count.dom;
}

TEST(Autoplay, TheGalleryCountsAMissingOrDamagedPictureAsNotShown) {
    if (!haveChromium()) GTEST_SKIP() << "chromium is not installed; scripts/deps.sh installs it";
    fs::path folder = scratch("autoplay-gallery-broken");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before Chromium opens it.
    std::ofstream(folder / "01-good.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(kTinyPng), sizeof(kTinyPng));
    std::ofstream(folder / "03-damaged.png", std::ios::binary) << "not a picture";
    // Three entries, each with a file name, a step and a scene name: the first picture is valid,
    // the second has no file and the third is not an image, so 1 of 3 loads.
    std::ofstream(folder / autoplay::kGalleryPage)
        << autoplay::galleryPage({{"01-good.png", "Start", "good"},
                                  {"02-missing.png", "Start", "missing"},
                                  {"03-damaged.png", "Start", "damaged <&>"}});
    PageCount count = openInChromium(folder / autoplay::kGalleryPage, folder);
    EXPECT_EQ(count.pictures, 3) << count.dom;
    EXPECT_EQ(count.loaded, 1) << count.dom;
    EXPECT_NE(count.dom.find("Not shown: 02-missing.png, 03-damaged.png"), std::string::npos) << count.dom;
    // The dump writes text back as HTML, so the name "damaged <&>" appears escaped only if the
    // page treated it as text and not as markup.
    EXPECT_NE(count.dom.find("damaged &lt;&amp;&gt;"), std::string::npos) << count.dom;
}

TEST(Autoplay, AStuckRunExitsNonZeroNamingItsStepAndStillLeavesItsGallery) {
    // Nothing listens on the discard port: the game never gets past loading to the name popup.
    fs::path folder = scratch("autoplay-stuck");
    fs::path shots = folder / "shots";
    apptest::AppRun run = runApp("--autoplay --server http://127.0.0.1:9 --data-dir " +
                                     (folder / "data").string() + " --screenshots " + shots.string(),
                                 folder);
    // Status 1 is the run giving up by itself; a crash would give a different value.
    EXPECT_EQ(run.status, 1) << run.output;
    // The expected text stops before the line number, so moving the step within the plan does not
    // break the test.
    EXPECT_NE(run.output.find("orvanta: autoplay stuck at step \"Name\": line "), std::string::npos)
        << run.output;
    // The gallery must be written on the failing path as well, with the pictures taken up to then.
    EXPECT_NE(readFile(shots / autoplay::kGalleryPage).find("src=\"01-loading.png\""), std::string::npos);
}
