// Logins as server roles (login_roles.h) and the station's connection to a
// PostgreSQL plant: the role, its group and its SCRAM password; what a
// station's address may carry; TLS on the cluster's TCP address; a station
// that may not install the server's functions.
#include "server_fixture.h"

#include "platform/pg/pg_driver.h"
#include "platform/server/login_roles.h"
#include "tests/support/pg_cluster.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace arven;
using namespace arven::server;
using namespace arven::server::testing;

namespace {

class LoginRoles : public SuiteDatabase {
protected:
    Backend backend() const override { return Backend::Postgres; }
    void SetUp() override
    {
        create();
        if (IsSkipped()) return;
        admin_.params().set(QStringLiteral("Database"), path_);
        admin_.open();
    }
    void TearDown() override
    {
        for (const QString& name : made_) try {
                dropLoginRole(admin_, name);
            } catch (...) {
            }
    }

    // A login only this test uses, dropped at its end (roles outlive databases).
    QString scratchLogin(const QString& stem)
    {
        const QString name = QStringLiteral("%1_%2").arg(stem).arg(QCoreApplication::applicationPid());
        made_ << name.toUpper();
        return name.toUpper();
    }

    QStringList groupsOf(const QString& name)
    {
        QStringList out;
        for (const QStringList& r : pg::serverQuery(admin_, QStringLiteral("SELECT g.rolname FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid "
                                                                            "JOIN pg_roles u ON u.oid = m.member WHERE u.rolname = $1 ORDER BY 1"),
                                                     {name}))
            out << r[0];
        return out;
    }

    // A plain station connection (no suite extensions): the server's answer alone.
    static QString connectAs(const QString& address, const QString& user, const QString& password)
    {
        data::Connection c(pg::pgDriverFactory());
        c.params().set(QStringLiteral("Database"), address);
        c.params().set(QStringLiteral("User_Name"), user);
        c.params().set(QStringLiteral("Password"), password);
        try {
            c.open();
        } catch (const EDatabaseError& e) {
            return e.message();
        }
        return QStringLiteral("open as ") + pg::serverQuery(c, QStringLiteral("SELECT session_user::text")).front().front();
    }

    data::Connection admin_{pg::pgDriverFactory()};
    QStringList made_;
};

TEST_F(LoginRoles, ARoleGetsTheGroupOfItsRightsAndOnlyItsVerifierReachesTheServer)
{
    const QString name = scratchLogin(QStringLiteral("role_test"));
    QStringList statements;
    data::TraceRecorder trace(admin_);
    ensureLoginRole(admin_, name.toLower(), QStringLiteral("first-pass-1"), false);
    EXPECT_EQ(groupsOf(name), QStringList{QStringLiteral("arven_user")});
    EXPECT_EQ(connectAs(path_, name, QStringLiteral("first-pass-1")), QStringLiteral("open as ") + name);
    EXPECT_EQ(connectAs(path_, name, QStringLiteral("other-pass")), QStringLiteral("ORA-01017: invalid username/password; logon denied"));

    // Read-only: the other group instead; an empty password keeps the old one.
    ensureLoginRole(admin_, name, QString(), true);
    EXPECT_EQ(groupsOf(name), QStringList{QStringLiteral("arven_read")});
    EXPECT_EQ(connectAs(path_, name, QStringLiteral("first-pass-1")), QStringLiteral("open as ") + name);

    setLoginRolePassword(admin_, name, QStringLiteral("second-pass-2"));
    EXPECT_EQ(connectAs(path_, name, QStringLiteral("first-pass-1")), QStringLiteral("ORA-01017: invalid username/password; logon denied"));
    EXPECT_EQ(connectAs(path_, name, QStringLiteral("second-pass-2")), QStringLiteral("open as ") + name);

    // The server saw verifiers only; the trace saw nothing of either.
    const auto log = pg::serverQuery(admin_, QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname = $1"), {name});
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0][0].startsWith(QLatin1String("SCRAM-SHA-256$")));
    for (const data::TraceEntry& e : trace.entries())
        for (const QString& secret : {QStringLiteral("first-pass-1"), QStringLiteral("second-pass-2")}) {
            EXPECT_FALSE(e.original.contains(secret));
            for (const auto& b : e.bound) EXPECT_FALSE(b.second.toString().contains(secret));
        }

