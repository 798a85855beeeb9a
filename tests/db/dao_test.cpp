#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <limits>
#include <set>
#include <thread>

#include "db/dao/dao.h"
#include "db/dao/dao_testing.h"
#include "db/dao/sql_plan.h"
#include "runtime/errors.h"
#include "runtime/oledate.h"
#include "tests/db/db_fixture.h"

namespace velmora {
namespace {

using test::DbTest;
using test::RawDb;

const std::string kConnect = ";LANGID=0x0409;CP=1252;COUNTRY=0;pwd=Kq4vRt8Lm2Z";

// The error number a call raises (0 when it raises none); the description goes to *text.
template <class F> int32_t ErrorOf(F&& f, std::string* text = nullptr) {
    try {
        f();
    } catch (const VbError& e) {
        if (text) *text = e.Description();
        return e.Number();
    }
    return 0;
}

class DaoTest : public DbTest {
  protected:
    std::string Path(const std::string& name) const { return folder.path() + "/" + name; }

    // A file with table T of one field of every type, encrypted when `connect` has a password.
    Database MakeTypedTable(const std::string& path, const std::string& connect) {
        Workspace& ws = DBEngine().Workspaces(0);
        Database db = ws.CreateDatabase(path, connect, connect.empty() ? 0 : dbEncrypt);
        db.Close();
        db = ws.OpenDatabase(path, false, false, connect);
        TableDef td = db.CreateTableDef("T");
        td.Fields().Append(td.CreateField("I", dbInteger));
        td.Fields().Append(td.CreateField("L", dbLong));
        td.Fields().Append(td.CreateField("S", dbSingle));
        td.Fields().Append(td.CreateField("D", dbDouble));
        td.Fields().Append(td.CreateField("Stamp", dbDate));
        td.Fields().Append(td.CreateField("Txt", dbText));
        td.Fields().Append(td.CreateField("8_Hr_Av", dbSingle));
        db.TableDefs().Append(td);
        return db;
    }

    // Adds rows with I = each value, in order.
    static void AddRows(Database& db, std::initializer_list<int> values) {
        Recordset rs = db.OpenRecordset("T");
        for (int v : values) {
            rs.AddNew();
            rs.Fields("I") = static_cast<int16_t>(v);
            rs.Update();
        }
        rs.Close();
    }

