#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// The payload cipher (AES-128-CBC over the zero-padded text, written as uppercase hex) and its text
// encodings. Every call builds its own cipher and buffers, so calls from several threads do not interfere.
class EncryptUtil {
public:
    // Uppercase hex of the text padded with zeros to a multiple of 16 bytes, at least one zero byte.
    static std::string Encrypt(const std::string& text);
    // Inverse of Encrypt: the deciphered bytes up to the first zero. Never fails on malformed text.
    static std::string Decrypt(const std::string& hexText);

    // Base64 of the bytes up to the first zero.
    static std::string base64_encode(const char* text);
    static std::string base64_encode(const std::string& text) { return base64_encode(text.c_str()); }
    // At most kMaxDecodedBytes bytes; longer payloads go through Base64Encoder::base64_decode with a max.
    static std::string base64_decode(const char* text);
    static std::string base64_decode(const std::string& text) { return base64_decode(text.c_str()); }
    static constexpr size_t kMaxDecodedBytes = 1000;

    static std::string string_format(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static std::string string_vformat(const char* format, va_list args);

    // Two uppercase hex characters and a terminating zero.
    static void Char2Hex(unsigned char ch, char* szHex);
    // Reads two characters of 0-9 / A-F; any other character ends the value there ("4g" -> 0x04, "g4" -> 0).
    static void Hex2Char(const char* szHex, unsigned char& rch);
    static void CharStr2HexStr(const unsigned char* pucCharStr, char* pszHexStr, size_t iSize);
    static void HexStr2CharStr(const char* pszHexStr, unsigned char* pucCharStr, size_t iSize);

    // Replaces the built-in key and initial chain block (16 bytes each); false leaves them unchanged.
    static bool setCipherSettings(const std::string& key, const std::string& chainBlock);
};
