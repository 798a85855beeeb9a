// Encryption: the library check, derived keys, telling a wrong password from a damaged file.
#include "db/dao/dao.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <random>
#include <sys/stat.h>

#include "db/dao/dao_internal.h"
#include "db/dao/dao_testing.h"
#include "db/dao/kdf.h"

namespace velmora {

namespace dao_internal {

namespace {

constexpr uint32_t kKdfIterations = 64000; // the library's default for a password
constexpr size_t kPageSize = 1024;         // the library's default page size
constexpr size_t kReserve = 48;            // IV (16) + HMAC-SHA1 (20), rounded to the cipher block

bool g_pretendNoCipher = false;
bool g_fixedSalt = false;
int64_t g_derivations = 0;
std::map<std::pair<std::string, Salt>, Key> g_keys;

int g_cipherState = -1; // -1 unknown, 0 no, 1 yes

const Key& DerivedKey(const std::string& password, const Salt& salt) {
    auto it = g_keys.find({password, salt});
    if (it != g_keys.end()) return it->second;
    ++g_derivations;
    const auto bytes =
        kdf::Pbkdf2HmacSha1(password, kdf::AsText(salt.data(), salt.size()), kKdfIterations, kKeySize);
    Key key{};
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return g_keys.emplace(std::make_pair(password, salt), key).first->second;
}

// One page's HMAC as the library writes it: over the page (after the salt on page 1)
// up to the end of the IV, followed by the page number (little-endian).
bool PageMacMatches(const std::string& file, size_t page, const std::string& macKey) {
    const size_t at = (page - 1) * kPageSize;
    const size_t from = page == 1 ? kSaltSize : 0;
    const size_t macAt = kPageSize - kReserve + 16;
    std::string data = file.substr(at + from, macAt - from);
    const auto pg = static_cast<uint32_t>(page);
    for (int b = 0; b < 4; ++b)
        data += static_cast<char>((pg >> (8 * b)) & 0xff);
    const kdf::Sha1Digest mac = kdf::HmacSha1(macKey, data);
    return std::memcmp(mac.data(), file.data() + at + macAt, mac.size()) == 0;
}

std::string ReadFileBytes(const std::string& path, size_t limit) {
    std::ifstream in(path, std::ios::binary);
    std::string data(limit, '\0');
    in.read(data.data(), static_cast<std::streamsize>(limit));
    data.resize(static_cast<size_t>(in.gcount()));
    return data;
}

} // namespace

VbError DamagedFile(const std::string& path) {
    return VbError(kErrUnrecognizedFormat, "Unrecognized database format '" + path + "'.");
}

const Key& KeyForNewFile(const std::string& password, Salt& salt) {
    if (g_fixedSalt) {
        salt.fill(0x5a);
        return DerivedKey(password, salt);
    }
    std::random_device rd;
    for (size_t i = 0; i < salt.size(); i += 4) {
        const uint32_t r = rd();
        for (size_t b = 0; b < 4; ++b)
            salt[i + b] = static_cast<uint8_t>(r >> (8 * b));
    }
    return DerivedKey(password, salt);
}

const Key& KeyForFile(const std::string& path, const std::string& password) {
    const std::string head = ReadFileBytes(path, kSaltSize);
    if (head.size() < kSaltSize) throw DamagedFile(path);
    Salt salt{};
    std::memcpy(salt.data(), head.data(), kSaltSize);
    return DerivedKey(password, salt);
}

// A key that authenticates any of the first pages is right, so the file is damaged -
// unless every page of it authenticates: then the file is whole and what failed was the
// reading (the encryption layer takes a page it could not read for a foreign file).
VbError ClassifyKeyedFailure(const std::string& path, const Key* key) {
    const std::string head = ReadFileBytes(path, 8 * kPageSize);
    struct stat st {};
    const auto size = ::stat(path.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : head.size();
    if (size < kPageSize || size % kPageSize != 0) return DamagedFile(path);
    if (key == nullptr) return DamagedFile(path);
    if (head.compare(0, 16, std::string("SQLite format 3\0", 16)) == 0) return VbError(kErrNotValidPassword);
    std::string macSalt = head.substr(0, kSaltSize);
    for (char& c : macSalt)
        c = static_cast<char>(c ^ 0x3a);
    const auto macKeyBytes = kdf::Pbkdf2HmacSha1(kdf::AsText(key->data(), key->size()), macSalt, 2, kKeySize);
    const std::string macKey(macKeyBytes.begin(), macKeyBytes.end());
    for (size_t page = 1; page * kPageSize <= head.size(); ++page)
        if (PageMacMatches(head, page, macKey)) {
            const std::string all = ReadFileBytes(path, size);
            if (all.size() != size) return DamagedFile(path);
            for (size_t p = 1; p * kPageSize <= all.size(); ++p)
                if (!PageMacMatches(all, p, macKey)) return DamagedFile(path);
            return VbError(kErrDeviceIO);
        }
    return VbError(kErrNotValidPassword);
}

std::string PasswordOf(const std::string& connect) {
    size_t i = 0;
    while (i <= connect.size()) {
        size_t j = connect.find(';', i);
        if (j == std::string::npos) j = connect.size();
        const std::string part = connect.substr(i, j - i);
        if (part.size() >= 4) {
            std::string head = part.substr(0, 4);
            for (char& c : head)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (head == "pwd=") return part.substr(4);
        }
        i = j + 1;
    }
    return "";
}

std::string KeySpec(const Key& key, const Salt* salt) {
    std::string hex = kdf::ToHex(key.data(), key.size());
    if (salt) hex += kdf::ToHex(salt->data(), salt->size());
    return "PRAGMA key = \"x'" + hex + "'\";";
}

} // namespace dao_internal

bool CipherAvailable() {
    using namespace dao_internal;
    if (g_pretendNoCipher) return false;
    if (g_cipherState < 0) {
        sqlite3* db = nullptr;
        g_cipherState = 0;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &st, nullptr) == SQLITE_OK && st &&
                sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0) != nullptr)
                g_cipherState = 1;
            sqlite3_finalize(st);
        }
        sqlite3_close_v2(db);
    }
    return g_cipherState == 1;
}

namespace dao_testing {
void PretendNoCipher(bool on) {
    dao_internal::g_pretendNoCipher = on;
}
void FixedSaltForNewFiles(bool on) {
    dao_internal::g_fixedSalt = on;
}
int64_t KeyDerivations() {
    return dao_internal::g_derivations;
}
void ClearKeyCache() {
    dao_internal::g_keys.clear();
}
} // namespace dao_testing

} // namespace velmora