    static std::vector<int> ReadI(Recordset& rs) {
        std::vector<int> out;
        if (rs.RecordCount() == 0) return out;
        rs.MoveFirst();
        while (!rs.Eof()) {
            out.push_back(static_cast<int>(rs.Fields("I").Value().Number()));
            rs.MoveNext();
        }
        return out;
    }
};

TEST_F(DaoTest, TypesRoundTripAndNullStaysDistinct) {
    Database db = MakeTypedTable(Path("t.mdb"), "");
    const float minusZero = -0.0f;
    const float tiny = std::nextafter(0.0f, 1.0f);
    const double when = MakeDate(2004, 3, 5, 22, 0, 0);
    {
        Recordset rs = db.OpenRecordset("T");
        rs.AddNew();
        rs.Fields("I") = int16_t{-32768};
        rs.Fields("L") = int32_t{2000000000};
        rs.Fields("S") = minusZero;
        rs.Fields("D") = 0.1;
        rs.Fields("Stamp") = Variant::Date(when);
        rs.Fields("Txt") = "";
        rs.Fields("8_Hr_Av") = tiny;
        rs.Update();
        rs.AddNew(); // every field left empty
        rs.Update();
        rs.AddNew();
        rs.Fields("I") = int16_t{0};
        rs.Fields("Txt") = "x";
        rs.Update();
        rs.Close();
    }
    db.Close();
    db = DBEngine().Workspaces(0).OpenDatabase(Path("t.mdb"));
    Recordset rs = db.OpenRecordset("T");
    ASSERT_FALSE(rs.Eof());
    EXPECT_TRUE(rs.Fields("I").Value().SameAs(int16_t{-32768}));
    EXPECT_TRUE(rs.Fields("L").Value().SameAs(int32_t{2000000000}));
    EXPECT_TRUE(rs.Fields("S").Value().SameAs(minusZero)) << "the sign of zero is kept";
    EXPECT_TRUE(rs.Fields("D").Value().SameAs(0.1));
    EXPECT_TRUE(rs.Fields("Stamp").Value().SameAs(Variant::Date(when)));
    EXPECT_TRUE(rs.Fields("Txt").Value().SameAs(""));
    EXPECT_TRUE(rs.Fields("8_Hr_Av").Value().SameAs(tiny));
    rs.MoveNext();
    for (const char* f : {"I", "L", "S", "D", "Stamp", "Txt"})
        EXPECT_TRUE(rs.Fields(f).Value().IsNull()) << f;
    rs.MoveNext();
    EXPECT_TRUE(rs.Fields("I").Value().SameAs(int16_t{0}));
    EXPECT_FALSE(rs.Fields("I").Value().IsNull());
    EXPECT_TRUE(rs.Fields("Txt").Value().SameAs("x"));
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
}

// LastWritten gives a record only when the file holds exactly those values: what a caller
// seals from it must match the record read back.
TEST_F(DaoTest, TheRecordLastWrittenIsGivenOnlyWhenTheFileHoldsItExactly) {
    Database db = MakeTypedTable(Path("t.mdb"), "");
    db.Execute("ALTER TABLE T ADD COLUMN R REAL"); // a declared type that turns 2.0 into 2
    const auto fill = [](Recordset& rs, bool withR) {
        rs.Fields("I") = int16_t{-1};
        rs.Fields("L") = int32_t{7};
        rs.Fields("S") = -0.0f;
        rs.Fields("D") = std::numeric_limits<double>::quiet_NaN(); // held as Null
        rs.Fields("Stamp") = Variant::Date(1.5);
        rs.Fields("Txt") = "quote ' tab\t";
        rs.Fields("8_Hr_Av") = 0.1f;
        if (withR) rs.Fields("R") = Variant();
    };
    Recordset rs = db.OpenRecordset("SELECT * FROM T", dbOpenDynaset);
    rs.AddNew();
    fill(rs, false); // R left to its default
    rs.Update();
    EXPECT_EQ(rs.LastWritten(), nullptr);
    rs.AddNew();
    fill(rs, true);
    rs.Update();
    ASSERT_NE(rs.LastWritten(), nullptr);
    const std::vector<Variant> written = *rs.LastWritten();
    rs.AddNew();
    fill(rs, true);
    rs.Fields("R") = 2.0;
    rs.Update();
    EXPECT_EQ(rs.LastWritten(), nullptr) << "R keeps 2.0 as an integer";
    rs.Close();
    db.Close();

    // As read back, bit for bit, Null for the NaN.
    db = DBEngine().Workspaces(0).OpenDatabase(Path("t.mdb"));
    ASSERT_EQ(written.size(), 8u);
    db.ForEachRow("SELECT I, L, S, D, Stamp, Txt, [8_Hr_Av], R FROM T WHERE rowid = 2", [&](const RowValues& row) {
        for (int32_t i = 0; i < row.Count(); ++i) {
            const Variant v = row.Value(i);
            const bool same = i == 3 ? v.IsNull() : v.SameAs(written[static_cast<size_t>(i)]);
            EXPECT_TRUE(same) << "column " << i;
        }
    });
    // A Single field holding a double no Single gives is read inexactly: an edit that leaves
    // it alone cannot say what the record holds, one that writes it can.
    db.Execute("UPDATE T SET [8_Hr_Av] = 0.1 WHERE rowid = 2");
    rs = db.OpenRecordset("SELECT * FROM T WHERE rowid = 2", dbOpenDynaset);
    rs.Edit();
    rs.Fields("I") = int16_t{3};
    rs.Update();
    EXPECT_EQ(rs.LastWritten(), nullptr);
    rs.Edit();
    rs.Fields("8_Hr_Av") = 0.25f;
    rs.Update();
    EXPECT_NE(rs.LastWritten(), nullptr);
    rs.MoveNext();
    EXPECT_EQ(rs.LastWritten(), nullptr) << "gone once the record set moves";
}

// Rows inserted through bound parameters, many to a statement: all of them, or none when
// one fails.
TEST_F(DaoTest, RowsInsertedBoundGoInWholeOrNotAtAll) {
    Database db = DBEngine().Workspaces(0).CreateDatabase(Path("r.mdb"), "");
    db.Execute("CREATE TABLE R (K INTEGER PRIMARY KEY, V SINGLE_BLOB CHECK (V < 1000))");
    const auto insert = [&](size_t rows, double bad) {
        db.ExecuteRows("INSERT INTO R (K, V)", "(?, ?)", rows, [&](size_t i, RowBinder& b) {
            b.Integer(1, static_cast<int64_t>(i) + 1);
            b.Real(2, i + 1 == rows ? bad : 0.5 * static_cast<double>(i));
        });
    };
    const auto count = [&] {
        int64_t n = -1;
        db.ForEachRow("SELECT count(*) FROM R", [&](const RowValues& row) { n = static_cast<int64_t>(row.Number(0)); });
        return n;
    };
    EXPECT_NE(ErrorOf([&] { insert(1200, 5000); }), 0); // the last row, in the last statement, fails
    EXPECT_EQ(count(), 0);
    insert(1200, 1.0);
    EXPECT_EQ(count(), 1200);
    db.Close();
}

TEST_F(DaoTest, AssignmentConvertsToTheFieldType) {
    Database db = MakeTypedTable(Path("t.mdb"), "");
    Recordset rs = db.OpenRecordset("T");
    rs.AddNew();
    struct Case {
        const char* field;
        Variant value;
        int32_t error;
        Variant stored;
    };
    const Case cases[] = {
        {"I", int32_t{32767}, 0, int16_t{32767}},
        {"I", int32_t{32768}, kErrOverflow, Variant()}, // a tag number above 32767
        {"I", -32769.0, kErrOverflow, Variant()},
        {"I", 2.5, 0, int16_t{2}}, // halves to the even neighbour
        {"I", 3.5, 0, int16_t{4}},
        {"I", "12", 0, int16_t{12}},
        {"I", "abc", kErrTypeMismatch, Variant()},
        {"L", 2147483648.0, kErrOverflow, Variant()},
        {"S", 1e39, kErrOverflow, Variant()},
        {"S", 0.1, 0, 0.1f},
        {"Txt", int32_t{5}, 0, "5"},
        {"Txt", 2.5f, 0, "2.5"},
    };
    for (const Case& c : cases) {
        rs.Fields(c.field) = Variant(); // so a failed write shows as Null
        EXPECT_EQ(ErrorOf([&] { rs.Fields(c.field) = c.value; }), c.error)
            << c.field << " " << VariantText(c.value);
        EXPECT_TRUE(rs.Fields(c.field).Value().SameAs(c.stored)) << c.field << " " << VariantText(c.value);
    }
}

TEST_F(DaoTest, TableRecordsetMovesInInsertionOrder) {
    Database db = MakeTypedTable(Path("t.mdb"), "");
    Recordset rs = db.OpenRecordset("T");
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_TRUE(rs.Eof());
    EXPECT_TRUE(rs.Bof());
    EXPECT_EQ(ErrorOf([&] { rs.MoveFirst(); }), kErrNoCurrentRecord);
    EXPECT_EQ(ErrorOf([&] { rs.MoveLast(); }), kErrNoCurrentRecord);
    EXPECT_EQ(ErrorOf([&] { rs.Fields("I").Value(); }), kErrNoCurrentRecord);
    EXPECT_EQ(ErrorOf([&] { rs.Edit(); }), kErrNoCurrentRecord);
    // Adding at the end leaves the recordset at its end.
    for (int v : {30, 10, 20}) {
        rs.AddNew();
        rs.Fields("I") = static_cast<int16_t>(v);
        rs.Update();
        EXPECT_TRUE(rs.Eof());
    }
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(ReadI(rs), (std::vector<int>{30, 10, 20}));
    EXPECT_EQ(ErrorOf([&] { rs.MoveNext(); }), kErrNoCurrentRecord);
    rs.MoveLast();
    EXPECT_EQ(rs.Fields("I").Value().Number(), 20);
    EXPECT_EQ(ErrorOf([&] { rs.Fields("Nope").Value(); }), kErrItemNotFound);
    EXPECT_EQ(ErrorOf([&] { rs.Fields("I") = int16_t{1}; }), 3020); // no AddNew or Edit

    // Edit the first, delete the second: the deleted record stays current until a move.
    rs.MoveFirst();
    rs.Edit();
    rs.Fields("I") = int16_t{31};
    rs.Update();
    EXPECT_EQ(rs.Fields("I").Value().Number(), 31);
    rs.MoveNext();
    rs.Delete();
    EXPECT_EQ(ErrorOf([&] { rs.Fields("I").Value(); }), 3167);
    rs.MoveNext();
    EXPECT_EQ(rs.Fields("I").Value().Number(), 20);
    rs.Close();
    EXPECT_EQ(ErrorOf([&] { rs.MoveFirst(); }), 91);
    Recordset again = db.OpenRecordset("t"); // names without regard to case
    EXPECT_EQ(ReadI(again), (std::vector<int>{31, 20}));
    db.Close();
    EXPECT_EQ(ErrorOf([&] { again.MoveFirst(); }), 3420);
}

TEST_F(DaoTest, TableDefsListAndExtendTables) {
    Database db = MakeTypedTable(Path("t.mdb"), "");
    TableDef second = db.CreateTableDef("Second");
    EXPECT_EQ(ErrorOf([&] { db.TableDefs().Append(second); }), 3264); // no fields yet
    second.Fields().Append(second.CreateField("A", dbText));
    db.TableDefs().Append(second);
    EXPECT_EQ(ErrorOf([&] { db.TableDefs().Append(db.CreateTableDef("t")); }), 3010);
    ASSERT_EQ(db.TableDefs().Count(), 2);
    EXPECT_EQ(db.TableDefs()[0].Name(), "T");
    EXPECT_EQ(db.TableDefs()[1].Name(), "Second");
    EXPECT_EQ(ErrorOf([&] { db.TableDefs()["Third"]; }), kErrItemNotFound);

    // A field added to a table that is in the file: existing rows read Null there.
    AddRows(db, {1});
    TableDef t = db.TableDefs()["T"];
    t.Fields().Append(t.CreateField("Extra", dbInteger));
    ASSERT_EQ(t.Fields().Count(), 8);
    EXPECT_EQ(t.Fields()[7].Name(), "Extra");
    EXPECT_EQ(t.Fields()["8_hr_av"].Type(), dbSingle);
    Recordset rs = db.OpenRecordset("T");
    EXPECT_TRUE(rs.Fields("Extra").Value().IsNull());
    rs.Close();
    db.Close();
    // The table and its types as another SQLite reader sees them.
    RawDb raw(Path("t.mdb"));
    EXPECT_EQ(raw.Scalar("SELECT count(*) FROM sqlite_master WHERE type = 'table'"), "2");
    EXPECT_EQ(raw.Scalar("SELECT typeof(\"I\") FROM T"), "integer");
}

TEST_F(DaoTest, QueriesWithDateFunctionsAndBracketNames) {
    Database db = MakeTypedTable(Path("t.mdb"), "");
    Recordset rs = db.OpenRecordset("T");
    const double dates[] = {MakeDate(2004, 3, 5, 22, 0, 0), MakeDate(2004, 3, 5, 22, 0, 0) - 1e-9,
                            MakeDate(2004, 3, 5, 22, 1, 0), MakeDate(2004, 3, 6, 22, 0, 0)};
    int16_t i = 1;
    for (double d : dates) {
        rs.AddNew();
        rs.Fields("I") = i++;
        rs.Fields("Stamp") = Variant::Date(d);
        rs.Fields("8_Hr_Av") = 1.5f;
        rs.Update();
    }
    rs.Close();
    // 22:00 stored a hair below still is minute 0 of hour 22.
    Recordset q = db.OpenRecordset("SELECT * FROM T WHERE (Year(Stamp) = 2004 AND Month(Stamp) = 3 AND "
                                   "Day(Stamp) = 5 AND Hour(Stamp) = 22 AND Minute(Stamp) = 0 AND I > 0);",
                                   dbOpenDynaset);
    EXPECT_EQ(ReadI(q), (std::vector<int>{1, 2}));
    // A dynaset is updatable; the change is seen by a new query.
    q.MoveFirst();
    q.Edit();
    q.Fields("8_Hr_Av") = 2.5f;
    q.Update();
    q.Close();
    Recordset r = db.OpenRecordset("SELECT [I], [8_Hr_Av] FROM [T] WHERE [8_Hr_Av] > 2", dbOpenDynaset);
    EXPECT_EQ(ReadI(r), (std::vector<int>{1}));
    ASSERT_EQ(r.FieldCount(), 2);
    r.Close();
    // An aggregate is a read-only snapshot; the maximum of no rows is Null.
    Recordset m = db.OpenRecordset("SELECT Max([I]) AS [Max_I] FROM T WHERE I > 100", dbOpenDynaset);
    EXPECT_TRUE(m.Fields("Max_I").Value().IsNull());
    EXPECT_EQ(ErrorOf([&] { m.AddNew(); }), 3027);
    m.Close();
    Recordset m2 = db.OpenRecordset("SELECT Max([I]) AS [Max_I] FROM T", dbOpenDynaset);
    EXPECT_EQ(m2.Fields("Max_I").Value().Number(), 4);
    EXPECT_EQ(ErrorOf([&] { db.OpenRecordset("SELECT * FROM Missing"); }), 3078);
}

// Rows read one at a time keep their field types; a reader that fails midway leaves the
// statement ready for the next read.
TEST_F(DaoTest, ForEachRowHandsOverEveryRowWithItsTypes) {
    Database db = MakeTypedTable(Path("t.mdb"), kConnect);
    AddRows(db, {3, 1, 2});
    Recordset rs = db.OpenRecordset("T");
    rs.MoveFirst();
    rs.Edit();
    rs.Fields("S") = 0.1f;
    rs.Fields("Stamp") = Variant::Date(MakeDate(2004, 3, 5, 15, 7, 0));
    rs.Update();
    rs.Close();

    const std::string sql = "SELECT I, S, Stamp FROM T ORDER BY I";
    std::vector<std::vector<Variant>> rows;
    db.ForEachRow(sql, [&](const RowValues& row) {
        std::vector<Variant>& values = rows.emplace_back();
        for (int32_t i = 0; i < row.Count(); ++i)
            values.push_back(row.Value(i));
    });
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0].Number(), 1);
    EXPECT_TRUE(rows[0][1].IsNull());
    ASSERT_EQ(rows[2][1].kind(), Variant::Kind::Single);
    EXPECT_EQ(static_cast<float>(rows[2][1].Number()), 0.1f);
    EXPECT_EQ(rows[2][2].kind(), Variant::Kind::Date);
    EXPECT_EQ(rows[2][2].Number(), MakeDate(2004, 3, 5, 15, 7, 0));

