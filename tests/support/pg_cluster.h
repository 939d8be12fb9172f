#pragma once
// The PostgreSQL server of the tests: one private cluster per test run
// (scripts/postgres.sh in the build folder, started by the first test
// program that needs it, or by CTest's pg_cluster fixture, and stopped by its
// cleanup), and fresh databases on it, each a copy of a template that a
// test program fills once (so a case's database costs one CREATE DATABASE).
#include <QString>
#include <QStringList>
#include <functional>

namespace arven::testing_pg {

// True when the PostgreSQL server binaries are installed; tests skip with
// skipReason() otherwise.
bool available();
QString skipReason();

// The cluster's address (postgresql://.../arven), starting it when needed.
// Throws std::runtime_error when it cannot start.
QString clusterAddress();

// Stops the cluster when this program started it (a benchmark run outside
// CTest, whose fixture otherwise stops it); nothing otherwise.
void stopClusterStartedHere();

// The address of `database` on the cluster.
QString addressOf(const QString& database);

// A new database copied from the template `templateName`, made first by
// `fill` (given the template's address) when it does not exist yet. Returns
// the new database's address. Safe for several test programs at once.
QString freshDatabase(const QString& templateName, const std::function<void(const QString& address)>& fill);

// Runs server text (several statements allowed) on the database at `address`.
void execOn(const QString& address, const QString& sql);

// Drops the databases whose names start with `family` but not with `keep`
// (the templates an earlier build of a test program left).
void dropDatabasesStartingWith(const QString& family, const QString& keep);

// Drops a database made by freshDatabase (no error when it is gone).
void dropDatabase(const QString& address);

}  // namespace arven::testing_pg