    dropLoginRole(admin_, name);
    EXPECT_FALSE(loginRoleExists(admin_, name));
    EXPECT_EQ(connectAs(path_, name, QStringLiteral("second-pass-2")), QStringLiteral("ORA-01017: invalid username/password; logon denied"));
    EXPECT_NO_THROW(dropLoginRole(admin_, name));  // gone already: nothing to do
}

TEST_F(LoginRoles, RolesThatAdministerTheServerAreNoLogins)
{
    // Names are upper-cased: the cluster's owner and the groups, in lower
    // case, are other roles. One that administers (CREATEROLE) is refused.
    const QString admin = scratchLogin(QStringLiteral("admin"));
    pg::serverQuery(admin_, QStringLiteral("CREATE ROLE %1 LOGIN CREATEROLE").arg(pg::quotedIdentifier(admin)));
    EXPECT_THROW(ensureLoginRole(admin_, admin, QStringLiteral("any-pass-1"), false), Exception);
    EXPECT_THROW(setLoginRolePassword(admin_, admin, QStringLiteral("any-pass-1")), Exception);
    EXPECT_THROW(dropLoginRole(admin_, admin), Exception);
    EXPECT_TRUE(groupsOf(admin).isEmpty());
    pg::serverQuery(admin_, QStringLiteral("DROP ROLE %1").arg(pg::quotedIdentifier(admin)));
    // No password for a role that is not there yet, nor for one that is no login of the module.
    const QString fresh = scratchLogin(QStringLiteral("nopass"));
    EXPECT_THROW(ensureLoginRole(admin_, fresh, QString(), false), Exception);
    EXPECT_THROW(setLoginRolePassword(admin_, fresh, QStringLiteral("any-pass-1")), Exception);
    EXPECT_FALSE(loginRoleExists(admin_, fresh));
}

TEST_F(LoginRoles, AddLoginMakesTheRoleAndARowWithoutHash)
{
    const QString name = scratchLogin(QStringLiteral("added"));
    LoginAccount login{name, QStringLiteral("added-pass-1"), {1}, true, true, true};
    addLogin(admin_, login, HashCost::Minimal);
    EXPECT_EQ(groupsOf(name), QStringList{QStringLiteral("arven_read")});
    const auto row = pg::serverQuery(admin_, QStringLiteral("SELECT \"PASSWORD_HASH\" IS NULL, \"NO_DELETE\"::text FROM \"ARVEN\".\"LOGIN_ACCOUNT\" "
                                                             "WHERE \"USERNAME\" = $1"),
                                     {name});
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0], (QStringList{QStringLiteral("t"), QStringLiteral("1")}));
    // The role is the login: the suite's session opens with the server's check.
    EXPECT_NO_THROW(open(name, QStringLiteral("added-pass-1")));
    EXPECT_THROW(open(name, QStringLiteral("wrong-pass-1")), EDatabaseError);
}

TEST_F(LoginRoles, ARoleThisPlantDoesNotListIsRefused)
{
    // A login of another plant of the same server.
    const QString name = scratchLogin(QStringLiteral("elsewhere"));
    ensureLoginRole(admin_, name, QStringLiteral("else-pass-1"), false);
    try {
        open(name, QStringLiteral("else-pass-1"));
        FAIL() << "a login of another plant opened this one";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("ORA-01017: invalid username/password; logon denied"));
    }
}

