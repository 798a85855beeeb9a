// A temporary program folder (with its Velmora store folder) for each test, fresh
// records, and raw SQLCipher access for checking files from outside the seam.
#pragma once

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/paths.h"
#include "engine/records.h"
#include "tests/fakes/program_state.h"

namespace velmora::test {

// Points the program folder and its paths here; the test's ProgramStateReset takes
// them back.
class TempProgramFolder {
  public:
    TempProgramFolder() {
        char pattern[] = "/tmp/velmora_db_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (!made) throw std::runtime_error("mkdtemp failed");
        path_ = made;
        std::filesystem::create_directory(path_ + "/Velmora");
        SetProgramFolder(path_);
        SetProgramPaths();
    }
    ~TempProgramFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

class DbTest : public ::testing::Test {
  protected:
    ProgramStateReset state; // first made, last gone: the folder's paths go with it
    TempProgramFolder folder;
};

// A connection opened beside the seam, as another program would; "" = no key.
class RawDb {
  public:
    explicit RawDb(const std::string& path, const std::string& password = "") {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error("open failed");
        if (!password.empty()) Exec("PRAGMA key = '" + password + "'");
    }
    ~RawDb() { sqlite3_close_v2(db_); }
    // Runs a statement; returns SQLITE_OK or the error.
    int Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }
    // The first column of the first row as text ("" when there is none); rc receives the result.
    std::string Scalar(const std::string& sql, int* rc = nullptr) {
        sqlite3_stmt* st = nullptr;
        int r = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
        std::string out;
        if (r == SQLITE_OK) {
            r = sqlite3_step(st);
            if (r == SQLITE_ROW) {
                const auto* t = sqlite3_column_text(st, 0);
                out = t ? reinterpret_cast<const char*>(t) : "";
                r = SQLITE_OK;
            } else if (r == SQLITE_DONE) {
                r = SQLITE_OK;
            }
        }
        sqlite3_finalize(st);
        if (rc) *rc = r;
        return out;
    }
    sqlite3* get() { return db_; }

  private:
    sqlite3* db_ = nullptr;
};

} // namespace velmora::test
