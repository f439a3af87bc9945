/*
 * Reads the line-based manifest text into typed entries and checks the result. Parser splits each
 * line into words, picks a handler by the first word and lets it append to the one shared result;
 * a bad line adds an error and reading goes on, so one pass can report several bad lines. Order in
 * the text matters, since a frame line joins the sheet added last above it. validateManifest runs
 * after a parse without errors, and it needs nothing but a Manifest, so it can be called again
 * once entries have been added. The Manifest queries derive their name lists from the same vectors
 * on each call.
 */
#include "tools/assetgen/Manifest.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>

#include "tools/assetgen/ParticleDefaults.h"

namespace assetgen {

namespace {

// Splits one line into words; a word in double quotes may hold blanks; "#" outside quotes ends the line.
bool tokenize(const std::string& line, std::vector<std::string>& words, std::string& error) {
    // A quote counts only at the start of a word: key="a b" splits into two words, while "key=a b"
    // in quotes stays one. A pair of quotes with nothing between gives an empty word. The carriage
    // return counts as a blank, so files with CRLF line ends read the same.
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) {
                error = "unclosed quote";
                return false;
            }
            words.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            // The current character is none of these separators, so the word holds at least one
            // character and the loop moves forward. A "#" ends a word directly: 8x8#note gives
            // 8x8.
            size_t end = line.find_first_of(" \t\r#", i);
            if (end == std::string::npos) end = line.size();
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

// Accepts digits only, so signs and blanks are refused. At most nine digits means at most
// 999999999, which fits a 32-bit int, so atoi cannot overflow. On failure value keeps what it had.
bool parseInt(const std::string& text, int& value) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    value = std::atoi(text.c_str());
    return true;
}

// Splits at the first "x" and wants digits on both sides, so 64x32 passes and 64x32x1 fails. Each
// side must be 1 to 4096. The outputs may already be changed when it returns false.
bool parseSize(const std::string& text, int& width, int& height) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    return parseInt(text.substr(0, x), width) && parseInt(text.substr(x + 1), height) && width > 0 &&
           height > 0 && width <= 4096 && height <= 4096;
}

// Both ends belong to the range: 1..8 means eight numbers and 5..5 means one. The limit on the
// difference keeps one line from expanding into more than 1000 entries.
bool parseRange(const std::string& text, int& first, int& last) {
    size_t dots = text.find("..");
    if (dots == std::string::npos) return false;
    return parseInt(text.substr(0, dots), first) && parseInt(text.substr(dots + 2), last) && first <= last &&
           last - first < 1000;
}

// The length check comes first because the unsigned subtraction would wrap for a text shorter than
// the suffix. Case matters, so ".PNG" does not match ".png".
bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool endsWithAny(const std::string& text, const std::vector<std::string>& suffixes) {
    for (const auto& suffix : suffixes) {
        if (endsWith(text, suffix)) return true;
    }
    return false;
}

// A name stays inside the pack folder.
bool isSafeName(const std::string& name) {
    // Names are checked part by part: "fonts/a.png" passes, while "/a.png", "a//b.png" and
    // "a/../b.png" do not.
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return false;
    std::stringstream stream(name);
    std::string part;
    while (std::getline(stream, part, '/')) {
        if (part.empty() || part == "." || part == "..") return false;
    }
    // getline yields no empty last part for "a/", so a slash at the end needs its own check.
    return name.back() != '/';
}

const std::map<std::string, Style> kStyles = {
    {"solid", Style::kSolid}, {"border", Style::kBorder}, {"veil", Style::kVeil},
    {"glow", Style::kGlow},   {"band", Style::kBand},
};

const std::vector<std::string> kPictureExtensions = {".png", ".jpg"};
const std::vector<std::string> kSoundExtensions = {".mp3", ".wav", ".ogg", ".caf"};
const std::vector<std::string> kTrueTypeExtensions = {".ttf", ".otf"};

