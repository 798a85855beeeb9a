#include "db/store_file.h"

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

} // namespace velmora
