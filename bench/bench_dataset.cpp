// The cached list against raw SQLite on the same 10,000-row table:
//   open      read every row into memory (raw: step and read each column
//             into a row of typed Qt values, dates as date-times: the
//             least a list must do)
//   locate    1,000 look-ups by key (raw: a prepared SELECT by primary key)
//   apply     1,000 cycles of edit, post and apply of one row (raw: one
//             prepared UPDATE by key per cycle, each committed)
// Locate is also run on 1,000 and 100,000 rows: a flat time per look-up
// shows it does not scan. The open benchmark reports the heap bytes held
// per cached row.
#include "platform/data/client_dataset.h"
#include "platform/data/provider_flags.h"
#include "platform/data/query.h"
#include "platform/sqlite/sqlite_driver.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>
#include <map>
#include <memory>

using namespace arven;
using namespace arven::data;

namespace {

// kRows is the default table size. kOps is the number of look-ups or edit cycles per iteration.
constexpr int kRows = 10000;
constexpr int kOps = 1000;
// Shared by the raw open and List's query. ORDER BY ID makes both read rows in the same order.
const char* const kSelect = "SELECT ID, NOME, ID_LOTE, PESO, ABATE, SEXO FROM ANIMAL_BENCH ORDER BY ID";

// One database file per row count, built once through the product's own
// connection so both sides read the same stored forms.
QString database(int rows)
{
    // Static, so the files outlive each benchmark. Every later benchmark of the same size reuses
    // them, including rows already changed by the edit benchmarks.
    static QTemporaryDir dir;
    static std::map<int, QString> made;
    // Each row count is built once. The first call comes before a benchmark's timed loop, so
    // building is never timed.
    if (auto it = made.find(rows); it != made.end()) return it->second;
    const QString path = dir.filePath(QStringLiteral("bench_%1.db").arg(rows));
    sql::SqliteOptions creating;
    creating.createMissing = true;
    Connection c(sql::sqliteDriverFactory(creating));
    c.params().set(QStringLiteral("Database"), path);
    c.open();
    c.execSQL(QStringLiteral("CREATE TABLE ANIMAL_BENCH (ID NUMBER(10) NOT NULL PRIMARY KEY, NOME VARCHAR2(40), "
                             "ID_LOTE NUMBER(10), PESO NUMBER(10,2), ABATE DATE, SEXO VARCHAR2(1))"));
    c.startTransaction();
    // Typed parameters, so integers, reals and dates are stored in the forms the product's
    // connection writes. LOTE fills column ID_LOTE.
    Params p;
    p.add(QStringLiteral("ID"), FieldType::Integer);
    p.add(QStringLiteral("NOME"), FieldType::String);
    p.add(QStringLiteral("LOTE"), FieldType::Integer);
    p.add(QStringLiteral("PESO"), FieldType::Float);
    p.add(QStringLiteral("ABATE"), FieldType::DateTime);
    p.add(QStringLiteral("SEXO"), FieldType::String);
    const QDateTime day(QDate(2024, 5, 6), QTime(0, 0));
    for (int i = 1; i <= rows; ++i) {
        p[0].setValue(i);
        // i = 2 gives "ANIMAL 2 BRINCO 105015838": 2 × 7919 = 15838, padded to six digits.
        p[1].setValue(QStringLiteral("ANIMAL %1 BRINCO 105%2").arg(i).arg(i * 7919 % 1000000, 6, 10, QLatin1Char('0')));
        // Forty animals per lot: i = 1..39 gives 1000 and i = 40 gives 1001.
        p[2].setValue(1000 + i / 40);
        p[3].setValue(250.0 + (i % 300) * 0.25);
        // Thirty seconds apart, starting at midnight.
        p[4].setValue(day.addSecs(i * 30));
        p[5].setValue(i % 2 ? QStringLiteral("M") : QStringLiteral("F"));
        c.execSQL(QStringLiteral("INSERT INTO ANIMAL_BENCH (ID, NOME, ID_LOTE, PESO, ABATE, SEXO) "
                                 "VALUES (:ID, :NOME, :LOTE, :PESO, :ABATE, :SEXO)"),
                  p);
    }
    c.commit();
    made[rows] = path;
    return path;
}

struct Raw {
    explicit Raw(const QString& path)
    {
        // Read-write without create; the file must already exist from database().
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // Set on this connection only. List's connection runs with whatever its driver options
        // give.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    }
    ~Raw() { sqlite3_close(db); }
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        return st;
    }
    // Stored dates are "yyyy-mm-dd hh:mm:ss"; a list holds them as date-times.
    static QVariant date(sqlite3_stmt* st, int i)
    {
        const char* s = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        // The byte count is taken after the text call, so it measures the text form. Null or any
        // length other than 19 falls back to column().
        if (!s || sqlite3_column_bytes(st, i) != 19) return column(st, i);
        auto n = [s](int at, int len) {
            int v = 0;
            for (int k = 0; k < len; ++k) v = v * 10 + (s[at + k] - '0');
            return v;
        };
        // Fixed offsets, digits unchecked: "2024-05-06 00:00:30" gives 2024, 5, 6, 0, 0, 30.
        return QVariant(QDateTime(QDate(n(0, 4), n(5, 2), n(8, 2)), QTime(n(11, 2), n(14, 2), n(17, 2))));
    }
    static QVariant column(sqlite3_stmt* st, int i)
    {
        // Maps the storage class: integer to qint64, real to double, null to an invalid QVariant,
        // anything else to a UTF-8 QString of the exact byte length.
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER: return QVariant::fromValue<qint64>(sqlite3_column_int64(st, i));
        case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
        case SQLITE_NULL: return {};
        default:
            return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                              sqlite3_column_bytes(st, i)));
        }
    }
    sqlite3* db = nullptr;
};

