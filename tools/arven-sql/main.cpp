// arven-sql: runs Oracle-dialect statements and blocks on a database file.
//
//   arven-sql DBFILE                  statements from standard input
//   arven-sql DBFILE -e 'STATEMENT'   one statement
//   --user U [--password P]           log in as a suite user: the suite's
//                                     stored routines become available
//   --create                          make DBFILE a new, empty database when
//                                     it does not exist (never with --user)
//
// Without --user the file is opened as a plain embedded database (whoever
// can read the file owns it). DBFILE may be a postgresql:// address: the
// same statements then run on that PostgreSQL server (plain, or as a suite
// user with --user; --create does not apply). The password may come from ARVEN_PASSWORD
// instead of the command line, where other local users could see it.
#include "platform/data/connection.h"
#include "platform/data/errors.h"
#include "platform/pg/pg_driver.h"
#include "platform/server/suite_session.h"
#include "platform/sqlite/sqlite_driver.h"
#include "tools/arven-sql/shell.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>

namespace {

int usage(QTextStream& err)
{
    err << "usage: arven-sql DBFILE [--create | --user USER [--password PASSWORD]] [-e STATEMENT]\n"
           "Reads statements and blocks from standard input, each ended by a line holding only \"/\"\n"
           "(a plain statement may also end with \";\" at the end of a line).\n"
           "A missing DBFILE is an error unless --create is given.\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments().mid(1);

    QString file, user, password, statement;
    bool haveStatement = false;
    bool havePassword = false;
    bool create = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (a == QLatin1String("-e") || a == QLatin1String("--user") || a == QLatin1String("--password")) {
            const auto v = value();
            if (!v) return usage(err);
            if (a == QLatin1String("-e")) { statement = *v; haveStatement = true; }
            else if (a == QLatin1String("--user")) user = *v;
            else { password = *v; havePassword = true; }
        } else if (a == QLatin1String("--create")) {
            create = true;
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            return usage(err);
        } else if (file.isEmpty() && !a.startsWith(QLatin1Char('-'))) {
            file = a;
        } else {
            return usage(err);
        }
    }
    if (file.isEmpty() || (create && !user.isEmpty())) return usage(err);
    if (!havePassword) password = qEnvironmentVariable("ARVEN_PASSWORD");

    arven::data::Connection conn;
    try {
        if (!user.isEmpty()) {
            // A login: the suite's session, as the library opens it.
            arven::server::useSuiteDriver(conn);
            arven::server::logIn(conn, {file, user, password, {}});
        } else {
            if (arven::pg::isPostgresAddress(file)) {
                conn.setDriverFactory(arven::pg::pgDriverFactory());
            } else {
                arven::sql::SqliteOptions options;
                options.createMissing = create;
                conn.setDriverFactory(arven::sql::sqliteDriverFactory(std::move(options)));
            }
            conn.params().set(QStringLiteral("Database"), file);
            conn.open();
        }
    } catch (const arven::Exception& e) {
        err << "Cannot open " << file << ": " << e.message() << '\n';
        return 1;
    }

    arven::tools::Shell shell(conn, out, err);
    int status = 0;
    if (haveStatement) {
        status = shell.execute(statement) ? 0 : 1;
    } else {
        QTextStream in(stdin);
        status = shell.runScript(in);
    }
    conn.close();
    return status;
}
