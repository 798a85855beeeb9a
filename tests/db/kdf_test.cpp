/*
 * Checks SHA-1, HMAC-SHA1 and PBKDF2-HMAC-SHA1 from db/dao/kdf against fixed expected digests.
 * Results are turned into hex with ToHex and compared as text.
 */
#include <gtest/gtest.h>

#include "db/dao/kdf.h"

namespace velmora::kdf {
namespace {

// The two overloads let results held either in a vector or in a fixed-size array print the same
// way.
std::string Hex(const std::vector<uint8_t>& v) {
    return ToHex(v.data(), v.size());
}
template <size_t N> std::string Hex(const std::array<uint8_t, N>& v) {
    return ToHex(v.data(), v.size());
}

TEST(Kdf, Sha1KnownDigests) {
    EXPECT_EQ(Hex(Sha1("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Hex(Sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // 56 bytes: the length no longer fits the first block's padding
    EXPECT_EQ(Hex(Sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // One million bytes run the compression over many blocks, not just the one or two the other
    // inputs need.
    EXPECT_EQ(Hex(Sha1(std::string(1000000, 'a'))), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(Kdf, HmacSha1Rfc2202) {
    // A 20-byte key is shorter than the block, so it is padded rather than hashed.
    EXPECT_EQ(Hex(HmacSha1(std::string(20, '\x0b'), "Hi There")), "b617318655057264e28bc0b6fb378c8ef146be00");
    EXPECT_EQ(Hex(HmacSha1("Jefe", "what do ya want for nothing?")),
              "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    // a key longer than one block is hashed first
    EXPECT_EQ(
        Hex(HmacSha1(std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First")),
        "aa4ae5e15272d00e95705637ce8a3b55ed402112");
}

TEST(Kdf, Pbkdf2Rfc6070) {
    // Iteration counts of 1, 2 and 4096 check that each round's output is folded into the result,
    // not just the last round's.
    EXPECT_EQ(Hex(Pbkdf2HmacSha1("password", "salt", 1, 20)), "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6");
    EXPECT_EQ(Hex(Pbkdf2HmacSha1("password", "salt", 2, 20)), "ea600e44311f192490414fa62d3027f05da0c066");
    EXPECT_EQ(Hex(Pbkdf2HmacSha1("password", "salt", 4096, 20)), "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633");
    // output longer than one digest, password and salt longer than usual
    EXPECT_EQ(
        Hex(Pbkdf2HmacSha1("passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25)),
        "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038");
    // The explicit lengths keep the embedded zero bytes. The functions must use the string length
    // rather than stop at the first zero, and 16 bytes asks for a result shorter than one digest.
    EXPECT_EQ(Hex(Pbkdf2HmacSha1(std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, 16)),
              "56fa6aa75548099dcc37d7f03425e0c3");
}

} // namespace
} // namespace velmora::kdf
