#include "tools/assetgen/CardCatalogue.h"

#include <cstdlib>
#include <map>
#include <set>

#include "tools/assetgen/Manifest.h"

namespace assetgen {

namespace {

// A small strict JSON reader: it walks the whole document and hands every object's scalar members to a
// callback.
class JsonWalker {
public:
    struct Scalar {
        bool isString = false;
        std::string text;  // the string, or the number as written
    };
    using Members = std::map<std::string, Scalar>;

    JsonWalker(const std::string& text, std::vector<CardKind>& kinds) : _text(text), _kinds(kinds) {}

    bool run(std::string& error) {
        skipBlanks();
        if (!value(0)) {
            error = _error.empty() ? "malformed JSON" : _error;
            return false;
        }
        skipBlanks();
        if (_at != _text.size()) {
            error = "text after the JSON document at offset " + std::to_string(_at);
            return false;
        }
        error = _error;
        return _error.empty();
    }

private:
    bool fail(const std::string& message) {
        if (_error.empty()) _error = message + " at offset " + std::to_string(_at);
        return false;
    }

    void skipBlanks() {
        while (_at < _text.size() &&
               (_text[_at] == ' ' || _text[_at] == '\n' || _text[_at] == '\r' || _text[_at] == '\t')) {
            ++_at;
        }
    }

    bool value(int depth, Scalar* scalar = nullptr) {
        if (depth > 64) return fail("nesting too deep");
        if (_at >= _text.size()) return fail("unexpected end");
        char c = _text[_at];
        if (c == '{') return object(depth);
        if (c == '[') return array(depth);
        Scalar ignored;
        Scalar& out = scalar ? *scalar : ignored;
        if (c == '"') {
            out.isString = true;
            return string(out.text);
        }
        for (const char* word : {"true", "false", "null"}) {
            std::string literal(word);
            if (_text.compare(_at, literal.size(), literal) == 0) {
                _at += literal.size();
                out.text = literal;
                return true;
            }
        }
        return number(out.text);
    }

    bool number(std::string& out) {
        size_t start = _at;
        if (_at < _text.size() && _text[_at] == '-') ++_at;
        size_t digits = _at;
        while (_at < _text.size() &&
               ((_text[_at] >= '0' && _text[_at] <= '9') || _text[_at] == '.' || _text[_at] == 'e' ||
                _text[_at] == 'E' || _text[_at] == '+' || _text[_at] == '-')) {
            ++_at;
        }
        if (_at == digits) return fail("expected a value");
        out = _text.substr(start, _at - start);
        char* end = nullptr;
        std::strtod(out.c_str(), &end);
        if (!end || *end != '\0') return fail("bad number \"" + out + "\"");
        return true;
    }

