/*
 * Unpacks a posted payload in steps that can feed one another: find a form field, decipher its hex
 * to text, split that text at "::" and parse the numbers. The steps share no state, and
 * encipherPayload runs the cipher step the other way. Malformed hex, Base64 and numbers come back
 * as nullopt.
 */
#include "server/http/Envelope.h"

#include <charconv>
#include <vector>

#include "libs/LxLib/crypto/Base64Encoder.h"
#include "libs/LxLib/crypto/EncryptUtil.h"

namespace server {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Turns + into a space and %41 into 4 * 16 + 1 = 65, an A. A broken escape, such as %zz or a %4 at
// the end, is kept as it stands.
std::string percentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
                   hexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

bool isBase64Text(const std::string& text) {
    if (text.size() % 4 != 0) return false;
    size_t padding = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '=') {
            ++padding;
            continue;
        }
        // The unsigned cast keeps bytes above 127 from giving a negative index. Once padding has
        // begun, another character fails: AB== passes, A=B= does not.
        if (padding > 0 || Base64Encoder::DecodeMimeBase64[static_cast<unsigned char>(c)] < 0) return false;
    }
    return padding <= 2;
}

}  // namespace

// Splits at & and = before decoding, so an escaped %26 stays part of its value. The first matching
// key wins; a key without = gives an empty string, an absent one nullopt.
std::optional<std::string> formValue(const std::string& body, const std::string& field) {
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        std::string pair = body.substr(start, end - start);
        size_t eq = pair.find('=');
        std::string key = percentDecode(pair.substr(0, eq));
        if (key == field) return eq == std::string::npos ? std::string() : percentDecode(pair.substr(eq + 1));
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<std::string> decipherPayload(const std::string& hex) {
    // Two hex digits make a byte and an AES block has 16 bytes, so whole blocks come in 32 digits.
    if (hex.empty() || hex.size() % 32 != 0) return std::nullopt;
    for (char c : hex)
        if (hexDigit(c) < 0) return std::nullopt;
    std::string upper = hex;
    for (char& c : upper)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    std::string base64 = EncryptUtil::Decrypt(upper);
    if (!isBase64Text(base64)) return std::nullopt;
    // Four characters give at most three bytes, so 8 characters need 6 and get a buffer of 9. The
    // string is built with the length n, so zero bytes in the payload do not cut it short.
    std::vector<unsigned char> bytes(base64.size() / 4 * 3 + 3);
    size_t n = Base64Encoder::base64_decode(base64.c_str(), bytes.data(), bytes.size());
    return std::string(reinterpret_cast<const char*>(bytes.data()), n);
}

std::string encipherPayload(const std::string& payload) {
    return EncryptUtil::Encrypt(EncryptUtil::base64_encode(payload));
}

// Empty fields are kept: "a::" gives "a" and an empty field, so the fields after a blank one keep
// their positions.
std::vector<std::string> splitFields(const std::string& payload) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t at = payload.find("::", start);
        if (at == std::string::npos) {
            out.push_back(payload.substr(start));
            return out;
        }
        out.push_back(payload.substr(start, at - start));
        start = at + 2;
    }
}

std::optional<int> parseInt(const std::string& text) {
    // The longest int32, -2147483648, has 11 characters.
    if (text.empty() || text.size() > 11) return std::nullopt;
    int value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12a" stops before the end and 3000000000 is out of range; both give nullopt.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace server