    int seen = 0;
    EXPECT_EQ(ErrorOf([&] {
                  db.ForEachRow(sql, [&](const RowValues&) {
                      if (++seen == 2) throw VbError(6);
                  });
              }),
              6);
    EXPECT_EQ(seen, 2);
    int again = 0;
    db.ForEachRow(sql, [&](const RowValues&) { ++again; });
    EXPECT_EQ(again, 3);
    EXPECT_NE(ErrorOf([&] { db.ForEachRow("SELECT * FROM Missing", [](const RowValues&) {}); }),
              0);
    db.Close();
}

// A scanned row reads as a recordset's field reads the same rows: every value of every
// kind the file can hold in each column type, and the cheap Number() as Value().Number(),
// error for error. The same holds for a query too wide for the one-step scan.
TEST_F(DaoTest, ForEachRowReadsAsTheFieldsOfARecordsetDo) {
    Database db = MakeTypedTable(Path("t.mdb"), kConnect);
    // Values as another program may have stored them: a REAL in an Integer column, a whole
    // number in Single and Date columns, text where a number belongs, -0.0, Nulls.
    db.Execute("INSERT INTO T (I, L, S, D, Stamp, Txt) VALUES "
               "(7, 70000, 0.1, 2.5, 38000.5, '12'), (2.5, NULL, 3, -0.0, 1, 5), "
               "(-3, 2147483648, 'x', X'3132', 38000.25, NULL)");
    const std::string sql = "SELECT I, L, S, D, Stamp, Txt, I * 2 AS E, 'y' AS W, 1.5 AS F FROM T ORDER BY rowid DESC";
    std::string wide = "SELECT ";
    for (int i = 0; i < 130; ++i) // more than an SQL function takes arguments
        wide += std::string(i ? ", " : "") + (i % 2 ? "S" : "Stamp");
    wide += " FROM T ORDER BY rowid";

    for (const std::string& query : {sql, wide}) {
        SCOPED_TRACE(query.substr(0, 40));
        Recordset rs = db.OpenRecordset(query, dbOpenSnapshot);
        size_t rows = 0;
        db.ForEachRow(query, [&](const RowValues& row) {
            ASSERT_FALSE(rs.Eof());
            ASSERT_EQ(row.Count(), rs.FieldCount());
            for (int32_t i = 0; i < row.Count(); ++i) {
                const Variant field = rs.Fields(i).Value();
                const Variant value = row.Value(i);
                EXPECT_TRUE(value.SameAs(field)) << "row " << rows << " column " << i << ": " << VariantText(value)
                                                 << " / " << VariantText(field);
                double fromField = 0, fromRow = 0;
                const int32_t fieldError = ErrorOf([&] { fromField = field.Number(); });
                EXPECT_EQ(ErrorOf([&] { fromRow = row.Number(i); }), fieldError) << "row " << rows << " column " << i;
                EXPECT_EQ(std::memcmp(&fromRow, &fromField, sizeof fromRow), 0) << fromRow << " / " << fromField;
            }
            EXPECT_EQ(ErrorOf([&] { row.Number(row.Count()); }), 3265);
            EXPECT_EQ(ErrorOf([&] { row.Value(-1); }), 3265);
            rs.MoveNext();
            ++rows;
        });
        EXPECT_EQ(rows, 3u);
        EXPECT_TRUE(rs.Eof());
    }
    // The function the scan runs through answers nothing outside a scan.
    EXPECT_NE(ErrorOf([&] { db.OpenRecordset("SELECT velmora_row_scan(1)"); }), 0);
    db.Close();
}

