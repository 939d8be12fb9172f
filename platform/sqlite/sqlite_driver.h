#pragma once
// The embedded driver: one SQLite file per database, Oracle-dialect text
// translated token by token, PL/SQL blocks run by the block runner.
#include "platform/data/connection.h"
#include "platform/sql/extensions.h"

#include <QDateTime>
#include <chrono>
#include <functional>
#include <memory>

namespace arven::sql {

struct SqliteOptions {
    std::shared_ptr<const Extensions> extensions;  // may be null
    // The server clock (SYSDATE); the local clock when unset. Tests replace it.
    std::function<QDateTime()> clock;
    // Creates the database file when it is missing. Only the tools that build
    // a database ask for it; every other open needs an existing file, so a
    // mistyped name is an error and leaves no stray file behind.
    bool createMissing = false;
    // Waiting for the file's write lock while another station writes: the
    // operator is told after `lockNoticeAfter`, and the action gives up after
    // `lockWaitLimit` (a station that holds the lock that long is stuck).
    std::chrono::milliseconds lockNoticeAfter{3000};
    std::chrono::milliseconds lockWaitLimit{120000};
};

std::unique_ptr<data::Driver> makeSqliteDriver(SqliteOptions options = {});
data::Connection::DriverFactory sqliteDriverFactory(SqliteOptions options = {});

}  // namespace arven::sql
