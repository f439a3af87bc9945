/*
 * Checks the encoding helpers: base64, MD5, hex conversion and printf-style formatting. Base64 is
 * tested at two levels, the Base64Encoder functions that work on raw buffers and the EncryptUtil
 * wrappers that take and return strings and have limits of their own. MD5 is run both in one call
 * and through the init, append, finish sequence, which must start again with init after each
 * finish. Several tests fill a buffer with a marker value first, so that a byte the function
 * failed to write shows up.
 */
#include "libs/LxLib/crypto/Base64Encoder.h"
#include "libs/LxLib/crypto/EncryptUtil.h"
#include "libs/LxLib/crypto/md5.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

struct Base64Vector {
    const char* plain;
    const char* encoded;
};

// RFC 4648 section 10.
const Base64Vector kRfc4648[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

TEST(Base64Encoder, Rfc4648VectorsWithBufferSizes) {
    for (const auto& v : kRfc4648) {
        const size_t len = std::strlen(v.plain);
        // The encoder allocates the result and hands it over; the caller releases it with
        // std::free, even when the input is empty.
        char* out = nullptr;
        const size_t size =
            Base64Encoder::base64_encode(reinterpret_cast<const unsigned char*>(v.plain), len, &out);
        ASSERT_NE(out, nullptr);
        EXPECT_STREQ(out, v.encoded);
        // The returned size includes the terminating zero. For "foob" it is 4 / 3 * 4 = 4 for the
        // full group, 4 for the rest and 1 for the end, so 9.
        EXPECT_EQ(size, len / 3 * 4 + (len % 3 ? 4 : 0) + 1) << v.plain;
        EXPECT_EQ(size, std::strlen(v.encoded) + 1);
        std::free(out);

        unsigned char decoded[16] = {};
        EXPECT_EQ(Base64Encoder::base64_decode(v.encoded, decoded, sizeof decoded), len);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(decoded), len), v.plain);

        EXPECT_EQ(EncryptUtil::base64_encode(v.plain), v.encoded);
        EXPECT_EQ(EncryptUtil::base64_decode(v.encoded), v.plain);
    }
}

TEST(Base64Encoder, EncodesEveryByteValueAndBack) {
    unsigned char all[256];
    for (int i = 0; i < 256; ++i) {
        all[i] = static_cast<unsigned char>(i);
    }
    char* out = nullptr;
    // 256 bytes are 85 groups of three and one byte over: 340 + 4 characters and the terminator
    // make 345.
    EXPECT_EQ(Base64Encoder::base64_encode(all, 256, &out), 345u);
    ASSERT_NE(out, nullptr);
    // The single leftover byte needs two characters, so 342 come from the alphabet before the two
    // padding signs.
    EXPECT_EQ(std::strspn(out, Base64Encoder::MimeBase64), 342u);
    EXPECT_STREQ(out + 342, "==");
    unsigned char back[256] = {};
    EXPECT_EQ(Base64Encoder::base64_decode(out, back, 256), 256u);
    EXPECT_EQ(std::memcmp(all, back, 256), 0);
    std::free(out);
}

TEST(Base64Encoder, DecodeSkipsForeignCharactersAndHonoursMax) {
    // Characters outside the alphabet are skipped wherever they stand, and so is "=": in "Zm=9v"
    // it does not end the text. Missing padding is accepted, and max counts decoded bytes, so 4
    // cuts in the middle of a group.
    const struct {
        const char* text;
        size_t max;
        const char* expected;
    } cases[] = {
        {"Zm9v\r\nYmFy", 16, "foobar"},
        {"Z m 9 v", 16, "foo"},
        {"*Zm9v*YmFy*", 16, "foobar"},
        {"Zm9vYmFy", 4, "foob"},
        {"Zm9vYmFy", 0, ""},
        {"Zg", 16, "f"},
        {"====", 16, ""},
        {"Zm=9v", 16, "foo"},
    };
    for (const auto& c : cases) {
        unsigned char out[16] = {};
        const size_t n = Base64Encoder::base64_decode(c.text, out, c.max);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.expected) << c.text;
    }
}

TEST(Base64Encoder, Tables) {
    EXPECT_EQ(std::strlen(Base64Encoder::MimeBase64), 64u);
    int mapped = 0;
    // Tests that the decode table is the inverse of the alphabet. A mapped byte must lead back to
    // itself, so no two bytes can share an index, and the count of 64 then rules out gaps.
    for (int b = 0; b < 256; ++b) {
        const int index = Base64Encoder::DecodeMimeBase64[b];
        if (index >= 0) {
            ++mapped;
            EXPECT_EQ(Base64Encoder::MimeBase64[index], static_cast<char>(b));
        } else {
            EXPECT_EQ(index, -1);
        }
    }
    EXPECT_EQ(mapped, 64);
}

// The string wrapper returns at most 1000 bytes and drops the rest without a sign. Longer data has
// to go through Base64Encoder with a buffer and max of its own.
TEST(EncryptUtil, Base64DecodeStopsAtThousandBytesButTheEncoderTakesAMax) {
    std::string big;
    for (int i = 0; i < 1500; ++i) {
        big.push_back(static_cast<char>('a' + i % 26));
    }
    const std::string encoded = EncryptUtil::base64_encode(big);
    // 1000 is not a multiple of 3, so the cut falls one byte into a group.
    EXPECT_EQ(EncryptUtil::base64_decode(encoded), big.substr(0, 1000));

    std::string full(2000, '\0');
    const size_t n = Base64Encoder::base64_decode(encoded.c_str(),
                                                  reinterpret_cast<unsigned char*>(full.data()), full.size());
    EXPECT_EQ(full.substr(0, n), big);
}