// The range a calendar condition is turned into picks exactly the rows the condition
// picks: every value checked against the date functions' own answer.
TEST_F(DaoTest, CalendarConditionsReturnTheSameRowsWithTheRange) {
    Database db = MakeTypedTable(Path("t.mdb"), "");
    std::vector<double> values;
    const double bases[] = {MakeDate(2004, 1, 31, 23, 59, 0), MakeDate(2004, 2, 1, 0, 0, 0),
                            MakeDate(2004, 2, 29, 22, 0, 0), MakeDate(2004, 12, 31, 23, 59, 0),
                            MakeDate(2005, 1, 1, 0, 0, 0)};
    for (double b : bases)
        for (double off :
             {-60.5, -1.0, -0.5, -0.49, 0.0, 0.49, 0.5, 30.0, 59.49, 59.5, 60.0, 3600.0, 86400.0})
            values.push_back(b + off / 86400.0);
    values.push_back(-0.25); // before the calendar's start: 1899-12-30 06:00
    Recordset rs = db.OpenRecordset("T");
    for (size_t k = 0; k < values.size(); ++k) {
        rs.AddNew();
        rs.Fields("I") = static_cast<int16_t>(k);
        rs.Fields("Stamp") = Variant::Date(values[k]);
        rs.Update();
    }
    rs.AddNew(); // a record without a date
    rs.Fields("I") = int16_t{-1};
    rs.Update();
    rs.Close();

    struct Query {
        int y, mo, d, h, mi; // -1: condition not given
    };
    const Query queries[] = {{2004, 1, 31, 23, 59}, {2004, 2, 1, 0, 0},     {2004, 2, 29, 22, 0},
                             {2004, 2, 29, -1, -1}, {2004, 2, -1, -1, -1},  {2004, -1, -1, -1, -1},
                             {2005, 1, 1, 0, 0},    {2004, 12, 31, 23, 59}, {1899, 12, 30, 6, 0}};
    const auto indexes = [&] {
        return RawDb(Path("t.mdb"))
            .Scalar("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'T'");
    };
    // The same rows whether the range is scanned or searched through an index on the date
    // column; opening the queries makes no index, the table's owner does.
    for (const bool indexed : {false, true}) {
        if (indexed) {
            db.EnsureIndex("t", "STAMP");
            db.EnsureIndex("T", "Stamp"); // once only
            db.EnsureIndex("T", "NoSuchColumn");
            db.EnsureIndex("NoSuchTable", "Stamp");
        }
        for (const Query& q : queries) {
            std::string where = "Year(Stamp) = " + std::to_string(q.y);
            if (q.mo >= 0) where += " AND Month(Stamp) = " + std::to_string(q.mo);
            if (q.d >= 0) where += " AND Day(Stamp) = " + std::to_string(q.d);
            if (q.h >= 0) where += " AND Hour(Stamp) = " + std::to_string(q.h);
            if (q.mi >= 0) where += " AND Minute(Stamp) = " + std::to_string(q.mi);
            std::vector<int> expected;
            for (size_t k = 0; k < values.size(); ++k) {
                const DateParts p = SplitDate(values[k]);
                if (p.year == q.y && (q.mo < 0 || p.month == q.mo) && (q.d < 0 || p.day == q.d) &&
                    (q.h < 0 || p.hour == q.h) && (q.mi < 0 || p.minute == q.mi))
                    expected.push_back(static_cast<int>(k));
            }
            const std::string sql = "SELECT * FROM T WHERE (" + where + ");";
            if (q.y >= 1900) {
                EXPECT_TRUE(sqlplan::PlanSelect(sql).range.has_value()) << sql;
            }
            Recordset r = db.OpenRecordset(sql, dbOpenDynaset);
            EXPECT_EQ(ReadI(r), expected) << sql;
            Recordset snap = db.OpenRecordset(sql, dbOpenSnapshot);
            EXPECT_EQ(ReadI(snap), expected) << sql;
        }
        db.Close();
        EXPECT_EQ(indexes(), indexed ? "1" : "0");
        db = DBEngine().Workspaces(0).OpenDatabase(Path("t.mdb"));
    }
    // A read-only open makes none and needs none.
    db.Close();
    RawDb(Path("t.mdb")).Exec("DROP INDEX T_by_Stamp");
    db = DBEngine().Workspaces(0).OpenDatabase(Path("t.mdb"), false, true);
    db.EnsureIndex("T", "Stamp");
    size_t in2005 = 0;
    for (double v : values)
        in2005 += SplitDate(v).year == 2005 ? 1 : 0;
    Recordset readOnly = db.OpenRecordset("SELECT * FROM T WHERE (Year(Stamp) = 2005);");
    EXPECT_EQ(ReadI(readOnly).size(), in2005);
    db.Close();
    EXPECT_EQ(indexes(), "0");
}

