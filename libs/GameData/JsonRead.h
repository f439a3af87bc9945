#pragma once

#include <rapidjson/document.h>

#include <string>

namespace gamedata::json {

// Lenient readers for our own data files (data/*.json and the server config): a missing or mistyped member
// gives the fallback.
inline int intOr(const rapidjson::Value& obj, const char* key, int fallback) {
    if (!obj.IsObject()) return fallback;
    auto it = obj.FindMember(key);
    return it != obj.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : fallback;
}

inline double doubleOr(const rapidjson::Value& obj, const char* key, double fallback) {
    if (!obj.IsObject()) return fallback;
    auto it = obj.FindMember(key);
    return it != obj.MemberEnd() && it->value.IsNumber() ? it->value.GetDouble() : fallback;
}

inline bool boolOr(const rapidjson::Value& obj, const char* key, bool fallback) {
    if (!obj.IsObject()) return fallback;
    auto it = obj.FindMember(key);
    return it != obj.MemberEnd() && it->value.IsBool() ? it->value.GetBool() : fallback;
}

inline std::string stringOr(const rapidjson::Value& obj, const char* key, const std::string& fallback) {
    if (!obj.IsObject()) return fallback;
    auto it = obj.FindMember(key);
    return it != obj.MemberEnd() && it->value.IsString()
               ? std::string(it->value.GetString(), it->value.GetStringLength())
               : fallback;
}

inline const rapidjson::Value* member(const rapidjson::Value& obj, const char* key) {
    if (!obj.IsObject()) return nullptr;
    auto it = obj.FindMember(key);
    return it != obj.MemberEnd() ? &it->value : nullptr;
}

// Reads a whole file; false when it cannot be read.
bool readFile(const std::string& path, std::string* out);

}  // namespace gamedata::json
