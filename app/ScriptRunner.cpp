#include "app/ScriptRunner.h"

#include <algorithm>

#include <cstdlib>
#include <fstream>

#include "app/driver/SceneDriver.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/EditBox.h"
#include "engine/scene/Node.h"

namespace {

struct VerbRow {
    const char* verb;
    int minArgs;
    int maxArgs;
};

// How many words each command takes; a quoted text counts as one.
constexpr VerbRow kVerbs[] = {
    {"wait-scene", 1, 2}, {"wait-text", 1, 2},  {"expect-text", 1, 1}, {"tap-text", 1, 1}, {"tap-tag", 1, 1},
    {"tap", 2, 2},        {"drag", 4, 5},       {"type", 1, 1},        {"wait", 1, 1},     {"alert", 1, 1},
    {"background", 0, 0}, {"foreground", 0, 0}, {"screenshot", 1, 1},  {"dump", 1, 1},     {"quit", 0, 0},
};

// Verbs whose first argument is a text that may hold spaces when written without quotes.
bool takesText(const std::string& verb) {
    return verb == "wait-text" || verb == "expect-text" || verb == "tap-text" || verb == "type" ||
           verb == "alert" || verb == "wait-scene";
}

bool isNumber(const std::string& word, float* value = nullptr) {
    if (word.empty()) return false;
    char* end = nullptr;
    float parsed = std::strtof(word.c_str(), &end);
    if (*end != '\0') return false;
    if (value) *value = parsed;
    return true;
}

std::string trim(const std::string& text) {
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(start, end - start + 1);
}

// Reads a double-quoted text at text[i] (i at the quote); false when the quote is not closed.
bool readQuoted(const std::string& text, size_t& i, std::string& out) {
    for (++i; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            ++i;
            return true;
        }
        if (c == '\\' && i + 1 < text.size()) {
            char next = text[++i];
            out += next == 'n' ? '\n' : next;
        } else {
            out += c;
        }
    }
    return false;
}

std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

}  // namespace

ScriptRunner::ScriptRunner(ScriptHost host, std::vector<std::string> lines) : _host(std::move(host)) {
    for (size_t i = 0; i < lines.size(); ++i) {
        Command command;
        std::string error;
        std::string line = trim(lines[i]);
        if (line.empty() || line[0] == '#') continue;
        if (!parseLine(line, static_cast<int>(i) + 1, command, error)) {
            _state = State::kFailed;
            _failure = "line " + std::to_string(i + 1) + ": " + line + ": " + error;
            return;
        }
        _commands.push_back(command);
    }
}

std::unique_ptr<ScriptRunner> ScriptRunner::fromFile(ScriptHost host, const std::string& path,
                                                     std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error) *error = "cannot read the script " + path;
        return nullptr;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return std::make_unique<ScriptRunner>(std::move(host), std::move(lines));
}

bool ScriptRunner::parseLine(const std::string& text, int lineNumber, Command& out, std::string& error) {
    out = Command{};
    out.line = lineNumber;
    out.source = text;
    size_t space = text.find_first_of(" \t");
    out.verb = text.substr(0, space);
    std::string rest = space == std::string::npos ? "" : trim(text.substr(space));
    const VerbRow* row = nullptr;
    for (const VerbRow& candidate : kVerbs) {
        if (out.verb == candidate.verb) row = &candidate;
    }
    if (!row) return error = "unknown command", false;

    if (takesText(out.verb) && !rest.empty()) {
        std::string first;
        if (rest[0] == '"') {
            size_t i = 0;
            if (!readQuoted(rest, i, first)) return error = "the quoted text is not closed", false;
            out.args.push_back(first);
            for (const std::string& word : splitWords(rest.substr(i))) out.args.push_back(word);
        } else {
            // Unquoted: the whole rest is the text, less a trailing number of seconds where one is allowed.
            std::vector<std::string> words = splitWords(rest);
            if (row->maxArgs == 2 && words.size() > 1 && isNumber(words.back())) {
                std::string seconds = words.back();
                out.args.push_back(trim(rest.substr(0, rest.rfind(seconds))));
                out.args.push_back(seconds);
            } else {
                out.args.push_back(rest);
            }
        }
    } else {
        out.args = splitWords(rest);
    }

    int count = static_cast<int>(out.args.size());
    if (count < row->minArgs || count > row->maxArgs) return error = "wrong number of arguments", false;
    bool numeric = out.verb == "tap" || out.verb == "drag" || out.verb == "wait";
    for (size_t i = 0; i < out.args.size(); ++i) {
        bool mustBeNumber = numeric || (i == 1 && row->maxArgs == 2 && takesText(out.verb));
        if (mustBeNumber && !isNumber(out.args[i])) return error = "not a number: " + out.args[i], false;
    }
    return true;
}

ScriptRunner::State ScriptRunner::step(float dt) {
    while (_state == State::kRunning) {
        if (_next >= _commands.size()) {
            _state = State::kDone;
            break;
        }
        const Command& command = _commands[_next];
        if (!run(command, dt)) break;  // waits for a later frame, or failed
        if (_state != State::kRunning) break;
        ++_next;
        _waited = 0;
        dt = 0;  // the next command starts within the same frame
        if (_quit) _state = State::kDone;
    }
    return _state;
}

