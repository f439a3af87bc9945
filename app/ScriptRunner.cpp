/*
 * Parses a script into commands up front, then plays them against the live scene across frames.
 * The constructor sends each line through parseLine(), which checks it against the verb table, so
 * an unreadable line fails the script before any command runs. step() calls the current command's
 * handler, again on later frames if need be, until it returns true, and then moves to the next. A
 * false means either "ask again" or "failed", and _state tells which. _next and _waited carry the
 * progress from frame to frame.
 */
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

// How a command's words are read: as words, as a text (quoted or the whole rest of the line) with an
// optional number of seconds after it, or as numbers only.
enum class ArgKind { kWords, kText, kNumbers };

// The whole word has to be used up: "1.5" passes, "1.5s" does not. The empty word is refused
// first, because strtof would stop at its end at once and it would look like a number.
bool isNumber(const std::string& word, float* value = nullptr) {
    if (word.empty()) return false;
    char* end = nullptr;
    float parsed = std::strtof(word.c_str(), &end);
    if (*end != '\0') return false;
    if (value) *value = parsed;
    return true;
}

// The carriage return is in the set, so scripts with Windows line endings read the same.
std::string trim(const std::string& text) {
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(start, end - start + 1);
}

// Reads a double-quoted text at text[i] (i at the quote); false when the quote is not closed.
bool readQuoted(const std::string& text, size_t& i, std::string& out) {
    // Leaves i just behind the closing quote, so the caller can split what follows. From "a\"b" 5
    // it reads a"b and stops at the blank before the 5.
    for (++i; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            ++i;
            return true;
        }
        // \n becomes a line break and any other escaped character stands for itself, which covers
        // \" and \\.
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
        // Trailing blanks leave start at the end of the text; the test keeps them from adding an
        // empty word.
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// The argument has to exist; where it is optional, the callers test the count first.
float numberAt(const ScriptRunner::Command& c, size_t i) {
    return std::strtof(c.args[i].c_str(), nullptr);
}

float timeoutAt(const ScriptRunner::Command& c, size_t i) {
    return c.args.size() > i ? numberAt(c, i) : ScriptRunner::kDefaultTimeout;
}

}  // namespace

// Every command the runner knows: one row each, with how many words it takes (a quoted text counts as
// one), how they are read, and what it does. A handler returns true when its command finished, false to
// be asked again next frame (or when it failed).
class ScriptRunner::Verbs {
public:
    using Handler = bool (*)(ScriptRunner& runner, const Command& command, float dt);
    // maxArgs does more than limit the count: for a text command, 2 also tells parseLine() that an
    // unquoted text may end in a number of seconds.
    struct Row {
        const char* verb;
        int minArgs;
        int maxArgs;
        ArgKind kind;
        Handler run;
    };

