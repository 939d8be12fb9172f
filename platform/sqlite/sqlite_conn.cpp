// One open SQLite connection: set-up (WAL, synchronous FULL, the catalog
// tables of sequences, schemas and global temporary tables, the registered
// SQL functions, the open hooks of the extensions), the session's statement
// cache, transactions, sequences and the statement clock of SYSDATE. Engine
// messages get Oracle's wording (ORA-00942, ORA-00001, ...).
#include "platform/sqlite/sqlite_conn.h"

#include "platform/data/connection_messages.h"
#include "platform/data/errors.h"
#include "platform/sql/statement_shape.h"
#include "platform/sql/tokenizer.h"
#include "platform/sqlite/ora_functions.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <thread>

namespace arven::sql {

namespace {

// Three catalog tables, each IF NOT EXISTS so every open can run the text again; sqlite3_exec runs
// them one after another. ORA$SEQUENCES holds each sequence's next value and step, ORA$SCHEMAS the
// schema names, and ORA$TEMP_TABLES the DDL that ensureTempTables replays on each connection.
const char* const kCatalogDdl =
    "CREATE TABLE IF NOT EXISTS \"ORA$SEQUENCES\" ("
    " NAME TEXT PRIMARY KEY, NEXT_VALUE INTEGER NOT NULL, INCREMENT_BY INTEGER NOT NULL DEFAULT 1);"
    "CREATE TABLE IF NOT EXISTS \"ORA$SCHEMAS\" (NAME TEXT PRIMARY KEY);"
    "CREATE TABLE IF NOT EXISTS \"ORA$TEMP_TABLES\" ("
    " NAME TEXT PRIMARY KEY, DDL TEXT NOT NULL, ON_COMMIT_DELETE INTEGER NOT NULL DEFAULT 0);";

// Null gives a null QString, as for a NULL column from sqlite3_column_text or a missing error
// text.
QString fromUtf8(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// Oracle-like wording for the engine's common messages.
QString oracleMessage(const QString& msg)
{
    // Drops the matched prefix, e.g. "no such table: T1" gives "T1".
    auto after = [&](const char* prefix) { return msg.mid(static_cast<int>(qstrlen(prefix))); };
    if (msg.startsWith(QLatin1String("no such table: ")))
        return QStringLiteral("ORA-00942: table or view does not exist (%1)").arg(after("no such table: "));
    if (msg.startsWith(QLatin1String("no such column: ")))
        return QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(after("no such column: "));
    if (msg.startsWith(QLatin1String("UNIQUE constraint failed: ")))
        return QStringLiteral("ORA-00001: unique constraint (%1) violated").arg(after("UNIQUE constraint failed: "));
    if (msg.startsWith(QLatin1String("NOT NULL constraint failed: ")))
        return QStringLiteral("ORA-01400: cannot insert NULL into (%1)").arg(after("NOT NULL constraint failed: "));
    if (msg.startsWith(QLatin1String("FOREIGN KEY constraint failed")))
        return QStringLiteral("ORA-02291: integrity constraint violated - parent key not found or child record found");
    if (msg.startsWith(QLatin1String("CHECK constraint failed: ")))
        return QStringLiteral("ORA-02290: check constraint (%1) violated").arg(after("CHECK constraint failed: "));
    // This case keeps the engine's whole message inside the parentheses, not just the name.
    if (msg.startsWith(QLatin1String("table ")) && msg.endsWith(QLatin1String(" already exists")))
        return QStringLiteral("ORA-00955: name is already used by an existing object (%1)").arg(msg);
    if (msg.startsWith(QLatin1String("ORA-")) || msg.startsWith(QLatin1String("PLS-"))) return msg;
    // Any other text keeps the engine's wording.
    return msg;
}

// A new database file is the operator's alone (0600, whatever the umask):
// it holds the logins' hashes and the plant's data. SQLite gives its -wal
// and -shm files the database file's mode.
void createPrivateFile(const QString& file)
{
    // In-memory and URI names are left to SQLite; no file is made for them.
    if (file.startsWith(QLatin1String(":memory:")) || file.startsWith(QLatin1String("file:"))) return;
    const QByteArray path = QFile::encodeName(file);
    // O_EXCL makes the call fail on an existing file instead of touching it; the umask may still
    // clear bits of the mode given here.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        if (errno == EEXIST) return;  // an existing file keeps the mode it has
        throw EDatabaseError(QStringLiteral("Cannot create database '%1': %2").arg(file, QString::fromLocal8Bit(std::strerror(errno))));
    }
    // fchmod sets exactly 0600, whatever the umask removed.
    const int rc = ::fchmod(fd, S_IRUSR | S_IWUSR);
    // errno is saved before close() can change it.
    const int err = errno;
    ::close(fd);
    if (rc != 0) throw EDatabaseError(QStringLiteral("Cannot create database '%1': %2").arg(file, QString::fromLocal8Bit(std::strerror(err))));
}

}  // namespace

// The init order follows the members' declaration order: options is filled first, so extensions
// can copy options.extensions after the move, and session gets this connection.
SqliteConn::SqliteConn(SqliteOptions opts) : options(std::move(opts)), extensions(options.extensions), session(*this) {}

SqliteConn::~SqliteConn() { close(); }

void SqliteConn::open(const data::ConnectionParams& params)
{
    QString file = params.value(QStringLiteral("Database"));
    if (file.isEmpty()) throw EDatabaseError(QStringLiteral("No database file given (connection parameter 'Database')"));
    // The file is made 0600 before SQLite opens it, so SQLite only ever opens an existing file.
    if (options.createMissing) createPrivateFile(file);
    sqlite3* handle = nullptr;
    // With NOMUTEX, SQLite takes no lock of its own for this connection, so it must not be used
    // from two threads at once.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (options.createMissing ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &handle, flags, nullptr);
    // sqlite3_open_v2 may return a handle even when it fails; it is closed here, and closing a
    // null handle does nothing.
    if (rc != SQLITE_OK) {
        const QString msg = handle ? fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("out of memory");
        sqlite3_close_v2(handle);
        // The low byte is the primary code within an extended code; a file that cannot be opened
        // and does not exist reports ORA-12154.
        if ((rc & 0xff) == SQLITE_CANTOPEN && !QFileInfo::exists(file))
            throw EDatabaseError(QStringLiteral("ORA-12154: database not found: %1").arg(file));
        throw EDatabaseError(QStringLiteral("Cannot open database '%1': %2").arg(file, msg));
    }
    db = handle;
    // Any failure of the set-up below closes the connection before rethrowing, so no
    // half-configured handle stays open.
    try {
        // With extended codes on, every check against a primary code masks with 0xff.
        sqlite3_extended_result_codes(db, 1);
        // A nonzero return tells SQLite to retry; zero makes the statement fail with SQLITE_BUSY.
        sqlite3_busy_handler(
            db, [](void* self, int attempt) { return static_cast<SqliteConn*>(self)->waitForLock(attempt) ? 1 : 0; }, this);
        // With double-quoted string literals off, "ORA$SEQUENCES" and every other double-quoted
        // token can only be an identifier; a wrong name fails instead of turning into a string.
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        execRaw("PRAGMA journal_mode=WAL");
        // A committed statement survives a power loss (FULL). The connection
        // parameter "Synchronous" may lower it (NORMAL, OFF) for measurements.
        const QString sync = params.value(QStringLiteral("Synchronous")).trimmed().toUpper();
        // An empty or unknown value falls through to FULL.
        if (sync == QLatin1String("NORMAL")) execRaw("PRAGMA synchronous=NORMAL");
        else if (sync == QLatin1String("OFF")) execRaw("PRAGMA synchronous=OFF");
        else if (sync == QLatin1String("EXTRA")) execRaw("PRAGMA synchronous=EXTRA");
        else execRaw("PRAGMA synchronous=FULL");
        execRaw("PRAGMA foreign_keys=ON");
        // Makes LIKE compare case as Oracle does.
        execRaw("PRAGMA case_sensitive_like=ON");
        // The catalog must exist before reloadCatalog reads it and before nextvalSql is prepared
        // against it.
        execRaw(kCatalogDdl);
        registerOraFunctions(db, this);
        registerExtensionFunctions(db, this);
        // One statement advances the counter and returns the value before the advance. E.g.
        // NEXT_VALUE 10, INCREMENT_BY 1: the row becomes 11 and the row returned is (10, 1).
        const char* nextvalSql =
            "UPDATE \"ORA$SEQUENCES\" SET NEXT_VALUE = NEXT_VALUE + INCREMENT_BY WHERE NAME = ?1 "
            "RETURNING NEXT_VALUE - INCREMENT_BY, INCREMENT_BY";
        if (sqlite3_prepare_v3(db, nextvalSql, -1, SQLITE_PREPARE_PERSISTENT, &nextvalStmt_, nullptr) != SQLITE_OK)
            raise(sqlite3_errcode(db));
        // temps_ has to be loaded first: ensureTempTables walks it.
        reloadCatalog();
        ensureTempTables();
        user = params.value(QStringLiteral("User_Name")).trimmed().toUpper();
        if (extensions) {
            {
                // The login's check reads the credentials: as a routine.
                RoutineScope routine(*this);
                // The hooks run before installAccessRules, so no authorizer limits them yet.
                for (const OpenHook& h : extensions->openHooks()) h(session, params);
            }
            installAccessRules(params);
        }
    } catch (...) {
        close();
        throw;
    }
}

void SqliteConn::close()
{
    // The caches and the connection's own statements go before sqlite3_close_v2, and an open
    // transaction is rolled back first.
    statements_.clear();
    routineStatements_.clear();
    if (nextvalStmt_) {
        sqlite3_finalize(nextvalStmt_);
        nextvalStmt_ = nullptr;
    }
    if (skipStmt_) {
        sqlite3_finalize(skipStmt_);
        skipStmt_ = nullptr;
    }
    if (db) {
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);  // statements still alive keep it as a zombie until finalized
        db = nullptr;
    }
    userTransaction = false;
    createdTemps_.clear();
    rules.reset();
}

