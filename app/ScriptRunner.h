#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
}

// What a script needs from the running app.
struct ScriptHost {
    std::function<engine::Node*()> runningScene;
    // Design points of the running scene's layer to world points.
    std::function<engine::Vec2(const engine::Vec2&)> designToWorld;
    // Presses the button with this label on a native alert; false when none shows it.
    std::function<bool(const std::string&)> pressAlert;
    std::function<void()> enterBackground;
    std::function<void()> enterForeground;
    std::function<bool(const std::string& path)> screenshot;
    // Where relative screenshot and dump paths go.
    std::string outputDir;
};

// Runs a script of player steps, one command a line, a frame at a time on the game clock:
//   wait-scene NAME [SECONDS]   wait-text TEXT [SECONDS]   wait-tag TAG/TAG/... [SECONDS]   expect-text TEXT
//   wait-gone CLASS [SECONDS]   (until no node of that class is shown: "wait-gone LoadingView" for an answer)
//   tap-text TEXT   tap-tag TAG/TAG/...   tap X Y   drag X1 Y1 X2 Y2 [SECONDS]
//   type TEXT   wait SECONDS   alert BUTTON-LABEL   background   foreground
//   screenshot FILE   dump FILE   quit
// TEXT may be written in double quotes (with \" and \n); blank lines and lines starting with # are skipped.
class ScriptRunner {
public:
    enum class State { kRunning, kDone, kFailed };

    static constexpr float kDefaultTimeout = 15.0f;

    ScriptRunner(ScriptHost host, std::vector<std::string> lines);
    static std::unique_ptr<ScriptRunner> fromFile(ScriptHost host, const std::string& path,
                                                  std::string* error);

    // Call once per frame after the frame ran; `dt` is the game time that frame took.
    State step(float dt);
    State state() const { return _state; }
    // "line N: <command>: <why>" once failed.
    const std::string& failure() const { return _failure; }
    // The script line of the failure; 0 while none failed.
    int failedLine() const { return _failedLine; }
    // Game seconds the script can go without a step: what is left of a "wait", 0 for any other command.
    float secondsUntilDue() const;
    bool quitRequested() const { return _quit; }

    struct Command {
        int line = 0;
        std::string verb;
        std::vector<std::string> args;  // texts unquoted, numbers as written
        std::string source;
    };
    // Splits a line into a command; false with a reason for a line the runner cannot read.
    static bool parseLine(const std::string& text, int lineNumber, Command& out, std::string& error);

private:
    class Verbs;  // every command: its arguments and what it does

    // True when the command finished; false to be asked again next frame.
    bool run(const Command& command, float dt);
    bool fail(const Command& command, const std::string& why);
    bool waitFor(const Command& command, float seconds, float dt, const std::function<bool()>& condition,
                 const std::string& what);
    std::string outputPath(const std::string& file) const;
    engine::Node* scene() const;
    // A point in the running scene's design space, in world points.
    engine::Vec2 designPoint(float x, float y) const;

    ScriptHost _host;
    std::vector<Command> _commands;
    size_t _next = 0;
    float _waited = 0;  // game seconds spent on the current command
    State _state = State::kRunning;
    std::string _failure;
    int _failedLine = 0;
    bool _quit = false;
};
