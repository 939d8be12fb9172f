#pragma once
// The embedded driver: one SQLite file per database, Oracle-dialect text
// translated token by token, PL/SQL blocks run by the block runner.
#include "platform/data/connection.h"
#include "platform/sql/extensions.h"

#include <QDateTime>
#include <functional>
#include <memory>

namespace arven::sql {

struct SqliteOptions {
    std::shared_ptr<const Extensions> extensions;  // may be null
    // The server clock (SYSDATE); the local clock when unset. Tests replace it.
    std::function<QDateTime()> clock;
};

std::unique_ptr<data::Driver> makeSqliteDriver(SqliteOptions options = {});
data::Connection::DriverFactory sqliteDriverFactory(SqliteOptions options = {});

}  // namespace arven::sql