bool SqliteConn::isSchema(const QString& upperName) const
{
    return isKnownSchema(upperName) || schemas_.contains(upperName);
}

const FunctionDef* SqliteConn::function(const QString& upperName) const
{
    return extensions ? extensions->function(upperName) : nullptr;
}

// A failed prepare leaves st null, and finalizing null does nothing, so a missing table just
// leaves its set empty.
void SqliteConn::reloadCatalog()
{
    schemas_.clear();
    temps_.clear();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT NAME FROM \"ORA$SCHEMAS\"", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW)
            schemas_.insert(fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
    }
    sqlite3_finalize(st);
    st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT NAME, DDL, ON_COMMIT_DELETE FROM \"ORA$TEMP_TABLES\"", -1, &st, nullptr)
        == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            TempTableDef d;
            d.name = fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            d.ddl = fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            d.deleteOnCommit = sqlite3_column_int(st, 2) != 0;
            temps_.push_back(std::move(d));
        }
    }
    sqlite3_finalize(st);
    st = nullptr;
    createdTemps_.clear();
    // Tables already in this connection's temp schema count as created, so ensureTempTables does
    // not make them again.
    if (sqlite3_prepare_v2(db, "SELECT name FROM temp.sqlite_master WHERE type = 'table'", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW)
            createdTemps_.insert(fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
    }
    sqlite3_finalize(st);
}

