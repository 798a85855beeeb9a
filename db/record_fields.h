// The columns of a stored record, each described once with the program value it holds,
// so that whatever a save writes a load reads back. `At` says which record a value
// belongs to (the sensor, the shift and sensor, ...).
//
// A value's type decides how it goes both ways: text is written through
// CheckStringToSave and read with CheckString, a 16-bit number is read with CheckInteger,
// a 32-bit one with CheckLong, a Single with CheckSingle and a date with CheckDate. A key
// column says which record it is (shift, times, sensor number and name) and is only
// written; the load finds its record by other means.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <type_traits>
#include <variant>
#include <vector>

#include "db/dao/dao.h"
#include "db/dao/table_check.h"
#include "db/fields.h"
#include "engine/audit.h"
#include "engine/paths.h"
#include "engine/records.h"
#include "runtime/convert.h"
#include "runtime/errors.h"

namespace velmora {

namespace record_fields {
// How a program value is written to its column and read back from it.
inline Variant Written(const std::string& v) {
    return CheckStringToSave(v);
}
inline Variant Written(int16_t v) {
    return v;
}
inline Variant Written(int32_t v) {
    return v;
}
inline Variant Written(float v) {
    return v;
}
inline Variant Written(double v) {
    return Variant::Date(v);
}
template <class T> T Read(const Variant& v);
template <> inline std::string Read<std::string>(const Variant& v) {
    return CheckString(v);
}
template <> inline int16_t Read<int16_t>(const Variant& v) {
    return CheckInteger(v);
}
template <> inline int32_t Read<int32_t>(const Variant& v) {
    return CheckLong(v);
}
template <> inline float Read<float>(const Variant& v) {
    return CheckSingle(v);
}
template <> inline double Read<double>(const Variant& v) {
    return CheckDate(v);
}
} // namespace record_fields

template <class At> struct RecordField {
    template <class T> using Ref = T& (*)(const At&);
    using Key = Variant (*)(const At&);

    const char* column;
    DataType type;
    std::variant<Ref<std::string>, Ref<int16_t>, Ref<int32_t>, Ref<float>, Ref<double>, Key> value;

    bool IsKey() const { return std::holds_alternative<Key>(value); }

    // The value written for the record at `at`.
    Variant Stored(const At& at) const {
        return std::visit(
            [&](auto f) -> Variant {
                if constexpr (std::is_same_v<decltype(f), Key>)
                    return f(at);
                else
                    return record_fields::Written(f(at));
            },
            value);
    }

    // Takes a value read from the column into the record at `at` (converted before the
    // record is looked up, so a bad value is reported by its reader first). Keys are not read.
    void Load(const At& at, const Variant& read) const {
        std::visit(
            [&](auto f) {
                if constexpr (!std::is_same_v<decltype(f), Key>) {
                    auto v = record_fields::Read<std::remove_reference_t<decltype(f(at))>>(read);
                    f(at) = std::move(v);
                }
            },
            value);
    }
};

// The table's field definitions, in column order.
template <class At> std::vector<FieldDef> FieldDefsOf(const std::vector<RecordField<At>>& fields) {
    std::vector<FieldDef> defs;
    defs.reserve(fields.size());
    for (const RecordField<At>& f : fields)
        defs.emplace_back(f.column, f.type);
    return defs;
}

// Sets every column of the record being added or edited, one reported step each.
template <class At>
void WriteRecordFields(const char* proc, Recordset& rs, const std::vector<RecordField<At>>& fields,
                       const At& at) {
    for (const RecordField<At>& f : fields)
        Step(proc, [&] { rs.Fields(f.column) = f.Stored(at); });
}

// Takes every column but the keys from the current record, one reported step each.
template <class At>
void ReadRecordFields(const char* proc, const Recordset& rs, const std::vector<RecordField<At>>& fields,
                      const At& at) {
    for (const RecordField<At>& f : fields)
        if (!f.IsKey()) Step(proc, [&] { f.Load(at, rs.Fields(f.column).Value()); });
}

// The tables keyed by a sensor Number (Sensor, Sensor_Limits): row n holds record n.
using NumberedField = RecordField<int16_t>;

// What a numbered table's rows past the last record are: rows no save of this program
// leaves (reported), or rows it has not trimmed yet (passed over in silence).
enum class RowsPastLast { Reported, PassedOver };

// Why a stored value cannot be a number of the column's type ("" when it can): a limit of
// "abc" or an infinite one must not pass for a figure, nor be turned into 0 unnamed.
inline std::string UnusableNumber(const Variant& v, DataType type) {
    if (v.IsNull() || (type != dbInteger && type != dbLong && type != dbSingle)) return {};
    double x = 0;
    try {
        x = v.IsText() ? StrictNumber(v.Text()) : v.Number();
    } catch (...) {
        return "is not a number";
    }
    if (!std::isfinite(x)) return "is not a finite number";
    const double bound = type == dbInteger ? 32767.5 : type == dbLong ? 2147483647.5 : 3.4028234663852886e38;
    if (!(x > -bound - (type == dbSingle ? 0 : 1) && x < bound)) return "is out of range";
    return {};
}

// Reads every row of `table`'s open record set into the record 1..last its `numberColumn`
// names. A row whose number can name no record (0, -3, 40000, empty) is reported once,
// as "<table> row numbered <number> skipped", and so is a row past `last` unless
// `pastLast` passes it over; either way the other rows are read. A second row with the
// number of an earlier one is reported with both rows' places and skipped: the first
// keeps its sensor. A value that is no number of its column is reported with the sensor
// and the column and not taken (the record keeps what it had). A failing step is reported
// and the next row is read. Returns which records a row was read into (index 1..last).
inline std::vector<bool> ReadNumberedRecords(const char* proc, Recordset& rs,
                                             const std::vector<NumberedField>& fields, const char* table,
                                             const char* numberColumn, int16_t last, RowsPastLast pastLast) {
    std::vector<bool> read(static_cast<size_t>(std::max<int>(last, 0)) + 1, false);
    std::vector<long> rowOf(read.size(), 0); // the place of the row read into each record
    Step(proc, [&] {
        if (rs.RecordCount() != 0) rs.MoveFirst();
    });
    for (long row = 1;; ++row) {
        bool atEnd = true;
        if (!Step(proc, [&] { atEnd = rs.Eof(); }) || atEnd) break;
        int16_t n = 0;
        Step(proc, [&] {
            const Variant number = rs.Fields(numberColumn).Value();
            // A number beyond 16 bits is out of range without the overflow report on top.
            const bool fits =
                !number.IsNumeric() || (number.Number() > -32768.5 && number.Number() < 32767.5);
            const int16_t k = fits ? CheckInteger(number) : int16_t{0};
            if (k >= 1 && k <= last) {
                if (read[static_cast<size_t>(k)]) {
                    throw VbError(kErrSubscript, std::string(table) + " rows " +
                                                     std::to_string(rowOf[static_cast<size_t>(k)]) + " and " +
                                                     std::to_string(row) + " are both numbered " +
                                                     std::to_string(k) + ": row " + std::to_string(row) +
                                                     " skipped");
                }
                n = k;
            } else if (k < 1 || pastLast == RowsPastLast::Reported) {
                throw VbError(kErrSubscript,
                              std::string(table) + " row numbered " + VariantText(number) + " skipped");
            }
        });
        if (n != 0) {
            read[static_cast<size_t>(n)] = true;
            rowOf[static_cast<size_t>(n)] = row;
            std::vector<std::pair<const NumberedField*, Variant>> unusable;
            for (const NumberedField& f : fields) {
                if (f.IsKey()) continue;
                Step(proc, [&] {
                    const Variant v = rs.Fields(f.column).Value();
                    if (!UnusableNumber(v, f.type).empty()) {
                        unusable.emplace_back(&f, v);
                        return;
                    }
                    f.Load(n, v);
                });
            }
            // Named once the row's other fields are in, so the sensor's name is there to say.
            for (const auto& [f, v] : unusable) {
                Step(proc, [&, f = f, v = v] {
                    std::string who = "sensor " + std::to_string(n);
                    if (n <= Sensors.Upper() && !Sensors[n].Name.empty()) who += " \"" + Sensors[n].Name + "\"";
                    throw VbError(kErrTypeMismatch, std::string(table) + " row " + std::to_string(row) + " (" + who +
                                                        "), " + f->column + ": \"" + VariantText(v) + "\" " +
                                                        UnusableNumber(v, f->type) + "; not used");
                });
            }
        }
        if (!Step(proc, [&] { rs.MoveNext(); })) break;
    }
    return read;
}

// Whether sensor n has a row of its own (see SensorRec::Unconfigured).
inline bool IsConfiguredSensor(int16_t n) {
    return n >= 1 && n <= Sensors.Upper() && !Sensors[n].Unconfigured;
}

// How a numbered table's save is told in the audit trail: one entry per value it changed,
// under the setup tab it is edited on; a record new to the table, or gone from it, is one
// entry of its own when the table has an event for that (the values of a new record that
// are set are told too, those of a record gone are not).
struct NumberedAudit {
    const char* tab = "";
    const char* changed = "Setup changed";
    const char* added = nullptr;
    const char* deleted = nullptr;
};

namespace record_fields {

// Each row's values as text, by its number, as the table holds them before a save.
using StoredRows = std::map<int16_t, std::vector<std::string>>;

inline StoredRows ReadStoredRows(const char* proc, Recordset& rs, const std::vector<NumberedField>& fields) {
    StoredRows rows;
    Step(proc, [&] {
        if (rs.RecordCount() == 0) return;
        const NumberedField* key = nullptr;
        for (const NumberedField& f : fields)
            if (f.IsKey()) key = &f;
        if (!key) return;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            const Variant number = rs.Fields(key->column).Value();
            if (!number.IsNumeric() || !(number.Number() >= 1 && number.Number() <= INT16_MAX)) continue;
            std::vector<std::string>& values = rows[static_cast<int16_t>(number.Number())];
            values.clear();
            for (const NumberedField& f : fields)
                values.push_back(f.IsKey() ? std::string() : VariantText(rs.Fields(f.column).Value()));
        }
    });
    return rows;
}

inline bool UnsetText(const std::string& v) {
    return v.empty() || v == " " || v == "0";
}

inline std::string SensorSubject(const NumberedAudit& audit, int16_t n, const std::string& name) {
    return std::string(audit.tab) + ": sensor " + std::to_string(n) + (name.empty() ? "" : " \"" + name + "\"");
}

// The entries of one save: `before` as the table held it, the records 1..last as saved.
template <class Keep>
void NoteNumberedChanges(const NumberedAudit& audit, const std::vector<NumberedField>& fields,
                         const StoredRows& before, int16_t last, Keep keep) {
    size_t nameAt = fields.size();
    for (size_t i = 0; i < fields.size(); ++i)
        if (std::string(fields[i].column) == "Name") nameAt = i;
    const auto nameOf = [&](int16_t n, const std::vector<std::string>* old) {
        if (n <= Sensors.Upper() && !Sensors[n].Name.empty()) return Sensors[n].Name;
        return old && nameAt < old->size() ? (*old)[nameAt] : std::string();
    };
    StoredRows after;
    for (int16_t n = 1; n <= last && n > 0; ++n) {
        if (keep(n)) {
            std::vector<std::string>& values = after[n];
            for (const NumberedField& f : fields)
                values.push_back(f.IsKey() ? std::string() : VariantText(f.Stored(n)));
        }
        if (n == INT16_MAX) break;
    }
    for (const auto& [n, old] : before) {
        if (after.count(n) != 0 || !audit.deleted) continue;
        const std::string name = nameAt < old.size() ? old[nameAt] : std::string();
        NoteAudit(audit.deleted, SensorSubject(audit, n, name), name, "");
    }
    for (const auto& [n, now] : after) {
        const auto it = before.find(n);
        const std::vector<std::string>* old = it == before.end() ? nullptr : &it->second;
        const std::string name = nameOf(n, old);
        if (!old && audit.added) NoteAudit(audit.added, SensorSubject(audit, n, name), "", name);
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].IsKey()) continue;
            const std::string was = old && i < old->size() ? (*old)[i] : std::string();
            // An empty cell is a column appended after the row was written, read as none:
            // saving it as none changes nothing.
            if (old ? was == now[i] || (was.empty() && UnsetText(now[i])) : UnsetText(now[i])) continue;
            NoteAudit(audit.changed, SensorSubject(audit, n, name) + ", " + fields[i].column, was, now[i]);
        }
    }
}

} // namespace record_fields

