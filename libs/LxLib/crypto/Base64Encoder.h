#pragma once

#include <array>
#include <cstddef>

// Standard Base64 (A-Z a-z 0-9 + /, "=" padding) on raw buffers.
class Base64Encoder {
public:
    static const char MimeBase64[65];
    // Index of each alphabet character, -1 for every other byte value.
    static const std::array<int, 256> DecodeMimeBase64;

    // Allocates *out with malloc (the caller frees it) and writes the text and a terminating zero.
    // Returns the buffer size, len / 3 * 4 + (len % 3 ? 4 : 0) + 1; 0 with *out null when allocation fails.
    static size_t base64_encode(const unsigned char* data, size_t len, char** out);

    // Skips every character outside the alphabet ("=" and line breaks too) and writes at most max bytes.
    // Returns the number of bytes written.
    static size_t base64_decode(const char* text, unsigned char* out, size_t max);
};
