/*
 * Checks the block cipher class against published AES vectors and then the text encryption helpers
 * built on AES-128-CBC. The CRijndael tests cover single blocks, the three chaining modes, the
 * chain carried between calls, and refused arguments. The EncryptUtil tests cover its zero
 * padding, uppercase hex output, tolerance of malformed input and use from several threads.
 * EncryptUtil keeps its key and chain block in shared settings, so the test that replaces them
 * must restore the built-in pair for the tests that rely on it.
 */
#include "BuildSettings.h"
#include "libs/LxLib/crypto/EncryptUtil.h"
#include "libs/LxLib/crypto/Rijndael.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Turns each pair of digits into one byte, so "69c4" becomes 0x69 and 0xC4. An odd last digit is
// dropped, and std::stoi throws if a pair does not begin with a hex digit.
std::string fromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::string toHex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    // Reading the bytes as unsigned keeps the shift from giving a negative index for values above
    // 0x7F; 0xC4 gives indices 12 and 4, so "c4".
    for (unsigned char c : bytes) {
        hex.push_back(kDigits[c >> 4]);
        hex.push_back(kDigits[c & 0x0F]);
    }
    return hex;
}

// All fields are hex text. The key's length selects the variant: 32, 48 or 64 digits make a key of
// 16, 24 or 32 bytes.
struct BlockVector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// FIPS-197 Appendix C.1 to C.3.
const BlockVector kFips197[] = {
    {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
     "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
     "8ea2b7ca516745bfeafc49904b496089"},
};

TEST(CRijndael, Fips197KnownAnswers) {
    for (const auto& v : kFips197) {
        const std::string key = fromHex(v.key);
        CRijndael aes;
        // MakeKey takes a chain block too, but the calls below work on one block without chaining,
        // as the FIPS vectors do.
        ASSERT_TRUE(aes.MakeKey(key.data(), std::string(16, '\0').data(), static_cast<int>(key.size()), 16));
        const std::string plain = fromHex(v.plain);
        char out[16];
        ASSERT_TRUE(aes.EncryptBlock(plain.data(), out));
        EXPECT_EQ(toHex(std::string(out, 16)), v.cipher) << v.key;
        char back[16];
        ASSERT_TRUE(aes.DecryptBlock(out, back));
        EXPECT_EQ(std::string(back, 16), plain) << v.key;
    }
}

// NIST SP 800-38A F.1.1/F.1.2 (ECB), F.2.1/F.2.2 (CBC) and F.3.13/F.3.14 (CFB128), AES-128.
const char* const kSp800Key = "2b7e151628aed2a6abf7158809cf4f3c";
// Used by CBC and CFB; ECB has no chain, so its result does not depend on it.
const char* const kSp800Iv = "000102030405060708090a0b0c0d0e0f";
// Four blocks of 16 bytes, the same for all three modes.
const char* const kSp800Plain =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";

struct ModeVector {
    int mode;
    const char* cipher;
};

