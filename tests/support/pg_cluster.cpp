// The tests' PostgreSQL cluster and databases (pg_cluster.h), driven through
// scripts/postgres.sh and libpq's admin statements on the "postgres" database.
#include "tests/support/pg_cluster.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>
#include <libpq-fe.h>
#include <stdexcept>
#include <unistd.h>

namespace arven::testing_pg {

namespace {

// Both paths are fixed at build time by the ARVEN_SOURCE_DIR and ARVEN_BINARY_DIR macros.
QString scriptPath() { return QStringLiteral(ARVEN_SOURCE_DIR "/scripts/postgres.sh"); }
QString clusterDir() { return QStringLiteral(ARVEN_BINARY_DIR "/test-postgres"); }

// Statements that create, drop or rename databases run on "postgres", because PostgreSQL cannot
// drop or rename the database a session is connected to.
void adminExec(const QString& sql) { execOn(addressOf(QStringLiteral("postgres")), sql); }

// Set only when clusterAddress started the cluster through the script, so stopClusterStartedHere
// leaves alone a cluster that CTest's fixture started.
bool startedHere = false;

}  // namespace

void execOn(const QString& database, const QString& sql)
{
    const QByteArray address = database.toUtf8();
    // Each call opens its own connection and closes it before returning or throwing.
    PGconn* c = PQconnectdb(address.constData());
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string msg = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("cannot reach the test cluster: " + msg);
    }
    // Notices such as "does not exist, skipping" from DROP ... IF EXISTS are dropped instead of
    // printed.
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    // PQexec runs a multi-statement text and stops at the first failing statement, returning its
    // error. Checking the one result therefore catches a failure anywhere in the text.
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    const std::string msg = ok ? std::string() : PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
    if (!ok) throw std::runtime_error(msg);
}

namespace {

// An unreachable server also gives false. freshDatabase then tries to build the template, and
// adminExec throws there with libpq's message.
bool databaseExists(const QString& name)
{
    const QByteArray address = addressOf(QStringLiteral("postgres")).toUtf8();
    PGconn* c = PQconnectdb(address.constData());
    if (PQstatus(c) != CONNECTION_OK) {
        PQfinish(c);
        return false;
    }
    const QByteArray n = name.toUtf8();
    const char* values[] = {n.constData()};
    PGresult* r = PQexecParams(c, "SELECT 1 FROM pg_database WHERE datname = $1", 1, nullptr, values, nullptr, nullptr, 0);
    const bool exists = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0;
    PQclear(r);
    PQfinish(c);
    return exists;
}

QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

}  // namespace

bool available()
{
    // Only the Debian layout /usr/lib/postgresql/<version>/bin/initdb is checked; whether a server
    // runs is not.
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    for (const QString& v : versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFileInfo(versions.filePath(v + QStringLiteral("/bin/initdb"))).isExecutable()) return true;
    return false;
}

QString skipReason()
{
    return QStringLiteral("the PostgreSQL server is not installed (Debian package postgresql; scripts/deps.sh installs it)");
}

QString socketAddressOfCluster(const QString& dir)
{
    QFile portFile(dir + QStringLiteral("/port"));
    if (!portFile.open(QIODevice::ReadOnly)) throw std::runtime_error("no cluster in " + dir.toStdString());
    const QString port = QString::fromLatin1(portFile.readAll()).trimmed();
    // PGUSER is set for the whole process, so every libpq connection made from these addresses
    // logs in as postgres.
    qputenv("PGUSER", "postgres");
    return QStringLiteral("postgresql:///arven?host=%1/socket&port=%2").arg(dir, port);
}

QString clusterAddress()
{
    // Computed once per process. If the lambda throws, the static stays uninitialised and the next
    // call tries again.
    static const QString address = [] {
        // Running already (CTest's fixture started it): its address without a script.
        QFile portFile(clusterDir() + QStringLiteral("/port"));
        if (portFile.open(QIODevice::ReadOnly)) {
            const QString port = QString::fromLatin1(portFile.readAll()).trimmed();
            // A port file alone is not trusted: the socket and postmaster.pid must both exist.
            if (QFileInfo::exists(clusterDir() + QStringLiteral("/socket/.s.PGSQL.") + port)
                && QFileInfo::exists(clusterDir() + QStringLiteral("/data/postmaster.pid")))
                return socketAddressOfCluster(clusterDir());
        }
        QProcess p;
        p.start(QStringLiteral("bash"), {scriptPath(), QStringLiteral("start"), clusterDir(), QStringLiteral("--fast")});
        // The script gets up to two minutes to start the cluster.
        p.waitForFinished(120000);
        if (p.exitCode() != 0)
            throw std::runtime_error("scripts/postgres.sh start failed: " + p.readAllStandardError().toStdString());
        startedHere = true;
        return socketAddressOfCluster(clusterDir());
    }();
    return address;
}

