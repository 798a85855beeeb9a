// What someone holding the store password can do to a month file from outside the
// program: run any SQL on it, and recompute the seal chain after an alteration so that
// every seal in the file holds again. Only a seal copied out beforehand shows it.
#pragma once

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "db/dao/dao.h"
#include "db/dao/sql_plan.h"
#include "db/seal.h"
#include "db/seal_sql.h"
#include "db/store_file.h"
#include "db/store_record.h"

namespace velmora::test {

// Runs SQL on the file, with the store password.
inline void Tamper(const std::string& file, const std::string& sql) {
    Database db = DBEngine().Workspaces(0).OpenDatabase(file, false, false, kStoreConnect);
    char* msg = nullptr;
    const int rc = sqlite3_exec(RawHandle(db), sql.c_str(), nullptr, nullptr, &msg);
    const std::string text = msg ? msg : "";
    sqlite3_free(msg);
    db.Close();
    ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << text;
}

// Recomputes, as a forger with the password would, the records digest of `shift`'s
// occurrence under its last seal and every link from that seal on.
inline void Reseal(const std::string& file, int shift) {
    using namespace seal_sql;
    Database db = DBEngine().Workspaces(0).OpenDatabase(file, false, false, kStoreConnect);
    sqlite3* raw = RawHandle(db);
    int64_t no = 0;
    {
        Stmt q(raw, "SELECT max(Seal_No) FROM Seal_Records WHERE Shift_No = " + std::to_string(shift));
        ASSERT_TRUE(q.Next());
        no = sqlite3_column_int64(q.get(), 0);
    }
    std::vector<std::pair<int64_t, std::string>> rows;
    {
        Stmt q(raw, "SELECT Sensor_No, " + seal_form::RecordColumns() + " FROM Store_Data WHERE Shift_No = " +
                        std::to_string(shift));
        while (q.Next()) {
            auto& r = rows.emplace_back(sqlite3_column_int64(q.get(), 0), std::string());
            seal_form::AppendColumns(r.second, q.get(), 1, static_cast<int>(StoreFields().size()));
        }
        std::sort(rows.begin(), rows.end());
    }
    const auto hex = [](const SealLink& l) { return sqlplan::BlobLiteral(l.data(), l.size()); };
    db.Execute("UPDATE Seal_Records SET Digest = " + hex(RecordsDigest(rows)) + " WHERE Seal_No = " +
               std::to_string(no) + " AND Shift_No = " + std::to_string(shift));
    std::string entries;
    {
        Stmt q(raw, "SELECT Shift_No, Start_Time, Record_Rows, Digest FROM Seal_Records WHERE Seal_No = " +
                        std::to_string(no) + " ORDER BY Shift_No");
        while (q.Next())
            seal_form::AppendColumns(entries, q.get(), 0, 4);
    }
    std::vector<seal_form::Header> chain;
    {
        Stmt q(raw, std::string("SELECT ") + kChainColumns + " FROM Seal_Chain ORDER BY Seal_No");
        SealLink link;
        while (q.Next())
            chain.push_back(HeaderAt(q.get(), link));
    }
    SealLink prev{};
    for (seal_form::Header& h : chain) {
        if (h.no == no) h.records.digest = seal_form::Digest(entries);
        if (h.no > no) h.prevLink = prev;
        const SealLink link = seal_form::LinkOf(h);
        if (h.no >= no)
            db.Execute("UPDATE Seal_Chain SET Records_Digest = " + hex(h.records.digest) + ", Prev_Link = " +
                       hex(h.prevLink) + ", Link = " + hex(link) + " WHERE Seal_No = " + std::to_string(h.no));
        prev = link;
    }
    db.Close();
}

} // namespace velmora::test