    // The row belongs to a static table, so the pointer stays valid; null means an unknown verb.
    static const Row* find(const std::string& verb) {
        for (const Row& row : kRows) {
            if (verb == row.verb) return &row;
        }
        return nullptr;
    }

private:
    // Matches the class of the running scene or of its first child, so a script can also name the
    // layer inside a plain scene. No scene yet just means waiting on.
    static bool waitScene(ScriptRunner& r, const Command& c, float dt) {
        return r.waitFor(
            c, timeoutAt(c, 1), dt,
            [&] {
                engine::Node* now = r._host.runningScene ? r._host.runningScene() : nullptr;
                if (!now) return false;
                if (SceneDriver::classNameOf(now) == c.args[0]) return true;
                auto& children = now->getChildren();
                return !children.empty() && SceneDriver::classNameOf(children.at(0)) == c.args[0];
            },
            "scene " + c.args[0]);
    }
    static bool waitText(ScriptRunner& r, const Command& c, float dt) {
        return r.waitFor(
            c, timeoutAt(c, 1), dt,
            [&] { return SceneDriver::frontMostWithText(r.scene(), c.args[0]) != nullptr; },
            "the text \"" + c.args[0] + "\"");
    }
    static bool waitTag(ScriptRunner& r, const Command& c, float dt) {
        return r.waitFor(
            c, timeoutAt(c, 1), dt,
            [&] {
                engine::Node* node = SceneDriver::findByTagPath(r.scene(), c.args[0]);
                return node && SceneDriver::isShown(node);
            },
            "a shown node at " + c.args[0]);
    }
    // Hidden nodes count as gone. It also succeeds at once when no such node has come up yet, so a
    // script that expects one should wait for it to appear first.
    static bool waitGone(ScriptRunner& r, const Command& c, float dt) {
        return r.waitFor(
            c, timeoutAt(c, 1), dt,
            [&] {
                for (engine::Node* node : SceneDriver::inDrawingOrder(r.scene())) {
                    if (SceneDriver::classNameOf(node) == c.args[0] && SceneDriver::isShown(node))
                        return false;
                }
                return true;
            },
            "no shown " + c.args[0]);
    }
    // Looks once and fails at once, as the tap commands by text and tag do; put a wait in front
    // when the target may come later.
    static bool expectText(ScriptRunner& r, const Command& c, float) {
        if (SceneDriver::frontMostWithText(r.scene(), c.args[0])) return true;
        return r.fail(c, "the text is not shown");
    }
    static bool tapText(ScriptRunner& r, const Command& c, float) {
        engine::Node* node = SceneDriver::frontMostWithText(r.scene(), c.args[0]);
        if (!node) return r.fail(c, "no shown label has this text");
        SceneDriver::tapNode(node);
        return true;
    }
    static bool tapTag(ScriptRunner& r, const Command& c, float) {
        engine::Node* node = SceneDriver::findByTagPath(r.scene(), c.args[0]);
        if (!node || !SceneDriver::isShown(node)) return r.fail(c, "no shown node at this tag path");
        SceneDriver::tapNode(node);
        return true;
    }
    static bool tap(ScriptRunner& r, const Command& c, float) {
        SceneDriver::tap(r.designPoint(numberAt(c, 0), numberAt(c, 1)));
        return true;
    }
    static bool drag(ScriptRunner& r, const Command& c, float) {
        // The fifth argument is optional; without it the drag takes 0.3 s.
        float seconds = c.args.size() > 4 ? numberAt(c, 4) : 0.3f;
        SceneDriver::drag(r.designPoint(numberAt(c, 0), numberAt(c, 1)),
                          r.designPoint(numberAt(c, 2), numberAt(c, 3)), seconds);
        return true;
    }
    // A focused box wins. Otherwise exactly one text box may be shown, so that the text cannot
    // land in an arbitrary one.
    static bool type(ScriptRunner& r, const Command& c, float) {
        engine::EditBox* box = engine::EditBox::getFocused();
        if (!box) {
            for (engine::Node* node : SceneDriver::inDrawingOrder(r.scene())) {
                auto* candidate = dynamic_cast<engine::EditBox*>(node);
                if (!candidate || !SceneDriver::isShown(candidate)) continue;
                if (box) return r.fail(c, "no text box has the focus and more than one is shown");
                box = candidate;
            }
        }
        if (!box) return r.fail(c, "no text box is shown");
        box->openKeyboard();
        box->insertText(c.args[0]);
        return true;
    }
    // "wait 1" with frames of 0.4 s ends on the third frame, at 1.2 s; the extra 0.2 s is not
    // credited to the next command.
    static bool wait(ScriptRunner& r, const Command& c, float dt) {
        r._waited += dt;
        return r._waited >= numberAt(c, 0);
    }
    // The condition itself presses the button, so its first success both answers the alert and
    // ends the command. The table allows no seconds here, hence the fixed timeout.
    static bool alert(ScriptRunner& r, const Command& c, float dt) {
        return r.waitFor(
            c, kDefaultTimeout, dt, [&] { return r._host.pressAlert && r._host.pressAlert(c.args[0]); },
            "an alert with the button \"" + c.args[0] + "\"");
    }
    // Without a callback this and foreground count as finished, while a screenshot without one
    // fails the script.
    static bool background(ScriptRunner& r, const Command&, float) {
        if (r._host.enterBackground) r._host.enterBackground();
        return true;
    }
    static bool foreground(ScriptRunner& r, const Command&, float) {
        if (r._host.enterForeground) r._host.enterForeground();
        return true;
    }
    static bool screenshot(ScriptRunner& r, const Command& c, float) {
        if (r._host.screenshot && r._host.screenshot(r.outputPath(c.args[0]))) return true;
        return r.fail(c, "the screenshot could not be written");
    }
    static bool dump(ScriptRunner& r, const Command& c, float) {
        std::string path = r.outputPath(c.args[0]);
        if (engine::FileUtils::getInstance()->writeStringToFile(SceneDriver::dumpTree(r.scene()) + "\n",
                                                                path))
            return true;
        return r.fail(c, "the dump could not be written to " + path);
    }
    // Only sets the flag; step() turns it into kDone and leaves the commands after it unrun.
    static bool quit(ScriptRunner& r, const Command&, float) {
        r._quit = true;
        return true;
    }

