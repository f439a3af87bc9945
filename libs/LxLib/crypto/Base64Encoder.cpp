/*
 * Converts between raw bytes and Base64 text, three bytes to four characters. The encoder looks up
 * 6-bit values in MimeBase64, and the decoder uses the reverse table DecodeMimeBase64, built from
 * the same alphabet. Neither direction keeps state between calls.
 */
#include "libs/LxLib/crypto/Base64Encoder.h"

#include <cstdlib>

const char Base64Encoder::MimeBase64[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

namespace {

constexpr std::array<int, 256> makeDecodeTable() {
    std::array<int, 256> table{};
    for (int& entry : table) {
        entry = -1;
    }
    // Must match MimeBase64 character for character, or decoding would no longer invert encoding.
    constexpr const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(alphabet[i])] = i;
    }
    return table;
}

}  // namespace

const std::array<int, 256> Base64Encoder::DecodeMimeBase64 = makeDecodeTable();

size_t Base64Encoder::base64_encode(const unsigned char* data, size_t len, char** out) {
    // The last byte is for the terminating zero: len 5 gives 4 + 4 + 1 = 9.
    const size_t size = len / 3 * 4 + (len % 3 != 0 ? 4 : 0) + 1;
    *out = static_cast<char*>(std::malloc(size));
    if (*out == nullptr) {
        return 0;
    }
    char* dst = *out;
    size_t i = 0;
    for (; i + 3 <= len; i += 3) {
        const unsigned v = (unsigned{data[i]} << 16) | (unsigned{data[i + 1]} << 8) | data[i + 2];
        *dst++ = MimeBase64[(v >> 18) & 0x3F];
        *dst++ = MimeBase64[(v >> 12) & 0x3F];
        *dst++ = MimeBase64[(v >> 6) & 0x3F];
        *dst++ = MimeBase64[v & 0x3F];
    }
    const size_t rest = len - i;
    if (rest > 0) {
        // One leftover byte gives two characters and "==", two give three characters and "=". The
        // missing low bits are zero.
        const unsigned v = (unsigned{data[i]} << 16) | (rest == 2 ? unsigned{data[i + 1]} << 8 : 0u);
        *dst++ = MimeBase64[(v >> 18) & 0x3F];
        *dst++ = MimeBase64[(v >> 12) & 0x3F];
        *dst++ = rest == 2 ? MimeBase64[(v >> 6) & 0x3F] : '=';
        *dst++ = '=';
    }
    *dst = '\0';
    return size;
}

size_t Base64Encoder::base64_decode(const char* text, unsigned char* out, size_t max) {
    size_t written = 0;
    int phase = 0;
    int previous = 0;
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        const int d = DecodeMimeBase64[static_cast<unsigned char>(*p)];
        // A skipped character leaves phase alone, so a line break inside a group does not shift
        // the bits of its neighbours.
        if (d < 0) {
            continue;
        }
        // Each character after the first of a group of four completes one byte.
        int byte = -1;
        // "TWFu" has the values 19, 22, 5, 46. Phase 0 only stores 19, then the bytes are 76 | 1 =
        // 77, 96 | 1 = 97 and 64 | 46 = 110, which is "Man".
        switch (phase) {
            case 1:
                byte = (previous << 2) | ((d & 0x30) >> 4);
                break;
            case 2:
                byte = ((previous & 0x0F) << 4) | ((d & 0x3C) >> 2);
                break;
            case 3:
                byte = ((previous & 0x03) << 6) | d;
                break;
            default:
                break;
        }
        if (byte >= 0 && written < max) {
            out[written++] = static_cast<unsigned char>(byte & 0xFF);
        }
        phase = (phase + 1) % 4;
        previous = d;
    }
    return written;
}
