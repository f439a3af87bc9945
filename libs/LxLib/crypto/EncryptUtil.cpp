/*
 * Turns text into AES-CBC hex and back, and wraps the Base64 and printf-style helpers in
 * std::string. Encrypt and Decrypt each take a copy of the shared key and chain block, key a local
 * CRijndael with it and process the whole message in one call. The hex helpers build on each
 * other, from single digits to byte pairs to whole buffers. The settings are the only state that
 * calls share, and s_settingsMutex guards them.
 */
#include "libs/LxLib/crypto/EncryptUtil.h"

#include "BuildSettings.h"
#include "libs/LxLib/crypto/Base64Encoder.h"
#include "libs/LxLib/crypto/Rijndael.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr size_t kCipherBytes = 16;
// sizeof a string literal counts its terminating zero, hence the + 1; the zero is not copied into
// the settings.
static_assert(sizeof(ORVANTA_CIPHER_KEY) == kCipherBytes + 1, "the cipher key must be 16 characters");
static_assert(sizeof(ORVANTA_CIPHER_IV) == kCipherBytes + 1, "the cipher chain block must be 16 characters");

struct CipherSettings {
    char key[kCipherBytes];
    char chain[kCipherBytes];
};

std::mutex s_settingsMutex;
CipherSettings s_settings = [] {
    CipherSettings settings;
    std::memcpy(settings.key, ORVANTA_CIPHER_KEY, kCipherBytes);
    std::memcpy(settings.chain, ORVANTA_CIPHER_IV, kCipherBytes);
    return settings;
}();

// Returns a copy, so key and chain block belong together even when setCipherSettings runs at the
// same time, and the lock is not held while ciphering.
CipherSettings currentSettings() {
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    return s_settings;
}

// Keyed cipher with the chain reset, ready for one whole message.
bool makeCipher(CRijndael& cipher) {
    const CipherSettings settings = currentSettings();
    if (!cipher.MakeKey(settings.key, settings.chain, kCipherBytes, kCipherBytes)) {
        return false;
    }
    cipher.ResetChain();
    return true;
}

// Lowercase a-f gives -1 as well, matching the uppercase digits that Char2Hex writes.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

constexpr size_t kInitialFormatBuffer = 3000;
// A negative result is an encoding error that no buffer size cures; give up instead of growing forever.
constexpr size_t kMaxFormatBuffer = size_t{1} << 24;

}  // namespace

std::string EncryptUtil::Encrypt(const std::string& text) {
    const size_t n = text.size();
    // Rounds n + 1 up to whole blocks, so at least one zero marks the end of the text: 5 bytes
    // become 16, 16 bytes become 32, and an empty text still fills one block.
    const size_t padded = (n + 1 + kCipherBytes - 1) / kCipherBytes * kCipherBytes;
    std::vector<char> buffer(padded, '\0');
    std::memcpy(buffer.data(), text.data(), n);
    CRijndael cipher;
    if (!makeCipher(cipher) || cipher.Encrypt(buffer.data(), buffer.data(), padded, CRijndael::CBC) < 0) {
        return {};
    }
    // CharStr2HexStr also writes a terminating zero, which needs one more character here and is
    // cut off by the resize.
    std::string hex(2 * padded + 1, '\0');
    CharStr2HexStr(reinterpret_cast<const unsigned char*>(buffer.data()), hex.data(), padded);
    hex.resize(2 * padded);
    return hex;
}

std::string EncryptUtil::Decrypt(const std::string& hexText) {
    // Two digits make one byte; an odd last digit is dropped.
    const size_t n = hexText.size() / 2;
    // Zero-filled beyond the converted bytes and always terminated, so the result ends inside the buffer.
    std::vector<unsigned char> buffer(std::max<size_t>(n, 8) + 1, 0);
    HexStr2CharStr(hexText.c_str(), buffer.data(), n);
    CRijndael cipher;
    char* bytes = reinterpret_cast<char*>(buffer.data());
    if (!makeCipher(cipher) || cipher.Decrypt(bytes, bytes, n, CRijndael::CBC) < 0) {
        return {};
    }
    return std::string(bytes);
}

