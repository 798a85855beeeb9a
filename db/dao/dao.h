// The database seam: a small object model over SQLCipher with the operations the
// configuration and store code is written against - the default workspace, create and
// open with locale and connect strings, table definitions, updatable recordsets over a
// table or a SELECT text, moves, field reads and writes, add/edit/update/delete, close.
//
// What callers rely on:
//  - A database is opened and closed within one call; everything between the open and
//    the close is one transaction, so a crash leaves the file as it was at the last close.
//  - A connect string ";...;pwd=secret" encrypts the file with that password; the file
//    then opens with the plain password in any SQLCipher tool. The slow password
//    derivation runs once per file and run; later opens use the derived raw key.
//  - Failures raise VbError with the platform's numbers: 3024 missing file, 3031 wrong
//    password, 3343 damaged file, 3021 no current record, 3265 unknown field or table,
//    3260 a file another program keeps locked, 6 overflow, 13 type mismatch, 91 an
//    object that is not set.
//  - An open that may write takes the file's write lock at once; a lock another program
//    holds is waited for up to about three seconds before the file is reported locked.
//  - A field read of an empty value is Null, distinct from 0 and "".
//  - SQL texts may use [bracket] names and the date functions Year, Month, Day, Hour and
//    Minute over date values.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The library's value type as its header declares it (the header stays out of this one).
struct Mem;
typedef struct Mem sqlite3_value;
struct sqlite3;
struct sqlite3_stmt;

namespace velmora {

// Field types (the numbers callers pass).
enum DataType : int16_t {
    dbInteger = 3, // 16-bit signed
    dbLong = 4,    // 32-bit signed
    dbSingle = 6,  // 32-bit float
    dbDouble = 7,
    dbDate = 8, // date value (days since 1899-12-30)
    dbText = 10,
};

// Recordset types.
enum RecordsetType : int16_t {
    dbOpenDefault = 0, // a table name gives a table recordset, a SELECT text a dynaset
    dbOpenTable = 1,
    dbOpenDynaset = 2,
    dbOpenSnapshot = 4,
};

// CreateDatabase option: encrypt the new file (with the pwd of the locale string).
inline constexpr int32_t dbEncrypt = 2;
// The general locale string every file of the program is created with.
inline constexpr const char* dbLangGeneral = ";LANGID=0x0409;CP=1252;COUNTRY=0";

// A field value: Null, a number of one of the field types, or text.
class Variant {
  public:
    enum class Kind : uint8_t { Null, Integer, Long, Single, Double, Date, Text };

    Variant() = default; // Null
    Variant(int16_t v) : kind_(Kind::Integer), num_(v) {}
    Variant(int32_t v) : kind_(Kind::Long), num_(v) {}
    Variant(float v) : kind_(Kind::Single), num_(v) {}
    Variant(double v) : kind_(Kind::Double), num_(v) {}
    Variant(std::string v) : kind_(Kind::Text), text_(std::move(v)) {}
    Variant(const char* v) : kind_(Kind::Text), text_(v) {}
    static Variant Date(double v);
    static Variant Null() { return {}; }

    Kind kind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsText() const { return kind_ == Kind::Text; }
    bool IsNumeric() const { return kind_ != Kind::Null && kind_ != Kind::Text; }

    // The number held (a Single widened exactly); Null is error 94, text error 13.
    double Number() const;
    // The text held; anything else is error 13.
    const std::string& Text() const;

    // Same kind and the same bits (so -0.0 differs from 0.0 and Null equals Null).
    bool SameAs(const Variant& other) const;

  private:
    Kind kind_ = Kind::Null;
    double num_ = 0;
    std::string text_;
};

// The value as text, as the platform converts it: numbers in their shortest form
// ("2.5", "12"), dates as "3/5/2004 10:00:00 PM", Null as "".
std::string VariantText(const Variant& value);

struct Connection;
struct RecordsetState;
namespace dao_internal {
struct Column;
}
struct TableDefState;
class Database;

// A field definition: of a TableDef, or made by CreateField before it is appended.
class FieldDef {
  public:
    FieldDef() = default;
    FieldDef(std::string name, DataType type) : name_(std::move(name)), type_(type) {}
    const std::string& Name() const { return name_; }
    DataType Type() const { return type_; }

