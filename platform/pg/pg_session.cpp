// The Session of a PostgreSQL connection (pg_conn.h): statements borrowed
// from the connection's cache, procedure calls through the extensions, the
// server clock, COMMIT and ROLLBACK, and the session's variables, kept here
// and on the server as settings "arven.<name>" (lower case) so that the
// suite's SQL functions there see the same user, company and NLS settings.
#include "platform/data/errors.h"
#include "platform/sql/driver_parts.h"
#include "platform/data/value.h"
#include "platform/pg/pg_conn.h"

namespace arven::pg {

namespace {

using Borrowed = sql::BorrowedStatement<PgConn>;

}  // namespace

QString PgSession::user() const { return conn_.user; }

void PgSession::setUser(const QString& user)
{
    conn_.user = user;
    conn_.pushVariable(QStringLiteral("USER"), user);
}

QVariant PgSession::variable(const QString& name) const { return conn_.variables.value(name.toUpper()); }

void PgSession::setVariable(const QString& name, const QVariant& value)
{
    conn_.variables.insert(name.toUpper(), value);
    conn_.pushVariable(name, value);
}

QDateTime PgSession::sysdate() const { return conn_.clockNow(); }

sql::ResultSet PgSession::query(const QString& oracleSql, const data::Params& params)
{
    if (!conn_.db) throw EDatabaseError(QStringLiteral("Connection is not open"));
    Borrowed st(conn_, oracleSql);
    st->execute(params);
    sql::ResultSet rs;
    if (!st->returnsRows()) return rs;
    for (const data::ColumnInfo& c : st->columns()) rs.columns << c.name;
    sql::Row row;
    while (st->fetch(row)) rs.rows.push_back(row);
    return rs;
}

qint64 PgSession::exec(const QString& oracleSql, const data::Params& params)
{
    if (!conn_.db) throw EDatabaseError(QStringLiteral("Connection is not open"));
    Borrowed st(conn_, oracleSql);
    st->execute(params);
    return st->rowsAffected();
}

void PgSession::callProcedure(const QString& name, const std::vector<QVariant>& args)
{
    const sql::Procedure* p = conn_.options.extensions ? conn_.options.extensions->procedure(name) : nullptr;
    if (!p) throw EDatabaseError(QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name.toUpper()));
    (*p)(*this, args);
}

void PgSession::commit()
{
    conn_.checkUsable();
    if (!serverInTransaction(conn_.db)) return;
    // An explicit transaction is committed by whoever started it: the
    // routines it calls may commit their own work, but that work stays part
    // of the caller's unit until the caller commits or rolls it back.
    if (conn_.userTransaction) return;
    conn_.commit();
    // A block keeps running as one unit after its COMMIT.
    if (conn_.blockDepth > 0) conn_.runRaw("BEGIN");
}

void PgSession::rollback()
{
    if (conn_.lost) return;  // the transaction went with the session
    if (!conn_.db) throw EDatabaseError(QStringLiteral("Connection is not open"));
    if (!serverInTransaction(conn_.db)) return;
    conn_.rollback();
    if (conn_.blockDepth > 0) conn_.runRaw("BEGIN");
}

}  // namespace arven::pg