TEST(SqlPlan, RangeOnlyForPlainConjunctions) {
    const std::string store =
        "SELECT * FROM Store_Data WHERE (Year(Start_Time) = 2004 AND Month(Start_Time) = 3 "
        "AND Day(Start_Time) = 5 AND Hour(Start_Time) = 22 AND Minute(Start_Time) = 0 AND "
        "Shift_No = 2);";
    const sqlplan::Plan p = sqlplan::PlanSelect(store);
    EXPECT_TRUE(p.keyset);
    EXPECT_TRUE(p.star);
    EXPECT_EQ(p.table, "Store_Data");
    ASSERT_TRUE(p.range.has_value());
    EXPECT_EQ(p.range->column, "Start_Time");
    EXPECT_LT(p.range->lo, MakeDate(2004, 3, 5, 22, 0, 0));
    EXPECT_GT(p.range->hi, MakeDate(2004, 3, 5, 22, 0, 59));
    EXPECT_LT(p.range->hi, MakeDate(2004, 3, 5, 22, 1, 2));
    // Conditions that are not all required leave the text as it is.
    for (const char* sql :
         {"SELECT * FROM T WHERE Year(D) = 2004 OR I = 1", "SELECT * FROM T WHERE NOT (Year(D) = 2004)",
          "SELECT * FROM T WHERE coalesce(Year(D) = 2004, 1)", "SELECT * FROM T WHERE Year(D) = 2004 + 1",
          "SELECT * FROM T, U WHERE Year(D) = 2004"}) {
        const sqlplan::Plan q = sqlplan::PlanSelect(sql);
        EXPECT_FALSE(q.range.has_value()) << sql;
        EXPECT_EQ(q.runSql, sql);
    }
    EXPECT_FALSE(sqlplan::PlanSelect("SELECT Max([Number]) AS [Max_Number] FROM Sensor").keyset);
    EXPECT_FALSE(sqlplan::PlanSelect("SELECT DISTINCT I FROM T").keyset);
    EXPECT_TRUE(sqlplan::PlanSelect("SELECT I, [8_Hr_Av] FROM T ORDER BY I DESC").ordered);
}