bool SqliteConn::ensureTempTables()
{
    // InternalScope lets these statements past the authorizer.
    InternalScope internal(*this);
    bool created = false;
    for (const TempTableDef& d : temps_) {
        if (createdTemps_.contains(d.name)) continue;
        // The stored text runs on every connection: only as what it claims to be.
        if (!sql::isTemporaryTableDdl(d.ddl, d.name)) throw EDatabaseError(refusedTemporaryTable(d.name));
        char* err = nullptr;
        const QByteArray ddl = d.ddl.toUtf8();
        const int rc = sqlite3_exec(db, ddl.constData(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            const QString msg = fromUtf8(err);
            sqlite3_free(err);
            // A table that already exists is counted as created rather than failing the open.
            if (!msg.contains(QLatin1String("already exists")))
                throw EDatabaseError(QStringLiteral("Cannot create temporary table %1: %2").arg(d.name, msg));
        }
        createdTemps_.insert(d.name);
        created = true;
    }
    return created;
}

// Runs text that may hold several statements. A busy failure goes through errorMessage, so a wait
// that ran out names its limit; anything else gets Oracle's wording.
void SqliteConn::execRaw(const char* sql)
{
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = fromUtf8(err);
        sqlite3_free(err);
        if ((rc & 0xff) == SQLITE_BUSY) throw EDatabaseError(errorMessage(rc));
        throw EDatabaseError(oracleMessage(msg));
    }
}