  private:
    std::string name_;
    DataType type_ = dbText;
};

class TableDef;

class TableFields {
  public:
    int32_t Count() const;
    FieldDef operator[](int32_t index) const;           // 3265 when out of range
    FieldDef operator[](const std::string& name) const; // 3265 when unknown
    // Adds a field; on a table that is in a database the column is added to the file.
    void Append(const FieldDef& field);

  private:
    friend class TableDef;
    explicit TableFields(std::shared_ptr<TableDefState> s) : s_(std::move(s)) {}
    std::shared_ptr<TableDefState> s_;
};

// A table definition. Copies refer to the same definition.
class TableDef {
  public:
    TableDef() = default;
    const std::string& Name() const;
    TableFields Fields() const;
    FieldDef CreateField(const std::string& name, DataType type) const { return FieldDef(name, type); }

  private:
    friend class Database;
    friend class TableDefs;
    explicit TableDef(std::shared_ptr<TableDefState> s) : s_(std::move(s)) {}
    std::shared_ptr<TableDefState> s_;
};

// The tables of a database, in the order they were created.
class TableDefs {
  public:
    int32_t Count() const;
    TableDef operator[](int32_t index) const;           // 3265 when out of range
    TableDef operator[](const std::string& name) const; // 3265 when unknown
    // Creates the table in the file; a definition without fields is error 3264.
    void Append(const TableDef& def);

  private:
    friend class Database;
    explicit TableDefs(std::shared_ptr<Connection> c) : c_(std::move(c)) {}
    std::vector<std::string> Names() const;
    std::shared_ptr<Connection> c_;
};

class Recordset;

// One field of the current record: read with Value(), written with '=' between
// AddNew/Edit and Update. Writing converts to the column's type (6 Overflow, 13 Type mismatch).
class Field {
  public:
    Field(const Field&) = default;
    Variant Value() const;
    operator Variant() const { return Value(); }
    Field& operator=(const Variant& value);
    Field& operator=(const Field& other) { return *this = other.Value(); }
    const std::string& Name() const;
    DataType Type() const;

  private:
    friend class Recordset;
    Field(std::shared_ptr<RecordsetState> s, size_t index) : s_(std::move(s)), index_(index) {}
    std::shared_ptr<RecordsetState> s_;
    size_t index_;
};

// Records of a table (insertion order) or of a SELECT text. A table recordset moves
// lazily through the file; a dynaset keeps the keys of its rows and reads a row when it
// becomes current; a query that is not over one table's plain columns is a read-only snapshot.
class Recordset {
  public:
    Recordset() = default; // not set: every operation is error 91
    explicit operator bool() const { return s_ != nullptr; }

    bool Eof() const; // past the last record (the platform's EOF)
    bool Bof() const;
    // Zero when there are no records; otherwise the number of records (a table or dynaset
    // counts them all).
    int32_t RecordCount() const;
    void MoveFirst(); // 3021 when there are no records
    void MoveNext();  // 3021 when already past the end
    void MoveLast();  // 3021 when there are no records

    Field Fields(const std::string& name) const; // 3265 when unknown
    Field Fields(int32_t index) const;           // 3265 when out of range
    int32_t FieldCount() const;

    void AddNew();
    void Edit();   // 3021 without a current record
    void Update(); // writes the new or edited record; the current record stays current
    // The record the last Update wrote, its fields in the record set's order, exactly as
    // the file now holds them, for a caller that must know that without reading the record
    // back; valid until the record set moves or writes again. None when some field is not
    // known bit for bit that way (its column's declared type lets the library change the
    // value bound, a field left as it was had been read inexactly or written by another
    // statement since, a new record left a field to its default) or the last Update failed.
    const std::vector<Variant>* LastWritten() const;
    void CancelUpdate();
    void Delete(); // removes the current record; it stays current but deleted until a move
    void Close();

  private:
    friend class Database;
    explicit Recordset(std::shared_ptr<RecordsetState> s) : s_(std::move(s)) {}
    RecordsetState& S() const;
    std::shared_ptr<RecordsetState> s_;
};

// The current row of a Database::ForEachRow scan, read where it lies: valid only inside
// the call that receives it.
class RowValues {
  public:
    int32_t Count() const { return count_; }
    // Column i as a field read gives it (Null, its column's type, or text); 3265 when out of range.
    Variant Value(int32_t i) const;
    // What Value(i).Number() gives (Null error 94, text error 13), without building the
    // value: the cheap read for scans of many rows of numbers.
    double Number(int32_t i) const;