TEST_F(DaoTest, MissingWrongPasswordAndDamagedFilesAreErrors) {
    Workspace& ws = DBEngine().Workspaces(0);
    std::string text;
    EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(Path("none.mdb"), false, false, kConnect); }, &text), 3024);
    EXPECT_EQ(text, "Couldn't find file '" + Path("none.mdb") + "'.");
    EXPECT_EQ(ErrorOf([&] { ws.CreateDatabase(Path("nodir/x.mdb"), kConnect, dbEncrypt); }), 3044);

    MakeTypedTable(Path("s.mdb"), kConnect).Close();
    AddRows(*std::make_unique<Database>(ws.OpenDatabase(Path("s.mdb"), false, false, kConnect)), {1, 2, 3});
    EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(Path("s.mdb"), false, false, ";pwd=wrong"); }),
              kErrNotValidPassword);
    EXPECT_EQ(ErrorOf([&] { ws.CreateDatabase(Path("s.mdb"), kConnect, dbEncrypt); }), 3204);

    auto damaged = [&](const std::string& name, auto&& spoil) {
        std::filesystem::copy_file(Path("s.mdb"), Path(name));
        std::fstream f(Path(name), std::ios::in | std::ios::out | std::ios::binary);
        spoil(f);
        f.close();
        std::string msg;
        const int32_t err = ErrorOf([&] { ws.OpenDatabase(Path(name), false, false, kConnect); }, &msg);
        EXPECT_EQ(err, kErrUnrecognizedFormat) << name;
        if (err == kErrUnrecognizedFormat) {
            EXPECT_EQ(msg, "Unrecognized database format '" + Path(name) + "'.");
        }
    };
    // the first page overwritten: the password still authenticates the other pages
    damaged("page1.mdb", [](std::fstream& f) {
        f.seekp(100);
        f.write(std::string(200, 'x').data(), 200);
    });
    // cut in the middle of a page
    std::filesystem::copy_file(Path("s.mdb"), Path("cut.mdb"));
    std::filesystem::resize_file(Path("cut.mdb"), 1500);
    EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(Path("cut.mdb"), false, false, kConnect); }),
              kErrUnrecognizedFormat);
    // nothing but garbage, and an empty file
    {
        std::ofstream(Path("junk.mdb"), std::ios::binary) << std::string(3000, 'j');
        std::ofstream(Path("empty.mdb"), std::ios::binary);
    }
    EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(Path("junk.mdb"), false, false, kConnect); }),
              kErrUnrecognizedFormat);
    EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(Path("empty.mdb")); }), kErrUnrecognizedFormat);
    EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(Path("junk.mdb")); }), kErrUnrecognizedFormat);
    // The good file is unharmed by all of it.
    Database db = ws.OpenDatabase(Path("s.mdb"), false, false, kConnect);
    Recordset rs = db.OpenRecordset("T");
    EXPECT_EQ(ReadI(rs), (std::vector<int>{1, 2, 3}));
}