    // A new command needs a row here, because both parseLine() and run() find it through this
    // table.
    static constexpr Row kRows[] = {
        {"wait-scene", 1, 2, ArgKind::kText, waitScene},
        {"wait-text", 1, 2, ArgKind::kText, waitText},
        {"wait-tag", 1, 2, ArgKind::kWords, waitTag},
        {"wait-gone", 1, 2, ArgKind::kText, waitGone},
        {"expect-text", 1, 1, ArgKind::kText, expectText},
        {"tap-text", 1, 1, ArgKind::kText, tapText},
        {"tap-tag", 1, 1, ArgKind::kWords, tapTag},
        {"tap", 2, 2, ArgKind::kNumbers, tap},
        {"drag", 4, 5, ArgKind::kNumbers, drag},
        {"type", 1, 1, ArgKind::kText, type},
        {"wait", 1, 1, ArgKind::kNumbers, wait},
        {"alert", 1, 1, ArgKind::kText, alert},
        {"background", 0, 0, ArgKind::kWords, background},
        {"foreground", 0, 0, ArgKind::kWords, foreground},
        {"screenshot", 1, 1, ArgKind::kWords, screenshot},
        {"dump", 1, 1, ArgKind::kWords, dump},
        {"quit", 0, 0, ArgKind::kWords, quit},
    };
};

ScriptRunner::ScriptRunner(ScriptHost host, std::vector<std::string> lines) : _host(std::move(host)) {
    for (size_t i = 0; i < lines.size(); ++i) {
        Command command;
        std::string error;
        std::string line = trim(lines[i]);
        if (line.empty() || line[0] == '#') continue;
        // The number counts blank and comment lines too and starts at 1, so it matches the line in
        // the script file.
        if (!parseLine(line, static_cast<int>(i) + 1, command, error)) {
            // The first bad line ends the parsing. step() then returns kFailed without running
            // even the commands stored before it.
            _state = State::kFailed;
            _failedLine = static_cast<int>(i) + 1;
            _failure = "line " + std::to_string(i + 1) + ": " + line + ": " + error;
            return;
        }
        _commands.push_back(command);
    }
}

// Null only means that the file could not be opened. A script with a bad line still gives a
// runner, already in kFailed, so check state() as well.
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

