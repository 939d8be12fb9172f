#pragma once
// The PostgreSQL driver: a plant's shared database on a PostgreSQL server,
// reached through libpq. The same Oracle-dialect statements as on the
// embedded file, translated for PostgreSQL (Target::Postgres); PL/SQL blocks
// run by the same block runner, their statements on this connection.
//
// The connection's "Database" is a libpq address: postgresql://host[:port]/db
// or postgresql:///db?host=/socket/dir&port=N. With a "User_Name" (a
// station's login) the session is that login's own server role: libpq gets
// the login in upper case as its user and "Password" as its password, and
// the server checks them (SCRAM); an address that carries a user or a
// password of its own is then refused. Without a User_Name (the plant's
// creator, an administrator, the tools' plain engine connections) the
// address is used as it is, credentials and all. The extensions' open hooks
// then see the session; its user is the server's session_user.
#include "platform/data/connection.h"
#include "platform/sql/extensions.h"

#include <QDateTime>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace arven::pg {

struct PgOptions {
    std::shared_ptr<const sql::Extensions> extensions;  // may be null
    // The server clock (SYSDATE) when set; otherwise the server's own clock.
    std::function<QDateTime()> clock;
};

// True for a "postgresql://" or "postgres://" address.
bool isPostgresAddress(const QString& database);

std::unique_ptr<data::Driver> makePgDriver(PgOptions options = {});

// Runs PostgreSQL text as it is (no translation; several statements) on its
// own connection to `address`: the server functions of the suite's routines.
// Raises EDatabaseError with the server's message.
void runServerScript(const QString& address, const QString& script);
data::Connection::DriverFactory pgDriverFactory(PgOptions options = {});

// Administration on an open PostgreSQL connection (pg_admin.cpp): what the
// login roles need beyond the Oracle dialect.

// True when `c` is open on this driver.
bool isPgConnection(const data::Connection& c);

// Runs server text as it is (no translation; one statement) with text
// parameters $1, $2... (a null QString binds null) and returns its rows as
// text. Inside a transaction a failure undoes only this statement. Not
// traced: callers pass secrets' verifiers through it.
std::vector<QStringList> serverQuery(data::Connection& c, const QString& sql, const QStringList& params = {});

// The SCRAM-SHA-256 verifier of `password` for `role`, computed in this
// process by libpq (PQencryptPasswordConn): what ALTER ROLE ... PASSWORD
// is given, so that the clear password never reaches the server, a
// statement's text, a trace or a log.
QByteArray scramVerifier(data::Connection& c, const QString& role, const QString& password);

// A server identifier, quoted: "NAME" with inner quotes doubled.
QString quotedIdentifier(const QString& name);

// For the suite's hooks, which see the session only: true when `s` is a
// PostgreSQL session; then its session_user, and whether that role is a
// member of one of the module's groups (arven_user, arven_read).
bool isPgSession(const sql::Session& s);
QString sessionUser(sql::Session& s);
bool sessionInModuleGroup(sql::Session& s);

}  // namespace arven::pg
