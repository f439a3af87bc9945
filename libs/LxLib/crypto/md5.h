#pragma once

#include <cstddef>
#include <string>

struct evp_md_ctx_st;

typedef unsigned char md5_byte_t;

// Running MD5 digest; md5_finish ends it and frees the digest context (so does destruction).
struct md5_state_t {
    md5_state_t() = default;
    ~md5_state_t();
    md5_state_t(const md5_state_t&) = delete;
    md5_state_t& operator=(const md5_state_t&) = delete;

    evp_md_ctx_st* ctx = nullptr;
    bool failed = false;
};

void md5_init(md5_state_t* pms);
void md5_append(md5_state_t* pms, const md5_byte_t* data, size_t nbytes);
// Writes the 16 digest bytes; returns false (and zeros) when the digest could not be computed.
bool md5_finish(md5_state_t* pms, md5_byte_t digest[16]);

// MD5 of the bytes as 32 lowercase hex characters; empty when the digest could not be computed.
std::string getMD5(const void* data, size_t len);
