/*
 * Thin wrappers over libcrypto for SHA-1, HMAC-SHA1 and PBKDF2-HMAC-SHA1, plus helpers that view
 * bytes as text or spell them in hex. The digest functions return a 20-byte array, and PBKDF2
 * returns exactly the requested number of bytes. Each throws std::runtime_error when libcrypto
 * reports failure.
 */
#include "db/dao/kdf.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <stdexcept>
#include <string>

namespace velmora::kdf {

namespace {

const unsigned char* Bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

} // namespace

std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

std::string ToHex(const uint8_t* data, size_t size) {
    // Lower-case hex, high nibble first: bytes 0x0f 0xa0 give "0fa0".
    static const char* const kDigits = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
    }
    return out;
}

Sha1Digest Sha1(std::string_view data) {
    Sha1Digest out{};
    SHA1(Bytes(data), data.size(), out.data());
    return out;
}

Sha1Digest HmacSha1(std::string_view key, std::string_view data) {
    Sha1Digest out{};
    unsigned int length = 0;
    // An empty view may carry a null data pointer, so "" is passed instead. A result whose length
    // is not 20 counts as a failure.
    if (!HMAC(EVP_sha1(), key.empty() ? "" : key.data(), static_cast<int>(key.size()), Bytes(data),
              data.size(), out.data(), &length) ||
        length != out.size())
        throw std::runtime_error("HMAC-SHA1 failed");
    return out;
}

std::vector<uint8_t> Pbkdf2HmacSha1(std::string_view password, std::string_view salt, uint32_t iterations,
                                    size_t length) {
    std::vector<uint8_t> out(length);
    // libcrypto takes int sizes and counts, so each is narrowed to int.
    if (!PKCS5_PBKDF2_HMAC(password.empty() ? "" : password.data(), static_cast<int>(password.size()),
                           Bytes(salt), static_cast<int>(salt.size()), static_cast<int>(iterations),
                           EVP_sha1(), static_cast<int>(length), out.data()))
        throw std::runtime_error("PBKDF2-HMAC-SHA1 failed");
    return out;
}

} // namespace velmora::kdf