const ModeVector kSp800[] = {
    {CRijndael::ECB,
     "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
     "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4"},
    {CRijndael::CBC,
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
     "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
    {CRijndael::CFB,
     "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b"
     "26751f67a3cbb140b1808cf187a4f4dfc04b05357c5d1c0eeac4c66f9ff7f2e6"},
};

TEST(CRijndael, Sp800_38aVectorsInOneCallAndBlockByBlock) {
    const std::string key = fromHex(kSp800Key);
    const std::string iv = fromHex(kSp800Iv);
    const std::string plain = fromHex(kSp800Plain);
    for (const auto& v : kSp800) {
        SCOPED_TRACE(v.mode);
        CRijndael aes;
        ASSERT_TRUE(aes.MakeKey(key.data(), iv.data(), 16, 16));
        std::string out(plain.size(), '\0');
        // The return value counts blocks, not bytes: 64 bytes are 4 blocks.
        EXPECT_EQ(aes.Encrypt(plain.data(), out.data(), plain.size(), v.mode), 4);
        EXPECT_EQ(toHex(out), v.cipher);

        // The running chain carries across calls: one block per call gives the same text.
        aes.ResetChain();
        std::string piecewise(plain.size(), '\0');
        for (size_t i = 0; i < plain.size(); i += 16) {
            EXPECT_EQ(aes.Encrypt(plain.data() + i, piecewise.data() + i, 16, v.mode), 1);
        }
        EXPECT_EQ(toHex(piecewise), v.cipher);

        // After encrypting, the chain holds the last ciphertext block. Without this reset, the
        // first block of CBC and CFB would decrypt wrongly.
        aes.ResetChain();
        std::string back = fromHex(v.cipher);
        // Input and output share one buffer, so each ciphertext block must be remembered before it
        // is overwritten, as the next block still needs it.
        EXPECT_EQ(aes.Decrypt(back.data(), back.data(), back.size(), v.mode), 4);  // in place
        EXPECT_EQ(back, plain);
    }
}

// In CBC each block is mixed with the previous ciphertext before it is enciphered. The first call
// mixes the text with the chain block, the second with the first call's output, so equal input
// gives different results until ResetChain brings the start value back.
TEST(CRijndael, ChainIsNotResetBetweenCallsUntilAsked) {
    const std::string key = fromHex(kSp800Key);
    const std::string iv = fromHex(kSp800Iv);
    const std::string plain = fromHex(kSp800Plain).substr(0, 16);
    CRijndael aes;
    ASSERT_TRUE(aes.MakeKey(key.data(), iv.data()));
    char first[16], second[16], again[16];
    aes.Encrypt(plain.data(), first, 16, CRijndael::CBC);
    aes.Encrypt(plain.data(), second, 16, CRijndael::CBC);
    EXPECT_NE(std::string(first, 16), std::string(second, 16));
    aes.ResetChain();
    aes.Encrypt(plain.data(), again, 16, CRijndael::CBC);
    EXPECT_EQ(std::string(first, 16), std::string(again, 16));
}

TEST(CRijndael, RoundTripsInEveryModeAndLeavesPartialBlocksAlone) {
    const std::string key = "0123456789abcdef";
    const std::string iv = "fedcba9876543210";
    std::string plain;
    for (int i = 0; i < 100; ++i) {
        // Multiplying by the odd number 37 gives 100 different byte values once cut to 8 bits (11,
        // 48, 85 and so on), so no two blocks of the text are alike.
        plain.push_back(static_cast<char>(i * 37 + 11));
    }
    for (int mode : {CRijndael::ECB, CRijndael::CBC, CRijndael::CFB}) {
        SCOPED_TRACE(mode);
        CRijndael aes;
        ASSERT_TRUE(aes.MakeKey(key.data(), iv.data()));
        std::string buffer = plain;
        // 100 bytes hold 6 whole blocks, 96 bytes in all; the remaining 4 are not counted.
        EXPECT_EQ(aes.Encrypt(buffer.data(), buffer.data(), buffer.size(), mode), 6);
        EXPECT_NE(buffer.substr(0, 96), plain.substr(0, 96));
        EXPECT_EQ(buffer.substr(96), plain.substr(96));  // the 4 trailing bytes are not a whole block
        aes.ResetChain();
        EXPECT_EQ(aes.Decrypt(buffer.data(), buffer.data(), buffer.size(), mode), 6);
        EXPECT_EQ(buffer, plain);
    }
}

// Refusals take two forms: MakeKey and EncryptBlock return false, while Encrypt and Decrypt return
// -1. Zero is not an error but means that no whole block was given.
TEST(CRijndael, RefusesWhatItCannotDo) {
    // 32 bytes are enough for the longest key length tried below, so one buffer serves every case.
    const std::string key(32, 'k');
    const std::string iv(16, 'i');
    char in[32] = {}, out[32] = {};
    CRijndael unkeyed;
    EXPECT_EQ(unkeyed.Encrypt(in, out, 32, CRijndael::CBC), -1);
    EXPECT_FALSE(unkeyed.EncryptBlock(in, out));

    struct Case {
        int keyLength, blockSize;
        bool ok;
    };
    const Case cases[] = {{16, 16, true},  {24, 16, true},  {32, 16, true}, {20, 16, false},
                          {16, 24, false}, {16, 32, false}, {0, 16, false}};
    for (const auto& c : cases) {
        CRijndael aes;
        EXPECT_EQ(aes.MakeKey(key.data(), iv.data(), c.keyLength, c.blockSize), c.ok)
            << c.keyLength << "/" << c.blockSize;
        // A refused MakeKey must leave the object without a key, so later calls are turned away
        // like those on the unkeyed one above.
        EXPECT_EQ(aes.IsKeyMade(), c.ok);
    }

    CRijndael aes;
    ASSERT_TRUE(aes.MakeKey(key.data(), iv.data()));
    // 15 bytes are one short of a block, so nothing is enciphered and the count is 0.
    EXPECT_EQ(aes.Encrypt(in, out, 15, CRijndael::CBC), 0);
    // Mode 3 and, below, mode -1 lie outside the three modes and are refused although the key is
    // good.
    EXPECT_EQ(aes.Encrypt(in, out, 32, 3), -1);
    EXPECT_EQ(aes.Decrypt(in, out, 32, -1), -1);
}

// What `openssl enc -aes-128-cbc -nopad` gives with the built-in key and chain block for the zero-padded
// text.
struct PayloadVector {
    const char* text;
    const char* hex;
};
// Text is padded with zeros to the next multiple of 16. The 8 characters of the first entry fill
// one block, or 32 digits. The 16 of the last already fill a block, yet a whole block of padding
// follows, giving 64 digits.
const PayloadVector kPayloads[] = {
    {"YTo6Yg==", "11C77A5BE26955BBC9D3766B60AC9C33"},
    {"dWlkPTQyOjptaXNzaW9uPTc6OnN0ZXA9Mw==",
     "538B3CB2E79451DBFCDA813235D5AEC7394B9F26061E358EA65192B9C6A30D492090887C4120BE4F48D3B83F289B433B"},
    {"0123456789abcdef", "DC2F1944A4C461FB6012A11FAAA5947BB1CB6E56E64DBB3BFA9D1496C9C6C153"},
};

TEST(EncryptUtil, MatchesOpensslForTheBuiltInKey) {
    // The expected hex holds for this one key, so a build with another stops here with a clear
    // message instead of failing on every vector.
    ASSERT_STREQ(ORVANTA_CIPHER_KEY, "QuartzMellowKite");
    for (const auto& v : kPayloads) {
        EXPECT_EQ(EncryptUtil::Encrypt(v.text), v.hex) << v.text;
        EXPECT_EQ(EncryptUtil::Decrypt(v.hex), v.text);
    }
    // Shows the full path of a request payload: fields joined by "::", then base64, then
    // encryption.
    EXPECT_EQ(EncryptUtil::Encrypt(EncryptUtil::base64_encode("a::b")), kPayloads[0].hex);
    EXPECT_EQ(EncryptUtil::Encrypt(EncryptUtil::base64_encode("uid=42::mission=7::step=3")),
              kPayloads[1].hex);
}

// The length is (n / 16 + 1) * 32 digits, since at least one zero byte is always added: 15
// characters give 32, 16 give 64, and 100 give 7 * 32 = 224.
TEST(EncryptUtil, OutputLengthFollowsZeroPadding) {
    const struct {
        size_t textLength, hexLength;
    } cases[] = {{0, 32}, {1, 32}, {15, 32}, {16, 64}, {31, 64}, {32, 96}, {100, 224}};
    for (const auto& c : cases) {
        const std::string hex = EncryptUtil::Encrypt(std::string(c.textLength, 'x'));
        EXPECT_EQ(hex.size(), c.hexLength) << c.textLength;
        EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << hex;
    }
}

TEST(EncryptUtil, DecryptInvertsEncryptForZeroToHundredBytes) {
    std::string text;
    for (int n = 0; n <= 100; ++n) {
        EXPECT_EQ(EncryptUtil::Decrypt(EncryptUtil::Encrypt(text)), text) << n;
        // The formula gives values from 1 to 255 and never 0. The padding is made of zeros, so a
        // zero byte in the text could not be told apart from it. In round n the text is n bytes
        // long.
        text.push_back(static_cast<char>(1 + (n * 53) % 255));
    }
}

TEST(EncryptUtil, DecryptOfMalformedTextNeverFails) {
    // Five characters fit one block, so this is 32 digits, and the additions below fall outside
    // that block.
    const std::string hex = EncryptUtil::Encrypt("hello");
    EXPECT_EQ(EncryptUtil::Decrypt(hex + "A"), "hello");     // an odd last character is ignored
    EXPECT_EQ(EncryptUtil::Decrypt(hex + "0000"), "hello");  // a partial block is not deciphered
    EXPECT_EQ(EncryptUtil::Decrypt(""), "");
    EXPECT_EQ(EncryptUtil::Decrypt("zz"), "");
    EXPECT_EQ(EncryptUtil::Decrypt("4142"),
              "AB");  // shorter than a block: the converted bytes stay as they are
    // The digits A to F are accepted in upper case only, so the lowered text no longer converts to
    // the same bytes.
    std::string lower = hex;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_NE(EncryptUtil::Decrypt(lower), "hello");
    // 333 characters make 166 pairs and one left over, so the result can never exceed 166 bytes.
    const std::string garbage(333, '\xFF');
    EXPECT_LE(EncryptUtil::Decrypt(garbage).size(), 166u);
}

TEST(EncryptUtil, CipherSettingsCanBeReplacedAtRunTime) {
    const std::string before = EncryptUtil::Encrypt("payload");
    // Each of these two calls has one argument of the right length and one wrong, 5 characters for
    // the key and then 17 for the chain block. That way both lengths are seen to be checked, and
    // the line after them shows that a refused call changes nothing.
    EXPECT_FALSE(EncryptUtil::setCipherSettings("short", "k3v9q1m7x5w2z8p4"));
    EXPECT_FALSE(EncryptUtil::setCipherSettings("QuartzMellowKite", "seventeen chars!!"));
    EXPECT_EQ(EncryptUtil::Encrypt("payload"), before);

    ASSERT_TRUE(EncryptUtil::setCipherSettings("another key 16 b", "another chain 16"));
    const std::string other = EncryptUtil::Encrypt("payload");
    EXPECT_NE(other, before);
    EXPECT_EQ(EncryptUtil::Decrypt(other), "payload");
    // The settings outlive this test, so the built-in pair must go back or the vectors tied to it
    // would fail when run afterwards.
    ASSERT_TRUE(EncryptUtil::setCipherSettings(ORVANTA_CIPHER_KEY, ORVANTA_CIPHER_IV));
    EXPECT_EQ(EncryptUtil::Encrypt("payload"), before);
}

TEST(EncryptUtil, CallsFromSeveralThreadsAgree) {
    const std::string text = "uid=1::name=somebody::date=2024-01-01";
    const std::string expected = EncryptUtil::Encrypt(text);
    std::vector<std::thread> threads;
    // One counter per thread, sized before the threads start, so no two threads write the same
    // element and the vector never moves.
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The index t is captured by value because the loop changes it while threads are starting.
        // The rest is captured by reference and stays alive until the joins below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                if (EncryptUtil::Encrypt(text) != expected || EncryptUtil::Decrypt(expected) != text) {
                    ++mismatches[t];
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Read only after all joins, when no thread can still be counting.
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