bool SqliteConn::waitForLock(int attempt)
{
    using namespace std::chrono;
    const steady_clock::time_point now = steady_clock::now();
    // Attempt 0 is the first call of a new wait, so the start time and both flags are reset.
    if (attempt == 0) {
        lockWaitStart_ = now;
        lockNoticed_ = false;
        lockGaveUp_ = false;
    }
    const auto waited = now - lockWaitStart_;
    // Returning false makes SQLite fail the statement with SQLITE_BUSY; lockGaveUp_ lets
    // errorMessage report the limit.
    if (waited >= options.lockWaitLimit) {
        lockGaveUp_ = true;
        return false;
    }
    if (!lockNoticed_ && waited >= options.lockNoticeAfter) {
        lockNoticed_ = true;
        // An exception from the hook is swallowed so that none leaves this busy callback and
        // passes into SQLite's C code.
        if (notice) try {
                notice(data::DriverNotice::WaitingForLock);
            } catch (...) {
            }
    }
    // 1, 2, 4 ... 32 ms, with a little jitter so that two waiting stations
    // do not keep trying in step; kept short so that a waiting station is
    // not outrun by one that releases and takes the lock again.
    const int cap = 1 << std::min(attempt, 5);
    // Worked ranges: attempt 0 gives cap 1, so 0 + bounded(1) is 0 ms; attempt 3 gives cap 8, so 4
    // to 8 ms; from attempt 5 on, cap 32 gives 16 to 32 ms.
    std::this_thread::sleep_for(milliseconds(cap / 2 + QRandomGenerator::global()->bounded(cap / 2 + 1)));
    return true;
}

QString SqliteConn::errorMessage(int rc) const
{
    QString msg = db ? fromUtf8(sqlite3_errmsg(db)) : fromUtf8(sqlite3_errstr(rc));
    // Every call consumes the stored refusal, even when rc is not SQLITE_AUTH, so an old refusal
    // never names a later error; refusal is mutable for this const method.
    const QString refused = std::exchange(refusal, QString());
    if ((rc & 0xff) == SQLITE_AUTH && !refused.isEmpty()) return refused;
    if ((rc & 0xff) == SQLITE_BUSY && lockGaveUp_) {
        // Rounds up to whole seconds, with a floor of 1: a limit of 2500 ms plus 999 ms is 3499
        // ms, which gives 3 seconds.
        const auto limit = std::chrono::duration_cast<std::chrono::seconds>(options.lockWaitLimit + std::chrono::milliseconds(999));
        return data::lockWaitGivenUpError(static_cast<int>(std::max<qint64>(1, limit.count())));
    }
    // Busy without a finished wait, or a table locked within this connection, reports ORA-00054.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        return QStringLiteral("ORA-00054: resource busy (database is locked: %1)").arg(msg);
    return oracleMessage(msg);
}

void SqliteConn::raise(int rc, const QString& context) const
{
    QString msg = errorMessage(rc);
    // The context goes on its own line after the message.
    if (!context.isEmpty()) msg += QStringLiteral("\n") + context;
    throw EDatabaseError(msg);
}

std::unique_ptr<data::DriverStatement> SqliteConn::acquire(const QString& oracleText)
{
    // Statements prepared inside a routine stay in the routine cache, so a plain session statement
    // never borrows one of them.
    data::StatementCache& cache = routineDepth > 0 ? routineStatements_ : statements_;
    // take() removes the statement from the cache, so whoever borrows it has it alone until
    // giveBack; a miss prepares a new one. shared_from_this() needs the connection to be owned by
    // a shared_ptr.
    if (auto st = cache.take(oracleText)) return st;
    return makeStatement(shared_from_this(), oracleText);
}

void SqliteConn::giveBack(const QString& oracleText, std::unique_ptr<data::DriverStatement> st)
{
    // After close(), a returned statement is not cached; the unique_ptr destroys it here.
    if (!db) return;
    (routineDepth > 0 ? routineStatements_ : statements_).put(oracleText, std::move(st));
}

void SqliteConn::startTransaction()
{
    if (!db) throw EDatabaseError(QStringLiteral("Connection is not open"));
    if (!sqlite3_get_autocommit(db)) throw EDatabaseError(QStringLiteral("A transaction is already active"));
    // IMMEDIATE takes the write lock at BEGIN, so any wait for another station happens here rather
    // than at the first write.
    execRaw("BEGIN IMMEDIATE");
    userTransaction = true;
}

void SqliteConn::commit()
{
    // The flag is cleared before COMMIT runs, so if COMMIT throws, inTransaction() already reads
    // false.
    userTransaction = false;
    if (db && !sqlite3_get_autocommit(db)) execRaw("COMMIT");
    afterAutocommit();
}

void SqliteConn::rollback()
{
    userTransaction = false;
    if (db && !sqlite3_get_autocommit(db)) execRaw("ROLLBACK");
    afterAutocommit();
}

