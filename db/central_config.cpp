/*
 * Loads and saves the central records' settings as Item/Value text rows. Items() is the one table
 * of each setting's name, how it is written as text and how it is taken back. LoadCentralSetup
 * reads every row into a map, applies each known Item to a fresh record and only then replaces
 * CentralSetup. If any value cannot be taken, central records are turned off. SaveCentralSetup
 * edits existing rows in place and appends rows for missing Items. After a successful close, it
 * notes one audit entry per changed value. Each database call runs inside Step, whose result
 * decides whether later work goes on.
 */
#include "db/central_config.h"

#include <map>
#include <string>
#include <vector>

#include "db/dao/dao.h"
#include "db/dao/table_check.h"
#include "db/fields.h"
#include "engine/audit.h"
#include "engine/central_setup.h"
#include "engine/paths.h"
#include "engine/ui_seam.h"
#include "runtime/errors.h"

namespace velmora {

namespace {

constexpr const char* kItemColumn = "Item";
constexpr const char* kValueColumn = "Value";

// One setting: its Item, its value as text, and how a text is taken back.
struct CentralItem {
    const char* item;
    std::string (*get)(const CentralSetupRec&);
    void (*set)(CentralSetupRec&, const std::string&);
};

// A text field is never written empty (it holds one blank then); read back as empty.
std::string Unblanked(const std::string& stored) {
    return stored == " " ? std::string() : stored;
}

const std::vector<CentralItem>& Items() {
    static const std::vector<CentralItem> items = {
        {"Enabled", [](const CentralSetupRec& c) { return std::to_string(c.Enabled); },
         [](CentralSetupRec& c, const std::string& v) {
             // Only exactly "0" or "1" is accepted. A value such as "2" or "yes" raises, which the
             // load turns into central records off.
             if (v != "0" && v != "1") throw VbError(kErrTypeMismatch);
             c.Enabled = static_cast<int16_t>(v == "1");
         }},
        {"Connection", [](const CentralSetupRec& c) { return c.Connection; },
         [](CentralSetupRec& c, const std::string& v) { c.Connection = v; }},
        {"Station", [](const CentralSetupRec& c) { return c.Station; },
         [](CentralSetupRec& c, const std::string& v) { c.Station = v; }},
    };
    return items;
}

// Checked first so that an older file without the table loads as all defaults instead of failing.
bool HasTable(const Database& db) {
    const TableDefs defs = db.TableDefs();
    for (int32_t i = 0; i < defs.Count(); ++i)
        if (defs[i].Name() == kCentralRecordsTable) return true;
    return false;
}

// Item -> Value of every row; a later row of the same Item is the one that counts.
std::map<std::string, std::string> ReadRows(const Database& db) {
    std::map<std::string, std::string> rows;
    Recordset rs = db.OpenRecordset(kCentralRecordsTable);
    // An empty table gives an empty map, so every setting keeps its default.
    if (rs.RecordCount() != 0)
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            rows[CheckString(rs.Fields(kItemColumn).Value())] = Unblanked(CheckString(rs.Fields(kValueColumn).Value()));
    rs.Close();
    return rows;
}

} // namespace

void LoadCentralSetup() {
    const char* const N = "LoadCentralSetup";
    CentralSetupRec loaded;
    std::map<std::string, std::string> rows;
    bool table = false;
    Workspace& ws = DBEngine().Workspaces(0);
    Database db;
    // A configuration that cannot be opened falls back to ResetCentralSetup instead of keeping
    // values from an earlier load.
    if (!Step(N, [&] { db = ws.OpenDatabase(ConfigDbPath); })) {
        ResetCentralSetup();
        return;
    }
    const bool read = Step(N, [&] {
        table = HasTable(db);
        if (table) rows = ReadRows(db);
    });
    // The file is closed whether or not the read succeeded.
    Step(N, [&] { db.Close(); });
    ws.Close();
    if (!read) {
        ResetCentralSetup();
        return;
    }
    bool damaged = false;
    for (const CentralItem& item : Items()) {
        const auto row = rows.find(item.item);
        // An Item missing from the file leaves that field at its CentralSetupRec default.
        if (row == rows.end()) continue;
        try {
            item.set(loaded, row->second);
        } catch (...) {
            damaged = true;
            Reporter().Report(ErrorText(N, CurrentError().Number(),
                                        std::string(kCentralRecordsTable) + ", " + item.item + ": \"" + row->second +
                                            "\" cannot be read; central records stay off"));
        }
    }
    // Nothing is guessed: a setting that cannot be read leaves the copy off, not half set up.
    if (damaged) loaded.Enabled = 0;
    // Assigned only at the end, so CentralSetup never holds a partly loaded record.
    CentralSetup = loaded;
}

bool SaveCentralSetup() {
    const char* const N = "SaveCentralSetup";
    BusyPointer busy;
    Workspace& ws = DBEngine().Workspaces(0);
    Database db;
    if (!Step(N, [&] { db = ws.OpenDatabase(ConfigDbPath); })) return false;
    // What the file holds before the save: the audit trail's old values (a missing row
    // held the value of a configuration without central records).
    const CentralSetupRec defaults;
    std::map<std::string, std::string> before;
    // EnsureTable's own result is not kept; the steps that follow decide ok.
    EnsureTable(N, db, kCentralRecordsTable, {{kItemColumn, dbText}, {kValueColumn, dbText}});
    bool ok = Step(N, [&] { before = ReadRows(db); });
    std::map<std::string, std::string> values;
    for (const CentralItem& item : Items())
        values[item.item] = item.get(CentralSetup);
    // This short-circuits: when the old values could not be read, nothing is written, so the audit
    // never compares against an unknown before.
    ok = ok && Step(N, [&] {
        Recordset rs = db.OpenRecordset(kCentralRecordsTable);
        std::map<std::string, bool> written;
        if (rs.RecordCount() != 0) {
            for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
                const std::string item = CheckString(rs.Fields(kItemColumn).Value());
                const auto value = values.find(item);
                if (value == values.end()) continue; // a newer version's row stays as it is
                rs.Edit();
                rs.Fields(kValueColumn) = CheckStringToSave(value->second);
                rs.Update();
                // Marking by Item means every duplicate row of one Item is overwritten, and no
                // extra row is added for it.
                written[item] = true;
            }
        }
        for (const CentralItem& item : Items()) {
            // operator[] yields false for an Item not yet seen, so each known Item without a row
            // gets exactly one new row.
            if (written[item.item]) continue;
            rs.AddNew();
            rs.Fields(kItemColumn) = std::string(item.item);
            rs.Fields(kValueColumn) = CheckStringToSave(values[item.item]);
            rs.Update();
        }
        rs.Close();
    });
    // Close runs even when the write failed, and a failed close alone also makes the save fail.
    ok = Step(N, [&] { db.Close(); }) && ok;
    ws.Close();
    if (!ok) return false;
    for (const CentralItem& item : Items()) {
        const auto old = before.find(item.item);
        // An Item the file lacked before the save is compared with the default's text, so saving
        // unchanged defaults into a new table notes nothing.
        const std::string was = old != before.end() ? old->second : item.get(defaults);
        // The new value goes through the same save conversion and blank removal as a read. An
        // empty Station stored as one blank therefore compares equal to the empty it was.
        const std::string is = Unblanked(CheckStringToSave(values[item.item]));
        if (was != is) NoteAudit("Setup changed", std::string("Central Records: ") + item.item, was, is);
    }
    return true;
}

} // namespace velmora