// Holds the state of a single run. The result is moved out at the end and the line counter is not
// reset, so each text needs a fresh Parser, as parseManifest makes.
class Parser {
public:
    ManifestResult run(const std::string& text) {
        std::stringstream stream(text);
        std::string line;
        while (std::getline(stream, line)) {
            // Raised before anything can skip the line, so blank and comment lines count and the
            // numbers in messages match the text, starting at 1.
            ++_line;
            std::vector<std::string> words;
            std::string error;
            if (!tokenize(line, words, error)) {
                fail(error);
                continue;
            }
            if (!words.empty()) parseEntry(words);
        }
        // Waits for a parse without errors. A refused image line leaves no entry, and a particle
        // using that picture would then be reported as a second, misleading error.
        if (_result.errors.empty()) {
            for (auto& error : validateManifest(_result.manifest)) _result.errors.push_back(error);
        }
        // A member is not moved on return by itself; without std::move the whole manifest would be
        // copied.
        return std::move(_result);
    }

private:
    using Handler = std::function<void(Parser&, const std::vector<std::string>&)>;

    void parseEntry(const std::vector<std::string>& words) {
        // Built once, on the first call. The handlers are member function pointers wrapped in
        // std::function, which is why the parser is passed as the first argument.
        static const std::map<std::string, Handler> handlers = {
            {"image", &Parser::parseImage},       {"sheet", &Parser::parseSheet},
            {"frame", &Parser::parseFrame},       {"cards", &Parser::parseCards},
            {"font", &Parser::parseFont},         {"ttf", &Parser::parseTrueType},
            {"particle", &Parser::parseParticle}, {"sound", &Parser::parseSound},
        };
        // run calls this only with at least one word, so words[0] exists.
        auto handler = handlers.find(words[0]);
        if (handler == handlers.end()) {
            fail("unknown kind \"" + words[0] + "\"");
            return;
        }
        handler->second(*this, words);
    }

    void fail(const std::string& message) {
        _result.errors.push_back("manifest:" + std::to_string(_line) + ": " + message);
    }

    // NAME [RANGE] WxH [style=S], expanded into pictures.
    bool parsePictures(const std::vector<std::string>& words, std::vector<Picture>& out) {
        // Walks the words with "at" as cursor and serves both image and frame lines, which differ
        // only in the vector they fill. Nothing is appended before the whole line is accepted, so
        // a false return leaves out unchanged. A line "image a_%d.png 1..3 8x8" adds a_1.png,
        // a_2.png and a_3.png, all with the same line number.
        size_t at = 1;
        if (at >= words.size()) {
            fail("missing name");
            return false;
        }
        const std::string name = words[at++];
        if (!endsWithAny(name, kPictureExtensions)) {
            fail("a picture ends in .png or .jpg: \"" + name + "\"");
            return false;
        }
        int first = 0, last = 0;
        // The name alone decides whether a range is expected. A plain name followed by 1..3 fails
        // at the size check, as that word has no "x".
        bool family = hasConversion(name);
        if (family) {
            if (at >= words.size() || !parseRange(words[at], first, last)) {
                fail("family \"" + name + "\" needs a range first..last");
                return false;
            }
            ++at;
        }
        Picture picture;
        picture.line = _line;
        if (at >= words.size() || !parseSize(words[at], picture.width, picture.height)) {
            fail("\"" + name + "\" needs a size WxH");
            return false;
        }
        ++at;
        for (; at < words.size(); ++at) {
            const std::string& option = words[at];
            // rfind with position 0 tests only the start of the word. A word without the prefix
            // and a style that is not in the table both end up at kStyles.end() and share one
            // message. If style= is repeated, the last one wins.
            auto style = option.rfind("style=", 0) == 0 ? kStyles.find(option.substr(6)) : kStyles.end();
            if (style == kStyles.end()) {
                fail("unknown option \"" + option + "\"");
                return false;
            }
            picture.style = style->second;
        }
        if (!family) {
            picture.name = name;
            out.push_back(picture);
            return true;
        }
        // The pattern is kept next to the pictures it expands to. For a frame line, out refers to
        // a vector inside manifest.sheets, so no sheet may be added between here and the end of
        // the loop, or the reference could dangle.
        _result.manifest.families.push_back({name, first, last});
        for (int n = first; n <= last; ++n) {
            picture.name = expandFamily(name, n);
            out.push_back(picture);
        }
        return true;
    }