TEST(EncryptUtil, Base64EncodeStopsAtTheFirstZero) {
    // The length is passed because a string built from the bare literal would already end at the
    // zero, and the test would show nothing about the encoder.
    EXPECT_EQ(EncryptUtil::base64_encode(std::string("ab\0cd", 5)), "YWI=");
}

// RFC 1321 appendix A.5.
TEST(Md5, Rfc1321Suite) {
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getMD5(c.text, std::strlen(c.text)), c.digest) << c.text;

        // Fed in uneven pieces through the streaming interface.
        md5_state_t state;
        md5_init(&state);
        const size_t len = std::strlen(c.text);
        // Pieces of 7 do not line up with MD5's 64-byte blocks, so in the 80-character text one
        // piece spans bytes 63 to 69 and crosses the boundary. The last piece there has 3 bytes.
        // The empty text appends nothing.
        for (size_t i = 0; i < len; i += 7) {
            md5_append(&state, reinterpret_cast<const md5_byte_t*>(c.text) + i, std::min<size_t>(7, len - i));
        }
        md5_byte_t digest[16];
        ASSERT_TRUE(md5_finish(&state, digest));
        // 32 digits and a terminator. Each snprintf writes two digits and a zero, which the next
        // one overwrites.
        char hex[33];
        for (int i = 0; i < 16; ++i) {
            std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
        }
        EXPECT_STREQ(hex, c.digest);
    }
}

TEST(Md5, StateIsReusableAfterFinish) {
    md5_state_t state;
    md5_byte_t first[16], second[16];
    md5_init(&state);
    md5_append(&state, reinterpret_cast<const md5_byte_t*>("abc"), 3);
    ASSERT_TRUE(md5_finish(&state, first));
    // Finishing uses the state up, so init is needed before the same object can take another
    // message.
    md5_init(&state);
    md5_append(&state, reinterpret_cast<const md5_byte_t*>("abc"), 3);
    ASSERT_TRUE(md5_finish(&state, second));
    EXPECT_EQ(std::memcmp(first, second, 16), 0);
    md5_byte_t third[16];
    EXPECT_FALSE(md5_finish(&state, third));  // finished twice without init
}

// Parsing stops at the first character that is not 0 to 9 or A to F, and lower case counts as
// such. A lone valid digit becomes the low half: "4g" and "4f" both give 0x04, while "g4" gives 0.
TEST(EncryptUtil, Hex2CharReadsTwoDigitsAndStopsAtTheFirstOther) {
    const struct {
        const char* text;
        unsigned char value;
    } cases[] = {
        {"00", 0x00}, {"FF", 0xFF}, {"4F", 0x4F}, {"A0", 0xA0}, {"4g", 0x04},
        {"g4", 0x00}, {"4f", 0x04}, {"ff", 0x00}, {"4", 0x04},  {"", 0x00},
    };
    for (const auto& c : cases) {
        // The marker shows that the value is set even when there is no digit to read.
        unsigned char value = 0xEE;
        EncryptUtil::Hex2Char(c.text, value);
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(EncryptUtil, HexStringsRoundTripEveryByteInUppercase) {
    unsigned char bytes[256];
    for (int i = 0; i < 256; ++i) {
        bytes[i] = static_cast<unsigned char>(i);
    }
    char hex[513];
    // With the buffer full of marks, the zero found at index 512 must have been written by the
    // call.
    std::memset(hex, '#', sizeof hex);
    EncryptUtil::CharStr2HexStr(bytes, hex, 256);
    EXPECT_EQ(hex[512], '\0');
    EXPECT_EQ(std::string(hex, 6), "000102");
    EXPECT_EQ(std::string(hex + 506, 6), "FDFEFF");
    EXPECT_EQ(std::strspn(hex, "0123456789ABCDEF"), 512u);
    unsigned char back[256] = {};
    // The count is in bytes here as well, not in hex digits: 512 digits are read for 256 bytes.
    EncryptUtil::HexStr2CharStr(hex, back, 256);
    EXPECT_EQ(std::memcmp(bytes, back, 256), 0);

    // Filled to the end so that the comparison also proves the terminator is written.
    char two[3] = {'x', 'x', 'x'};
    EncryptUtil::Char2Hex(0xAB, two);
    EXPECT_STREQ(two, "AB");
}

TEST(EncryptUtil, StringFormatGrowsItsBufferAsNeeded) {
    // The lengths lie just below, at and above 3000 and then far beyond it, to catch a result cut
    // off by one. The second format adds 5 characters, so 2999 becomes 3004.
    for (size_t length : {0u, 1u, 2999u, 3000u, 3001u, 6001u, 20000u}) {
        const std::string text(length, 'q');
        EXPECT_EQ(EncryptUtil::string_format("%s", text.c_str()), text) << length;
        EXPECT_EQ(EncryptUtil::string_format("<%s|%d>", text.c_str(), 42), "<" + text + "|42>") << length;
    }
}

TEST(EncryptUtil, StringFormatGivesUpOnAnEncodingError) {
    // 0xD800 is half of a surrogate pair and no character on its own, so %ls cannot convert it and
    // formatting reports an error. No larger buffer would help, so the function has to return an
    // empty string instead of trying again.
    const wchar_t unencodable[] = {static_cast<wchar_t>(0xD800), 0};
    EXPECT_EQ(EncryptUtil::string_format("%ls", unencodable), "");
}

}  // namespace
