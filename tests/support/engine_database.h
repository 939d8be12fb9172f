#pragma once
// A fresh, empty database of one engine for a database-layer test: a file
// in the test's folder on SQLite, a copy of an empty template on the tests'
// PostgreSQL cluster. What differs between the engines is here, once: the
// driver, the database's name, and the server functions a test's registered
// SQL functions need on PostgreSQL (there statements call the server's).
#include "platform/data/connection.h"
#include "platform/pg/pg_driver.h"
#include "platform/sqlite/sqlite_driver.h"
#include "tests/support/backend.h"
#include "tests/support/pg_cluster.h"

#include <QTemporaryDir>

namespace arven::testing_backend {

class EngineDatabase {
public:
    // `serverFunctions`: PostgreSQL text run on a new server database first.
    EngineDatabase(Backend backend, QString serverFunctions = {})
        : backend_(backend), serverFunctions_(std::move(serverFunctions)) {}
    ~EngineDatabase()
    {
        if (!address_.isEmpty()) testing_pg::dropDatabase(address_);
    }
    EngineDatabase(const EngineDatabase&) = delete;
    EngineDatabase& operator=(const EngineDatabase&) = delete;

    // False (and the reason) when the engine cannot run here.
    bool available() const { return backend_ == Backend::Sqlite || testing_pg::available(); }

    // Sets the connection's driver and database to a new, empty database.
    void attach(data::Connection& c, std::shared_ptr<const sql::Extensions> extensions = {},
                std::function<QDateTime()> clock = {})
    {
        if (backend_ == Backend::Postgres) {
            address_ = testing_pg::freshDatabase(QStringLiteral("empty"), [](const QString&) {});
            if (!serverFunctions_.isEmpty()) testing_pg::execOn(address_, serverFunctions_);
            pg::PgOptions o;
            o.extensions = std::move(extensions);
            o.clock = std::move(clock);
            c.setDriverFactory(pg::pgDriverFactory(o));
            c.params().set(QStringLiteral("Database"), address_);
            return;
        }
        sql::SqliteOptions o;
        o.extensions = std::move(extensions);
        o.clock = std::move(clock);
        o.createMissing = true;
        c.setDriverFactory(sql::sqliteDriverFactory(o));
        c.params().set(QStringLiteral("Database"), dir_.filePath(QStringLiteral("t.db")));
    }

private:
    Backend backend_;
    QString serverFunctions_;
    QTemporaryDir dir_;
    QString address_;
};

}  // namespace arven::testing_backend
