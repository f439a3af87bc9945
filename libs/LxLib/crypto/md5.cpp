/*
 * Computes MD5 digests through OpenSSL's EVP interface. The order is md5_init, any number of
 * md5_append calls, then md5_finish; an error on the way is kept in the state and reported only by
 * md5_finish. getMD5 runs the whole sequence for one buffer.
 */
#include "libs/LxLib/crypto/md5.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstring>

md5_state_t::~md5_state_t() {
    EVP_MD_CTX_free(ctx);
}

void md5_init(md5_state_t* pms) {
    // An existing context is reused, so calling md5_init again restarts the digest.
    if (pms->ctx == nullptr) {
        pms->ctx = EVP_MD_CTX_new();
    }
    pms->failed = pms->ctx == nullptr || EVP_DigestInit_ex(pms->ctx, EVP_md5(), nullptr) != 1;
}

void md5_append(md5_state_t* pms, const md5_byte_t* data, size_t nbytes) {
    if (pms->failed || pms->ctx == nullptr) {
        // An append without a context also marks the state as failed, so the missing data cannot
        // go unnoticed.
        pms->failed = true;
        return;
    }
    if (nbytes > 0 && EVP_DigestUpdate(pms->ctx, data, nbytes) != 1) {
        pms->failed = true;
    }
}

bool md5_finish(md5_state_t* pms, md5_byte_t digest[16]) {
    unsigned int size = 0;
    const bool ok =
        !pms->failed && pms->ctx != nullptr && EVP_DigestFinal_ex(pms->ctx, digest, &size) == 1 && size == 16;
    if (!ok) {
        std::memset(digest, 0, 16);
    }
    // The state is back to its initial values after this, and md5_init can start a new digest with
    // it.
    EVP_MD_CTX_free(pms->ctx);
    pms->ctx = nullptr;
    pms->failed = false;
    return ok;
}

std::string getMD5(const void* data, size_t len) {
    md5_state_t state;
    md5_init(&state);
    md5_append(&state, static_cast<const md5_byte_t*>(data), len);
    md5_byte_t digest[16];
    if (!md5_finish(&state, digest)) {
        return {};
    }
    // Each snprintf writes two digits and a zero, the last one at index 32.
    char hex[33];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    }
    return std::string(hex, 32);
}
