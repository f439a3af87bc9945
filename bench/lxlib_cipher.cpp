// EncryptUtil::Encrypt(base64_encode(payload)) of a 1 KB payload against OpenSSL's EVP AES-128-CBC of the
// same zero-padded Base64 text plus one EVP_EncodeBlock pass. Target: ours at most 2x the raw library.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "BuildSettings.h"
#include "libs/LxLib/crypto/EncryptUtil.h"

namespace {

std::string makePayload() {
    std::string payload;
    for (int i = 0; payload.size() < 1024; ++i) {
        payload += "field" + std::to_string(i) + "::";
    }
    // The loop appends whole fields and can run past 1024 bytes, so the tail is cut to the exact
    // size.
    payload.resize(1024);
    return payload;
}

// Built once before the benchmarks run, so its cost stays out of both timings and both encrypt
// identical bytes.
const std::string kPayload = makePayload();

void BM_EncryptUtilPayload(benchmark::State& state) {
    for (auto _ : state) {
        std::string hex = EncryptUtil::Encrypt(EncryptUtil::base64_encode(kPayload));
        benchmark::DoNotOptimize(hex);
    }
    // Counts the raw 1024 bytes, not the longer Base64 text, in both benchmarks, so their
    // throughputs compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPayload.size()));
}
BENCHMARK(BM_EncryptUtilPayload);

void BM_OpensslCbcAndBase64(benchmark::State& state) {
    const auto* key = reinterpret_cast<const unsigned char*>(ORVANTA_CIPHER_KEY);
    const auto* iv = reinterpret_cast<const unsigned char*>(ORVANTA_CIPHER_IV);
    for (auto _ : state) {
        // Four characters for every started group of three bytes, plus the terminating NUL that
        // EVP_EncodeBlock writes: 342 * 4 + 1 = 1369.
        std::vector<unsigned char> base64((kPayload.size() + 2) / 3 * 4 + 1);
        const int encoded =
            EVP_EncodeBlock(base64.data(), reinterpret_cast<const unsigned char*>(kPayload.data()),
                            static_cast<int>(kPayload.size()));
        // Rounds up to the next 16-byte block: 1368 becomes 1376. A length already on a block
        // boundary would gain a whole block of zeros.
        const size_t padded = (static_cast<size_t>(encoded) + 16) / 16 * 16;
        base64.resize(padded, 0);
        std::vector<unsigned char> cipher(padded);
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key, iv);
        // The text already fills whole blocks; with padding left on, EVP_EncryptFinal_ex would
        // write one more block past the end of cipher.
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        int written = 0, last = 0;
        EVP_EncryptUpdate(ctx, cipher.data(), &written, base64.data(), static_cast<int>(padded));
        EVP_EncryptFinal_ex(ctx, cipher.data() + written, &last);
        EVP_CIPHER_CTX_free(ctx);
        benchmark::DoNotOptimize(cipher.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPayload.size()));
}
BENCHMARK(BM_OpensslCbcAndBase64);

}  // namespace
