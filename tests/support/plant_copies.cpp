// The plants of the tests and benchmarks (plant_copies.h).
#include "tests/support/plant_copies.h"

#include "platform/pg/pg_driver.h"
#include "platform/sqlite/sqlite_driver.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/test_logins.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace arven::testing_backend {

namespace {

// First 10 hex digits of the SHA-1 of the UTF-8 text: three joined give a 34-character name ("p_"
// + 10 + "_" + 10 + "_" + 10), inside the 63-byte limit however long the path or plant name.
QString shortHash(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(10));
}

// "p_<program>_<build>_<plant>" in short hashes (server names stop at 63 bytes).
struct TemplateName {
    QString program;  // "p_<program>_": every build's templates
    QString build;    // "p_<program>_<build>_": this build's
    QString name;
};

// The build is the program file's modification time in milliseconds followed by its size (5000 ms
// and 12 bytes give "500012"), so a relinked program gets a new build prefix under the same
// program prefix, which copy() uses to drop older builds' templates.
TemplateName templateName(const QString& what)
{
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    const QString program = exe.symLinkTarget();
    const QFileInfo built(program);
    const QString build = QString::number(built.lastModified().toMSecsSinceEpoch()) + QString::number(built.size());
    TemplateName t;
    t.program = QStringLiteral("p_%1_").arg(shortHash(program));
    t.build = t.program + shortHash(build) + QLatin1Char('_');
    t.name = t.build + shortHash(what);
    return t;
}

}  // namespace

Backend engineUnderTest()
{
    // Only the exact value "postgres" selects the server; unset, empty or anything else is SQLite.
    return qEnvironmentVariable("ARVEN_TEST_ENGINE") == QLatin1String("postgres") ? Backend::Postgres : Backend::Sqlite;
}

void makePlant(const QString& database, const PlantRecipe& recipe)
{
    // A login is a role of the whole cluster on PostgreSQL: a second
    // password for one name would change it under another plant's tests.
    for (const server::LoginAccount& login : recipe.logins) {
        // testPassword() is empty for an unlisted name, so a login missing from test_logins.h is
        // refused here as well as one with another password.
        const QString known = testPassword(login.username);
        if (known.isEmpty() || login.password != known)
            throw std::runtime_error(QStringLiteral("the plant \"%1\" gives the login %2 a password other than "
                                                    "tests/support/test_logins.h's")
                                         .arg(recipe.name, login.username)
                                         .toStdString());
    }
    server::DatabaseSetup setup;
    setup.rolePassword = recipe.rolePassword;
    setup.hashCost = server::HashCost::Minimal;
    setup.logins = recipe.logins;
    server::createDatabase(database, setup, recipe.fill);
}

void fillCopy(const QString& database, const std::function<void(data::Connection&)>& fill)
{
    const bool server = pg::isPostgresAddress(database);
    data::Connection c(server ? pg::pgDriverFactory() : sql::sqliteDriverFactory());
    c.params().set(QStringLiteral("Database"), database);
    c.open();
    c.startTransaction();
    try {
        fill(c);
        c.commit();
    } catch (...) {
        c.rollback();
        throw;
    }
    c.close();
    // What the cluster's owner added (a test's own table) is the plant's as
    // the rest: the owner's, with the groups' rights.
    if (server) pg::runServerScript(database, server::postgresRightsScript());
}

PlantCopies::PlantCopies(const QString& what, std::function<void(const QString&)> make, Backend engine)
    : engine_(engine), what_(what), make_(std::move(make))
{
    // SQLite makes the plant file at once, in this object's temporary folder; PostgreSQL waits for
    // copy(), where the template is found or made on the cluster.
    if (engine_ == Backend::Sqlite) {
        plant_ = dir_.filePath(QStringLiteral("plant.db"));
        make_(plant_);
    }
}

PlantCopies::PlantCopies(const PlantRecipe& recipe, Backend engine)
    : PlantCopies(recipe.name, [recipe](const QString& database) { makePlant(database, recipe); }, engine)
{
}

PlantCopies::~PlantCopies() { drop(); }

bool PlantCopies::available(Backend engine) { return engine == Backend::Sqlite || testing_pg::available(); }

QString PlantCopies::skipReason() { return testing_pg::skipReason(); }

QString PlantCopies::copy(const QString& folder)
{
    drop();
    if (engine_ == Backend::Sqlite) {
        const QString file = folder + QStringLiteral("/plant.db");
        // QFile::copy does not overwrite an existing file, so one left there by an earlier copy is
        // removed first.
        QFile::remove(file);
        if (!QFile::copy(plant_, file)) throw std::runtime_error("cannot copy the plant file");
        return file;
    }
    const TemplateName t = templateName(what_);
    // Called only when the template is missing: it first drops this program's templates from other
    // builds (prefix t.program but not t.build), then makes the new one with make_.
    copy_ = testing_pg::freshDatabase(t.name, [&](const QString& address) {
        testing_pg::dropDatabasesStartingWith(t.program, t.build);
        make_(address);
    });
    return copy_;
}

void PlantCopies::drop()
{
    // Only a server copy needs dropping; clearing copy_ makes a repeated drop, such as the
    // destructor's after a test's own, do nothing.
    if (!copy_.isEmpty()) testing_pg::dropDatabase(copy_);
    copy_.clear();
}

}  // namespace arven::testing_backend
