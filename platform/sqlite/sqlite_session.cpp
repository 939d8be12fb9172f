// The Session of a SQLite connection (sqlite_session.h): statements
// borrowed from the connection's cache, variables, user, clock, procedure
// calls through the extensions, COMMIT and ROLLBACK.
#include "platform/sqlite/sqlite_session.h"

#include "platform/data/errors.h"
#include "platform/sql/driver_parts.h"
#include "platform/sqlite/sqlite_conn.h"

#include <sqlite3.h>

namespace arven::sql {

namespace {

using Borrowed = sql::BorrowedStatement<SqliteConn>;

}  // namespace

QString SqliteSession::user() const { return conn_.user; }
void SqliteSession::setUser(const QString& user) { conn_.user = user; }

QVariant SqliteSession::variable(const QString& name) const { return conn_.variables.value(name.toUpper()); }
void SqliteSession::setVariable(const QString& name, const QVariant& value)
{
    conn_.variables.insert(name.toUpper(), value);
}

QDateTime SqliteSession::sysdate() const { return conn_.sysdate().dateTime; }

ResultSet SqliteSession::query(const QString& oracleSql, const data::Params& params)
{
    if (!conn_.db) throw EDatabaseError(QStringLiteral("Connection is not open"));
    Borrowed st(conn_, oracleSql);
    st->execute(params);
    ResultSet rs;
    if (!st->returnsRows()) return rs;
    for (const data::ColumnInfo& c : st->columns()) rs.columns << c.name;
    Row row;
    while (st->fetch(row)) rs.rows.push_back(row);
    return rs;
}

qint64 SqliteSession::exec(const QString& oracleSql, const data::Params& params)
{
    if (!conn_.db) throw EDatabaseError(QStringLiteral("Connection is not open"));
    Borrowed st(conn_, oracleSql);
    st->execute(params);
    return st->rowsAffected();
}

void SqliteSession::callProcedure(const QString& name, const std::vector<QVariant>& args)
{
    const Procedure* p = conn_.extensions ? conn_.extensions->procedure(name) : nullptr;
    if (!p) throw EDatabaseError(QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name.toUpper()));
    RoutineScope routine(conn_);
    (*p)(*this, args);
}

void SqliteSession::commit()
{
    sqlite3* db = conn_.db;
    if (!db) throw EDatabaseError(QStringLiteral("Connection is not open"));
    if (sqlite3_get_autocommit(db)) return;  // every statement already committed
    // An explicit transaction is committed by whoever started it: the
    // routines it calls may commit their own work, but that work stays part
    // of the caller's unit until the caller commits or rolls it back.
    if (conn_.userTransaction) return;
    conn_.execRaw("COMMIT");
    conn_.userTransaction = false;
    conn_.afterAutocommit();
    // A block keeps running as one unit after its COMMIT.
    if (conn_.blockDepth > 0) conn_.execRaw("BEGIN IMMEDIATE");
}

void SqliteSession::rollback()
{
    sqlite3* db = conn_.db;
    if (!db) throw EDatabaseError(QStringLiteral("Connection is not open"));
    if (sqlite3_get_autocommit(db)) return;
    conn_.execRaw("ROLLBACK");
    conn_.userTransaction = false;
    conn_.afterAutocommit();
    if (conn_.blockDepth > 0) conn_.execRaw("BEGIN IMMEDIATE");
}

}  // namespace arven::sql