    static void appendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool string(std::string& out) {
        ++_at;  // opening quote
        while (_at < _text.size()) {
            char c = _text[_at++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return fail("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (_at >= _text.size()) break;
            char escape = _text[_at++];
            static const std::string kPlain = "\"\\/bfnrt";
            static const std::string kMeaning = "\"\\/\b\f\n\r\t";
            size_t plain = kPlain.find(escape);
            if (plain != std::string::npos) {
                out += kMeaning[plain];
            } else if (escape == 'u' && _at + 4 <= _text.size()) {
                char* end = nullptr;
                std::string hex = _text.substr(_at, 4);
                unsigned code = static_cast<unsigned>(std::strtoul(hex.c_str(), &end, 16));
                if (!end || *end != '\0') return fail("bad \\u escape");
                appendUtf8(out, code);
                _at += 4;
            } else {
                return fail("bad escape");
            }
        }
        return fail("unclosed string");
    }

    bool array(int depth) {
        ++_at;
        skipBlanks();
        if (_at < _text.size() && _text[_at] == ']') {
            ++_at;
            return true;
        }
        while (true) {
            skipBlanks();
            if (!value(depth + 1)) return false;
            skipBlanks();
            if (_at >= _text.size()) return fail("unclosed array");
            if (_text[_at] == ']') {
                ++_at;
                return true;
            }
            if (_text[_at++] != ',') return fail("expected , or ]");
        }
    }

    bool object(int depth) {
        ++_at;
        Members members;
        skipBlanks();
        if (_at < _text.size() && _text[_at] == '}') {
            ++_at;
            return objectDone(members);
        }
        while (true) {
            skipBlanks();
            std::string key;
            if (_at >= _text.size() || _text[_at] != '"' || !string(key)) return fail("expected a key");
            skipBlanks();
            if (_at >= _text.size() || _text[_at++] != ':') return fail("expected :");
            skipBlanks();
            Scalar scalar;
            if (!value(depth + 1, &scalar)) return false;
            if (!scalar.text.empty() || scalar.isString) members[key] = scalar;
            skipBlanks();
            if (_at >= _text.size()) return fail("unclosed object");
            if (_text[_at] == '}') {
                ++_at;
                return objectDone(members);
            }
            if (_text[_at++] != ',') return fail("expected , or }");
        }
    }

    bool objectDone(const Members& members) {
        auto id = members.find("dragon_id");
        if (id == members.end()) return true;
        CardKind kind;
        kind.dragonId = std::atoi(id->second.text.c_str());
        if (id->second.isString || kind.dragonId <= 0) return fail("a card kind needs a positive dragon_id");
        auto text = [&](const char* key) {
            auto it = members.find(key);
            return it != members.end() && it->second.isString ? it->second.text : std::string();
        };
        auto integer = [&](const char* key) {
            auto it = members.find(key);
            return it != members.end() && !it->second.isString ? std::atoi(it->second.text.c_str()) : 0;
        };
        kind.name = text("name");
        kind.colour = text("color");
        kind.skillType = integer("skill_type");
        kind.startRank = integer("start_rank");
        _kinds.push_back(kind);
        return true;
    }

    const std::string& _text;
    std::vector<CardKind>& _kinds;
    size_t _at = 0;
    std::string _error;
};

bool parseColour(const std::string& text, uint32_t& rgb) {
    if (text.size() != 7 || text[0] != '#') return false;
    char* end = nullptr;
    std::string hex = text.substr(1);
    rgb = static_cast<uint32_t>(std::strtoul(hex.c_str(), &end, 16));
    return end && *end == '\0';
}

}  // namespace

bool parseCardCatalogue(const std::string& json, std::vector<CardKind>& kinds, std::string& error) {
    kinds.clear();
    return JsonWalker(json, kinds).run(error);
}

void addCardFrames(Manifest& manifest, const std::vector<CardKind>& kinds) {
    std::map<int, const CardKind*> families;  // picture base -> the family's lowest id
    for (const auto& kind : kinds) {
        auto [it, inserted] = families.emplace(pictureBase(kind.dragonId), &kind);
        if (!inserted && kind.dragonId < it->second->dragonId) it->second = &kind;
    }
    for (const auto& cards : manifest.cardSheets) {
        int sheetCount = cards.last - cards.first + 1;
        int index = 0;
        for (const auto& [base, kind] : families) {
            Sheet* sheet = nullptr;
            std::string sheetName = expandFamily(cards.pattern, cards.first + index % sheetCount);
            for (auto& candidate : manifest.sheets) {
                if (candidate.name == sheetName) sheet = &candidate;
            }
            ++index;
            if (!sheet) continue;
            for (const auto& suffix : cards.suffixes) {
                Picture picture;
                picture.name = std::to_string(base) + suffix;
                picture.width = cards.width;
                picture.height = cards.height;
                picture.caption = kind->name;
                picture.hasColour = parseColour(kind->colour, picture.rgb);
                picture.line = cards.line;
                sheet->frames.push_back(picture);
            }
        }
    }
}

}  // namespace assetgen
