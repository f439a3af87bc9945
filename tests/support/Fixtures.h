#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

// Canned server answers built from the small JSON files in tests/support/fixtures/.
namespace fixtures {

// The text of fixtures/<name>.json, or "" when there is no such file.
std::string load(const std::string& name);

// A JSON answer whose top-level keys are fixtures, with single values overridden by dotted paths.
// An override keeps the kind of value the fixture has there (a number written as a string stays a string),
// since the client reads each field with its own rule.
class Answer {
public:
    Answer();
    Answer(std::initializer_list<std::pair<const char*, const char*>> keysToFixtures);
    ~Answer();
    Answer(const Answer& other);
    Answer& operator=(const Answer& other);

    Answer& with(const std::string& key, const std::string& fixtureName);
    Answer& set(const std::string& path, long value);
    Answer& set(const std::string& path, const std::string& value);
    Answer& set(const std::string& path, const char* value) { return set(path, std::string(value)); }
    std::string str() const;

private:
    struct Doc;
    std::unique_ptr<Doc> _doc;
};

// The usual success: a result packet with status 0 and the user packet.
Answer okWithUser();

// A success with nothing but the result packet (status 0), then the members given ("\"key\":value,...").
std::string okWith(const std::string& members = "");
// The answer's text with more top-level members (each one led by a comma) laid in before its last brace.
std::string withMembers(const Answer& answer, const std::string& members);

// The items as a JSON array, each one written by toJson.
template <class Items, class ToJson>
std::string jsonArray(const Items& items, ToJson toJson) {
    std::string out = "[";
    for (const auto& item : items) out += (out.size() > 1 ? "," : "") + toJson(item);
    return out + "]";
}

}  // namespace fixtures