// The flag alone is not enough: if SQLite has ended the transaction on its own, this reads false.
bool SqliteConn::inTransaction() const { return db && userTransaction && !sqlite3_get_autocommit(db); }

void SqliteConn::afterAutocommit()
{
    // Does nothing while a transaction is still open; it clears only tables this connection
    // created, and a failed DELETE is ignored.
    if (!db || !sqlite3_get_autocommit(db)) return;
    InternalScope internal(*this);
    for (const TempTableDef& d : temps_) {
        if (!d.deleteOnCommit || !createdTemps_.contains(d.name)) continue;
        const QByteArray sql = "DELETE FROM temp." + quoteIdent(d.name).toUtf8();
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    }
}

qint64 SqliteConn::nextval(const QString& name)
{
    InternalScope internal(*this);  // the catalog's counter, not the login's write
    const QByteArray n = name.toUtf8();
    // SQLITE_STATIC holds because n outlives the step, and the bindings are cleared before it goes
    // out of scope.
    sqlite3_bind_text(nextvalStmt_, 1, n.constData(), n.size(), SQLITE_STATIC);
    int rc = sqlite3_step(nextvalStmt_);
    if (rc != SQLITE_ROW) {
        sqlite3_reset(nextvalStmt_);
        sqlite3_clear_bindings(nextvalStmt_);
        // Done with no row returned means no row has that name.
        if (rc == SQLITE_DONE) throw EDatabaseError(QStringLiteral("ORA-02289: sequence does not exist (%1)").arg(name));
        raise(rc);
    }
    qint64 v = sqlite3_column_int64(nextvalStmt_, 0);
    const qint64 inc = sqlite3_column_int64(nextvalStmt_, 1);
    while (rc == SQLITE_ROW) rc = sqlite3_step(nextvalStmt_);
    sqlite3_reset(nextvalStmt_);
    sqlite3_clear_bindings(nextvalStmt_);
    if (rc != SQLITE_DONE) raise(rc);
    // A rolled-back transaction takes the sequence's advance back with it;
    // Oracle never hands a value out twice, so skip past what this session had.
    auto last = currvals_.constFind(name);
    if (last != currvals_.cend()) {
        const qint64 h = last.value();
        // E.g. with inc 1, this session last drew 15 and a rollback put NEXT_VALUE back to 11, so
        // v is 11, which is at or below 15: v becomes 16 and the stored next value becomes 17.
        if ((inc > 0 && v <= h) || (inc < 0 && v >= h)) {
            v = h + inc;
            if (!skipStmt_) {
                const char* sql = "UPDATE \"ORA$SEQUENCES\" SET NEXT_VALUE = ?2 WHERE NAME = ?1";
                if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &skipStmt_, nullptr) != SQLITE_OK)
                    raise(sqlite3_errcode(db));
            }
            sqlite3_bind_text(skipStmt_, 1, n.constData(), n.size(), SQLITE_STATIC);
            sqlite3_bind_int64(skipStmt_, 2, v + inc);
            const int rc2 = sqlite3_step(skipStmt_);
            sqlite3_reset(skipStmt_);
            sqlite3_clear_bindings(skipStmt_);
            if (rc2 != SQLITE_DONE) raise(rc2);
        }
    }
    // currval returns only values this session has drawn.
    currvals_.insert(name, v);
    return v;
}

qint64 SqliteConn::currval(const QString& name) const
{
    auto it = currvals_.constFind(name);
    if (it == currvals_.cend())
        throw EDatabaseError(QStringLiteral("ORA-08002: sequence %1.CURRVAL is not yet defined in this session").arg(name));
    return it.value();
}

QDateTime SqliteConn::readClock() const
{
    // options.clock, when set, replaces the system clock.
    QDateTime now = options.clock ? options.clock() : QDateTime::currentDateTime();
    const QTime t = now.time();
    // Drops milliseconds so the value matches the stored text "YYYY-MM-DD HH:MM:SS".
    return QDateTime(now.date(), QTime(t.hour(), t.minute(), t.second()));
}

const StatementClock& SqliteConn::sysdate()
{
    // The outermost statement being stepped owns the reading; outside any statement the idle clock
    // is used. Once read, a clock keeps its value until something clears valid.
    StatementClock* c = activeClock ? activeClock : &idleClock;
    if (!c->valid) {
        c->dateTime = readClock();
        c->text = dateToText(c->dateTime);
        c->valid = true;
    }
    return *c;
}

}  // namespace arven::sql
