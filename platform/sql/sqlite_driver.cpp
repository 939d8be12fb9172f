// The embedded SQLite driver: connection set-up (WAL, synchronous FULL,
// catalog tables, global temporary tables, registered functions, open
// hooks), statements (translate once, bind by name, typed columns),
// commands, PL/SQL blocks and transactions.
#include "platform/sql/sqlite_driver.h"

#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "platform/sql/ora_functions.h"
#include "platform/sql/plsql_block.h"
#include "platform/sql/sqlite_conn.h"
#include "platform/sql/tokenizer.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace arven::sql {

namespace {

constexpr size_t kMaxSessionStatements = 256;

const char* const kCatalogDdl =
    "CREATE TABLE IF NOT EXISTS \"ORA$SEQUENCES\" ("
    " NAME TEXT PRIMARY KEY, NEXT_VALUE INTEGER NOT NULL, INCREMENT_BY INTEGER NOT NULL DEFAULT 1);"
    "CREATE TABLE IF NOT EXISTS \"ORA$SCHEMAS\" (NAME TEXT PRIMARY KEY);"
    "CREATE TABLE IF NOT EXISTS \"ORA$TEMP_TABLES\" ("
    " NAME TEXT PRIMARY KEY, DDL TEXT NOT NULL, ON_COMMIT_DELETE INTEGER NOT NULL DEFAULT 0);";

QString fromUtf8(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// Oracle-like wording for the engine's common messages.
QString oracleMessage(const QString& msg)
{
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
    if (msg.startsWith(QLatin1String("table ")) && msg.endsWith(QLatin1String(" already exists")))
        return QStringLiteral("ORA-00955: name is already used by an existing object (%1)").arg(msg);
    if (msg.startsWith(QLatin1String("ORA-")) || msg.startsWith(QLatin1String("PLS-"))) return msg;
    return msg;
}

}  // namespace

// ---------------------------------------------------------------------------
// Dates as text

QByteArray dateToText(const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(),
                  t.minute(), t.second());
    return QByteArray(buf, 19);
}

namespace {
inline int dig(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }
bool num(const char* s, int n, int& out)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const int d = dig(s[i]);
        if (d < 0) return false;
        v = v * 10 + d;
    }
    out = v;
    return true;
}
}  // namespace

bool looksLikeDate(const char* s, int len)
{
    if (len != 19 && len != 10) return false;
    if (s[4] != '-' || s[7] != '-') return false;
    if (len == 19 && (s[10] != ' ' || s[13] != ':' || s[16] != ':')) return false;
    int x;
    return num(s, 4, x) && num(s + 5, 2, x) && num(s + 8, 2, x)
        && (len == 10 || (num(s + 11, 2, x) && num(s + 14, 2, x) && num(s + 17, 2, x)));
}

QDateTime textToDate(const char* s, int len)
{
    if (!looksLikeDate(s, len)) return {};
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    num(s, 4, y);
    num(s + 5, 2, mo);
    num(s + 8, 2, d);
    if (len == 19) {
        num(s + 11, 2, h);
        num(s + 14, 2, mi);
        num(s + 17, 2, se);
    }
    const QDate date(y, mo, d);
    const QTime time(h, mi, se);
    if (!date.isValid() || !time.isValid()) return {};
    return QDateTime(date, time);
}

// ---------------------------------------------------------------------------
// SqliteConn

SqliteConn::SqliteConn(SqliteOptions opts) : options(std::move(opts)), extensions(options.extensions), session(*this) {}

SqliteConn::~SqliteConn() { close(); }

