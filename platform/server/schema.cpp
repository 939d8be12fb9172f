#include "platform/server/schema.h"

#include "platform/data/errors.h"
#include "platform/pg/pg_driver.h"
#include "platform/server/password_hash.h"
#include "platform/sqlite/sqlite_driver.h"

#include <QFileInfo>

namespace arven::server {

namespace {

// Hashes are bound values: keep them out of whatever trace the caller has
// installed on the connection.
class TraceSuspended {
public:
    explicit TraceSuspended(data::Connection& c) : c_(c), previous_(c.setTraceHook({})) {}
    ~TraceSuspended() { c_.setTraceHook(std::move(previous_)); }

private:
    data::Connection& c_;
    data::TraceHook previous_;
};

}  // namespace

void createSchema(data::Connection& connection)
{
    for (const QString& statement : schemaStatements()) connection.execSQL(statement);
}

void addLogin(data::Connection& connection, const LoginAccount& login, HashCost cost)
{
    const QString user = login.username.trimmed().toUpper();
    if (user.isEmpty() || login.password.isEmpty()) throw Exception(QStringLiteral("A login needs a name and a password"));
    const QString hash = hashPassword(login.password, cost);
    TraceSuspended quiet(connection);
    connection.execSQL(QStringLiteral("DELETE FROM ARVEN.LOGIN_COMPANY WHERE USERNAME = :USERNAME"), data::paramsOf({{"USERNAME", user}}));
    connection.execSQL(QStringLiteral("DELETE FROM ARVEN.LOGIN_ACCOUNT WHERE USERNAME = :USERNAME"), data::paramsOf({{"USERNAME", user}}));
    connection.execSQL(QStringLiteral("INSERT INTO ARVEN.LOGIN_ACCOUNT (USERNAME, PASSWORD_HASH, NO_INSERT, NO_UPDATE, NO_DELETE) "
                                      "VALUES (:USERNAME, :HASH, :NO_INSERT, :NO_UPDATE, :NO_DELETE)"),
                       data::paramsOf({{"USERNAME", user}, {"HASH", hash}, {"NO_INSERT", login.noInsert ? 1 : 0},
                             {"NO_UPDATE", login.noUpdate ? 1 : 0}, {"NO_DELETE", login.noDelete ? 1 : 0}}));
    for (int company : login.companies)
        connection.execSQL(QStringLiteral("INSERT INTO ARVEN.LOGIN_COMPANY (USERNAME, CODIGO_EMPRESA) VALUES (:USERNAME, :EMPRESA)"),
                           data::paramsOf({{"USERNAME", user}, {"EMPRESA", company}}));
}

void setRolePassword(data::Connection& connection, const QString& role, const QString& password, HashCost cost)
{
    if (password.isEmpty()) throw Exception(QStringLiteral("A role needs a password"));
    const QString name = role.trimmed().toUpper();
    const QString hash = hashPassword(password, cost);
    TraceSuspended quiet(connection);
    connection.execSQL(QStringLiteral("DELETE FROM ARVEN.ROLE_PASSWORD WHERE ROLE_NAME = :ROLE_NAME"), data::paramsOf({{"ROLE_NAME", name}}));
    connection.execSQL(QStringLiteral("INSERT INTO ARVEN.ROLE_PASSWORD (ROLE_NAME, PASSWORD_HASH) VALUES (:ROLE_NAME, :HASH)"),
                       data::paramsOf({{"ROLE_NAME", name}, {"HASH", hash}}));
}

void createDatabase(const QString& path, const DatabaseSetup& setup, const std::function<void(data::Connection&)>& fill)
{
    // A plain engine connection: the suite's login check needs the logins
    // this very call creates.
    const bool server = pg::isPostgresAddress(path);
    std::unique_ptr<data::Connection> connection;
    if (server) {
        connection = std::make_unique<data::Connection>(pg::pgDriverFactory());
        connection->params().set(QStringLiteral("Database"), path);
        connection->open();
        bool exists = true;
        try {
            connection->execSQL(QStringLiteral("SELECT COUNT(*) FROM ARVEN.LOGIN_ACCOUNT"));
        } catch (const EDatabaseError&) {
            exists = false;
        }
        if (exists) throw Exception(QStringLiteral("The database %1 already holds a plant").arg(path));
        pg::runServerScript(path, postgresServerFunctions());
    } else {
        if (QFileInfo::exists(path)) throw Exception(QStringLiteral("The file %1 already exists").arg(path));
        sql::SqliteOptions options;
        options.createMissing = true;
        connection = std::make_unique<data::Connection>(sql::sqliteDriverFactory(std::move(options)));
        connection->params().set(QStringLiteral("Database"), path);
        connection->open();
    }
    data::Connection& c = *connection;
    c.startTransaction();
    try {
        createSchema(c);
        setRolePassword(c, QStringLiteral("ARVEN_USER"), setup.rolePassword, setup.hashCost);
        for (const LoginAccount& login : setup.logins) addLogin(c, login, setup.hashCost);
        if (fill) fill(c);
        c.commit();
    } catch (...) {
        c.rollback();
        c.close();
        throw;
    }
    c.close();
    // The server plans by its statistics; a plant just filled has none until
    // autovacuum comes round, and its first minutes would read lists the
    // slow way (a count per row instead of once per lot).
    if (server) pg::runServerScript(path, QStringLiteral("ANALYZE"));
}

}  // namespace arven::server
