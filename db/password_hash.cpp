#include "db/password_hash.h"

#include "db/password_hash_testing.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <vector>

namespace velmora {

namespace {

constexpr std::string_view kMarker = "$pbkdf2-sha256$";
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
// A record read back is checked against these before it is used: a file edited to ask for
// billions of rounds would otherwise hold the program for hours at the next password.
constexpr uint32_t kFewestIterations = 1000;
constexpr uint32_t kMostIterations = 2000000;

uint32_t iterationsOfNewRecords = kPasswordHashIterations;

constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::vector<uint8_t>& bytes) {
    std::string out;
    uint32_t bits = 0;
    int held = 0;
    for (uint8_t b : bytes) {
        bits = (bits << 8) | b;
        held += 8;
        while (held >= 6) {
            held -= 6;
            out += kBase64[(bits >> held) & 63];
        }
    }
    if (held > 0) out += kBase64[(bits << (6 - held)) & 63];
    return out;
}

// Base64 without padding; none when a character is foreign or spare bits are set (a text
// that does not come from Base64 above).
std::optional<std::vector<uint8_t>> FromBase64(std::string_view text) {
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int held = 0;
    for (char c : text) {
        const size_t v = kBase64.find(c);
        if (v == std::string_view::npos) return std::nullopt;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.push_back(static_cast<uint8_t>(bits >> held));
        }
    }
    if (held >= 6 || (bits & ((1u << held) - 1)) != 0) return std::nullopt;
    return out;
}

struct Record {
    uint32_t iterations = 0;
    std::vector<uint8_t> salt, hash;
};

// "$method$": a '$', a short name of lower-case letters, digits and '-', a '$'. A password
// kept in clear by an older file could start so too, but one that does is far less likely
// than a record of a newer program, and treating a record as a password would make its
// text the password.
bool HasMethodMarker(std::string_view stored) {
    if (stored.size() < 3 || stored[0] != '$') return false;
    const size_t end = stored.find('$', 1);
    if (end == std::string_view::npos || end == 1 || end > 33) return false;
    for (char c : stored.substr(1, end - 1))
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

std::optional<Record> ParseRecord(std::string_view stored) {
    if (!stored.starts_with(kMarker)) return std::nullopt;
    std::string_view rest = stored.substr(kMarker.size());
    std::array<std::string_view, 3> parts;
    for (size_t i = 0; i < parts.size(); ++i) {
        const size_t end = i + 1 < parts.size() ? rest.find('$') : rest.size();
        if (end == std::string_view::npos) return std::nullopt;
        parts[i] = rest.substr(0, end);
        rest = rest.substr(std::min(end + 1, rest.size()));
    }
    if (parts[2].find('$') != std::string_view::npos) return std::nullopt;
    Record r;
    const char* first = parts[0].data();
    const char* last = first + parts[0].size();
    if (parts[0].empty() || parts[0][0] == '0') return std::nullopt;
    if (auto [at, ec] = std::from_chars(first, last, r.iterations); ec != std::errc{} || at != last)
        return std::nullopt;
    if (r.iterations < kFewestIterations || r.iterations > kMostIterations) return std::nullopt;
    auto salt = FromBase64(parts[1]);
    auto hash = FromBase64(parts[2]);
    if (!salt || !hash || salt->size() < 8 || salt->size() > 64 || hash->size() != kHashBytes)
        return std::nullopt;
    r.salt = std::move(*salt);
    r.hash = std::move(*hash);
    return r;
}

std::vector<uint8_t> Derive(std::string_view password, const std::vector<uint8_t>& salt, uint32_t iterations) {
    std::vector<uint8_t> out(kHashBytes);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                          static_cast<int>(out.size()), out.data()) != 1)
        throw std::runtime_error("password hash failed");
    return out;
}

std::array<uint8_t, 32> Digest(std::string_view text) {
    std::array<uint8_t, 32> out{};
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), out.data(), &size, EVP_sha256(), nullptr) != 1 || size != out.size())
        throw std::runtime_error("password digest failed");
    return out;
}

} // namespace

StoredPasswordKind KindOfStoredPassword(std::string_view stored) {
    if (stored.find_first_not_of(' ') == std::string_view::npos) return StoredPasswordKind::None;
    if (!HasMethodMarker(stored)) return StoredPasswordKind::Plain;
    return ParseRecord(stored) ? StoredPasswordKind::Hashed : StoredPasswordKind::Unreadable;
}

std::string HashPassword(std::string_view password) {
    std::vector<uint8_t> salt(kSaltBytes);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        throw std::runtime_error("no random salt for the password");
    const std::vector<uint8_t> hash = Derive(password, salt, iterationsOfNewRecords);
    return std::string(kMarker) + std::to_string(iterationsOfNewRecords) + "$" + Base64(salt) + "$" + Base64(hash);
}

bool PasswordMatches(std::string_view stored, std::string_view typed) {
    switch (KindOfStoredPassword(stored)) {
    case StoredPasswordKind::Unreadable:
        return false;
    case StoredPasswordKind::Hashed: {
        const Record r = *ParseRecord(stored);
        const std::vector<uint8_t> hash = Derive(typed, r.salt, r.iterations);
        return CRYPTO_memcmp(hash.data(), r.hash.data(), hash.size()) == 0;
    }
    case StoredPasswordKind::None:
    case StoredPasswordKind::Plain:
        break;
    }
    // Digests of equal length, so the time taken says nothing of how much of it matched.
    const auto a = Digest(stored);
    const auto b = Digest(typed);
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string StoredFormOfPassword(const std::string& value) {
    return KindOfStoredPassword(value) == StoredPasswordKind::Plain ? HashPassword(value) : value;
}

uint32_t password_hash_testing::SetIterations(uint32_t iterations) {
    const uint32_t before = iterationsOfNewRecords;
    iterationsOfNewRecords = iterations;
    return before;
}

} // namespace velmora
