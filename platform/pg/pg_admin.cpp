// Administration on an open PostgreSQL connection (pg_driver.h): server
// text run as it is, the SCRAM verifier of a login's password, and what the
// suite's hooks ask of a session (its session_user, its groups).
#include "platform/data/errors.h"
#include "platform/pg/pg_conn.h"
#include "platform/pg/pg_driver.h"
#include "platform/sql/driver_parts.h"

#include <libpq-fe.h>

namespace arven::pg {

namespace {

using PgDriver = sql::ConnDriver<PgConn, PgOptions>;

// Throws unless the connection's driver is this PostgreSQL driver and holds a PgConn that is open
// and not lost. isPgConnection checks the same three things but returns false instead of throwing.
PgConn& openConn(const data::Connection& c)
{
    auto* driver = dynamic_cast<PgDriver*>(c.driver());
    if (!driver || !driver->connection() || !driver->connection()->isOpen())
        throw EDatabaseError(QStringLiteral("Not an open PostgreSQL connection"));
    return *driver->connection();
}

// Binds each parameter as UTF-8 text, and a null QString as SQL null. Runs through asStatement, so
// inside a transaction a failure rolls back only to its own savepoint. Returns every field as
// text, with SQL null as a null QString.
std::vector<QStringList> rowsOf(PgConn& conn, const QString& sql, const QStringList& params)
{
    std::vector<QByteArray> values;
    std::vector<bool> nulls;
    for (const QString& p : params) {
        values.push_back(p.toUtf8());
        nulls.push_back(p.isNull());
    }
    std::vector<QStringList> rows;
    conn.asStatement([&] {
        PgResult r = conn.run(sql, values, nulls);
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            QStringList row;
            for (int j = 0; j < PQnfields(r.get()); ++j)
                row << (PQgetisnull(r.get(), i, j) ? QString() : QString::fromUtf8(PQgetvalue(r.get(), i, j)));
            rows.push_back(row);
        }
    });
    return rows;
}

// Only a PgSession carries a PgConn, so any other Session is refused here.
PgConn& sessionConn(sql::Session& s)
{
    auto* pg = dynamic_cast<PgSession*>(&s);
    if (!pg) throw EDatabaseError(QStringLiteral("Not a PostgreSQL session"));
    return pg->connection();
}

}  // namespace

bool isPgConnection(const data::Connection& c)
{
    auto* driver = dynamic_cast<PgDriver*>(c.driver());
    return driver && driver->connection() && driver->connection()->isOpen();
}

std::vector<QStringList> serverQuery(data::Connection& c, const QString& sql, const QStringList& params)
{
    return rowsOf(openConn(c), sql, params);
}

QByteArray scramVerifier(data::Connection& c, const QString& role, const QString& password)
{
    PgConn& conn = openConn(c);
    const QByteArray user = role.toUtf8();
    QByteArray clear = password.toUtf8();
    // libpq computes the verifier locally, using the open connection. It returns null on failure,
    // and lastError then holds the reason.
    char* verifier = PQencryptPasswordConn(conn.db, clear.constData(), user.constData(), "scram-sha-256");
    // Overwrites this UTF-8 copy of the password once libpq is done with it, so those bytes do not
    // stay in freed memory.
    clear.fill('\0');
    if (!verifier) throw EDatabaseError(QStringLiteral("Cannot compute the password's verifier: %1").arg(conn.lastError()));
    // Copies the verifier out before PQfreemem releases libpq's buffer.
    QByteArray out(verifier);
    PQfreemem(verifier);
    return out;
}

// Doubles inner quotes. For example, a"b becomes "a""b".
QString quotedIdentifier(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

bool isPgSession(const sql::Session& s) { return dynamic_cast<const PgSession*>(&s) != nullptr; }

QString sessionUser(sql::Session& s)
{
    // A bare SELECT session_user always yields exactly one row with one column, so front().front()
    // is its value.
    return rowsOf(sessionConn(s), QStringLiteral("SELECT session_user::text"), {}).front().front();
}

bool sessionInModuleGroup(sql::Session& s)
{
    const auto rows = rowsOf(sessionConn(s),
                             QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_roles g WHERE g.rolname IN ('arven_user', 'arven_read') "
                                            "AND pg_has_role(session_user, g.oid, 'MEMBER'))"),
                             {});
    // EXISTS always yields one row, and PostgreSQL gives a boolean as the text "t" or "f".
    return rows.front().front() == QLatin1String("t");
}

}  // namespace arven::pg