QString tlsAddressOf(const QString& database)
{
    const QUrlQuery socket{QUrl(clusterAddress())};
    // Same port as the socket address, but over TCP on localhost with TLS required.
    return QStringLiteral("postgresql://127.0.0.1:%1/%2?sslmode=require").arg(socket.queryItemValue(QStringLiteral("port")), database);
}

void stopClusterStartedHere()
{
    if (!startedHere) return;
    QProcess p;
    p.start(QStringLiteral("bash"), {scriptPath(), QStringLiteral("stop"), clusterDir()});
    p.waitForFinished(60000);
    startedHere = false;
}

QString withDatabase(const QString& address, const QString& database)
{
    // By hand: QUrl would drop the empty host of "postgresql:///db".
    const qsizetype query = address.indexOf(QLatin1Char('?'));
    const QString head = query < 0 ? address : address.left(query);
    const QString tail = query < 0 ? QString() : address.mid(query);
    const qsizetype path = head.indexOf(QLatin1Char('/'), head.indexOf(QLatin1String("//")) + 2);
    return (path < 0 ? head : head.left(path)) + QLatin1Char('/') + database + tail;
}

QString addressOf(const QString& database) { return withDatabase(clusterAddress(), database); }

QString freshDatabase(const QString& templateName, const std::function<void(const QString&)>& fill)
{
    // The template is built once per cluster; each call then clones it. fill receives the address
    // of the private copy.
    if (!databaseExists(templateName)) {
        // Built under a private name and renamed: another program either
        // finds the finished template or builds its own and loses the rename.
        const QString building = templateName + QStringLiteral("_build_%1").arg(getpid());
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(building)));
        adminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(quoted(building)));
        fill(addressOf(building));
        try {
            adminExec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(quoted(building), quoted(templateName)));
        } catch (const std::exception&) {
            // The rename failed because the template name is taken, so this copy is dropped and
            // the existing template is used.
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(building)));
        }
    }
    static std::atomic<int> counter{0};
    // The pid keeps names apart between programs, and the atomic counter keeps them apart within
    // one.
    const QString name = QStringLiteral("case_%1_%2").arg(getpid()).arg(++counter);
    adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(name)));
    // FILE_COPY copies the template's files directly instead of writing the copy through the WAL.
    adminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY").arg(quoted(name), quoted(templateName)));
    return addressOf(name);
}

void dropDatabasesStartingWith(const QString& family, const QString& keep)
{
    const QByteArray address = addressOf(QStringLiteral("postgres")).toUtf8();
    PGconn* c = PQconnectdb(address.constData());
    QStringList names;
    if (PQstatus(c) == CONNECTION_OK) {
        const QByteArray f = family.toUtf8(), k = keep.toUtf8();
        const char* values[] = {f.constData(), k.constData()};
        // Matches names that start with family but not with keep. For example, family "case_" with
        // keep "case_42_" drops every case database except those of process 42. A failed
        // connection drops nothing.
        PGresult* r = PQexecParams(c,
                                   "SELECT datname FROM pg_database WHERE left(datname, length($1)) = $1 "
                                   "AND left(datname, length($2)) <> $2",
                                   2, nullptr, values, nullptr, nullptr, 0);
        if (PQresultStatus(r) == PGRES_TUPLES_OK)
            for (int i = 0; i < PQntuples(r); ++i) names << QString::fromUtf8(PQgetvalue(r, i, 0));
        PQclear(r);
    }
    PQfinish(c);
    for (const QString& name : names) dropDatabase(addressOf(name));
}

void dropDatabase(const QString& address)
{
    // The name is the URL path without its leading slash. Errors are swallowed so that callers
    // such as EngineDatabase's destructor never throw; WITH (FORCE) ends sessions still using the
    // database.
    const QString name = QUrl(address).path().mid(1);
    try {
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoted(name)));
    } catch (const std::exception&) {
    }
}

}  // namespace arven::testing_pg
