/*
 * Writes a whole asset pack from a manifest, spreading the work over threads. planJobs turns the
 * entries into closures with a cost, runJobs lets the workers draw from that list until it is used
 * up, and generatePack goes on to the contact sheet and the index only if no job failed. The
 * closures refer to entries of the Manifest, so it must stay alive and unchanged until the threads
 * have joined. The index comes last, so after a failed job the earlier one still stands for the
 * next clean-up.
 */
#include "tools/assetgen/PackGenerator.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/ContactSheet.h"
#include "tools/assetgen/FontWriter.h"
#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/Painter.h"
#include "tools/assetgen/ParticleWriter.h"
#include "tools/assetgen/SheetWriter.h"
#include "tools/assetgen/ToneWriter.h"

namespace assetgen {

namespace {

namespace fs = std::filesystem;

constexpr const char* kIndexName = "assetgen.index";

// run returns false with the reason in the string. It may be called on any worker thread, so
// closures should only read what they share.
struct Job {
    size_t cost;  // rough pixel count, so the big pictures start first
    std::function<bool(const Painter&, std::string&)> run;
};

// A missing file gives an empty string, the same as an empty one. copyFile takes that as an error,
// updateIndex as the absence of an earlier run.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

bool copyFile(const std::string& from, const std::string& to, std::string& error) {
    std::string bytes = readFile(from);
    if (bytes.empty()) {
        error = "cannot read " + from;
        return false;
    }
    return writeFile(to, bytes, error);
}

std::vector<Job> planJobs(const Manifest& manifest, const PackOptions& options) {
    const std::string root = options.outputDir;
    const std::string regular = options.fontDir + "/DejaVuSans.ttf";
    const std::string bold = options.fontDir + "/DejaVuSans-Bold.ttf";
    std::vector<Job> jobs;
    // Entries are captured by reference because they outlive the jobs; root and face are locals of
    // this function and must be captured by value.
    for (const auto& picture : manifest.images) {
        jobs.push_back({static_cast<size_t>(picture.width) * picture.height,
                        [&picture, root](const Painter& painter, std::string& error) {
                            return writePicture(picture, painter, root, error);
                        }});
    }
    for (const auto& sheet : manifest.sheets) {
        size_t cost = 0;
        for (const auto& frame : sheet.frames) cost += static_cast<size_t>(frame.width) * frame.height * 2;
        jobs.push_back({cost, [&sheet, root](const Painter& painter, std::string& error) {
                            return writeSheet(sheet, painter, root, error);
                        }});
    }
    for (const auto& font : manifest.fonts) {
        std::string face = font.bold ? bold : regular;
        // An estimate for the whole character set: size 25 gives 187500, about as much as a
        // 433x433 picture.
        jobs.push_back({static_cast<size_t>(font.size) * font.size * 300,
                        [&font, face, root](const Painter&, std::string& error) {
                            return writeBitmapFont(font, face, root, error);
                        }});
    }
    for (const auto& font : manifest.trueTypeFonts) {
        std::string face = font.bold ? bold : regular;
        jobs.push_back({1, [&font, face, root](const Painter&, std::string& error) {
                            return copyFile(face, root + "/" + font.name, error);
                        }});
    }
    for (const auto& particle : manifest.particles) {
        jobs.push_back({1, [&particle, root](const Painter&, std::string& error) {
                            return writeFile(root + "/" + particle.name, particlePlist(particle), error);
                        }});
    }
    for (const auto& sound : manifest.sounds) {
        jobs.push_back({1, [&sound, root](const Painter&, std::string& error) {
                            return writeFile(root + "/" + sound.name, toneFile(sound.name, sound.seconds),
                                             error);
                        }});
    }
    // Starting with the largest keeps a long job from beginning last while the other workers have
    // nothing left to do.
    std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.cost > b.cost; });
    return jobs;
}

std::vector<std::string> runJobs(const std::vector<Job>& jobs, const PackOptions& options) {
    std::atomic<size_t> next{0};
    std::mutex lock;
    std::vector<std::string> errors;
    auto worker = [&]() {
        const Painter painter(options.labels);
        // The atomic increment hands each index to one worker only; a worker stops at its first
        // index past the end.
        for (size_t i = next++; i < jobs.size(); i = next++) {
            std::string error;
            if (!jobs[i].run(painter, error)) {
                std::lock_guard<std::mutex> guard(lock);
                errors.push_back(error);
            }
        }
    };
    {
        // Cairo finds its fonts through fontconfig on first use; do that once before the workers share it.
        Canvas warmUp(4, 4);
        warmUp.text("A", 2, 2, 4, Rgb{1, 1, 1});
    }
    std::vector<std::thread> threads;
    // The calling thread works too, so 4 jobs start 3 threads, and 1 or less starts none.
    for (int i = 1; i < std::max(1, options.jobs); ++i) threads.emplace_back(worker);
    worker();
    for (auto& thread : threads) thread.join();
    // Failures arrive in whatever order the threads finish; sorting makes the report repeatable.
    std::sort(errors.begin(), errors.end());
    return errors;
}

// Removes what an earlier run made and this manifest no longer lists, then records the new list.
bool updateIndex(const Manifest& manifest, const std::string& root, std::string& error) {
    std::set<std::string> files;
    for (const auto& file : manifest.outputFiles()) files.insert(file);
    // outputFiles does not list the contact sheet. Without this line an earlier index that names
    // it would get the sheet just written deleted.
    files.insert(kContactSheetName);
    std::stringstream previous(readFile(root + "/" + kIndexName));
    std::string line;
    while (std::getline(previous, line)) {
        // Files still listed stay. Lines with ".." or a leading slash are passed over, since they
        // could point outside root.
        if (line.empty() || files.count(line) || line.find("..") != std::string::npos || line[0] == '/')
            continue;
        // A file that is already gone is no reason to fail the run.
        std::error_code ignored;
        fs::remove(fs::path(root) / line, ignored);
    }
    std::string index;
    for (const auto& file : files) index += file + "\n";
    return writeFile(root + "/" + kIndexName, index, error);
}

}  // namespace

std::vector<std::string> generatePack(const Manifest& manifest, const PackOptions& options) {
    std::error_code code;
    // An existing folder is no error here, so the error code is tested and not the return value.
    fs::create_directories(options.outputDir, code);
    if (code) return {"cannot create " + options.outputDir + ": " + code.message()};
    auto errors = runJobs(planJobs(manifest, options), options);
    if (!errors.empty()) return errors;
    std::string error;
    if (!writeFile(options.outputDir + "/" + kContactSheetName, contactSheet(manifest), error))
        return {error};
    if (!updateIndex(manifest, options.outputDir, error)) return {error};
    return {};
}

}  // namespace assetgen
