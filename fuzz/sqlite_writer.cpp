/*
 * Writes tables straight through SQLite: it opens or creates a file, keys it when a key statement
 * is given, and holds everything written in one transaction that the destructor commits.
 * CreateTable and Insert build their statements from the names given, and BindAny and
 * AnyDeclaredType draw a value or a declared type from the fuzz bytes.
 */
#include "fuzz/sqlite_writer.h"

namespace velmora::fuzz {

SqliteWriter::SqliteWriter(const std::string& path, const std::string& keySql) {
    // On a failed open ok_ stays false, so nothing is begun and the destructor commits nothing.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return;
    // The key statement runs before BEGIN, so the keyed file is keyed before anything else touches
    // it.
    ok_ = keySql.empty() || Exec(keySql);
    ok_ = ok_ && Exec("BEGIN");
}

SqliteWriter::~SqliteWriter() {
    if (ok_) Exec("COMMIT");
    // The handle is closed in every case; sqlite3_close_v2 does nothing with a null handle.
    sqlite3_close_v2(db_);
}

bool SqliteWriter::Exec(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SqliteWriter::CreateTable(const std::string& table,
                               const std::vector<std::pair<std::string, std::string>>& columns) {
    std::string sql = "CREATE TABLE \"" + table + "\" (";
    for (size_t i = 0; i < columns.size(); ++i)
        sql += (i ? ", \"" : "\"") + columns[i].first + "\" " + columns[i].second;
    return Exec(sql + ")");
}

void BindAny(sqlite3_stmt* st, int index, Bytes& in) {
    // Texts that read as numbers are where the conversions are; give them a good share.
    static const char* const kNumberTexts[] = {
        "0",    "1",   "-1",  "2.5", "32767", "-32768", "32768", "1e308", "-1e999", "1E-45", " 7 ",
        "0x10", "1,5", "NaN", "inf", "",      " ",      "00:00", "23:59", "99:99",  "-0"};
    // Of the eight choices, texts from the input take two (5 and 6), and the default takes the
    // blob.
    switch (in.Pick(8)) {
    case 0:
        sqlite3_bind_null(st, index);
        break;
    case 1:
        // A 16-bit value is widened, so that values in Integer's range come often.
        sqlite3_bind_int64(st, index, in.Raw<int16_t>());
        break;
    case 2:
        sqlite3_bind_int64(st, index, in.Raw<int64_t>());
        break;
    case 3:
        sqlite3_bind_double(st, index, in.Raw<double>());
        break;
    case 4: {
        const std::string t = kNumberTexts[in.Pick(sizeof kNumberTexts / sizeof *kNumberTexts)];
        // SQLITE_TRANSIENT makes SQLite copy the text before t goes away at the end of this case.
        sqlite3_bind_text(st, index, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        break;
    }
    case 5:
    case 6: {
        const std::string t = in.Text(40);
        sqlite3_bind_text(st, index, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const std::string b = in.Text(16);
        sqlite3_bind_blob(st, index, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

std::string AnyDeclaredType(Bytes& in, const std::string& usual) {
    static const char* const kTypes[] = {"",     "TEXT",        "SMALLINT",  "INTEGER", "SINGLE_BLOB",
                                         "REAL", "DOUBLE_BLOB", "DATE_BLOB", "BLOB",    "VARCHAR(3)"};
    // Picks 0 to 9 give a listed type, the empty one included; the other 22 keep the usual type.
    const unsigned pick = in.Pick(32);
    return pick < sizeof kTypes / sizeof *kTypes ? kTypes[pick] : usual;
}

} // namespace velmora::fuzz
