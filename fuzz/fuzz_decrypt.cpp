// EncryptUtil::Decrypt on arbitrary text, and the text encodings beside it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "libs/LxLib/crypto/Base64Encoder.h"
#include "libs/LxLib/crypto/EncryptUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string plain = EncryptUtil::Decrypt(text);
    if (plain.size() > text.size() / 2 + 8) {
        __builtin_trap();  // more bytes out than the hex text can carry
    }
    // Whatever comes out enciphers and deciphers back to itself.
    if (EncryptUtil::Decrypt(EncryptUtil::Encrypt(plain)) != plain) {
        __builtin_trap();
    }
    const std::string decoded = EncryptUtil::base64_decode(text);
    if (decoded.size() > EncryptUtil::kMaxDecodedBytes) {
        __builtin_trap();
    }
    return 0;
}