// What a station's address may carry: the server and the database only.
TEST_F(LoginRoles, AStationsAddressWithCredentialsOfItsOwnIsRefused)
{
    const QString db = path_.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('/'), -1);
    const QString query = path_.section(QLatin1Char('?'), 1);
    const QString hidden = QStringLiteral("hidden-Pa55");
    for (const QString& address :
         {QStringLiteral("postgresql://postgres@/%1?%2").arg(db, query), QStringLiteral("postgresql://postgres:%3@/%1?%2").arg(db, query, hidden),
          QStringLiteral("postgresql:///%1?%2&user=postgres").arg(db, query), QStringLiteral("postgresql:///%1?%2&password=%3").arg(db, query, hidden),
          QStringLiteral("dbname=%1 user=SUPERVISOR password=%2").arg(db, hidden)}) {
        const QString answer = connectAs(address, QStringLiteral("SUPERVISOR"), QStringLiteral("sup-pass-1"));
        EXPECT_TRUE(answer.contains(QLatin1String("carries a user or a password of its own"))) << answer.toStdString();
        EXPECT_FALSE(answer.contains(hidden));
    }
    // Without a login the address is the administrator's, as it is.
    data::Connection owner(pg::pgDriverFactory());
    owner.params().set(QStringLiteral("Database"), QStringLiteral("postgresql://postgres@/%1?%2").arg(db, query));
    EXPECT_NO_THROW(owner.open());
}

// The cluster's TCP address (scripts/postgres.sh) takes logins over TLS.
TEST_F(LoginRoles, OverTcpALoginConnectsEncryptedWithItsPassword)
{
    const QString db = path_.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('/'), -1);
    const QString tls = testing_pg::tlsAddressOf(db);
    ASSERT_TRUE(tls.endsWith(QLatin1String("sslmode=require")));
    QElapsedTimer t;
    t.start();
    data::Connection c(pg::pgDriverFactory());
    c.params().set(QStringLiteral("Database"), tls);
    c.params().set(QStringLiteral("User_Name"), QStringLiteral("operador"));
    c.params().set(QStringLiteral("Password"), QStringLiteral("op-pass-1"));
    ASSERT_NO_THROW(c.open());
    std::printf("[ figure ] a login's connection over TCP with TLS and SCRAM: %lld ms\n", static_cast<long long>(t.elapsed()));
    const auto ssl = pg::serverQuery(c, QStringLiteral("SELECT ssl::text, session_user::text FROM pg_stat_ssl WHERE pid = pg_backend_pid()"));
    ASSERT_EQ(ssl.size(), 1u);
    EXPECT_EQ(ssl[0], (QStringList{QStringLiteral("true"), QStringLiteral("OPERADOR")}));
    EXPECT_EQ(connectAs(tls, QStringLiteral("OPERADOR"), QStringLiteral("wrong-pass-1")),
              QStringLiteral("ORA-01017: invalid username/password; logon denied"));
    // Not even the cluster's owner comes in over TCP without a password.
    const QString plain = connectAs(tls.section(QLatin1Char('?'), 0, 0) + QStringLiteral("?sslmode=disable"), QStringLiteral("OPERADOR"),
                                    QStringLiteral("op-pass-1"));
    EXPECT_TRUE(plain.startsWith(QLatin1String("ORA-12154"))) << plain.toStdString();
}

// A station may not change the server's functions: one that finds them
// older than its own is told to have them upgraded, and changes nothing.
TEST_F(LoginRoles, AStationDoesNotInstallTheServersFunctions)
{
    pg::serverQuery(admin_, QStringLiteral("CREATE OR REPLACE FUNCTION ora_runtime_version() RETURNS integer LANGUAGE sql IMMUTABLE AS 'SELECT 1'"));
    const QString answer = connectAs(path_, QStringLiteral("SUPERVISOR"), QStringLiteral("sup-pass-1"));
    EXPECT_TRUE(answer.contains(QLatin1String("upgrade them first"))) << answer.toStdString();
    EXPECT_EQ(pg::serverQuery(admin_, QStringLiteral("SELECT ora_runtime_version()")).front().front(), QStringLiteral("1"));
    // The administrator's connection brings them up to date; then stations open.
    data::Connection upgrade(pg::pgDriverFactory());
    upgrade.params().set(QStringLiteral("Database"), path_);
    upgrade.open();
    EXPECT_EQ(connectAs(path_, QStringLiteral("SUPERVISOR"), QStringLiteral("sup-pass-1")), QStringLiteral("open as SUPERVISOR"));
}

}  // namespace