float ScriptRunner::secondsUntilDue() const {
    if (_state != State::kRunning || _next >= _commands.size() || _commands[_next].verb != "wait") return 0;
    return std::max(0.0f, std::strtof(_commands[_next].args[0].c_str(), nullptr) - _waited);
}

bool ScriptRunner::fail(const Command& command, const std::string& why) {
    _state = State::kFailed;
    _failure = "line " + std::to_string(command.line) + ": " + command.source + ": " + why;
    return false;
}

bool ScriptRunner::waitFor(const Command& command, float seconds, float dt,
                           const std::function<bool()>& condition, const std::string& what) {
    if (condition()) return true;
    _waited += dt;
    if (_waited >= seconds)
        return fail(command, "timed out after " + std::to_string(seconds) + " s waiting for " + what);
    return false;
}

std::string ScriptRunner::outputPath(const std::string& file) const {
    if (file.empty() || file[0] == '/' || _host.outputDir.empty()) return file;
    return _host.outputDir + "/" + file;
}

bool ScriptRunner::run(const Command& c, float dt) {
    engine::Node* scene = _host.runningScene ? _host.runningScene() : nullptr;
    auto number = [&](size_t i) { return std::strtof(c.args[i].c_str(), nullptr); };
    auto timeout = [&](size_t i) { return c.args.size() > i ? number(i) : kDefaultTimeout; };
    const std::string& verb = c.verb;

    if (verb == "wait-scene") {
        return waitFor(
            c, timeout(1), dt,
            [&] {
                engine::Node* now = _host.runningScene ? _host.runningScene() : nullptr;
                if (!now) return false;
                if (SceneDriver::classNameOf(now) == c.args[0]) return true;
                auto& children = now->getChildren();
                return !children.empty() && SceneDriver::classNameOf(children.at(0)) == c.args[0];
            },
            "scene " + c.args[0]);
    }
    if (verb == "wait-text") {
        return waitFor(
            c, timeout(1), dt,
            [&] { return SceneDriver::frontMostWithText(_host.runningScene(), c.args[0]) != nullptr; },
            "the text \"" + c.args[0] + "\"");
    }
    if (verb == "expect-text") {
        if (SceneDriver::frontMostWithText(scene, c.args[0])) return true;
        return fail(c, "the text is not shown");
    }
    if (verb == "tap-text") {
        engine::Node* node = SceneDriver::frontMostWithText(scene, c.args[0]);
        if (!node) return fail(c, "no shown label has this text");
        SceneDriver::tapNode(node);
        return true;
    }
    if (verb == "tap-tag") {
        engine::Node* node = SceneDriver::findByTagPath(scene, c.args[0]);
        if (!node || !SceneDriver::isShown(node)) return fail(c, "no shown node at this tag path");
        SceneDriver::tapNode(node);
        return true;
    }
    if (verb == "tap" || verb == "drag") {
        auto toWorld = [&](float x, float y) {
            engine::Vec2 design(x, y);
            return _host.designToWorld ? _host.designToWorld(design) : design;
        };
        if (verb == "tap") {
            SceneDriver::tap(toWorld(number(0), number(1)));
        } else {
            float seconds = c.args.size() > 4 ? number(4) : 0.3f;
            SceneDriver::drag(toWorld(number(0), number(1)), toWorld(number(2), number(3)), seconds);
        }
        return true;
    }
    if (verb == "type") {
        engine::EditBox* box = engine::EditBox::getFocused();
        if (!box) {
            for (engine::Node* node : SceneDriver::inDrawingOrder(scene)) {
                auto* candidate = dynamic_cast<engine::EditBox*>(node);
                if (!candidate || !SceneDriver::isShown(candidate)) continue;
                if (box) return fail(c, "no text box has the focus and more than one is shown");
                box = candidate;
            }
        }
        if (!box) return fail(c, "no text box is shown");
        box->openKeyboard();
        box->insertText(c.args[0]);
        return true;
    }
    if (verb == "wait") {
        _waited += dt;
        return _waited >= number(0);
    }
    if (verb == "alert") {
        return waitFor(
            c, kDefaultTimeout, dt, [&] { return _host.pressAlert && _host.pressAlert(c.args[0]); },
            "an alert with the button \"" + c.args[0] + "\"");
    }
    if (verb == "background" || verb == "foreground") {
        auto& hook = verb == "background" ? _host.enterBackground : _host.enterForeground;
        if (hook) hook();
        return true;
    }
    if (verb == "screenshot") {
        if (_host.screenshot && _host.screenshot(outputPath(c.args[0]))) return true;
        return fail(c, "the screenshot could not be written");
    }
    if (verb == "dump") {
        std::string path = outputPath(c.args[0]);
        if (engine::FileUtils::getInstance()->writeStringToFile(SceneDriver::dumpTree(scene) + "\n", path))
            return true;
        return fail(c, "the dump could not be written to " + path);
    }
    if (verb == "quit") {
        _quit = true;
        return true;
    }
    return fail(c, "unknown command");
}
