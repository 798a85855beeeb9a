// The level passwords as the configuration file keeps them. The file has no encryption, so
// a password is stored as a salted, slow hash; whoever reads the file learns neither the
// password nor a quick way to guess it.
//
// Stored form: "$pbkdf2-sha256$<iterations>$<salt>$<hash>", salt and hash in base64 without
// padding. The marker names the method and the cost travels with each value, so a later
// program can raise the cost or change the method and still check what older saves wrote.
// A record is about 80 characters and a password box takes 20, so nothing an operator
// types can pass for one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

enum class StoredPasswordKind {
    None,       // empty or blanks: no password (nothing trimmed can match blanks)
    Plain,      // a password in clear, as older files kept them
    Hashed,     // a record of ours
    Unreadable, // a "$method$" record that is damaged or of a method this program lacks
};

StoredPasswordKind KindOfStoredPassword(std::string_view stored);

// A new record for `password`, with a fresh random salt each time.
std::string HashPassword(std::string_view password);

// Whether `typed` is the password `stored` holds, compared in constant time. A plain or
// empty value is compared as it stands; an unreadable record matches nothing.
bool PasswordMatches(std::string_view stored, std::string_view typed);

// What a save writes for a stored value: a plain password becomes its record; a record, an
// unreadable one included, and a value without a password are kept as they are.
std::string StoredFormOfPassword(const std::string& value);

// The cost of new records: PBKDF2-HMAC-SHA-256 rounds. One check takes about 50-70 ms on an
// operator station, and the password window may check all three levels while the scan
// cycle waits behind it.
inline constexpr uint32_t kPasswordHashIterations = 120000;

} // namespace velmora
