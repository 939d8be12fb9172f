#include "platform/server/schema.h"

#include "platform/data/errors.h"
#include "platform/pg/pg_driver.h"
#include "platform/server/login_roles.h"
#include "platform/server/password_hash.h"
#include "platform/server/trace_suspended.h"
#include "platform/sqlite/sqlite_driver.h"

#include <QFileInfo>

namespace arven::server {

using detail::TraceSuspended;

void createSchema(data::Connection& connection)
{
    for (const QString& statement : schemaStatements()) connection.execSQL(statement);
}

namespace {

// The login's rows: its restrictions and its companies. The file keeps the
// password's hash there; a server keeps the password in its own catalogue
// (the login's role) and the row's hash is null.
void storeLoginRows(data::Connection& connection, const LoginAccount& login, const QVariant& hash)
{
    const QString user = login.username.trimmed().toUpper();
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

bool readOnlyLogin(const LoginAccount& login) { return login.noInsert && login.noUpdate && login.noDelete; }

}  // namespace

void addLogin(data::Connection& connection, const LoginAccount& login, HashCost cost)
{
    const QString user = login.username.trimmed().toUpper();
    if (pg::isPgConnection(connection)) {
        if (user.isEmpty()) throw Exception(QStringLiteral("A login needs a name"));
        ensureLoginRole(connection, user, login.password, readOnlyLogin(login));
        storeLoginRows(connection, login, QVariant());
        return;
    }
    if (user.isEmpty() || login.password.isEmpty()) throw Exception(QStringLiteral("A login needs a name and a password"));
    storeLoginRows(connection, login, hashPassword(login.password, cost));
}

void setRolePassword(data::Connection& connection, const QString& role, const QString& password, HashCost cost)
{
    // A server enables the module's role by the login's membership of its
    // groups (session_security.cpp): no role password to keep.
    if (pg::isPgConnection(connection)) return;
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
    // The logins' roles belong to the cluster: made (or brought in line)
    // each in its own short transaction, so that plants made at once wait on
    // each other's role rows for a moment only.
    if (server)
        for (const LoginAccount& login : setup.logins) {
            if (login.username.trimmed().isEmpty()) throw Exception(QStringLiteral("A login needs a name"));
            ensureLoginRole(c, login.username, login.password, readOnlyLogin(login));
        }
    c.startTransaction();
    try {
        createSchema(c);
        setRolePassword(c, QStringLiteral("ARVEN_USER"), setup.rolePassword, setup.hashCost);
        for (const LoginAccount& login : setup.logins) {
            if (server) storeLoginRows(c, login, QVariant());
            else addLogin(c, login, setup.hashCost);
        }
        if (fill) fill(c);
        c.commit();
    } catch (...) {
        c.rollback();
        c.close();
        throw;
    }
    c.close();
    // Then who may do what: the objects go to the owner, the groups get
    // their rights (after the fill, which the creator writes as it is).
    if (server) pg::runServerScript(path, postgresRightsScript());
    // The server plans by its statistics; a plant just filled has none until
    // autovacuum comes round, and its first minutes would read lists the
    // slow way (a count per row instead of once per lot).
    if (server) pg::runServerScript(path, QStringLiteral("ANALYZE"));
}

}  // namespace arven::server