// Members are built in declaration order, so conn exists before q takes its address and q before
// dsp takes q's.
struct List {
    explicit List(const QString& path)
    {
        conn.params().set(QStringLiteral("Database"), path);
        conn.open();
        q.setSQL(QString::fromLatin1(kSelect));
        // Runs after every open of the query and passes ID to SetFlagKey.
        q.afterOpen = [](Query& d) { SetFlagKey(d, {QStringLiteral("ID")}); };
        dsp.setTableName(QStringLiteral("ANIMAL_BENCH"));
        cds.setProvider(&dsp);
    }
    Connection conn{sql::sqliteDriverFactory()};
    Query q{&conn, QStringLiteral("Q_Animal")};
    Provider dsp{&q, QStringLiteral("dsp_Animal")};
    ClientDataSet cds{QStringLiteral("cds_Animal")};
};

void BM_Open_RawSqlite(benchmark::State& state)
{
    Raw raw(database(kRows));
    for (auto _ : state) {
        sqlite3_stmt* st = raw.prepare(kSelect);
        std::vector<std::vector<QVariant>> rows;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<QVariant> row(6);
            // Column 4 (ABATE) is parsed to a date-time. The rest follow their storage class.
            for (int i = 0; i < 6; ++i) row[i] = i == 4 ? Raw::date(st, i) : Raw::column(st, i);
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_Open_RawSqlite)->Unit(benchmark::kMillisecond);

void BM_Open_DataSet(benchmark::State& state)
{
    List l(database(kRows));
    double perRow = 0;
    for (auto _ : state) {
        // glibc's uordblks counts bytes in allocated chunks. The difference across open, divided
        // by the row count, includes everything open still holds. The last iteration's figure is
        // reported.
        const size_t before = mallinfo2().uordblks;
        l.cds.open();
        perRow = double(mallinfo2().uordblks - before) / l.cds.recordCount();
        // Close is untimed, and each iteration starts from a closed list.
        state.PauseTiming();
        l.cds.close();
        state.ResumeTiming();
    }
    state.counters["heap_bytes_per_row"] = perRow;
}
BENCHMARK(BM_Open_DataSet)->Unit(benchmark::kMillisecond);

void BM_Locate_RawSqlite(benchmark::State& state)
{
    Raw raw(database(kRows));
    sqlite3_stmt* st = raw.prepare("SELECT ID, NOME, ID_LOTE, PESO, ABATE, SEXO FROM ANIMAL_BENCH WHERE ID = ?");
    for (auto _ : state) {
        for (int k = 0; k < kOps; ++k) {
            // Spreads look-ups over the table: k = 0, 1, 2 give keys 1, 7920, 5839.
            sqlite3_bind_int64(st, 1, 1 + (k * 7919) % kRows);
            if (sqlite3_step(st) == SQLITE_ROW) benchmark::DoNotOptimize(Raw::column(st, 1));
            sqlite3_reset(st);
        }
    }
    sqlite3_finalize(st);
}
BENCHMARK(BM_Locate_RawSqlite)->Unit(benchmark::kMicrosecond);

void BM_Locate_DataSet(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    List l(database(rows));
    l.cds.open();
    // The first locate builds the index outside the timed loop.
    l.cds.locate(QStringLiteral("ID"), 1);  // the index is built on first use
    for (auto _ : state) {
        for (int k = 0; k < kOps; ++k) {
            // With 1,000 rows, k = 1 gives key 920; every key falls inside 1..rows.
            if (!l.cds.locate(QStringLiteral("ID"), 1 + (k * 7919) % rows)) state.SkipWithError("not found");
            benchmark::DoNotOptimize(l.cds.fieldByName(QStringLiteral("NOME")).value());
        }
    }
}
BENCHMARK(BM_Locate_DataSet)->Arg(1000)->Arg(kRows)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_EditApply_RawSqlite(benchmark::State& state)
{
    Raw raw(database(kRows));
    sqlite3_stmt* st = raw.prepare("UPDATE ANIMAL_BENCH SET PESO = ? WHERE ID = ?");
    int n = 0;
    for (auto _ : state) {
        for (int k = 0; k < kOps; ++k, ++n) {
            sqlite3_bind_double(st, 1, 100.0 + n % 500);
            // Autocommit: each UPDATE is its own transaction, committed under synchronous FULL.
            sqlite3_bind_int64(st, 2, 1 + (k * 7919) % kRows);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
    }
    sqlite3_finalize(st);
}
// Fixed at three iterations because every cycle commits to disk.
BENCHMARK(BM_EditApply_RawSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EditApply_DataSet(benchmark::State& state)
{
    List l(database(kRows));
    l.cds.open();
    // Looked up once and read through for whichever row locate makes current.
    DataSetField& peso = l.cds.fieldByName(QStringLiteral("PESO"));
    int n = 0;
    for (auto _ : state) {
        // n keeps counting across iterations, so written values keep changing: n = 0 writes 100.5.
        for (int k = 0; k < kOps; ++k, ++n) {
            l.cds.locate(QStringLiteral("ID"), 1 + (k * 7919) % kRows);
            l.cds.edit();
            peso.setValue(100.0 + n % 500 + 0.5);
            l.cds.post();
            // Applied right after each post, so every edit becomes its own write, like one raw
            // UPDATE per cycle.
            l.cds.applyUpdates(-1);
        }
    }
}
BENCHMARK(BM_EditApply_DataSet)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
