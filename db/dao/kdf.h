// SHA-1, HMAC-SHA1 and PBKDF2-HMAC-SHA1 (libcrypto's): what it takes to derive the store
// files' keys ourselves, so that an encrypted file can be opened with its raw key and the
// slow password derivation runs once per file and run instead of once per open.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace velmora::kdf {

using Sha1Digest = std::array<uint8_t, 20>;

Sha1Digest Sha1(std::string_view data);
Sha1Digest HmacSha1(std::string_view key, std::string_view data);

// PBKDF2 with HMAC-SHA1 as the pseudo-random function; `length` bytes of output.
std::vector<uint8_t> Pbkdf2HmacSha1(std::string_view password, std::string_view salt, uint32_t iterations,
                                    size_t length);

std::string_view AsText(const uint8_t* data, size_t size);
std::string ToHex(const uint8_t* data, size_t size);

} // namespace velmora::kdf
