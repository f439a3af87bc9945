#pragma once

#include <cstddef>

struct evp_cipher_ctx_st;

// AES block cipher with a running chain block, processing whole 16-byte blocks.
// Failures are return values: MakeKey gives false, the block operations give false or -1.
class CRijndael {
public:
    enum { ECB = 0, CBC = 1, CFB = 2 };
    static constexpr int kBlockSize = 16;

    CRijndael();
    ~CRijndael();
    CRijndael(const CRijndael&) = delete;
    CRijndael& operator=(const CRijndael&) = delete;

    // keyLength 16, 24 or 32 bytes; blockSize must be 16. Stores chain as initial and running chain block.
    bool MakeKey(const char* key, const char* chain, int keyLength = 16, int blockSize = 16);
    void ResetChain();

    bool EncryptBlock(const char* in, char* result);
    bool DecryptBlock(const char* in, char* result);

    // Processes n / 16 whole blocks (in and result may be the same buffer); returns the block count, -1 on
    // failure.
    int Encrypt(const char* in, char* result, size_t n, int mode = ECB);
    int Decrypt(const char* in, char* result, size_t n, int mode = ECB);

    int GetKeyLength() const { return m_keyLength; }
    int GetBlockSize() const { return m_blockSize; }
    bool IsKeyMade() const { return m_keyMade; }

private:
    enum { kEncrypt = 0, kDecrypt = 1 };
    evp_cipher_ctx_st* context(int mode, int direction);
    int run(const char* in, char* result, size_t n, int mode, int direction);
    void clear();

    unsigned char m_key[32] = {};
    unsigned char m_chain0[kBlockSize] = {};
    unsigned char m_chain[kBlockSize] = {};
    int m_keyLength = 0;
    int m_blockSize = 0;
    bool m_keyMade = false;
    // Keyed lazily on first use, one per mode and direction; the chain is passed in as IV per call.
    evp_cipher_ctx_st* m_contexts[3][2] = {};
};
