// Damage written into a store file from outside, as a failing disk or a stray program
// leaves it: the middle half of the first page of one table overwritten, so the next read
// of that table meets it while the file still opens.
#pragma once

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "db/dao/kdf.h"
#include "db/store.h"
#include "db/store_file.h"
#include "tests/db/db_fixture.h"

namespace velmora::test {

// The raw key statement of a store file (its salt is the file's first 16 bytes).
inline std::string StoreKeyOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::string salt(16, '\0');
    in.read(salt.data(), 16);
    const auto k = kdf::Pbkdf2HmacSha1(kStorePassword, salt, 64000, 32);
    return "PRAGMA key = \"x'" + kdf::ToHex(k.data(), k.size()) + "'\"";
}

// Overwrites the middle half of the root page of `table`; false when the table or its page
// cannot be found.
inline bool DamageTable(const std::string& file, const std::string& table) {
    int64_t page = 0, pageSize = 0;
    {
        RawDb raw(file);
        raw.Exec(StoreKeyOf(file));
        pageSize = std::stoll("0" + raw.Scalar("PRAGMA page_size"));
        page =
            std::stoll("0" + raw.Scalar("SELECT rootpage FROM sqlite_master WHERE name = '" + table + "'"));
    }
    if (page <= 1 || pageSize < 512) return false;
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp((page - 1) * pageSize + pageSize / 4);
    std::string junk(static_cast<size_t>(pageSize / 2), '\0');
    for (size_t i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<char>(i * 131 + 7);
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    return static_cast<bool>(f);
}

} // namespace velmora::test