std::string EncryptUtil::base64_encode(const char* text) {
    if (text == nullptr) {
        return {};
    }
    char* encoded = nullptr;
    // The buffer comes from malloc, so it must go back through free once its text is copied.
    Base64Encoder::base64_encode(reinterpret_cast<const unsigned char*>(text), std::strlen(text), &encoded);
    if (encoded == nullptr) {
        return {};
    }
    std::string result(encoded);
    std::free(encoded);
    return result;
}

std::string EncryptUtil::base64_decode(const char* text) {
    unsigned char decoded[kMaxDecodedBytes];
    // The decoder stops writing at the limit, so longer input is cut to its first 1000 bytes. A
    // null text decodes to nothing. The explicit size keeps zero bytes in the result.
    const size_t size = Base64Encoder::base64_decode(text, decoded, kMaxDecodedBytes);
    return std::string(reinterpret_cast<const char*>(decoded), size);
}

std::string EncryptUtil::string_format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string result = string_vformat(format, args);
    va_end(args);
    return result;
}

// Formats into a growing buffer until the text fits. The result can have up to 16777215
// characters; a longer one, or a lasting encoding error, gives an empty string.
std::string EncryptUtil::string_vformat(const char* format, va_list args) {
    size_t size = kInitialFormatBuffer;
    std::vector<char> buffer;
    while (size <= kMaxFormatBuffer) {
        buffer.resize(size);
        va_list attempt;
        // vsnprintf uses up the argument list it gets, so each attempt needs its own copy of args.
        va_copy(attempt, args);
        const int result = std::vsnprintf(buffer.data(), size, format, attempt);
        va_end(attempt);
        if (result < 0) {
            size *= 2;
        } else if (static_cast<size_t>(result) >= size) {
            // The result does not count the terminating zero: 3000 characters do not fit the first
            // 3000 bytes, and the next attempt uses 3001.
            size = static_cast<size_t>(result) + 1;
        } else {
            return std::string(buffer.data(), static_cast<size_t>(result));
        }
    }
    return {};
}

void EncryptUtil::Char2Hex(unsigned char ch, char* szHex) {
    static const char kDigits[] = "0123456789ABCDEF";
    szHex[0] = kDigits[ch >> 4];
    szHex[1] = kDigits[ch & 0x0F];
    szHex[2] = '\0';
}

void EncryptUtil::Hex2Char(const char* szHex, unsigned char& rch) {
    rch = 0;
    for (int i = 0; i < 2; ++i) {
        const int digit = hexDigit(szHex[i]);
        if (digit < 0) {
            return;
        }
        rch = static_cast<unsigned char>((rch << 4) | digit);
    }
}

void EncryptUtil::CharStr2HexStr(const unsigned char* pucCharStr, char* pszHexStr, size_t iSize) {
    for (size_t i = 0; i < iSize; ++i) {
        // Each call writes three characters, and the next pair overwrites its zero. The target
        // needs 2 * iSize + 1 characters in total.
        Char2Hex(pucCharStr[i], pszHexStr + 2 * i);
    }
    pszHexStr[2 * iSize] = '\0';
}

void EncryptUtil::HexStr2CharStr(const char* pszHexStr, unsigned char* pucCharStr, size_t iSize) {
    for (size_t i = 0; i < iSize; ++i) {
        Hex2Char(pszHexStr + 2 * i, pucCharStr[i]);
    }
}

bool EncryptUtil::setCipherSettings(const std::string& key, const std::string& chainBlock) {
    if (key.size() != kCipherBytes || chainBlock.size() != kCipherBytes) {
        return false;
    }
    // Both parts change under one lock. Calls that already took their copy finish with the old
    // settings.
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    std::memcpy(s_settings.key, key.data(), kCipherBytes);
    std::memcpy(s_settings.chain, chainBlock.data(), kCipherBytes);
    return true;
}
