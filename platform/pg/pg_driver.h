#pragma once
// The PostgreSQL driver: a plant's shared database on a PostgreSQL server,
// reached through libpq. The same Oracle-dialect statements as on the
// embedded file, translated for PostgreSQL (Target::Postgres); PL/SQL blocks
// run by the same block runner, their statements on this connection.
//
// The connection's "Database" is a libpq address: postgresql://[user@]host[:port]/db
// or postgresql://user@/db?host=/socket/dir&port=N. "User_Name" and
// "Password" are the product's login, checked by the extensions' open hooks
// as on the embedded file; the server role is the address's.
#include "platform/data/connection.h"
#include "platform/sql/extensions.h"

#include <QDateTime>
#include <functional>
#include <memory>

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

}  // namespace arven::pg
