// The same trace of 10,000 typical statements (60% point selects by key,
// 25% single-row updates, 15% inserts with NEXTVAL) through our Connection
// and Query (translation, statement cache, binding by name, typed QVariant
// fields) and through raw sqlite3_prepare_v2 / step with prepared statements
// doing the same work (the sequence advanced by an UPDATE ... RETURNING in
// the same transaction as the insert). Both run on one WAL file with the
// same synchronous setting: FULL (the product's setting: every commit is
// flushed) and NORMAL (to see the layer's own cost without the flush).
//
//   bench_connection --benchmark_counter_tabular=true
//
// per_stmt is the cost of one statement; the old system paid a network
// round trip of about 0.3 ms (300 us) per statement to its server.
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/sqlite/sqlite_driver.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

using namespace arven;

namespace {

// Seeded row count and the key range of the trace. Keys run 1..kRows, so every select and update
// finds a row, and the sequence starts at kRows + 1, so inserted ids never meet seeded ones.
constexpr int kRows = 10000;
// Statements replayed per benchmark iteration; perStatementCounter multiplies the iteration count
// by it.
constexpr int kTrace = 10000;

enum class Op { Select, Update, Insert };
// One statement of the trace. For inserts the key is only used as the PESO value, since the id
// comes from the sequence.
struct Step {
    Op op;
    int key;
};

// Built once, on the first call, in a function-local static. Every benchmark and every iteration
// then replays the identical sequence.
const std::vector<Step>& trace()
{
    static const std::vector<Step> t = [] {
        std::vector<Step> v;
        v.reserve(kTrace);
        uint32_t x = 12345;
        for (int i = 0; i < kTrace; ++i) {
            // Linear congruential step with a fixed seed, wrapping modulo 2^32 through unsigned
            // overflow, so the trace is the same on every run.
            x = x * 1103515245u + 12345u;
            // Drops the low bits, which repeat with short periods in a power-of-two-modulus
            // generator. r is 0..99: 0..59 selects (60%), 60..84 updates (25%), 85..99 inserts
            // (15%).
            const uint32_t r = (x >> 8) % 100;
            // Maps to 1..kRows. For example, (x >> 4) % 10000 == 0 gives key 1 and 9999 gives key
            // 10000.
            const int key = static_cast<int>((x >> 4) % kRows) + 1;
            v.push_back({r < 60 ? Op::Select : (r < 85 ? Op::Update : Op::Insert), key});
        }
        return v;
    }();
    return t;
}

// Statement texts in the product's dialect, with schema-qualified names and named parameters. The
// raw path addresses the same table as one quoted identifier containing the dot.
const char* const kSelect =
    "SELECT ID_REGISTRO_ABATE, CRACHA, PESO, DATA_ABATE, IMPRIMIU FROM ARVEN_PEC.REGISTRO_ABATE "
    "WHERE ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE";
const char* const kUpdate =
    "UPDATE ARVEN_PEC.REGISTRO_ABATE SET IMPRIMIU = :IMPRIMIU, PESO = :PESO WHERE ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE";
// The id comes from NEXTVAL inside the statement, so this side's cost includes how the layer
// resolves the sequence.
const char* const kInsert =
    "INSERT INTO ARVEN_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, CRACHA, PESO, DATA_ABATE, IMPRIMIU) "
    "VALUES (ARVEN_PEC.SQ_REGISTRO_ABATE.NEXTVAL, :CRACHA, :PESO, :DATA_ABATE, 0)";

// A fresh database file with the table, its rows and the sequence.
QString makeDatabase(QTemporaryDir& dir)
{
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    // createMissing lets the connection create the file. The benchmark connections reopen it with
    // default options.
    sql::SqliteOptions creating;
    creating.createMissing = true;
    data::Connection c(sql::sqliteDriverFactory(creating));
    c.params().set(QStringLiteral("Database"), file);
    // OFF only while seeding, so the 10,000 inserts are not flushed. Each benchmark connection
    // sets its own mode afterwards.
    c.params().set(QStringLiteral("Synchronous"), QStringLiteral("OFF"));
    c.open();
    c.execSQL(QStringLiteral("CREATE TABLE ARVEN_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE NUMBER(10) NOT NULL,"
                             " CRACHA VARCHAR2(20), PESO NUMBER(10,2), DATA_ABATE DATE, IMPRIMIU NUMBER(1),"
                             " CONSTRAINT PK_REGISTRO_ABATE PRIMARY KEY (ID_REGISTRO_ABATE))"));
    // With kRows = 10000 the first generated id is 10001, just past the seeded keys.
    c.execSQL(QStringLiteral("CREATE SEQUENCE ARVEN_PEC.SQ_REGISTRO_ABATE START WITH %1").arg(kRows + 1));
    // One transaction, so all seeded rows are committed by a single commit.
    c.startTransaction();
    data::Query ins(&c);
    ins.setSQL(QStringLiteral("INSERT INTO ARVEN_PEC.REGISTRO_ABATE VALUES (:ID, :CRACHA, :PESO, :DATA, 0)"));
    for (int i = 1; i <= kRows; ++i) {
        ins.paramByName(QStringLiteral("ID")).setAsInteger(i);
        // Zero-padded to six digits: i = 7 gives "C000007".
        ins.paramByName(QStringLiteral("CRACHA")).setAsString(QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')));
        // PESO cycles over 200.25..299.25: i = 7 gives 207.25.
        ins.paramByName(QStringLiteral("PESO")).setAsFloat(200 + i % 100 + 0.25);
        // Each row is one second later than the previous one, counting from 06:00.
        ins.paramByName(QStringLiteral("DATA")).setAsDateTime(QDateTime(QDate(2024, 12, 13), QTime(6, 0)).addSecs(i));
        ins.execSQL();
    }
    c.commit();
    return file;
}

// range(0): 0 = synchronous FULL on disk (the product's setting), 1 = NORMAL
// on disk, 2 = NORMAL on a memory file system (/dev/shm), where no disk
// wait blurs the layer's own cost.
const char* syncName(int64_t mode) { return mode == 0 ? "FULL" : "NORMAL"; }
// Label only. syncName maps mode 2 to NORMAL, so the tmpfs case still opens with synchronous
// NORMAL.
const char* placeName(int64_t mode) { return mode == 2 ? "NORMAL, tmpfs" : syncName(mode); }

QString benchDir(int64_t mode)
{
    // The XXXXXX tail is replaced by QTemporaryDir with a unique name. When /dev/shm is not
    // writable, mode 2 uses the ordinary temp path.
    if (mode == 2 && QFileInfo(QStringLiteral("/dev/shm")).isWritable()) return QStringLiteral("/dev/shm/arven_bench_XXXXXX");
    return QDir::tempPath() + QStringLiteral("/arven_bench_XXXXXX");
}

// "per_stmt": the wall time of one statement (the Time column is per 10,000).
void perStatementCounter(benchmark::State& state)
{
    // kIsRate divides by elapsed real time and kInvert turns the rate into seconds per statement.
    // Example: 5 iterations × 10,000 statements in 2.5 s gives 20,000/s, shown as 50 µs.
    state.counters["per_stmt"] = benchmark::Counter(static_cast<double>(kTrace) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(placeName(state.range(0)));
}

// ---------------------------------------------------------------------------
// Our layer: query components kept per statement kind, as windows keep theirs.

void BM_Trace_Connection(benchmark::State& state)
{
    // A fresh database per benchmark run, built before the timed loop. Rows inserted by an earlier
    // case therefore never enlarge a later case's table.
    QTemporaryDir dir(benchDir(state.range(0)));
    const QString file = makeDatabase(dir);
    data::Connection c(sql::sqliteDriverFactory());
    c.params().set(QStringLiteral("Database"), file);
    c.params().set(QStringLiteral("Synchronous"), QString::fromLatin1(syncName(state.range(0))));
    c.open();
    // Three queries live for the whole run. setSQL happens once per kind, and the loop only
    // rebinds parameters.
    data::Query sel(&c), upd(&c), ins(&c);
    sel.setSQL(QString::fromLatin1(kSelect));
    upd.setSQL(QString::fromLatin1(kUpdate));
    ins.setSQL(QString::fromLatin1(kInsert));
    const QDateTime when(QDate(2024, 12, 13), QTime(10, 0));
    double checksum = 0;
    for (auto _ : state) {
        for (const Step& s : trace()) {
            switch (s.op) {
            case Op::Select:
                // The key is bound as a float, as the raw path binds it with sqlite3_bind_double,
                // so both sides compare the same kind of value.
                sel.paramByName(QStringLiteral("ID_REGISTRO_ABATE")).setAsFloat(s.key);
                sel.open();
                // Indices follow the select list (0 ID, 1 CRACHA, 2 PESO, 3 DATA_ABATE). Summing
                // into checksum and DoNotOptimize keep every read, including the string and date
                // conversions.
                checksum += sel.field(2).asFloat() + sel.field(0).asInteger();
                benchmark::DoNotOptimize(sel.field(1).value());
                benchmark::DoNotOptimize(sel.field(3).value());
                // Closed before the next bind and open of the same query.
                sel.close();
                break;
            case Op::Update:
                // The same key always writes the same IMPRIMIU parity and PESO, so repeated
                // iterations rewrite identical values.
                upd.paramByName(QStringLiteral("IMPRIMIU")).setAsInteger(s.key % 2);
                upd.paramByName(QStringLiteral("PESO")).setAsFloat(s.key + 0.5);
                upd.paramByName(QStringLiteral("ID_REGISTRO_ABATE")).setAsFloat(s.key);
                upd.execSQL();
                break;
            case Op::Insert:
                // Each insert adds a row. The table grows by the trace's insert count, about 15%
                // of 10,000, on every iteration.
                ins.paramByName(QStringLiteral("CRACHA")).setAsString(QStringLiteral("N"));
                ins.paramByName(QStringLiteral("PESO")).setAsFloat(s.key);
                ins.paramByName(QStringLiteral("DATA_ABATE")).setAsDateTime(when);
                ins.execSQL();
                break;
            }
        }
    }
    // Makes the accumulated checksum observable after the loop, so the reads that feed it stay in
    // place.
    benchmark::DoNotOptimize(checksum);
    perStatementCounter(state);
}

// The same through one-shot query objects (a new Query and setSQL for every
// statement, as the database utility routines do): the statement cache still
// translates and prepares each text once.
void BM_Trace_ConnectionOneShot(benchmark::State& state)
{
    QTemporaryDir dir(benchDir(state.range(0)));
    const QString file = makeDatabase(dir);
    data::Connection c(sql::sqliteDriverFactory());
    c.params().set(QStringLiteral("Database"), file);
    c.params().set(QStringLiteral("Synchronous"), QString::fromLatin1(syncName(state.range(0))));
    c.open();
    // Converted once outside the loop. Per-statement cost then covers Query construction, setSQL
    // and the statement-cache lookup, not the Latin-1 conversion.
    const QString selText = QString::fromLatin1(kSelect), updText = QString::fromLatin1(kUpdate),
                  insText = QString::fromLatin1(kInsert);
    const QDateTime when(QDate(2024, 12, 13), QTime(10, 0));
    double checksum = 0;
    for (auto _ : state) {
        for (const Step& s : trace()) {
            // A new Query for every statement. It is destroyed at the end of each loop pass.
            data::Query q(&c);
            switch (s.op) {
            case Op::Select:
                q.setSQL(selText);
                q.paramByName(QStringLiteral("ID_REGISTRO_ABATE")).setAsFloat(s.key);
                q.open();
                // Only PESO is read here, so this select does less field work than the one in
                // BM_Trace_Connection.
                checksum += q.field(2).asFloat();
                break;
            case Op::Update:
                q.setSQL(updText);
                q.paramByName(QStringLiteral("IMPRIMIU")).setAsInteger(s.key % 2);
                q.paramByName(QStringLiteral("PESO")).setAsFloat(s.key + 0.5);
                q.paramByName(QStringLiteral("ID_REGISTRO_ABATE")).setAsFloat(s.key);
                q.execSQL();
                break;
            case Op::Insert:
                q.setSQL(insText);
                q.paramByName(QStringLiteral("CRACHA")).setAsString(QStringLiteral("N"));
                q.paramByName(QStringLiteral("PESO")).setAsFloat(s.key);
                q.paramByName(QStringLiteral("DATA_ABATE")).setAsDateTime(when);
                q.execSQL();
                break;
            }
        }
    }
    benchmark::DoNotOptimize(checksum);
    perStatementCounter(state);
}

// ---------------------------------------------------------------------------
// Raw SQLite: statements prepared once, C types out.

struct Raw {
    // Owns the database handle and six statements prepared once per run.
    sqlite3* db = nullptr;
    sqlite3_stmt* sel = nullptr;
    sqlite3_stmt* upd = nullptr;
    sqlite3_stmt* seq = nullptr;
    sqlite3_stmt* ins = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    ~Raw()
    {
        // Statements are finalized before sqlite3_close, because a handle with unfinalized
        // statements cannot close.
        for (sqlite3_stmt* s : {sel, upd, seq, ins, begin, commit}) sqlite3_finalize(s);
        sqlite3_close(db);
    }
    void prepare(const char* sql, sqlite3_stmt** st)
    {
        // A failed prepare throws with SQLite's message. No statement is left half-set.
        if (sqlite3_prepare_v2(db, sql, -1, st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    }
    static void run(sqlite3_stmt* st)
    {
        // Steps until any result other than a row, discarding rows, then resets so the statement
        // can run again.
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
        sqlite3_reset(st);
    }
};

void BM_Trace_RawSqlite(benchmark::State& state)
{
    QTemporaryDir dir(benchDir(state.range(0)));
    const QString file = makeDatabase(dir);
    Raw r;
    // NOMUTEX skips SQLite's per-connection mutex; only this thread uses the handle.
    sqlite3_open_v2(file.toUtf8().constData(), &r.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Mode 0 gives FULL, and modes 1 and 2 give NORMAL, matching syncName on the Connection side.
    sqlite3_exec(r.db, state.range(0) == 0 ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", nullptr, nullptr,
                 nullptr);
    // Waits up to 10 s for a lock instead of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(r.db, 10000);
    r.prepare("SELECT ID_REGISTRO_ABATE, CRACHA, PESO, DATA_ABATE, IMPRIMIU FROM \"ARVEN_PEC.REGISTRO_ABATE\" "
              "WHERE ID_REGISTRO_ABATE = ?1",
              &r.sel);
    r.prepare("UPDATE \"ARVEN_PEC.REGISTRO_ABATE\" SET IMPRIMIU = ?1, PESO = ?2 WHERE ID_REGISTRO_ABATE = ?3", &r.upd);
    // RETURNING yields post-update values, so subtracting INCREMENT_BY gives the value NEXT_VALUE
    // held before this step, the one handed out as the id.
    r.prepare("UPDATE \"ORA$SEQUENCES\" SET NEXT_VALUE = NEXT_VALUE + INCREMENT_BY WHERE NAME = 'ARVEN_PEC.SQ_REGISTRO_ABATE' "
              "RETURNING NEXT_VALUE - INCREMENT_BY",
              &r.seq);
    r.prepare("INSERT INTO \"ARVEN_PEC.REGISTRO_ABATE\" (ID_REGISTRO_ABATE, CRACHA, PESO, DATA_ABATE, IMPRIMIU) "
              "VALUES (?1, ?2, ?3, ?4, 0)",
              &r.ins);
    // BEGIN IMMEDIATE takes the write lock at once, so the sequence advance and the insert commit
    // together. Selects and updates run in autocommit, one transaction each.
    r.prepare("BEGIN IMMEDIATE", &r.begin);
    r.prepare("COMMIT", &r.commit);
    double checksum = 0;
    for (auto _ : state) {
        for (const Step& s : trace()) {
            switch (s.op) {
            case Op::Select:
                // The key is unique, so a single step reads the row. Reset runs even when no row
                // came back.
                sqlite3_bind_double(r.sel, 1, s.key);
                if (sqlite3_step(r.sel) == SQLITE_ROW) {
                    checksum += sqlite3_column_double(r.sel, 2) + sqlite3_column_int64(r.sel, 0);
                    benchmark::DoNotOptimize(sqlite3_column_text(r.sel, 1));
                    benchmark::DoNotOptimize(sqlite3_column_text(r.sel, 3));
                    benchmark::DoNotOptimize(sqlite3_column_int64(r.sel, 4));
                }
                sqlite3_reset(r.sel);
                break;
            case Op::Update:
                sqlite3_bind_int64(r.upd, 1, s.key % 2);
                sqlite3_bind_double(r.upd, 2, s.key + 0.5);
                sqlite3_bind_double(r.upd, 3, s.key);
                Raw::run(r.upd);
                break;
            case Op::Insert: {
                Raw::run(r.begin);
                // The id must be read before the reset, because reset discards the current row.
                sqlite3_step(r.seq);
                const sqlite3_int64 id = sqlite3_column_int64(r.seq, 0);
                sqlite3_reset(r.seq);
                sqlite3_bind_int64(r.ins, 1, id);
                // SQLITE_STATIC: string literals outlive the statement, so SQLite does not copy
                // them.
                sqlite3_bind_text(r.ins, 2, "N", 1, SQLITE_STATIC);
                sqlite3_bind_double(r.ins, 3, s.key);
                // The same instant as `when` on the Connection side, in the 19-character stored
                // date form.
                sqlite3_bind_text(r.ins, 4, "2024-12-13 10:00:00", 19, SQLITE_STATIC);
                Raw::run(r.ins);
                // One commit per insert, so under FULL every insert pays its own flush.
                Raw::run(r.commit);
                break;
            }
            }
        }
    }
    benchmark::DoNotOptimize(checksum);
    perStatementCounter(state);
}

void perStatement(benchmark::internal::Benchmark* b)
{
    // Real time, so disk flush waits count. The per_stmt rate is taken over the same wall time.
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

// The tmpfs cases run first and are the only ones with the one-shot variant. The FULL cases run
// one iteration, since every commit waits for the disk.
BENCHMARK(BM_Trace_RawSqlite)->Arg(2)->Iterations(5)->Apply(perStatement);
BENCHMARK(BM_Trace_Connection)->Arg(2)->Iterations(5)->Apply(perStatement);
BENCHMARK(BM_Trace_ConnectionOneShot)->Arg(2)->Iterations(5)->Apply(perStatement);
BENCHMARK(BM_Trace_RawSqlite)->Arg(1)->Iterations(5)->Apply(perStatement);
BENCHMARK(BM_Trace_Connection)->Arg(1)->Iterations(5)->Apply(perStatement);
BENCHMARK(BM_Trace_RawSqlite)->Arg(0)->Iterations(1)->Apply(perStatement);
BENCHMARK(BM_Trace_Connection)->Arg(0)->Iterations(1)->Apply(perStatement);

BENCHMARK_MAIN();
