#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/AutoplayGallery.h"
#include "app/ScriptRunner.h"

// Plays the fixed autoplay plan through the script runner, numbers its pictures in the order they are
// taken, and leaves a gallery page next to them however the run ends. Engine thread, once a frame.
class Autoplay {
public:
    // `host.outputDir` is where the pictures and the page go.
    explicit Autoplay(ScriptHost host);
    Autoplay(ScriptHost host, const std::vector<std::string>& plan);

    ScriptRunner::State step(float dt);
    // "step "NAME": line N: COMMAND: why" once the plan got stuck.
    std::string failure() const;
    std::string galleryPath() const;
    int screenshotsTaken() const { return static_cast<int>(_pictures.size()); }

private:
    struct Step {
        int firstLine;
        std::string name;
    };
    void readSteps(const std::vector<std::string>& plan);
    std::string stepAt(int line) const;
    bool photograph(const std::string& path);
    void finish();

    ScriptHost _host;
    std::vector<Step> _steps;
    std::vector<std::string> _shotSteps;  // the step of each screenshot command, in plan order
    std::unique_ptr<ScriptRunner> _runner;
    std::vector<autoplay::GalleryPicture> _pictures;
    bool _finished = false;
};