    void parseImage(const std::vector<std::string>& words) { parsePictures(words, _result.manifest.images); }

    void parseSheet(const std::vector<std::string>& words) {
        if (words.size() != 2 || !endsWith(words[1], ".plist")) {
            fail("sheet NAME.plist");
            return;
        }
        Sheet sheet;
        sheet.name = words[1];
        sheet.texture = replaceExtension(sheet.name, ".png");
        sheet.line = _line;
        _result.manifest.sheets.push_back(sheet);
    }

    void parseFrame(const std::vector<std::string>& words) {
        // back() on an empty vector is undefined, so this check has to come first. After a cards
        // line the last sheet is the one with the highest number in its range, and frames written
        // below join that one.
        if (_result.manifest.sheets.empty()) {
            fail("a frame needs a sheet line above it");
            return;
        }
        parsePictures(words, _result.manifest.sheets.back().frames);
    }

    // cards SHEET RANGE WxH SUFFIX...
    void parseCards(const std::vector<std::string>& words) {
        // Creates the sheets without frames, one per number, and keeps the size and suffixes in
        // cardSheets for the card pictures. "cards s_%d.plist 1..3 64x64 _0.png _1.png" gives
        // s_1.plist to s_3.plist and one CardSheets entry with two suffixes. Entries are added
        // only after every suffix has passed.
        CardSheets cards;
        cards.line = _line;
        // The word count is tested first, so the later conditions may index words[1] to words[3];
        // five words also guarantee at least one suffix.
        if (words.size() < 5 || !hasConversion(words[1]) || !endsWith(words[1], ".plist") ||
            !parseRange(words[2], cards.first, cards.last) ||
            !parseSize(words[3], cards.width, cards.height)) {
            fail("cards SHEET_%d.plist first..last WxH SUFFIX...");
            return;
        }
        cards.pattern = words[1];
        for (size_t i = 4; i < words.size(); ++i) {
            if (!endsWithAny(words[i], kPictureExtensions)) {
                fail("a card suffix ends in .png or .jpg: \"" + words[i] + "\"");
                return;
            }
            cards.suffixes.push_back(words[i]);
        }
        _result.manifest.families.push_back({cards.pattern, cards.first, cards.last});
        for (int n = cards.first; n <= cards.last; ++n) {
            Sheet sheet;
            sheet.name = expandFamily(cards.pattern, n);
            sheet.texture = replaceExtension(sheet.name, ".png");
            sheet.line = _line;
            _result.manifest.sheets.push_back(sheet);
        }
        _result.manifest.cardSheets.push_back(cards);
    }

    // font NAME.fnt SIZE FACE [outline=N] [width=P]
    void parseFont(const std::vector<std::string>& words) {
        // The two options may come in either order; without them the outline stays 0 and the width
        // 100. The page takes the font's name with ".png", so both files land in the same folder.
        BitmapFont font;
        font.line = _line;
        if (words.size() < 4 || words.size() > 6 || !endsWith(words[1], ".fnt") ||
            !parseInt(words[2], font.size) || font.size < 6 || font.size > 128 ||
            (words[3] != "bold" && words[3] != "regular")) {
            fail("font NAME.fnt SIZE regular|bold [outline=N] [width=P]");
            return;
        }
        font.name = words[1];
        font.page = replaceExtension(font.name, ".png");
        font.bold = words[3] == "bold";
        for (size_t i = 4; i < words.size(); ++i) {
            if (!parseFontOption(words[i], font)) {
                fail("bad option \"" + words[i] + "\"");
                return;
            }
        }
        _result.manifest.fonts.push_back(font);
    }

