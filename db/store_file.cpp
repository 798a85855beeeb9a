#include "db/store_file.h"

#include <filesystem>
#include <system_error>

#include "db/dao/table_check.h"
#include "db/store_record.h"
#include "engine/paths.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"

namespace velmora {

std::string GetStoreFile(double date) {
    std::string file;
    Step("GetStoreFile",
         [&] { file = ProgramFolder() + "/Velmora/Vl" + FormatDate(date, "yyyy_mm") + ".mdb"; });
    return file;
}

void EnsureStoreIndex(Database& db) {
    // Whatever keeps the file from taking the index (damage, a lock) is met again, and
    // reported, by the store's or the report's own reads that follow.
    try {
        db.EnsureIndex(kStoreTable, "Start_Time");
    } catch (...) {
    }
}

void CreateStoreFile(const std::string& file) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    if (ec) throw VbError(kErrPathNotFound);
    Workspace& ws = DBEngine().Workspaces(0);
    Database db = ws.CreateDatabase(file, kStoreConnect, dbEncrypt);
    db.Close();
    db = ws.OpenDatabase(file, false, false, kStoreConnect);
    EnsureTable("CheckTableStoreData", db, kStoreTable, FieldDefsOf(StoreFields()));
    EnsureStoreIndex(db);
    db.Close();
}

} // namespace velmora
