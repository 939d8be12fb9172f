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

// The cluster's address (postgresql:///arven?host=<socket>&port=N), starting
// it when needed. Throws std::runtime_error when it cannot start.
//
// The addresses the tests hand out carry no user: a station's connection
// (a User_Name given) logs in as that login's role, and refuses an address
// with credentials of its own; a plain or admin connection (none given) is
// the cluster owner, by PGUSER=postgres, which the first call sets for this
// process and the programs it starts. The owner may connect only through
// the private socket (scripts/postgres.sh), so these are socket addresses.
QString clusterAddress();

// The socket address of the cluster that scripts/postgres.sh runs in `dir`
// (its database "arven"), and PGUSER set as clusterAddress() does.
QString socketAddressOfCluster(const QString& dir);

// The address of `database` over TCP with TLS required, as the script
// prints it for stations: logins only (the owner may not connect there).
QString tlsAddressOf(const QString& database);

// Stops the cluster when this program started it (a benchmark run outside
// CTest, whose fixture otherwise stops it); nothing otherwise.
void stopClusterStartedHere();

// `address` naming `database` instead of its own.
QString withDatabase(const QString& address, const QString& database);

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