void SqliteConn::open(const data::ConnectionParams& params)
{
    QString file = params.value(QStringLiteral("Database"));
    if (file.isEmpty()) throw EDatabaseError(QStringLiteral("No database file given (connection parameter 'Database')"));
    sqlite3* handle = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (options.createMissing ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = handle ? fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("out of memory");
        sqlite3_close_v2(handle);
        if ((rc & 0xff) == SQLITE_CANTOPEN && !QFileInfo::exists(file))
            throw EDatabaseError(QStringLiteral("ORA-12154: database not found: %1").arg(file));
        throw EDatabaseError(QStringLiteral("Cannot open database '%1': %2").arg(file, msg));
    }
    db = handle;
    try {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 10000);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        execRaw("PRAGMA journal_mode=WAL");
        // A committed statement survives a power loss (FULL). The connection
        // parameter "Synchronous" may lower it (NORMAL, OFF) for measurements.
        const QString sync = params.value(QStringLiteral("Synchronous")).trimmed().toUpper();
        if (sync == QLatin1String("NORMAL")) execRaw("PRAGMA synchronous=NORMAL");
        else if (sync == QLatin1String("OFF")) execRaw("PRAGMA synchronous=OFF");
        else if (sync == QLatin1String("EXTRA")) execRaw("PRAGMA synchronous=EXTRA");
        else execRaw("PRAGMA synchronous=FULL");
        execRaw("PRAGMA foreign_keys=ON");
        execRaw("PRAGMA case_sensitive_like=ON");
        execRaw(kCatalogDdl);
        registerOraFunctions(db, this);
        registerExtensionFunctions(db, this);
        const char* nextvalSql =
            "UPDATE \"ORA$SEQUENCES\" SET NEXT_VALUE = NEXT_VALUE + INCREMENT_BY WHERE NAME = ?1 "
            "RETURNING NEXT_VALUE - INCREMENT_BY, INCREMENT_BY";
        if (sqlite3_prepare_v3(db, nextvalSql, -1, SQLITE_PREPARE_PERSISTENT, &nextvalStmt_, nullptr) != SQLITE_OK)
            raise(sqlite3_errcode(db));
        reloadCatalog();
        ensureTempTables();
        user = params.value(QStringLiteral("User_Name")).trimmed().toUpper();
        if (extensions)
            for (const OpenHook& h : extensions->openHooks()) h(session, params);
    } catch (...) {
        close();
        throw;
    }
}

void SqliteConn::close()
{
    cache_.clear();
    cached_ = 0;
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
}

bool SqliteConn::isSchema(const QString& upperName) const
{
    return isKnownSchema(upperName) || schemas_.contains(upperName);
}

const FunctionDef* SqliteConn::function(const QString& upperName) const
{
    return extensions ? extensions->function(upperName) : nullptr;
}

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
    if (sqlite3_prepare_v2(db, "SELECT name FROM temp.sqlite_master WHERE type = 'table'", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW)
            createdTemps_.insert(fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
    }
    sqlite3_finalize(st);
}

bool SqliteConn::ensureTempTables()
{
    bool created = false;
    for (const TempTableDef& d : temps_) {
        if (createdTemps_.contains(d.name)) continue;
        char* err = nullptr;
        const QByteArray ddl = d.ddl.toUtf8();
        const int rc = sqlite3_exec(db, ddl.constData(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            const QString msg = fromUtf8(err);
            sqlite3_free(err);
            if (!msg.contains(QLatin1String("already exists")))
                throw EDatabaseError(QStringLiteral("Cannot create temporary table %1: %2").arg(d.name, msg));
        }
        createdTemps_.insert(d.name);
        created = true;
    }
    return created;
}

void SqliteConn::execRaw(const char* sql)
{
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = fromUtf8(err);
        sqlite3_free(err);
        throw EDatabaseError(oracleMessage(msg));
    }
}

QString SqliteConn::errorMessage(int rc) const
{
    QString msg = db ? fromUtf8(sqlite3_errmsg(db)) : fromUtf8(sqlite3_errstr(rc));
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        return QStringLiteral("ORA-00054: resource busy (database is locked: %1)").arg(msg);
    return oracleMessage(msg);
}

void SqliteConn::raise(int rc, const QString& context) const
{
    QString msg = errorMessage(rc);
    if (!context.isEmpty()) msg += QStringLiteral("\n") + context;
    throw EDatabaseError(msg);
}

std::unique_ptr<data::DriverStatement> SqliteConn::acquire(const QString& oracleText)
{
    auto it = cache_.find(oracleText);
    if (it != cache_.end() && !it->second.empty()) {
        auto st = std::move(it->second.back());
        it->second.pop_back();
        --cached_;
        return st;
    }
    return makeStatement(shared_from_this(), oracleText);
}

