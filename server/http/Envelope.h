#pragma once

#include <optional>
#include <string>
#include <vector>

namespace server {

// The value of one field of an application/x-www-form-urlencoded body, percent-decoded.
std::optional<std::string> formValue(const std::string& body, const std::string& field);

// Uppercase hex of AES-CBC(Base64(payload)) back to the payload text; nullopt when it is not such a text.
std::optional<std::string> decipherPayload(const std::string& hex);

// The client's encoding of a payload, for tests and tools: Base64, cipher, uppercase hex.
std::string encipherPayload(const std::string& payload);

// Fields of a payload joined by "::" (an empty payload is one empty field).
std::vector<std::string> splitFields(const std::string& payload);

// A decimal int32 with an optional minus sign and nothing else.
std::optional<int> parseInt(const std::string& text);

}  // namespace server