    // The numbers 8 and 6 are the lengths of the two prefixes. A value out of range is written to
    // font before false is returned, so the caller must drop the font, as parseFont does. The
    // upper limit of 100 fits squeeze in the font writer, which only narrows glyphs.
    static bool parseFontOption(const std::string& word, BitmapFont& font) {
        if (word.rfind("outline=", 0) == 0)
            return parseInt(word.substr(8), font.outline) && font.outline >= 0 && font.outline <= 8;
        if (word.rfind("width=", 0) == 0)
            return parseInt(word.substr(6), font.widthPercent) && font.widthPercent >= 50 &&
                   font.widthPercent <= 100;
        return false;
    }

    void parseTrueType(const std::vector<std::string>& words) {
        if (words.size() != 3 || !endsWithAny(words[1], kTrueTypeExtensions) ||
            (words[2] != "bold" && words[2] != "regular")) {
            fail("ttf NAME.ttf|NAME.otf regular|bold");
            return;
        }
        _result.manifest.trueTypeFonts.push_back({words[1], words[2] == "bold", _line});
    }

    void parseParticle(const std::vector<std::string>& words) {
        if (words.size() < 2 || !endsWith(words[1], ".plist")) {
            fail("particle NAME.plist key=value...");
            return;
        }
        Particle particle;
        particle.name = words[1];
        particle.line = _line;
        for (size_t i = 2; i < words.size(); ++i) {
            // Splits at the first "=", so the value may itself contain more of them. A line
            // without any settings is valid and keeps the defaults.
            size_t equals = words[i].find('=');
            std::string error;
            if (equals == std::string::npos) {
                fail("expected key=value, not \"" + words[i] + "\"");
                return;
            }
            if (!expandParticleSetting(words[i].substr(0, equals), words[i].substr(equals + 1),
                                       particle.settings, error)) {
                fail(error);
                return;
            }
        }
        _result.manifest.particles.push_back(particle);
    }

    void parseSound(const std::vector<std::string>& words) {
        Sound sound;
        sound.line = _line;
        char* end = nullptr;
        if (words.size() != 3 || !endsWithAny(words[1], kSoundExtensions)) {
            fail("sound NAME.mp3 SECONDS");
            return;
        }
        sound.seconds = std::strtod(words[2].c_str(), &end);
        // strtod must have used up the word, so "0.5s" is refused. An empty quoted word reads as 0
        // and fails the lower limit.
        if (!end || *end != '\0' || sound.seconds < 0.05 || sound.seconds > 5.0) {
            fail("a sound lasts 0.05 to 5 seconds, not \"" + words[2] + "\"");
            return;
        }
        sound.name = words[1];
        _result.manifest.sounds.push_back(sound);
    }

    ManifestResult _result;
    int _line = 0;
};

// Gives the same prefix as Parser::fail, for checks that run when no line is being read.
std::string lineTag(int line) {
    return "manifest:" + std::to_string(line) + ": ";
}

}  // namespace

// Looks at the first "%" only, which must be followed by optional digits and a "d". "a_%d.png" and
// "a_%02d.png" pass; "a_%s.png" and "a%b_%d.png" do not.
bool hasConversion(const std::string& name) {
    size_t percent = name.find('%');
    if (percent == std::string::npos) return false;
    size_t i = percent + 1;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
    return i < name.size() && name[i] == 'd';
}

// Expects a pattern that hasConversion accepts, because the piece from "%" to "d" becomes the
// format of snprintf and must take exactly one int. "a_%02d.png" with 7 is cut into "a_", "%02d"
// and ".png" and comes back as "a_07.png". A pattern without "%" is returned as it is.
std::string expandFamily(const std::string& pattern, int n) {
    size_t percent = pattern.find('%');
    if (percent == std::string::npos) return pattern;
    size_t end = pattern.find('d', percent);
    if (end == std::string::npos) return pattern;
    std::string conversion = pattern.substr(percent, end - percent + 1);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, conversion.c_str(), n);
    return pattern.substr(0, percent) + buffer + pattern.substr(end + 1);
}

// Only a dot after the last slash starts an extension: "fonts/a.fnt" becomes "fonts/a.png", but
// "v1.2/map" becomes "v1.2/map.png".
std::string replaceExtension(const std::string& name, const std::string& extension) {
    size_t slash = name.rfind('/');
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + extension;
    return name.substr(0, dot) + extension;
}

