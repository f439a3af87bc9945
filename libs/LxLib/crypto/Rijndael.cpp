/*
 * Runs AES in ECB, CBC or CFB mode over OpenSSL, with a chain block that carries on from call to
 * call. MakeKey stores the key and chain and must succeed before any block operation. The public
 * operations all go through run, which gets a context for the mode and direction, processes whole
 * blocks and saves the last cipher block as the new chain. All modes and directions share that one
 * chain, so decrypting what the same object has just encrypted needs ResetChain in between.
 */
#include "libs/LxLib/crypto/Rijndael.h"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

using CipherFactory = const EVP_CIPHER* (*)();

// By mode (ECB, CBC, CFB), then by key length 16, 24, 32.
const CipherFactory kCiphers[3][3] = {
    {EVP_aes_128_ecb, EVP_aes_192_ecb, EVP_aes_256_ecb},
    {EVP_aes_128_cbc, EVP_aes_192_cbc, EVP_aes_256_cbc},
    {EVP_aes_128_cfb128, EVP_aes_192_cfb128, EVP_aes_256_cfb128},
};

int keyIndex(int keyLength) {
    switch (keyLength) {
        case 16:
            return 0;
        case 24:
            return 1;
        case 32:
            return 2;
        default:
            return -1;
    }
}

// Keeps the mode within the bounds of kCiphers and m_contexts, which are indexed by it.
bool validMode(int mode) {
    return mode >= CRijndael::ECB && mode <= CRijndael::CFB;
}

}  // namespace

CRijndael::CRijndael() = default;

CRijndael::~CRijndael() {
    clear();
}

void CRijndael::clear() {
    for (auto& byMode : m_contexts) {
        for (auto*& ctx : byMode) {
            // Freeing a null context does nothing, so slots that were not used need no check.
            EVP_CIPHER_CTX_free(ctx);
            ctx = nullptr;
        }
    }
    // OPENSSL_cleanse is used because a compiler may drop a plain memset of memory that is not
    // read again.
    OPENSSL_cleanse(m_key, sizeof m_key);
    m_keyMade = false;
}

bool CRijndael::MakeKey(const char* key, const char* chain, int keyLength, int blockSize) {
    // Contexts hold the old key, so they must go before a new one is stored. A rejected call
    // therefore leaves the object without a key.
    clear();
    if (key == nullptr || keyIndex(keyLength) < 0 || blockSize != kBlockSize) {
        return false;
    }
    std::memcpy(m_key, key, static_cast<size_t>(keyLength));
    if (chain != nullptr) {
        std::memcpy(m_chain0, chain, kBlockSize);
    } else {
        std::memset(m_chain0, 0, kBlockSize);
    }
    std::memcpy(m_chain, m_chain0, kBlockSize);
    m_keyLength = keyLength;
    m_blockSize = blockSize;
    m_keyMade = true;
    return true;
}

void CRijndael::ResetChain() {
    std::memcpy(m_chain, m_chain0, kBlockSize);
}

evp_cipher_ctx_st* CRijndael::context(int mode, int direction) {
    // A reference into the table, so the new context, or null after a failure, is stored for the
    // next call.
    EVP_CIPHER_CTX*& ctx = m_contexts[mode][direction];
    if (ctx != nullptr) {
        return ctx;
    }
    ctx = EVP_CIPHER_CTX_new();
    // The index is valid here, because MakeKey refuses other key lengths and run refuses other
    // modes.
    const EVP_CIPHER* cipher = kCiphers[mode][keyIndex(m_keyLength)]();
    // A new context starts from the running chain, which saves a second initialisation in run().
    if (ctx == nullptr ||
        EVP_CipherInit_ex(ctx, cipher, nullptr, m_key, m_chain, direction == kEncrypt) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx, 0) != 1) {
        EVP_CIPHER_CTX_free(ctx);
        ctx = nullptr;
    }
    return ctx;
}

int CRijndael::run(const char* in, char* result, size_t n, int mode, int direction) {
    // Null buffers are accepted when n is below one block, since nothing is read or written then.
    if (!m_keyMade || !validMode(mode) || (n >= kBlockSize && (in == nullptr || result == nullptr))) {
        return -1;
    }
    // Bytes after the last whole block are ignored: n = 40 gives 2 blocks and leaves 8 bytes
    // untouched.
    const size_t blocks = n / kBlockSize;
    if (blocks == 0) {
        return 0;
    }
    // Must be read before context() fills the slot.
    const bool fresh = m_contexts[mode][direction] == nullptr;
    EVP_CIPHER_CTX* ctx = context(mode, direction);
    if (ctx == nullptr) {
        return -1;
    }
    const bool chained = mode != ECB;
    // Only the IV is replaced; the null cipher and key and the direction -1 keep what the context
    // already has. ECB has no chain to load.
    if (chained && !fresh && EVP_CipherInit_ex(ctx, nullptr, nullptr, nullptr, m_chain, -1) != 1) {
        return -1;
    }
    const size_t bytes = blocks * kBlockSize;
    // CBC and CFB carry the last cipher block; decryption reads it from the input, which may be overwritten.
    unsigned char lastCipher[kBlockSize];
    if (chained && direction == kDecrypt) {
        std::memcpy(lastCipher, in + bytes - kBlockSize, kBlockSize);
    }
    const auto* src = reinterpret_cast<const unsigned char*>(in);
    auto* dst = reinterpret_cast<unsigned char*>(result);
    // EVP_CipherUpdate takes an int length, so large input goes in chunks of at most 2147483632
    // bytes, the largest multiple of 16 that fits.
    constexpr size_t kMaxChunk = (INT_MAX / kBlockSize) * kBlockSize;
    for (size_t done = 0; done < bytes;) {
        const int chunk = static_cast<int>(std::min(bytes - done, kMaxChunk));
        int written = 0;
        // With padding off, an update returns every whole block at once, so no final call is
        // needed and a shorter output counts as a failure.
        if (EVP_CipherUpdate(ctx, dst + done, &written, src + done, chunk) != 1 || written != chunk) {
            return -1;
        }
        done += static_cast<size_t>(chunk);
    }
    if (chained) {
        // Reached only when all chunks succeeded; a failed call leaves the chain as it was.
        std::memcpy(m_chain, direction == kEncrypt ? dst + bytes - kBlockSize : lastCipher, kBlockSize);
    }
    return static_cast<int>(std::min<size_t>(blocks, INT_MAX));
}

bool CRijndael::EncryptBlock(const char* in, char* result) {
    // run returns the block count, so 1 means success. ECB leaves the running chain alone.
    return run(in, result, kBlockSize, ECB, kEncrypt) == 1;
}

bool CRijndael::DecryptBlock(const char* in, char* result) {
    return run(in, result, kBlockSize, ECB, kDecrypt) == 1;
}

int CRijndael::Encrypt(const char* in, char* result, size_t n, int mode) {
    return run(in, result, n, mode, kEncrypt);
}

int CRijndael::Decrypt(const char* in, char* result, size_t n, int mode) {
    return run(in, result, n, mode, kDecrypt);
}
