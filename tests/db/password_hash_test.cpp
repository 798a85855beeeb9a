/*
 * Checks the password-record functions against stored values of every kind. Each value in a table
 * is classified by KindOfStoredPassword and tried with PasswordMatches against the right password,
 * against nothing typed and against near misses. Records come from HashPassword, and Altered
 * changes them field by field to make unreadable or mismatching ones. Further tests check that two
 * records of one password differ in their salt and never contain the password, and that
 * StoredFormOfPassword hashes only a password held in clear.
 */
#include <gtest/gtest.h>

#include <string>

#include "db/password_hash.h"

namespace velmora {
namespace {

using Kind = StoredPasswordKind;

// A record of "beta" with one part replaced.
std::string Altered(const std::string& record, int part, const std::string& with) {
    // "$pbkdf2-sha256$<iterations>$<salt>$<hash>": the fields after the marker, 0..2.
    size_t start = std::string("$pbkdf2-sha256$").size();
    // Each pass skips past the next '$', so part 1 starts after the iterations and part 2 starts
    // after the salt.
    for (int i = 0; i < part; ++i)
        start = record.find('$', start) + 1;
    const size_t end = record.find('$', start);
    // The hash is the last field, so for part 2 no '$' follows it and nothing is kept after the
    // replacement.
    return record.substr(0, start) + with + (end == std::string::npos ? "" : record.substr(end));
}

TEST(PasswordHash, StoredValuesAgainstWhatIsTyped) {
    const std::string beta = HashPassword("beta");
    // Everything after the last '$' is the hash field.
    const std::string hash = beta.substr(beta.rfind('$') + 1);
    std::string otherHash = hash;
    // 'A' becomes 'B' and anything else becomes 'A', so the first character always changes; the
    // record keeps its salt and rounds but holds another hash.
    otherHash[0] = otherHash[0] == 'A' ? 'B' : 'A';
    struct Case {
        const char* what;
        std::string stored;
        Kind kind;
        // matchesNothingTyped says whether an empty typed password is accepted; it is true only
        // for a record of "" and for the empty stored value.
        bool matchesBeta, matchesNothingTyped;
    };
    const Case cases[] = {
        {"a new record", beta, Kind::Hashed, true, false},
        {"a record of another password", Altered(beta, 2, otherHash), Kind::Hashed, false, false},
        {"a record of nothing typed", HashPassword(""), Kind::Hashed, false, true},
        {"an older file's password in clear", "beta", Kind::Plain, true, false},
        {"in clear with blanks round it (nothing trimmed matches)", " beta", Kind::Plain, false, false},
        {"in clear, starting with a dollar", "$beta", Kind::Plain, false, false},
        {"emptied, before a restart", "", Kind::None, false, true},
        {"emptied, as the file gives it back", " ", Kind::None, false, false},
        {"a cut record", beta.substr(0, beta.size() - 1), Kind::Unreadable, false, false},
        {"a record without its hash", beta.substr(0, beta.rfind('$')), Kind::Unreadable, false, false},
        {"a record with a part too many", beta + "$x", Kind::Unreadable, false, false},
        {"no rounds", Altered(beta, 0, "0"), Kind::Unreadable, false, false},
        {"rounds that would take hours", Altered(beta, 0, "4000000000"), Kind::Unreadable, false, false},
        {"rounds that are no number", Altered(beta, 0, "12x"), Kind::Unreadable, false, false},
        {"a salt that is no base64", Altered(beta, 1, "sa!t*salt*salt*"), Kind::Unreadable, false, false},
        {"a method this program lacks", "$scrypt$ln=15,r=8,p=1$c2FsdA$aGFzaA", Kind::Unreadable, false, false},
        {"the marker alone", "$pbkdf2-sha256$", Kind::Unreadable, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.stored);
        EXPECT_EQ(KindOfStoredPassword(c.stored), c.kind);
        EXPECT_EQ(PasswordMatches(c.stored, "beta"), c.matchesBeta);
        EXPECT_EQ(PasswordMatches(c.stored, ""), c.matchesNothingTyped);
        // Every value, of any kind, rejects the password with its case changed or with its end cut
        // off.
        EXPECT_FALSE(PasswordMatches(c.stored, "Beta"));
        EXPECT_FALSE(PasswordMatches(c.stored, "bet"));
        // Typing the stored text itself never passes for the password a record holds.
        if (c.kind != Kind::Plain && c.kind != Kind::None) {
            EXPECT_FALSE(PasswordMatches(c.stored, c.stored));
        }
    }
}

TEST(PasswordHash, EachRecordHasItsOwnSaltAndHidesThePassword) {
    const std::string a = HashPassword("level two");
    const std::string b = HashPassword("level two");
    EXPECT_NE(a, b);
    // Both records use the same iterations, so the text up to the last '$' can differ only in its
    // salt.
    EXPECT_NE(a.substr(0, a.rfind('$')), b.substr(0, b.rfind('$'))) << "the salts differ";
    EXPECT_TRUE(a.starts_with("$pbkdf2-sha256$" + std::to_string(kPasswordHashIterations) + "$")) << a;
    EXPECT_EQ(a.find("level two"), std::string::npos);
    EXPECT_TRUE(PasswordMatches(a, "level two"));
    EXPECT_TRUE(PasswordMatches(b, "level two"));
}

TEST(PasswordHash, ASaveHashesOnlyPasswordsInClear) {
    // A password held in clear becomes a hashed record that still matches it.
    const std::string plain = StoredFormOfPassword("gomex2");
    EXPECT_EQ(KindOfStoredPassword(plain), Kind::Hashed);
    EXPECT_TRUE(PasswordMatches(plain, "gomex2"));
    // Everything else is kept as it stands: a record is not hashed again, an unreadable
    // one does not become a password of its own text, and no password stays none.
    for (const std::string& kept : {plain, std::string("$scrypt$x$y$z"), plain.substr(0, 30), std::string(),
                                   std::string(" ")})
        EXPECT_EQ(StoredFormOfPassword(kept), kept);
}

} // namespace
} // namespace velmora