ManifestResult parseManifest(const std::string& text) {
    return Parser().run(text);
}

std::vector<std::string> validateManifest(const Manifest& manifest) {
    std::vector<std::string> errors;
    std::vector<std::pair<int, std::string>> claims;  // manifest line, output file it makes
    // Names a particle may use as its texture: loose images and sheet frames, but not sheet
    // textures or font pages.
    std::set<std::string> pictures;
    for (const auto& picture : manifest.images) {
        claims.emplace_back(picture.line, picture.name);
        pictures.insert(picture.name);
    }
    for (const auto& sheet : manifest.sheets) {
        claims.emplace_back(sheet.line, sheet.name);
        claims.emplace_back(sheet.line, sheet.texture);
        for (const auto& frame : sheet.frames) {
            claims.emplace_back(frame.line, frame.name);  // the loose copy
            pictures.insert(frame.name);
        }
    }
    for (const auto& font : manifest.fonts) {
        claims.emplace_back(font.line, font.name);
        claims.emplace_back(font.line, font.page);
    }
    for (const auto& font : manifest.trueTypeFonts) claims.emplace_back(font.line, font.name);
    for (const auto& sound : manifest.sounds) claims.emplace_back(sound.line, sound.name);
    for (const auto& particle : manifest.particles) claims.emplace_back(particle.line, particle.name);

    // Reported at the later line, so the message points at the entry to fix.
    std::stable_sort(claims.begin(), claims.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::map<std::string, int> owners;
    for (const auto& [line, file] : claims) {
        if (!isSafeName(file)) {
            errors.push_back(lineTag(line) + "\"" + file + "\" must be a relative path inside the pack");
            continue;
        }
        auto [it, inserted] = owners.emplace(file, line);
        if (!inserted) {
            errors.push_back(lineTag(line) + "\"" + file + "\" is already made by line " +
                             std::to_string(it->second));
        }
    }
    for (const auto& particle : manifest.particles) {
        // Used when no setting names a texture, so a manifest with such a particle has to list
        // this picture too. The loop runs to the end, which lets the last textureFileName win.
        std::string texture = "particle_round.png";
        for (const auto& [key, value] : particle.settings) {
            if (key == "textureFileName") texture = value;
        }
        if (!pictures.count(texture)) {
            errors.push_back(lineTag(particle.line) + "particle texture \"" + texture +
                             "\" is not in the manifest");
        }
    }
    return errors;
}

// Adds to the output files one ".pvr.ccz" name per sheet, such as common.pvr.ccz for common.plist.
// These are names to ask for, not files in outputFiles.
std::set<std::string> Manifest::assetNames() const {
    std::set<std::string> names;
    for (const auto& file : outputFiles()) names.insert(file);
    for (const auto& sheet : sheets) names.insert(replaceExtension(sheet.name, ".pvr.ccz"));
    return names;
}

// Has to list the same files that validateManifest collects as claims, so a new kind of output
// belongs in both. The pack index is built from this list: a file missing here is not recorded,
// and later runs will not remove it when it becomes stale.
std::vector<std::string> Manifest::outputFiles() const {
    std::vector<std::string> files;
    for (const auto& picture : images) files.push_back(picture.name);
    for (const auto& sheet : sheets) {
        files.push_back(sheet.name);
        files.push_back(sheet.texture);
        for (const auto& frame : sheet.frames) files.push_back(frame.name);
    }
    for (const auto& font : fonts) {
        files.push_back(font.name);
        files.push_back(font.page);
    }
    for (const auto& font : trueTypeFonts) files.push_back(font.name);
    for (const auto& particle : particles) files.push_back(particle.name);
    for (const auto& sound : sounds) files.push_back(sound.name);
    return files;
}

// Wants the full name with its extension and returns null if there is none. The pointer leads into
// sheets and is good only until that vector changes.
const Sheet* Manifest::findSheet(const std::string& name) const {
    for (const auto& sheet : sheets) {
        if (sheet.name == name) return &sheet;
    }
    return nullptr;
}

}  // namespace assetgen