TEST_F(DaoTest, EncryptedFilesOpenWithThePlainPasswordElsewhere) {
    MakeTypedTable(Path("s.mdb"), kConnect).Close();
    {
        Database db = DBEngine().Workspaces(0).OpenDatabase(Path("s.mdb"), false, false, kConnect);
        AddRows(db, {7, 8});
        db.Close();
    }
    // Nothing readable without the key.
    std::ifstream in(Path("s.mdb"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("SQLite format 3"), std::string::npos);
    EXPECT_EQ(bytes.find("Txt"), std::string::npos);
    {
        RawDb plain(Path("s.mdb"));
        int rc = 0;
        plain.Scalar("SELECT count(*) FROM sqlite_master", &rc);
        EXPECT_NE(rc, SQLITE_OK);
    }
    RawDb raw(Path("s.mdb"), "Kq4vRt8Lm2Z");
    EXPECT_EQ(raw.Scalar("SELECT group_concat(I) FROM T"), "7,8");
    EXPECT_EQ(raw.Scalar("PRAGMA cipher_version").empty(), false);
}

TEST_F(DaoTest, SqlcipherToolOpensAStoreFileAsTheReadmeShows) {
    if (std::system("command -v sqlcipher >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlcipher tool";
    MakeTypedTable(Path("s.mdb"), kConnect).Close();
    {
        Database db = DBEngine().Workspaces(0).OpenDatabase(Path("s.mdb"), false, false, kConnect);
        AddRows(db, {41, 42});
    }
    const std::string cmd =
        "printf \"PRAGMA key = 'Kq4vRt8Lm2Z';\\nSELECT sum(I) FROM T;\\n\" | sqlcipher '" + Path("s.mdb") +
        "' 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[256] = {};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, p);
    ::pclose(p);
    EXPECT_EQ(std::string(buf, n), "83\n");
}

TEST_F(DaoTest, PasswordIsDerivedOncePerFileAndRun) {
    dao_testing::ClearKeyCache();
    const int64_t before = dao_testing::KeyDerivations();
    MakeTypedTable(Path("a.mdb"), kConnect).Close();
    EXPECT_EQ(dao_testing::KeyDerivations(), before + 1);
    for (int i = 0; i < 20; ++i)
        DBEngine().Workspaces(0).OpenDatabase(Path("a.mdb"), false, false, kConnect).Close();
    EXPECT_EQ(dao_testing::KeyDerivations(), before + 1);
    // Another file has another salt, so its own key.
    MakeTypedTable(Path("b.mdb"), kConnect).Close();
    EXPECT_EQ(dao_testing::KeyDerivations(), before + 2);
    // A new run derives again, from the salt in the file.
    dao_testing::ClearKeyCache();
    DBEngine().Workspaces(0).OpenDatabase(Path("a.mdb"), false, false, kConnect).Close();
    EXPECT_EQ(dao_testing::KeyDerivations(), before + 3);
}

TEST_F(DaoTest, WithoutEncryptionNoPasswordFileIsWrittenOrRead) {
    EXPECT_TRUE(CipherAvailable());
    MakeTypedTable(Path("s.mdb"), kConnect).Close();
    dao_testing::PretendNoCipher(true);
    Workspace& ws = DBEngine().Workspaces(0);
    EXPECT_EQ(ErrorOf([&] { ws.CreateDatabase(Path("new.mdb"), kConnect, dbEncrypt); }), kErrInvalidCall);
    EXPECT_FALSE(std::filesystem::exists(Path("new.mdb")));
    EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(Path("s.mdb"), false, false, kConnect); }), kErrInvalidCall);
    // A file without a password is still fine.
    EXPECT_EQ(ErrorOf([&] { ws.CreateDatabase(Path("plain.mdb"), dbLangGeneral).Close(); }), 0);
    dao_testing::PretendNoCipher(false);
}

