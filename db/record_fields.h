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

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "db/config_db.h"
#include "db/dao.h"
#include "runtime/errors.h"

namespace velmora {

template <class At> struct RecordField {
    template <class T> using Ref = T& (*)(const At&);
    using Key = Variant (*)(const At&);

    const char* column;
    DataType type;
    std::variant<Ref<std::string>, Ref<int16_t>, Ref<int32_t>, Ref<float>, Ref<double>, Key> value;

    bool IsKey() const { return std::holds_alternative<Key>(value); }

    // The value written for the record at `at`.
    Variant Stored(const At& at) const {
        if (auto* f = std::get_if<Ref<std::string>>(&value)) return CheckStringToSave((*f)(at));
        if (auto* f = std::get_if<Ref<int16_t>>(&value)) return (*f)(at);
        if (auto* f = std::get_if<Ref<int32_t>>(&value)) return (*f)(at);
        if (auto* f = std::get_if<Ref<float>>(&value)) return (*f)(at);
        if (auto* f = std::get_if<Ref<double>>(&value)) return Variant::Date((*f)(at));
        return std::get<Key>(value)(at);
    }

    // Takes a value read from the column into the record at `at` (converted before the
    // record is looked up, so a bad value is reported by its reader first).
    void Load(const At& at, const Variant& read) const {
        if (auto* f = std::get_if<Ref<std::string>>(&value)) {
            std::string v = CheckString(read);
            (*f)(at) = std::move(v);
        }
        if (auto* f = std::get_if<Ref<int16_t>>(&value)) {
            const int16_t v = CheckInteger(read);
            (*f)(at) = v;
        }
        if (auto* f = std::get_if<Ref<int32_t>>(&value)) {
            const int32_t v = CheckLong(read);
            (*f)(at) = v;
        }
        if (auto* f = std::get_if<Ref<float>>(&value)) {
            const float v = CheckSingle(read);
            (*f)(at) = v;
        }
        if (auto* f = std::get_if<Ref<double>>(&value)) {
            const double v = CheckDate(read);
            (*f)(at) = v;
        }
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

} // namespace velmora