// Expects a line without leading blanks, since the verb is what stands before the first blank or
// tab.
bool ScriptRunner::parseLine(const std::string& text, int lineNumber, Command& out, std::string& error) {
    out = Command{};
    out.line = lineNumber;
    out.source = text;
    size_t space = text.find_first_of(" \t");
    out.verb = text.substr(0, space);
    std::string rest = space == std::string::npos ? "" : trim(text.substr(space));
    const Verbs::Row* row = Verbs::find(out.verb);
    if (!row) return error = "unknown command", false;

    if (row->kind == ArgKind::kText && !rest.empty()) {
        std::string first;
        // Words behind the closing quote become further arguments: the first is taken as seconds
        // where allowed, and more fail the count check below.
        if (rest[0] == '"') {
            size_t i = 0;
            if (!readQuoted(rest, i, first)) return error = "the quoted text is not closed", false;
            out.args.push_back(first);
            for (const std::string& word : splitWords(rest.substr(i))) out.args.push_back(word);
        } else {
            // Unquoted: the whole rest is the text, less a trailing number of seconds where one is allowed.
            std::vector<std::string> words = splitWords(rest);
            // "wait-text Level 5 10" waits 10 s for "Level 5", but "wait-text Level 5" waits 5 s
            // for "Level"; a text that ends in a number needs quotes. A lone "5" stays the text.
            if (row->maxArgs == 2 && words.size() > 1 && isNumber(words.back())) {
                std::string seconds = words.back();
                // Searches from the end, because the same digits may also occur earlier in the
                // text.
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
    for (size_t i = 0; i < out.args.size(); ++i) {
        // A text's second word is its seconds.
        bool mustBeNumber = row->kind == ArgKind::kNumbers || (row->kind == ArgKind::kText && i == 1);
        if (mustBeNumber && !isNumber(out.args[i])) return error = "not a number: " + out.args[i], false;
    }
    return true;
}

// Runs as many commands as can finish within this frame. Once done or failed, further calls only
// return the state.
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
        // All waiting commands share this counter, so each has to start from 0.
        _waited = 0;
        // Without this, several waits in a row would each be credited with the same frame.
        dt = 0;  // the next command starts within the same frame
        if (_quit) _state = State::kDone;
    }
    return _state;
}

// With "wait 5" and 1.5 s already waited this gives 3.5. The argument is there, because
// parseLine() refuses a wait without one.
float ScriptRunner::secondsUntilDue() const {
    if (_state != State::kRunning || _next >= _commands.size() || _commands[_next].verb != "wait") return 0;
    return std::max(0.0f, std::strtof(_commands[_next].args[0].c_str(), nullptr) - _waited);
}

// Always returns false, so a handler can end with "return r.fail(...)" and step() stops on the new
// state.
bool ScriptRunner::fail(const Command& command, const std::string& why) {
    _state = State::kFailed;
    _failedLine = command.line;
    _failure = "line " + std::to_string(command.line) + ": " + command.source + ": " + why;
    return false;
}

bool ScriptRunner::waitFor(const Command& command, float seconds, float dt,
                           const std::function<bool()>& condition, const std::string& what) {
    // Tested before the time is counted, so even a timeout of 0 gets one look, and a condition
    // that comes true on the last frame still wins.
    if (condition()) return true;
    _waited += dt;
    if (_waited >= seconds)
        return fail(command, "timed out after " + std::to_string(seconds) + " s waiting for " + what);
    return false;
}

// With the output folder "/out", "a.png" becomes "/out/a.png"; an absolute path is kept as it is.
std::string ScriptRunner::outputPath(const std::string& file) const {
    if (file.empty() || file[0] == '/' || _host.outputDir.empty()) return file;
    return _host.outputDir + "/" + file;
}

engine::Node* ScriptRunner::scene() const {
    return _host.runningScene ? _host.runningScene() : nullptr;
}

// Without a converter the point is used unchanged.
engine::Vec2 ScriptRunner::designPoint(float x, float y) const {
    engine::Vec2 design(x, y);
    return _host.designToWorld ? _host.designToWorld(design) : design;
}

bool ScriptRunner::run(const Command& command, float dt) {
    const Verbs::Row* row = Verbs::find(command.verb);
    if (!row) return fail(command, "unknown command");
    return row->run(*this, command, dt);
}