  private:
    friend class Database;
    friend struct RowScan;
    RowValues(sqlite3_value** values, const dao_internal::Column* cols, int32_t count)
        : values_(values), cols_(cols), count_(count) {}
    void Check(int32_t i) const;
    sqlite3_value** values_;
    const dao_internal::Column* cols_;
    int32_t count_;
};

// The values of one row of Database::ExecuteRows, parameters numbered from 1.
class RowBinder {
  public:
    void Integer(int i, int64_t v);
    void Real(int i, double v);

  private:
    friend class Database;
    explicit RowBinder(sqlite3_stmt* st) : st_(st) {}
    sqlite3_stmt* st_;
    int first_ = 0; // the parameter before the row's first
};

class Database {
  public:
    Database() = default; // not set: every operation is error 91
    explicit operator bool() const { return c_ != nullptr; }

    const std::string& Name() const; // the path it was opened with
    velmora::TableDefs TableDefs() const;
    TableDef CreateTableDef(const std::string& name) const;
    // A table name, or a SELECT text. Type dbOpenDefault picks the table or dynaset type.
    Recordset OpenRecordset(const std::string& source, RecordsetType type = dbOpenDefault) const;
    // Runs a SELECT and hands each row to `row` as it is read, in the query's order,
    // keeping none of them: for reading many rows once, where a recordset would hold them
    // all. `row` must not use this database; what it throws ends the scan and is raised.
    void ForEachRow(const std::string& sql, const std::function<void(const RowValues&)>& row) const;
    // Runs a statement that returns no rows (CREATE INDEX, DELETE, ...) inside the open's
    // transaction; a read-only open is error 3027.
    void Execute(const std::string& sql) const;
    // Inserts `rows` rows, inside the open's transaction: `insert` is the statement up to
    // its VALUES, `row` one row's parameters ("(?, ?, ?)"), and `fill(i, row)` binds row
    // i's values as they are (nothing is turned into SQL text and parsed again). Many rows
    // go in one statement. All rows or none: a failed row undoes the rows before it. A
    // read-only open is error 3027.
    void ExecuteRows(const std::string& insert, const std::string& row, size_t rows,
                     const std::function<void(size_t, RowBinder&)>& fill) const;
    // Whether `column` of `table` keeps a value of `sample`'s kind exactly as it is bound
    // (its declared type gives the library no reason to convert it); false for a column
    // or table the file lacks.
    bool StoresAsBound(const std::string& table, const std::string& column, const Variant& sample) const;
    // An index on `column` of `table`, made when the file has none yet: a help for the
    // queries that select a range of that column, never a condition of them. Nothing is
    // done on a read-only open or without such a table or column, and a file that cannot
    // take the index (a full disk, a lock) is left as it is and stays usable.
    void EnsureIndex(const std::string& table, const std::string& column) const;
    // Commits what was done since the open and closes the file; recordsets become invalid.
    void Close();

  private:
    friend class Workspace;
    friend class velmora::TableDefs;
    friend sqlite3* RawHandle(const Database& db);
    explicit Database(std::shared_ptr<Connection> c) : c_(std::move(c)) {}
    Connection& C() const;
    std::shared_ptr<Connection> c_;
};

// The library's own handle of the open file, inside the open's transaction: for the few
// readers of millions of rows (the seal check) where even ForEachRow's per-row call costs
// too much. What is done through it is part of the open's transaction; it is valid until
// Close. Not set: error 91.
sqlite3* RawHandle(const Database& db);

class Workspace {
  public:
    // connect: ";...;pwd=secret" gives the password; exclusive locks others out until Close.
    Database OpenDatabase(const std::string& path, bool exclusive = false, bool readOnly = false,
                          const std::string& connect = "") const;
    // Read-only, for reading the whole file once (a check of every page and row): the
    // file is read in large pieces instead of a page at a time, which saves a system call
    // for nearly every page read. The same file, the same checks and errors otherwise.
    Database OpenDatabaseToScan(const std::string& path, const std::string& connect = "") const;
    // locale: dbLangGeneral, optionally followed by ";pwd=secret". The file must not exist.
    Database CreateDatabase(const std::string& path, const std::string& locale, int32_t options = 0) const;
    void Close() {}
};

class DBEngineObject {
  public:
    Workspace& Workspaces(int32_t index); // only 0, the default workspace
  private:
    Workspace default_;
};
DBEngineObject& DBEngine();

// Whether the linked library encrypts (answers PRAGMA cipher_version). Checked once;
// without it no file with a password is created or opened.
bool CipherAvailable();

} // namespace velmora
