/*
 * Plays a plan of script lines through a ScriptRunner and gathers its screenshots into a gallery.
 * The constructor first notes where each step begins and which step each screenshot line belongs
 * to, then builds a runner whose screenshots pass through photograph. step drives the runner, and
 * once it stops running, whether done or failed, the gallery is written.
 */
#include "app/Autoplay.h"

#include <cstdio>
#include <filesystem>

#include "app/AutoplayPlan.h"
#include "engine/base/Log.h"

namespace {

constexpr const char* kScreenshotVerb = "screenshot";

bool startsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// "battle-deal.png" reads "battle deal".
std::string pictureName(const std::string& path) {
    std::string name = std::filesystem::path(path).stem().string();
    for (char& c : name)
        if (c == '-' || c == '_') c = ' ';
    return name;
}

}  // namespace

Autoplay::Autoplay(ScriptHost host) : Autoplay(std::move(host), autoplay::planLines()) {}

Autoplay::Autoplay(ScriptHost host, const std::vector<std::string>& plan) : _host(std::move(host)) {
    readSteps(plan);
    ScriptHost runnerHost = _host;
    // Only the runner's copy is rerouted: photograph calls the function kept in _host, and would
    // call itself without end if that were replaced too. The lambda holds this, so the object must
    // stay in place while the runner lives.
    runnerHost.screenshot = [this](const std::string& path) { return photograph(path); };
    _runner = std::make_unique<ScriptRunner>(runnerHost, plan);
}

void Autoplay::readSteps(const std::vector<std::string>& plan) {
    const std::string heading = autoplay::kStepHeading;
    for (size_t i = 0; i < plan.size(); ++i) {
        // Lines count from 1, as in the numbers given to parseLine. The heading is stored before
        // any later line asks stepAt for its step.
        if (startsWith(plan[i], heading))
            _steps.push_back({static_cast<int>(i) + 1, plan[i].substr(heading.size())});
        ScriptRunner::Command command;
        std::string error;
        if (!startsWith(plan[i], "#") &&
            ScriptRunner::parseLine(plan[i], static_cast<int>(i) + 1, command, error) &&
            command.verb == kScreenshotVerb)
            _shotSteps.push_back(stepAt(static_cast<int>(i) + 1));
    }
}

std::string Autoplay::stepAt(int line) const {
    std::string name = "start";
    for (const Step& step : _steps)
        if (step.firstLine <= line) name = step.name;
    return name;
}

bool Autoplay::photograph(const std::string& path) {
    char number[16];
    // The number keeps files in shooting order and repeated names apart: a third shot of
    // "battle-deal.png" becomes "03-battle-deal.png".
    std::snprintf(number, sizeof(number), "%02zu-", _pictures.size() + 1);
    std::filesystem::path given(path);
    std::string file = number + given.filename().string();
    std::string numbered = (given.parent_path() / file).string();
    if (!_host.screenshot || !_host.screenshot(numbered)) return false;
    // Pairs the nth picture with the nth screenshot line of the plan, so it must run before the
    // push_back below changes the count.
    std::string step = _pictures.size() < _shotSteps.size() ? _shotSteps[_pictures.size()] : stepAt(0);
    _pictures.push_back({file, step, pictureName(path)});
    return true;
}

ScriptRunner::State Autoplay::step(float dt) {
    ScriptRunner::State state = _runner->step(dt);
    if (state != ScriptRunner::State::kRunning) finish();
    return state;
}

void Autoplay::finish() {
    // step may be called again after the end; the flag keeps the gallery from being written twice.
    if (_finished) return;
    _finished = true;
    if (!autoplay::writeGallery(_host.outputDir, _pictures))
        engine::log("autoplay: could not write %s", galleryPath().c_str());
}

std::string Autoplay::failure() const {
    if (_runner->state() != ScriptRunner::State::kFailed) return "";
    return "step \"" + stepAt(_runner->failedLine()) + "\": " + _runner->failure();
}

std::string Autoplay::galleryPath() const {
    return _host.outputDir + "/" + autoplay::kGalleryPage;
}
