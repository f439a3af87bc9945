#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <string_view>

namespace server {

// Writes one answer document. The typed member writers follow how the client reads each field:
// text() a JSON string, textInt()/textDouble() a number written as a JSON string, number() a JSON number.
class JsonOut {
public:
    JsonOut() : writer_(buffer_) {}

    void beginObject() { writer_.StartObject(); }
    void beginObject(const char* key) {
        name(key);
        writer_.StartObject();
    }
    void endObject() { writer_.EndObject(); }
    void beginArray(const char* key) {
        name(key);
        writer_.StartArray();
    }
    void beginArray() { writer_.StartArray(); }
    void endArray() { writer_.EndArray(); }

    void text(const char* key, std::string_view value) {
        name(key);
        writer_.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    }
    void textInt(const char* key, long long value) { text(key, std::to_string(value)); }
    void textDouble(const char* key, double value);
    void number(const char* key, long long value) {
        name(key);
        writer_.Int64(value);
    }
    void boolean(const char* key, bool value) {
        name(key);
        writer_.Bool(value);
    }
    // A value that is not finite has no JSON form and is written as 0.
    void real(const char* key, double value);

    // Array elements.
    void element(std::string_view value) {
        writer_.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    }
    void element(long long value) { writer_.Int64(value); }
    void elementReal(double value);

    std::string str() const { return std::string(buffer_.GetString(), buffer_.GetSize()); }

private:
    void name(const char* key) { writer_.Key(key); }

    rapidjson::StringBuffer buffer_;
    rapidjson::Writer<rapidjson::StringBuffer> writer_;
};

// Shortest text that reads back as the same double ("1.15", "22.5", "3").
std::string formatDouble(double value);

}  // namespace server