// Rewrites `table` of the configuration file as rows 1..last (row n from record n), rows
// past the last deleted. `prepare` runs on the open file first (a table check). Returns
// false when the file or the table did not open (reported under `proc`).
template <class Prepare>
bool SaveNumberedRecords(const char* proc, const char* table, const std::vector<NumberedField>& fields,
                         int16_t last, Prepare prepare) {
    return SaveNumberedRecords(proc, table, fields, last, prepare, [](int16_t) { return true; });
}

// As above, writing only the records `keep` says; a kept record after a left-out one keeps
// its number in its key column, which the load goes by.
template <class Prepare, class Keep>
bool SaveNumberedRecords(const char* proc, const char* table, const std::vector<NumberedField>& fields,
                         int16_t last, Prepare prepare, Keep keep, const NumberedAudit* audit = nullptr) {
    Workspace& ws = DBEngine().Workspaces(0);
    Database db;
    Recordset rs;
    if (!Step(proc, [&] { db = ws.OpenDatabase(ConfigDbPath); })) return false;
    prepare(db);
    if (!Step(proc, [&] { rs = db.OpenRecordset(table); })) {
        Step(proc, [&] { db.Close(); });
        return false;
    }
    record_fields::StoredRows before;
    if (audit) before = record_fields::ReadStoredRows(proc, rs, fields);
    Step(proc, [&] {
        if (rs.RecordCount() != 0) rs.MoveFirst();
    });
    for (int16_t n = 1; n <= last && n > 0; ++n) {
        if (keep(n)) {
            EditOrAddNew(proc, rs);
            WriteRecordFields(proc, rs, fields, n);
            UpdateAndMoveOn(proc, rs);
        }
        if (n == INT16_MAX) break;
    }
    DeleteRemaining(proc, rs);
    Step(proc, [&] { rs.Close(); });
    // Told once the save is committed: a save that did not reach the file changed nothing.
    if (Step(proc, [&] { db.Close(); }) && audit)
        Step(proc, [&] { record_fields::NoteNumberedChanges(*audit, fields, before, last, keep); });
    ws.Close();
    return true;
}

} // namespace velmora
