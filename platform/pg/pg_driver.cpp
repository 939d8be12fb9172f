// The PostgreSQL driver (pg_driver.h): opens a PgConn and makes the
// statement each Oracle text needs (pg_statement.cpp).
#include "platform/pg/pg_driver.h"

#include "platform/data/errors.h"
#include "platform/pg/pg_conn.h"
#include "platform/sql/driver_parts.h"

namespace arven::pg {

bool isPostgresAddress(const QString& database)
{
    return database.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || database.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

std::unique_ptr<data::Driver> makePgDriver(PgOptions options)
{
    return std::make_unique<sql::ConnDriver<PgConn, PgOptions>>(std::move(options), makeStatement);
}

void runServerScript(const QString& address, const QString& script)
{
    // Sets no User_Name, so the address is used as it is, credentials included. runRaw's PQexec
    // accepts several statements; if it throws, the destructor closes the connection.
    PgConn c(PgOptions{});
    data::ConnectionParams params;
    params.set(QStringLiteral("Database"), address);
    c.open(params);
    c.runRaw(script.toUtf8().constData());
    c.close();
}

data::Connection::DriverFactory pgDriverFactory(PgOptions options)
{
    // Copies the options into the factory; every call builds a fresh driver with them and ignores
    // the connection parameters.
    return [options](const data::ConnectionParams&) { return makePgDriver(options); };
}

}  // namespace arven::pg
