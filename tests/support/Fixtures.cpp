/*
 * Builds the JSON bodies that the stub server and host send back in tests. An Answer starts as an
 * empty object, takes whole fixtures as members through with, has single values changed through
 * set, and becomes text through str. Both with and set return the answer itself, so calls can be
 * chained, and with should come first because it replaces the whole member, earlier changes
 * included.
 */
#include "tests/support/Fixtures.h"

#include <fstream>
#include <sstream>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace fixtures {

std::string load(const std::string& name) {
    std::ifstream in(std::string(ORVANTA_FIXTURES_DIR) + "/" + name + ".json", std::ios::binary);
    // A fixture that cannot be opened gives an empty string, which with then turns into a null
    // member.
    if (!in) return "";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Answer::Doc {
    rapidjson::Document doc;
    Doc() { doc.SetObject(); }
};

Answer::Answer() : _doc(std::make_unique<Doc>()) {}

Answer::Answer(std::initializer_list<std::pair<const char*, const char*>> keysToFixtures) : Answer() {
    for (const auto& [key, name] : keysToFixtures) with(key, name);
}

// Defined here because unique_ptr needs the complete Doc to delete it.
Answer::~Answer() = default;

Answer::Answer(const Answer& other) : Answer() {
    // The copy is deep, so changing one answer leaves the other as it was.
    _doc->doc.CopyFrom(other._doc->doc, _doc->doc.GetAllocator());
}

Answer& Answer::operator=(const Answer& other) {
    if (this != &other) _doc->doc.CopyFrom(other._doc->doc, _doc->doc.GetAllocator());
    return *this;
}

Answer& Answer::with(const std::string& key, const std::string& fixtureName) {
    rapidjson::Document part(&_doc->doc.GetAllocator());
    part.Parse(load(fixtureName).c_str());
    if (part.HasParseError()) part.SetNull();
    auto& alloc = _doc->doc.GetAllocator();
    rapidjson::Value name(key.c_str(), alloc);
    // AddMember does not look for duplicates, so an old member of that name has to go first.
    _doc->doc.RemoveMember(name);
    _doc->doc.AddMember(name, rapidjson::Value(part, alloc), alloc);
    return *this;
}

namespace {

// The value at "a.b.c", made (as an object member) when missing.
rapidjson::Value& valueAt(rapidjson::Document& doc, const std::string& path) {
    auto& alloc = doc.GetAllocator();
    rapidjson::Value* node = &doc;
    std::istringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '.')) {
        if (!node->IsObject()) node->SetObject();
        auto it = node->FindMember(part.c_str());
        if (it == node->MemberEnd()) {
            node->AddMember(rapidjson::Value(part.c_str(), alloc), rapidjson::Value(), alloc);
            // Adding a member can move the others in memory, so it is looked up again.
            it = node->FindMember(part.c_str());
        }
        node = &it->value;
    }
    return *node;
}

}  // namespace

Answer& Answer::set(const std::string& path, long value) {
    auto& alloc = _doc->doc.GetAllocator();
    rapidjson::Value& target = valueAt(_doc->doc, path);
    // The member keeps its JSON type: a quoted "15000" becomes "14000" in quotes, anything else
    // becomes a number.
    if (target.IsString()) {
        target.SetString(std::to_string(value).c_str(), alloc);
    } else {
        target.SetInt64(value);
    }
    return *this;
}

Answer& Answer::set(const std::string& path, const std::string& value) {
    valueAt(_doc->doc, path).SetString(value.c_str(), _doc->doc.GetAllocator());
    return *this;
}

std::string Answer::str() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    _doc->doc.Accept(writer);
    return buffer.GetString();
}

Answer okWithUser() {
    return Answer{{"result_packet", "result_ok"}, {"user_packet", "user"}};
}

std::string okWith(const std::string& members) {
    return R"({"result_packet":{"status":0,"title":"","message":""})" +
           (members.empty() ? "" : "," + members) + "}";
}

std::string withMembers(const Answer& answer, const std::string& members) {
    std::string body = answer.str();
    // The last brace closes the whole object, so members must bring their own leading comma,
    // unlike in okWith.
    body.insert(body.rfind('}'), members);
    return body;
}

}  // namespace fixtures