TEST_F(DaoTest, OpenToCloseIsOneTransaction) {
    MakeTypedTable(Path("t.mdb"), "").Close();
    Workspace& ws = DBEngine().Workspaces(0);
    {
        Database db = ws.OpenDatabase(Path("t.mdb"));
        AddRows(db, {1, 2});
        // Not yet in the file for anyone else.
        RawDb other(Path("t.mdb"));
        EXPECT_EQ(other.Scalar("SELECT count(*) FROM T"), "0");
        db.Close();
        EXPECT_EQ(other.Scalar("SELECT count(*) FROM T"), "2");
    }
    // A database let go without Close is committed as well.
    { AddRows(*std::make_unique<Database>(ws.OpenDatabase(Path("t.mdb"))), {3}); }
    RawDb other(Path("t.mdb"));
    EXPECT_EQ(other.Scalar("SELECT group_concat(I) FROM T"), "1,2,3");
}

// Another program holding the file's lock: a short hold is waited out and the call goes
// on; a hold past the bound is reported as the file being locked, after the wait.
TEST_F(DaoTest, LockHeldElsewhereIsWaitedForUpToABound) {
    using namespace std::chrono;
    MakeTypedTable(Path("t.mdb"), "").Close();
    Workspace& ws = DBEngine().Workspaces(0);
    {
        std::promise<int> holding;
        int committed = -1;
        std::thread holder([&] {
            RawDb other(Path("t.mdb"));
            sqlite3_busy_timeout(other.get(), 10000);
            int rc = other.Exec("BEGIN IMMEDIATE");
            if (rc == SQLITE_OK) rc = other.Exec("INSERT INTO T (I) VALUES (1)");
            holding.set_value(rc);
            if (rc != SQLITE_OK) return;
            std::this_thread::sleep_for(500ms);
            committed = other.Exec("COMMIT");
        });
        const int held = holding.get_future().get();
        const auto start = steady_clock::now();
        const int32_t err = ErrorOf([&] {
            Database db = ws.OpenDatabase(Path("t.mdb"));
            AddRows(db, {2});
            db.Close();
        });
        const auto waited = steady_clock::now() - start;
        holder.join();
        ASSERT_EQ(held, SQLITE_OK);
        EXPECT_EQ(committed, SQLITE_OK);
        EXPECT_EQ(err, 0);
        EXPECT_GE(waited, 400ms) << "the open waits for the other writer";
        RawDb check(Path("t.mdb"));
        EXPECT_EQ(check.Scalar("SELECT group_concat(I) FROM T"), "1,2");
    }
    // Past the bound (shortened here), for a write lock and for a lock that keeps readers out.
    struct WaitBound {
        milliseconds previous = dao_testing::SetLockWait(200ms);
        ~WaitBound() { dao_testing::SetLockWait(previous); }
    } bound;
    for (const char* begin : {"BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"}) {
        SCOPED_TRACE(begin);
        RawDb other(Path("t.mdb"));
        ASSERT_EQ(other.Exec(begin), SQLITE_OK);
        ASSERT_EQ(other.Exec("INSERT INTO T (I) VALUES (3)"), SQLITE_OK);
        std::string text;
        const auto start = steady_clock::now();
        EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(Path("t.mdb")).Close(); }, &text), 3260);
        EXPECT_EQ(text, "Couldn't update; currently locked.");
        EXPECT_GE(steady_clock::now() - start, 150ms);
        other.Exec("ROLLBACK");
    }
    // The lock gone, the file opens at once and holds what it held.
    Database db = ws.OpenDatabase(Path("t.mdb"));
    Recordset rs = db.OpenRecordset("T");
    EXPECT_EQ(ReadI(rs), (std::vector<int>{1, 2}));
}

TEST(Variant, TextOfValues) {
    EXPECT_EQ(VariantText(Variant()), "");
    EXPECT_EQ(VariantText(int16_t{-5}), "-5");
    EXPECT_EQ(VariantText(0.1f), "0.1");
    EXPECT_EQ(VariantText(2.5), "2.5");
    EXPECT_EQ(VariantText(1e20), "1E+20");
    // A whole number with room for its digits is written out, as a limit of 20 is typed.
    EXPECT_EQ(VariantText(20.0f), "20");
    EXPECT_EQ(VariantText(-300.0f), "-300");
    EXPECT_EQ(VariantText(1500.0), "1500");
    EXPECT_EQ(VariantText(1e9f), "1E+09");
    EXPECT_EQ(VariantText(0.00001f), "1E-05");
    EXPECT_EQ(VariantText(Variant::Date(MakeDate(2004, 3, 5, 22, 0, 0))), "3/5/2004 10:00:00 PM");
    EXPECT_EQ(VariantText(Variant::Date(MakeDate(2004, 3, 5))), "3/5/2004");
    EXPECT_EQ(VariantText(Variant::Date(TimeSerial(0, 30, 0))), "12:30:00 AM");
    EXPECT_EQ(VariantText(Variant::Date(-3.2e18)), "-3.2E+18"); // no calendar date: the number
    EXPECT_EQ(VariantText(Variant::Date(2958466)), "2958466");
}

} // namespace
} // namespace velmora
