/*
 * Implements SHA-1, HMAC-SHA1 and PBKDF2-HMAC-SHA1 over raw bytes. Sha1State compresses one block
 * at a time, and Finish pads and closes a message on top of any state, which lets HmacKey absorb
 * its two padded key blocks once. Pbkdf2HmacSha1 then reuses one HmacKey for every iteration.
 */
#include "db/kdf.h"

#include <cstring>
#include <string>

namespace velmora::kdf {

namespace {

// Called only with 1, 5 and 30, so neither shift reaches 32.
inline uint32_t Rol(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// The hash state; Block() compresses one 64-byte block.
struct Sha1State {
    // The SHA-1 initial values: a default-constructed state starts a fresh hash.
    uint32_t h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};

    void Block(const uint8_t* p) {
        uint32_t w[80];
        for (int i = 0; i < 16; ++i)
            w[i] = (uint32_t{p[4 * i]} << 24) | (uint32_t{p[4 * i + 1]} << 16) |
                   (uint32_t{p[4 * i + 2]} << 8) | uint32_t{p[4 * i + 3]};
        for (int i = 16; i < 80; ++i)
            w[i] = Rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        // Four groups of 20 rounds, each with its own mixing function and round constant.
        for (int i = 0; i < 80; ++i) {
            uint32_t f, k;
            if (i < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999u;
            } else if (i < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1u;
            } else if (i < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDCu;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6u;
            }
            const uint32_t t = Rol(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = Rol(b, 30);
            b = a;
            a = t;
        }
        // The round result is added to the previous chaining value rather than replacing it, which
        // is what chains the blocks together.
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }

    Sha1Digest Digest() const {
        Sha1Digest out{};
        for (int i = 0; i < 5; ++i) {
            out[4 * i] = static_cast<uint8_t>(h[i] >> 24);
            out[4 * i + 1] = static_cast<uint8_t>(h[i] >> 16);
            out[4 * i + 2] = static_cast<uint8_t>(h[i] >> 8);
            out[4 * i + 3] = static_cast<uint8_t>(h[i]);
        }
        return out;
    }
};

// Hashes `data` on top of a state that has already consumed `prefixBytes` (a multiple of 64).
Sha1Digest Finish(Sha1State s, uint64_t prefixBytes, const uint8_t* data, size_t size) {
    size_t i = 0;
    for (; i + 64 <= size; i += 64)
        s.Block(data + i);
    uint8_t tail[128] = {};
    const size_t rest = size - i;
    std::memcpy(tail, data + i, rest);
    tail[rest] = 0x80;
    // Padding needs the 0x80 byte and an 8-byte length after the data. With 55 bytes left, 55 + 9
    // = 64 fits one block; with 56 bytes left it takes two.
    const size_t tailLen = rest + 9 <= 64 ? 64 : 128;
    // The bit length counts the prefix already absorbed, so an HMAC over a 20-byte digest (prefix
    // 64) encodes 84 * 8 = 672 bits.
    const uint64_t bits = (prefixBytes + size) * 8;
    for (int b = 0; b < 8; ++b)
        tail[tailLen - 1 - b] = static_cast<uint8_t>(bits >> (8 * b));
    s.Block(tail);
    if (tailLen == 128) s.Block(tail + 64);
    return s.Digest();
}

// HMAC with the two padded key blocks already absorbed: each message then costs only its own blocks.
struct HmacKey {
    Sha1State inner, outer;

    explicit HmacKey(std::string_view key) {
        uint8_t block[64] = {};
        // A key longer than a block is replaced by its 20-byte hash; a shorter key is zero-padded
        // to 64 bytes.
        if (key.size() > 64) {
            const Sha1Digest d = Sha1(key);
            std::memcpy(block, d.data(), d.size());
        } else {
            std::memcpy(block, key.data(), key.size());
        }
        uint8_t pad[64];
        for (int i = 0; i < 64; ++i)
            pad[i] = static_cast<uint8_t>(block[i] ^ 0x36);
        inner.Block(pad);
        for (int i = 0; i < 64; ++i)
            pad[i] = static_cast<uint8_t>(block[i] ^ 0x5c);
        outer.Block(pad);
    }

    // The inner hash of the message is hashed again under the outer key block. Finish takes each
    // state by value, so the key can be reused.
    Sha1Digest Mac(const uint8_t* data, size_t size) const {
        const Sha1Digest in = Finish(inner, 64, data, size);
        return Finish(outer, 64, in.data(), in.size());
    }
};

} // namespace

std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

std::string ToHex(const uint8_t* data, size_t size) {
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
    return Finish(Sha1State{}, 0, reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

Sha1Digest HmacSha1(std::string_view key, std::string_view data) {
    return HmacKey(key).Mac(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

std::vector<uint8_t> Pbkdf2HmacSha1(std::string_view password, std::string_view salt, uint32_t iterations,
                                    size_t length) {
    const HmacKey key(password);
    std::vector<uint8_t> out;
    out.reserve(length);
    std::vector<uint8_t> first(salt.begin(), salt.end());
    first.resize(salt.size() + 4);
    // Block indices start at 1 and are appended big-endian to the salt. A request for 32 bytes
    // runs blocks 1 and 2 and keeps 20 + 12 bytes.
    for (uint32_t block = 1; out.size() < length; ++block) {
        first[salt.size()] = static_cast<uint8_t>(block >> 24);
        first[salt.size() + 1] = static_cast<uint8_t>(block >> 16);
        first[salt.size() + 2] = static_cast<uint8_t>(block >> 8);
        first[salt.size() + 3] = static_cast<uint8_t>(block);
        Sha1Digest u = key.Mac(first.data(), first.size());
        Sha1Digest t = u;
        // Each output block XORs all iterations together; an iteration count of 0 behaves like 1,
        // since this loop then does not run.
        for (uint32_t i = 1; i < iterations; ++i) {
            u = key.Mac(u.data(), u.size());
            for (size_t j = 0; j < t.size(); ++j)
                t[j] ^= u[j];
        }
        for (size_t j = 0; j < t.size() && out.size() < length; ++j)
            out.push_back(t[j]);
    }
    return out;
}

} // namespace velmora::kdf
