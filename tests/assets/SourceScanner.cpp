/*
 * Pulls the string literals out of C++ source text and decides which of them name assets and
 * whether a set of known names covers them. A small lexer walks the text once, with a position, a
 * line counter and a join flag as its shared state; each branch of its loop must move the position
 * past what it has read. The matcher works on the decoded text of one literal at a time: it first
 * tells asset names by their ending, then looks for an exact name, a format match or a name with
 * that ending.
 */
#include "tests/assets/SourceScanner.h"

#include <algorithm>

namespace {

// Entries must be lower case, as they are compared with lowered text. ".pvr.ccz" needs its own
// entry because a name with that ending does not end in ".pvr".
const std::vector<std::string> kAssetExtensions = {".png", ".jpg",     ".jpeg", ".plist", ".fnt",
                                                   ".ttf", ".otf",     ".mp3",  ".wav",   ".ogg",
                                                   ".caf", ".pvr.ccz", ".pvr"};

bool endsWith(const std::string& text, const std::string& suffix) {
    // The length test comes first, since the unsigned subtraction below would wrap around for a
    // text shorter than the suffix.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string lowered(std::string text) {
    // The parameter is an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Holds a reference to the source, so the string must outlive the lexer. It is meant for a single
// run(), as the position is never set back.
class Lexer {
public:
    explicit Lexer(const std::string& source) : _s(source) {}

    std::vector<StringLiteral> run() {
        while (_at < _s.size()) {
            char c = _s[_at];
            if (c == '\n') {
                ++_line;
                ++_at;
            } else if (startsWith("//")) {
                while (_at < _s.size() && _s[_at] != '\n') ++_at;
            } else if (startsWith("/*")) {
                size_t end = _s.find("*/", _at + 2);
                // An unclosed comment runs to the end of the source.
                end = end == std::string::npos ? _s.size() : end + 2;
                countLines(_at, end);
                _at = end;
            } else if (c == '\'' && !isIdentifierBefore()) {
                skipQuoted('\'');
            } else if (c == '"') {
                literal(isRawPrefix());
            } else {
                // Whatever is not blank space separates two literals: in f("a", "b") the comma
                // clears the flag, so they stay two entries.
                if (c != ' ' && c != '\t' && c != '\r') endsJoin();
                ++_at;
            }
        }
        return _literals;
    }

private:
    bool startsWith(const char* text) const {
        return _s.compare(_at, std::char_traits<char>::length(text), text) == 0;
    }

    void countLines(size_t from, size_t to) {
        _line += static_cast<int>(std::count(_s.begin() + from, _s.begin() + to, '\n'));
    }

    // A quote right after an identifier character is a digit separator (1'000) or part of a prefix, not a
    // char.
    bool isIdentifierBefore() const {
        if (_at == 0) return false;
        char before = _s[_at - 1];
        return std::isalnum(static_cast<unsigned char>(before)) &&
               !(before == 'u' || before == 'U' || before == 'L');
    }

    bool isRawPrefix() const { return _at > 0 && _s[_at - 1] == 'R'; }

    void endsJoin() { _joinable = false; }

    void skipQuoted(char quote) {
        ++_at;
        // Stopping at the line break limits a stray quote to its own line and leaves the break for
        // run() to count.
        while (_at < _s.size() && _s[_at] != quote && _s[_at] != '\n') {
            // Skips the escaped character too, so that the second quote in '\'' does not end the
            // literal.
            if (_s[_at] == '\\') ++_at;
            ++_at;
        }
        if (_at < _s.size() && _s[_at] == quote) ++_at;
        endsJoin();
    }

    void literal(bool raw) {
        // Taken before the text is read, because a raw string can move the line counter on.
        int startLine = _line;
        std::string text;
        if (raw) {
            size_t open = _s.find('(', _at);
            if (open == std::string::npos) {
                _at = _s.size();
                return;
            }
            // The delimiter between the quote and the parenthesis is part of the ending: for
            // R"x(a)x" the search is for )x", so a plain )" inside the text does not end it.
            std::string closing = ")" + _s.substr(_at + 1, open - _at - 1) + "\"";
            size_t end = _s.find(closing, open);
            if (end == std::string::npos) end = _s.size();
            text = _s.substr(open + 1, end - open - 1);
            countLines(_at, std::min(end, _s.size()));
            // With no ending found, end is already the source size, so the sum has to be cut back
            // to stay in range.
            _at = std::min(_s.size(), end + closing.size());
        } else {
            ++_at;
            while (_at < _s.size() && _s[_at] != '"' && _s[_at] != '\n') {
                if (_s[_at] == '\\' && _at + 1 < _s.size()) {
                    text += escaped(_s[_at + 1]);
                    _at += 2;
                } else {
                    text += _s[_at++];
                }
            }
            if (_at < _s.size() && _s[_at] == '"') ++_at;
        }
        // A joined piece adds only its text; the entry keeps the line where its first piece began.
        if (_joinable && !_literals.empty()) {
            _literals.back().text += text;
        } else {
            _literals.push_back({text, startLine});
        }
        _joinable = true;
    }

    static char escaped(char c) {
        switch (c) {
            case 'n':
                return '\n';
            case 't':
                return '\t';
            case 'r':
                return '\r';
            case '0':
                return '\0';
            default:
                return c;  // \" \\ \' and the rest stand for themselves here
        }
    }

    const std::string& _s;
    size_t _at = 0;
    int _line = 1;
    bool _joinable = false;
    std::vector<StringLiteral> _literals;
};

}  // namespace

std::vector<StringLiteral> scanStringLiterals(const std::string& source) {
    return Lexer(source).run();
}

bool AssetNameMatcher::isAssetLiteral(const std::string& text) {
    // Text with a line break is never an asset name, whatever it ends in.
    if (text.empty() || text.find('\n') != std::string::npos) return false;
    std::string lower = lowered(text);
    for (const auto& extension : kAssetExtensions) {
        if (endsWith(lower, extension)) return true;
    }
    return false;
}

std::regex AssetNameMatcher::patternFor(const std::string& format) {
    std::string pattern;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '%' && i + 1 < format.size()) {
            size_t j = i + 1;
            std::string width;
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
                width += format[j++];
            if (j < format.size() && (format[j] == 'd' || format[j] == 'i' || format[j] == 'u')) {
                // printf pads to the width with zeros and writes larger numbers without leading zeros.
                int digits = width.empty() ? 1 : std::max(1, std::stoi(width));
                pattern +=
                    "(?:[0-9]{" + std::to_string(digits) + "}|[1-9][0-9]{" + std::to_string(digits) + ",})";
                // Leaves i on the conversion letter, and the loop's own increment then steps past
                // it.
                i = j;
                continue;
            }
            if (j < format.size() && format[j] == 's') {
                pattern += ".*";
                i = j;
                continue;
            }
            if (format[i + 1] == '%') {
                pattern += "%";
                ++i;
                continue;
            }
        }
        // Escapes characters with a meaning in a regular expression, so the dot in ".png" matches
        // only a dot. A % that starts none of the conversions above is also taken literally.
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
        pattern += c;
    }
    return std::regex(pattern);
}

bool AssetNameMatcher::covers(const std::string& text) const {
    // The exact lookup comes first, so a listed name is covered whatever characters it holds.
    // After it, text with a % is judged only as a format, even when it starts with an underscore.
    if (_names.count(text)) return true;
    if (text.find('%') != std::string::npos) {
        std::regex pattern = patternFor(text);
        return std::any_of(_names.begin(), _names.end(),
                           [&](const std::string& name) { return std::regex_match(name, pattern); });
    }
    if (text[0] == '_' || text[0] == '.') {
        return std::any_of(_names.begin(), _names.end(), [&](const std::string& name) {
            return name.size() > text.size() && endsWith(name, text);
        });
    }
    return false;
}