void SqliteConn::giveBack(const QString& oracleText, std::unique_ptr<data::DriverStatement> st)
{
    if (!db) return;
    if (cached_ >= kMaxSessionStatements) {
        cache_.clear();
        cached_ = 0;
    }
    cache_[oracleText].push_back(std::move(st));
    ++cached_;
}

void SqliteConn::startTransaction()
{
    if (!db) throw EDatabaseError(QStringLiteral("Connection is not open"));
    if (!sqlite3_get_autocommit(db)) throw EDatabaseError(QStringLiteral("A transaction is already active"));
    execRaw("BEGIN IMMEDIATE");
    userTransaction = true;
}

void SqliteConn::commit()
{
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

bool SqliteConn::inTransaction() const { return db && userTransaction && !sqlite3_get_autocommit(db); }

void SqliteConn::afterAutocommit()
{
    if (!db || !sqlite3_get_autocommit(db)) return;
    for (const TempTableDef& d : temps_) {
        if (!d.deleteOnCommit || !createdTemps_.contains(d.name)) continue;
        const QByteArray sql = "DELETE FROM temp." + quoteIdent(d.name).toUtf8();
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    }
}

qint64 SqliteConn::nextval(const QString& name)
{
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(nextvalStmt_, 1, n.constData(), n.size(), SQLITE_STATIC);
    int rc = sqlite3_step(nextvalStmt_);
    if (rc != SQLITE_ROW) {
        sqlite3_reset(nextvalStmt_);
        sqlite3_clear_bindings(nextvalStmt_);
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
    QDateTime now = options.clock ? options.clock() : QDateTime::currentDateTime();
    const QTime t = now.time();
    return QDateTime(now.date(), QTime(t.hour(), t.minute(), t.second()));
}

const StatementClock& SqliteConn::sysdate()
{
    StatementClock* c = activeClock ? activeClock : &idleClock;
    if (!c->valid) {
        c->dateTime = readClock();
        c->text = dateToText(c->dateTime);
        c->valid = true;
    }
    return *c;
}

// ---------------------------------------------------------------------------
// SqliteStatement

SqliteStatement::SqliteStatement(std::shared_ptr<SqliteConn> conn, const QString& oracleText)
    : conn_(std::move(conn)), original_(oracleText)
{
    tr_ = translate(oracleText, *conn_);
    prepared_.resize(tr_.sql.size());
    // Queries and DML are prepared now so that errors show at prepare time;
    // DDL runs statement after statement, each prepared when its turn comes.
    if (tr_.kind == StatementKind::Query || tr_.kind == StatementKind::Dml) {
        for (int i = 0; i < tr_.sql.size(); ++i) prepareOne(i);
    }
}

SqliteStatement::~SqliteStatement()
{
    if (ownTransaction_ && conn_->db) {
        sqlite3_exec(conn_->db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    for (Prepared& p : prepared_)
        if (p.stmt) sqlite3_finalize(p.stmt);
}

void SqliteStatement::prepareOne(int index)
{
    Prepared& p = prepared_[index];
    if (p.stmt) return;
    const QByteArray sql = tr_.sql[index].toUtf8();
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v3(conn_->db, sql.constData(), sql.size(), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) {
        QString msg = conn_->errorMessage(rc);
        sqlite3_finalize(st);
        st = nullptr;
        if (msg.startsWith(QLatin1String("ORA-00942"))) {
            // Perhaps a global temporary table defined after this connection opened.
            conn_->reloadCatalog();
            if (conn_->ensureTempTables()) {
                rc = sqlite3_prepare_v3(conn_->db, sql.constData(), sql.size(), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
                if (rc != SQLITE_OK) {
                    msg = conn_->errorMessage(rc);
                    sqlite3_finalize(st);
                    st = nullptr;
                }
            }
        }
        if (rc != SQLITE_OK) throw EDatabaseError(msg);
    }
    p.stmt = st;
    const int n = sqlite3_bind_parameter_count(st);
    p.slotOf.assign(n, -1);
    for (int i = 1; i <= n; ++i) {
        const char* name = sqlite3_bind_parameter_name(st, i);
        if (name && name[0] == '?') p.slotOf[i - 1] = std::atoi(name + 1) - 1;
    }
}

QString SqliteStatement::translatedText() const { return tr_.sql.join(QStringLiteral(";\n")); }

bool SqliteStatement::returnsRows() const { return tr_.kind == StatementKind::Query; }

void SqliteStatement::bindAll(Prepared& p, const data::Params& params)
{
    sqlite3_stmt* st = p.stmt;
    for (size_t i = 0; i < p.slotOf.size(); ++i) {
        const int idx = static_cast<int>(i) + 1;
        const int slot = p.slotOf[i];
        if (slot < 0 || slot >= tr_.params.size()) {
            sqlite3_bind_null(st, idx);
            continue;
        }
        const QString& name = tr_.params[slot];
        const data::Param* prm = nullptr;
        for (const data::Param& x : params) {
            if (x.name().size() == name.size() && x.name().compare(name, Qt::CaseInsensitive) == 0) {
                prm = &x;
                break;
            }
        }
        if (!prm) throw EDatabaseError(QStringLiteral("ORA-01008: not all variables bound (:%1)").arg(name));
        const QVariant& v = prm->value();
        int rc = SQLITE_OK;
        if (data::isNull(v)) {
            rc = sqlite3_bind_null(st, idx);
        } else {
            switch (v.typeId()) {
            case QMetaType::QString: {
                const QString* s = static_cast<const QString*>(v.constData());
                if (s->isEmpty()) {
                    rc = sqlite3_bind_null(st, idx);
                } else {
                    boundTexts_.push_back(*s);
                    rc = sqlite3_bind_text16(st, idx, boundTexts_.back().utf16(),
                                             static_cast<int>(boundTexts_.back().size() * 2), SQLITE_STATIC);
                }
                break;
            }
            case QMetaType::Bool:
                rc = sqlite3_bind_int(st, idx, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
            case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar:
            case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong:
                rc = sqlite3_bind_int64(st, idx, v.toLongLong());
                break;
            case QMetaType::Double: case QMetaType::Float: {
                // A whole number binds as an integer: compared with a text
                // column it then reads "12" (as Oracle's conversion does),
                // not "12.0"; numeric comparisons are the same either way.
                const double d = v.toDouble();
                if (d == std::trunc(d) && std::fabs(d) < 9.0e15) rc = sqlite3_bind_int64(st, idx, static_cast<sqlite3_int64>(d));
                else rc = sqlite3_bind_double(st, idx, d);
                break;
            }
            case QMetaType::QDateTime:
                boundBytes_.push_back(dateToText(v.toDateTime()));
                rc = sqlite3_bind_text(st, idx, boundBytes_.back().constData(), boundBytes_.back().size(), SQLITE_STATIC);
                break;
            case QMetaType::QDate:
                boundBytes_.push_back(dateToText(QDateTime(v.toDate(), QTime(0, 0))));
                rc = sqlite3_bind_text(st, idx, boundBytes_.back().constData(), boundBytes_.back().size(), SQLITE_STATIC);
                break;
            case QMetaType::QByteArray:
                boundBytes_.push_back(v.toByteArray());
                rc = sqlite3_bind_blob(st, idx, boundBytes_.back().constData(), boundBytes_.back().size(), SQLITE_STATIC);
                break;
            default: {
                QString s = data::valueToString(v);
                if (s.isEmpty()) {
                    rc = sqlite3_bind_null(st, idx);
                } else {
                    boundTexts_.push_back(std::move(s));
                    rc = sqlite3_bind_text16(st, idx, boundTexts_.back().utf16(),
                                             static_cast<int>(boundTexts_.back().size() * 2), SQLITE_STATIC);
                }
                break;
            }
            }
        }
        if (rc != SQLITE_OK) conn_->raise(rc);
    }
}

int SqliteStatement::step(sqlite3_stmt* st)
{
    SqliteConn& c = *conn_;
    StatementClock* saved = c.activeClock;
    if (c.stepDepth == 0) c.activeClock = &clock_;
    ++c.stepDepth;
    const int rc = sqlite3_step(st);
    --c.stepDepth;
    c.activeClock = saved;
    return rc;
}

void SqliteStatement::execute(const data::Params& params)
{
    reset();
    if (!conn_->db) throw EDatabaseError(QStringLiteral("Connection is not open"));
    clock_.valid = false;
    rowsAffected_ = 0;
    boundTexts_.clear();
    boundTexts_.reserve(tr_.params.size() + 1);
    boundBytes_.clear();
    boundBytes_.reserve(tr_.params.size() + 1);
    sqlite3* db = conn_->db;

    if (tr_.usesSequence && tr_.kind == StatementKind::Query && sqlite3_get_autocommit(db)) {
        // NEXTVAL writes: a query takes the write lock before reading so that
        // two connections never meet in a read-to-write upgrade (DML takes it
        // at its start anyway).
        conn_->execRaw("BEGIN IMMEDIATE");
        ownTransaction_ = true;
    }
    active_ = true;
    try {
        const int last = static_cast<int>(prepared_.size()) - 1;
        for (int i = 0; i <= last; ++i) {
            prepareOne(i);
            Prepared& p = prepared_[i];
            bindAll(p, params);
            int rc = step(p.stmt);
            if (i < last || tr_.kind != StatementKind::Query) {
                while (rc == SQLITE_ROW) rc = step(p.stmt);
                if (rc != SQLITE_DONE) {
                    const QString msg = conn_->errorMessage(rc);
                    sqlite3_reset(p.stmt);
                    throw EDatabaseError(msg);
                }
                if (tr_.kind == StatementKind::Dml) rowsAffected_ += sqlite3_changes64(db);
                sqlite3_reset(p.stmt);
                if (tr_.kind == StatementKind::Ddl) {
                    sqlite3_finalize(p.stmt);
                    p.stmt = nullptr;
                }
            } else {
                if (rc == SQLITE_ROW) {
                    hasRow_ = true;
                } else if (rc == SQLITE_DONE) {
                    hasRow_ = false;
                } else {
                    const QString msg = conn_->errorMessage(rc);
                    sqlite3_reset(p.stmt);
                    throw EDatabaseError(msg);
                }
            }
        }
        if (tr_.kind == StatementKind::Query) {
            if (!described_ || hasUndecided_) describe();
            if (!hasRow_) {
                sqlite3_reset(prepared_.back().stmt);
                finishOwnTransaction(true);
            }
        } else {
            finishOwnTransaction(true);
            active_ = false;
            if (tr_.kind == StatementKind::Ddl) {
                conn_->reloadCatalog();
                conn_->ensureTempTables();
            }
            conn_->afterAutocommit();
        }
    } catch (...) {
        finishOwnTransaction(false);
        active_ = false;
        hasRow_ = false;
        throw;
    }
}

void SqliteStatement::finishOwnTransaction(bool ok)
{
    if (!ownTransaction_) return;
    ownTransaction_ = false;
    if (!conn_->db) return;
    if (ok) {
        const int rc = sqlite3_exec(conn_->db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            const QString msg = conn_->errorMessage(rc);
            sqlite3_exec(conn_->db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw EDatabaseError(msg);
        }
    } else {
        sqlite3_exec(conn_->db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void SqliteStatement::describe()
{
    sqlite3_stmt* st = prepared_.back().stmt;
    const int n = sqlite3_column_count(st);
    if (!described_) {
        columns_.assign(n, {});
        conv_.assign(n, Conv::Undecided);
        hasUndecided_ = false;
        for (int i = 0; i < n; ++i) {
            data::ColumnInfo& ci = columns_[i];
            ci.name = fromUtf8(sqlite3_column_name(st, i));
            const char* decl = sqlite3_column_decltype(st, i);
            if (decl) ci.type = data::mapDeclaredType(QString::fromUtf8(decl));
            if (ci.type.type == data::FieldType::Unknown) {
                switch (tr_.columnTypes.value(ci.name, ValueType::Unknown)) {
                case ValueType::Number: ci.type.type = data::FieldType::Float; break;
                case ValueType::Text: ci.type.type = data::FieldType::String; break;
                case ValueType::Date: ci.type.type = data::FieldType::DateTime; break;
                case ValueType::Unknown: break;
                }
            }
            const data::FieldType t = ci.type.type;
            if (data::isIntegerType(t)) conv_[i] = Conv::Integer;
            else if (data::isFloatType(t)) conv_[i] = Conv::Float;
            else if (data::isDateType(t)) conv_[i] = Conv::DateTime;
            else if (t == data::FieldType::Blob) conv_[i] = Conv::Blob;
            else if (data::isTextType(t) || t == data::FieldType::Boolean) conv_[i] = Conv::String;
            else { conv_[i] = Conv::Undecided; hasUndecided_ = true; }
        }
        described_ = true;
    }
    if (!hasUndecided_) return;
    // Columns without a known type: the first row's storage class decides.
    for (int i = 0; i < n; ++i) {
        if (conv_[i] != Conv::Undecided) continue;
        data::ColumnInfo& ci = columns_[i];
        ci.type = {};
        int storage = hasRow_ ? sqlite3_column_type(st, i) : SQLITE_NULL;
        switch (storage) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            ci.type.type = data::FieldType::Float;
            break;
        case SQLITE_BLOB:
            ci.type.type = data::FieldType::Blob;
            break;
        case SQLITE_TEXT: {
            const char* s = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            const int len = sqlite3_column_bytes(st, i);
            ci.type.type = looksLikeDate(s, len) ? data::FieldType::DateTime : data::FieldType::String;
            break;
        }
        default:
            ci.type.type = data::FieldType::String;
            break;
        }
    }
}

QVariant SqliteStatement::columnValue(int i) const
{
    sqlite3_stmt* st = prepared_.back().stmt;
    const int storage = sqlite3_column_type(st, i);
    if (storage == SQLITE_NULL) return {};
    Conv c = conv_[i];
    if (c == Conv::Undecided) {
        const data::FieldType t = columns_[i].type.type;
        c = t == data::FieldType::Float ? Conv::Float
            : t == data::FieldType::DateTime ? Conv::DateTime
            : t == data::FieldType::Blob ? Conv::Blob
                                          : Conv::String;
    }
    switch (c) {
    case Conv::Integer:
        if (storage == SQLITE_INTEGER) return QVariant::fromValue<qint64>(sqlite3_column_int64(st, i));
        if (storage == SQLITE_FLOAT) return QVariant::fromValue<qint64>(std::llround(sqlite3_column_double(st, i)));
        return QVariant::fromValue<qint64>(sqlite3_column_int64(st, i));
    case Conv::Float:
        return QVariant(sqlite3_column_double(st, i));
    case Conv::DateTime: {
        if (storage == SQLITE_TEXT) {
            const char* s = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            const int len = sqlite3_column_bytes(st, i);
            QDateTime dt = textToDate(s, len);
            if (dt.isValid()) return dt;
            return QString::fromUtf8(s, len);
        }
        return data::fromDaySerial(sqlite3_column_double(st, i));
    }
    case Conv::Blob: {
        const void* b = sqlite3_column_blob(st, i);
        return QByteArray(static_cast<const char*>(b), sqlite3_column_bytes(st, i));
    }
    case Conv::String:
    case Conv::Undecided:
    default:
        if (storage == SQLITE_INTEGER) return QString::number(sqlite3_column_int64(st, i));
        if (storage == SQLITE_FLOAT) return data::formatGeneral(sqlite3_column_double(st, i));
        {
            const void* s = sqlite3_column_text16(st, i);
            const int bytes = sqlite3_column_bytes16(st, i);
            return QString(reinterpret_cast<const QChar*>(s), bytes / 2);
        }
    }
}

bool SqliteStatement::fetch(std::vector<QVariant>& row)
{
    if (!active_ || !hasRow_) return false;
    if (!conn_->db) throw EDatabaseError(QStringLiteral("Connection is not open"));
    const int n = static_cast<int>(columns_.size());
    row.resize(n);
    for (int i = 0; i < n; ++i) row[i] = columnValue(i);
    sqlite3_stmt* st = prepared_.back().stmt;
    const int rc = step(st);
    if (rc == SQLITE_ROW) return true;
    hasRow_ = false;
    if (rc != SQLITE_DONE) {
        const QString msg = conn_->errorMessage(rc);
        sqlite3_reset(st);
        finishOwnTransaction(false);
        active_ = false;
        throw EDatabaseError(msg);
    }
    sqlite3_reset(st);
    finishOwnTransaction(true);
    return true;
}

void SqliteStatement::reset()
{
    if (active_) {
        for (Prepared& p : prepared_)
            if (p.stmt) sqlite3_reset(p.stmt);
        try {
            finishOwnTransaction(true);
        } catch (...) {
        }
        if (tr_.kind == StatementKind::Query) conn_->afterAutocommit();
    }
    active_ = false;
    hasRow_ = false;
}

// ---------------------------------------------------------------------------
// Commands (SET ROLE ...), COMMIT / ROLLBACK statements, PL/SQL blocks

namespace {

const std::vector<data::ColumnInfo> kNoColumns;

class SimpleStatement : public data::DriverStatement {
public:
    SimpleStatement(std::shared_ptr<SqliteConn> conn, QString text) : conn_(std::move(conn)), text_(std::move(text)) {}
    QString translatedText() const override { return text_; }
    bool returnsRows() const override { return false; }
    const std::vector<data::ColumnInfo>& columns() const override { return kNoColumns; }
    bool fetch(std::vector<QVariant>&) override { return false; }
    qint64 rowsAffected() const override { return rows_; }
    void reset() override {}

protected:
    void checkOpen() const
    {
        if (!conn_->db) throw EDatabaseError(QStringLiteral("Connection is not open"));
    }
    std::shared_ptr<SqliteConn> conn_;
    QString text_;
    qint64 rows_ = 0;
};

class CommandStatement : public SimpleStatement {
public:
    using SimpleStatement::SimpleStatement;
    void execute(const data::Params&) override
    {
        checkOpen();
        if (conn_->extensions) {
            for (const CommandHandler& h : conn_->extensions->commandHandlers())
                if (h(conn_->session, text_)) return;
        }
        const std::vector<Token> toks = tokenize(text_);
        // ALTER SESSION SET NLS_x = 'value' ...: the session's NLS settings
        // (NLS_DATE_FORMAT, NLS_NUMERIC_CHARACTERS, NLS_DATE_LANGUAGE).
        if (toks.size() > 3 && toks[0].isWord("ALTER") && toks[1].isWord("SESSION") && toks[2].isWord("SET")) {
            size_t i = 3;
            std::vector<std::pair<QString, QString>> settings;
            while (i + 2 < toks.size() && toks[i].kind == TokKind::Word && toks[i + 1].isOp("=")
                   && (toks[i + 2].kind == TokKind::String || toks[i + 2].kind == TokKind::Word
                       || toks[i + 2].kind == TokKind::Number)) {
                settings.emplace_back(toks[i].upper, toks[i + 2].text);
                i += 3;
            }
            if (!settings.empty() && toks[i].kind == TokKind::End) {
                for (const auto& [name, value] : settings) conn_->session.setVariable(name, value);
                return;
            }
        }
        // Name the statement by its first words only (a secret may follow).
        QStringList words;
        for (size_t i = 0; i < toks.size() && i < 2 && toks[i].kind == TokKind::Word; ++i) words << toks[i].upper;
        throw EDatabaseError(QStringLiteral("ORA-00900: invalid SQL statement (%1)").arg(words.join(QLatin1Char(' '))));
    }
};

class TransactionStatement : public SimpleStatement {
public:
    TransactionStatement(std::shared_ptr<SqliteConn> conn, QString text, bool commit)
        : SimpleStatement(std::move(conn), std::move(text)), commit_(commit) {}
    void execute(const data::Params&) override
    {
        checkOpen();
        if (commit_) conn_->session.commit();
        else conn_->session.rollback();
    }

private:
    bool commit_;
};

class PlsqlStatement : public SimpleStatement {
public:
    PlsqlStatement(std::shared_ptr<SqliteConn> conn, QString text)
        : SimpleStatement(std::move(conn), std::move(text)), block_(PlsqlBlock::parse(text_)) {}
    void execute(const data::Params& params) override
    {
        checkOpen();
        rows_ = 0;
        SqliteConn& c = *conn_;
        // The block is one statement: all of it or nothing (up to its own COMMITs).
        const bool own = sqlite3_get_autocommit(c.db) != 0;
        if (own) c.execRaw("BEGIN IMMEDIATE");
        else c.execRaw("SAVEPOINT ORA$BLOCK");
        ++c.blockDepth;
        try {
            rows_ = block_->run(c.session, params);
            --c.blockDepth;
            if (!sqlite3_get_autocommit(c.db)) {
                if (c.userTransaction) sqlite3_exec(c.db, "RELEASE ORA$BLOCK", nullptr, nullptr, nullptr);
                else c.execRaw("COMMIT");  // ours, or reopened by a COMMIT inside the block
            }
            c.afterAutocommit();
        } catch (...) {
            --c.blockDepth;
            if (c.db && !sqlite3_get_autocommit(c.db)) {
                if (own || !c.userTransaction) sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
                else {
                    sqlite3_exec(c.db, "ROLLBACK TO ORA$BLOCK", nullptr, nullptr, nullptr);
                    sqlite3_exec(c.db, "RELEASE ORA$BLOCK", nullptr, nullptr, nullptr);
                }
            }
            throw;
        }
    }

private:
    std::unique_ptr<PlsqlBlock> block_;
};

}  // namespace

std::unique_ptr<data::DriverStatement> makeStatement(const std::shared_ptr<SqliteConn>& conn, const QString& text)
{
    if (!conn->db) throw EDatabaseError(QStringLiteral("Connection is not open"));
    if (isPlsqlBlock(text)) return std::make_unique<PlsqlStatement>(conn, text);
    auto st = std::make_unique<SqliteStatement>(conn, text);
    switch (st->translation().kind) {
    case StatementKind::Command: return std::make_unique<CommandStatement>(conn, text);
    case StatementKind::Commit: return std::make_unique<TransactionStatement>(conn, text, true);
    case StatementKind::Rollback: return std::make_unique<TransactionStatement>(conn, text, false);
    default: return st;
    }
}

// ---------------------------------------------------------------------------
// The driver

namespace {

class SqliteDriver : public data::Driver {
public:
    explicit SqliteDriver(SqliteOptions options) : options_(std::move(options)) {}
    ~SqliteDriver() override { close(); }

    void open(const data::ConnectionParams& params) override
    {
        close();
        auto conn = std::make_shared<SqliteConn>(options_);
        conn->open(params);
        conn_ = std::move(conn);
    }
    void close() override
    {
        if (conn_) {
            conn_->close();
            conn_.reset();
        }
    }
    bool isOpen() const override { return conn_ && conn_->isOpen(); }
    std::unique_ptr<data::DriverStatement> prepare(const QString& oracleText) override
    {
        if (!conn_) throw EDatabaseError(QStringLiteral("Connection is not open"));
        return makeStatement(conn_, oracleText);
    }
    void startTransaction() override { conn()->startTransaction(); }
    void commit() override { conn()->commit(); }
    void rollback() override { conn()->rollback(); }
    bool inTransaction() const override { return conn_ && conn_->inTransaction(); }

private:
    SqliteConn* conn() const
    {
        if (!conn_) throw EDatabaseError(QStringLiteral("Connection is not open"));
        return conn_.get();
    }
    SqliteOptions options_;
    std::shared_ptr<SqliteConn> conn_;
};

}  // namespace

std::unique_ptr<data::Driver> makeSqliteDriver(SqliteOptions options)
{
    return std::make_unique<SqliteDriver>(std::move(options));
}

data::Connection::DriverFactory sqliteDriverFactory(SqliteOptions options)
{
    return [options](const data::ConnectionParams&) { return makeSqliteDriver(options); };
}

}  // namespace arven::sql
