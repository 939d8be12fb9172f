/*
 * Exercises logins and per-connection session state through the shared fixture, mostly on both
 * engines. SessionTest takes the engine as its parameter, and BadLoginTest takes a login case on
 * the fixture's default database. Both call create() in SetUp, then open connections with open().
 * The tests cover refused logins, the form in which passwords are stored, enabling a role without
 * secrets in traces or messages, company and list state private to each connection, per-login
 * restrictions, and session set-up blocks.
 */
#include "server_fixture.h"

#include "platform/pg/pg_driver.h"
#include "platform/server/password_hash.h"

using namespace arven;
using namespace arven::server;
using namespace arven::server::testing;

namespace {

class SessionTest : public SuiteDatabaseOnEngine {
protected:
    void SetUp() override { create(); }
};

struct LoginCase {
    const char* user;
    const char* password;
};

class BadLoginTest : public SuiteDatabase, public ::testing::WithParamInterface<LoginCase> {
protected:
    void SetUp() override { create(); }
};

// Every bad case must produce the same logon-denied message, whichever part was wrong.
TEST_P(BadLoginTest, IsRefusedWithTheServerMessage)
{
    try {
        open(QString::fromUtf8(GetParam().user), QString::fromUtf8(GetParam().password));
        FAIL() << "login accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QString::fromLatin1(kLogonDenied));
        // An empty password is skipped, because every string contains the empty string and the
        // check would always fail.
        if (*GetParam().password) {
            EXPECT_FALSE(e.message().contains(QString::fromUtf8(GetParam().password)));
        }
    }
}

// The cases are an unknown user, a wrong password, an empty password, an empty user, and another
// login's password.
INSTANTIATE_TEST_SUITE_P(Logins, BadLoginTest,
                         ::testing::Values(LoginCase{"NOBODY", "sup-pass-1"}, LoginCase{"SUPERVISOR", "wrong-pass"},
                                           LoginCase{"SUPERVISOR", ""}, LoginCase{"", "sup-pass-1"},
                                           LoginCase{"OPERADOR", "sup-pass-1"}));

TEST_P(SessionTest, LoginIsCaseInsensitiveAndUserReportsItInUpperCase)
{
    auto c = open(QStringLiteral("Supervisor"), QStringLiteral("sup-pass-1"));
    EXPECT_EQ(value(*c, QStringLiteral("SELECT USER FROM DUAL")).toString(), QStringLiteral("SUPERVISOR"));
}

// The server's catalogue, read as its owner (a plain connection).
std::vector<QStringList> catalogue(const QString& address, const QString& sql)
{
    data::Connection admin(pg::pgDriverFactory());
    admin.params().set(QStringLiteral("Database"), address);
    admin.open();
    return pg::serverQuery(admin, sql);
}

TEST_P(SessionTest, StoredHashesAreSaltedAndNeverTheClearText)
{
    auto c = open();
    const QVariant hash = value(*c, QStringLiteral("SELECT PASSWORD_HASH FROM ARVEN.LOGIN_ACCOUNT WHERE USERNAME = 'SUPERVISOR'"));
    // On PostgreSQL, the plant's table holds no hash and the role's verifier in pg_authid carries
    // the SCRAM prefix.
    if (GetParam() == Backend::Postgres) {
        // The server keeps the password, as a SCRAM verifier of its own; the
        // plant's table has no hash at all.
        EXPECT_TRUE(data::isNull(hash));
        const auto stored = catalogue(path_, QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname = 'SUPERVISOR'"));
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_TRUE(stored[0][0].startsWith(QLatin1String("SCRAM-SHA-256$"))) << stored[0][0].toStdString();
        EXPECT_FALSE(stored[0][0].contains(QStringLiteral("sup-pass-1")));
        return;
    }
    EXPECT_FALSE(hash.toString().contains(QStringLiteral("sup-pass-1")));
    EXPECT_TRUE(verifyPassword(hash.toString(), QStringLiteral("sup-pass-1")));
    // Two hashes of the same password differ, which shows each hash is salted.
    EXPECT_NE(hashPassword(QStringLiteral("x"), HashCost::Minimal), hashPassword(QStringLiteral("x"), HashCost::Minimal));
}

TEST_P(SessionTest, RoleNeedsItsOwnPasswordAndNoSecretReachesTheTraceOrMessage)
{
    auto c = open();
    const bool server = GetParam() == Backend::Postgres;
    // On a server the login's groups enable the role: no password is kept.
    const QString roleHash = value(*c, QStringLiteral("SELECT PASSWORD_HASH FROM ARVEN.ROLE_PASSWORD")).toString();
    // A server keeps no role password, while the other engine must keep one.
    ASSERT_EQ(roleHash.isEmpty(), server);
    data::TraceRecorder trace(*c);
    const QString wrong = QStringLiteral("WRONGROLEPASSWORD000000000000");
    QString message;
    try {
        c->execSQL(QStringLiteral("SET ROLE ARVEN_USER IDENTIFIED BY ") + wrong);
    } catch (const EDatabaseError& e) {
        message = e.message();
    }
    // A server accepts any role password, because the groups already enable the role; the other
    // engine refuses the wrong one with ORA-01979.
    EXPECT_EQ(message, server ? QString() : QStringLiteral("ORA-01979: missing or invalid password for role 'ARVEN_USER'"));
    EXPECT_NO_THROW(c->execSQL(QStringLiteral("SET ROLE ARVEN_USER IDENTIFIED BY ") + kRolePassword));
    try {
        c->execSQL(QStringLiteral("SET ROLE OTHER_ROLE IDENTIFIED BY ") + kRolePassword);
        ADD_FAILURE() << "another role enabled";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("ORA-01924: role 'OTHER_ROLE' not granted or does not exist"));
    }
    // At least two traced statements are required, so the secret scan below has something to
    // check.
    ASSERT_GE(trace.count(), 2);
    for (const data::TraceEntry& e : trace.entries()) {
        for (const QString& secret : {wrong, kRolePassword, roleHash}) {
            // An empty role hash on a server is skipped, since every text contains the empty
            // string.
            if (secret.isEmpty()) continue;
            EXPECT_FALSE(e.original.contains(secret)) << e.original.toStdString();
            EXPECT_FALSE(e.translated.contains(secret));
            EXPECT_FALSE(e.error.contains(secret));
            for (const auto& b : e.bound) EXPECT_FALSE(b.second.toString().contains(secret));
        }
    }
}

TEST_P(SessionTest, CompanyAndListsArePrivateToEachConnection)
{
    auto a = open();
    auto b = open(QStringLiteral("OPERADOR"), QStringLiteral("op-pass-1"));
    // Two logins set different companies at once; each must read back only its own.
    a->execSQL(QStringLiteral("BEGIN ARVEN.PKG_ARVEN.SET_EMPRESA(:empresa); END;"), bind({{"empresa", 12.0}}));
    b->execSQL(QStringLiteral("BEGIN ARVEN.PKG_ARVEN.SET_EMPRESA(:empresa); END;"), bind({{"empresa", 2.0}}));
    EXPECT_EQ(data::valueToInteger(value(*a, QStringLiteral("select ARVEN.PKG_ARVEN.Get_Empresa EMPRESA from dual"))), 12);
    EXPECT_EQ(data::valueToInteger(value(*b, QStringLiteral("select ARVEN.PKG_ARVEN.Get_Empresa EMPRESA from dual"))), 2);

    a->execSQL(QStringLiteral("INSERT INTO ARVEN.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )"), bind({{"CHAVE", 1}, {"DADOS", 7.0}}));
    a->execSQL(QStringLiteral("INSERT INTO ARVEN.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )"), bind({{"CHAVE", 1}, {"DADOS", 8.0}}));
    b->execSQL(QStringLiteral("INSERT INTO ARVEN.CLAUSULA_IN ( CHAVE , CARACTER ) VALUES ( :CHAVE , :DADOS )"), bind({{"CHAVE", 1}, {"DADOS", QStringLiteral("B")}}));
    // Each connection sees only the rows it inserted: two for a (ORDER BY puts 7 first) and one
    // for b.
    const auto inA = rows(*a, QStringLiteral("SELECT NUMERO, CARACTER FROM ARVEN.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO"));
    const auto inB = rows(*b, QStringLiteral("SELECT NUMERO, CARACTER FROM ARVEN.CLAUSULA_IN WHERE CHAVE = 1"));
    ASSERT_EQ(inA.size(), 2u);
    EXPECT_EQ(data::valueToInteger(inA[0][0]), 7);
    ASSERT_EQ(inB.size(), 1u);
    EXPECT_EQ(inB[0][1].toString(), QStringLiteral("B"));
    // b's delete of key 1 removes only its own row, and a still has both of its rows.
    b->execSQL(QStringLiteral("DELETE ARVEN.CLAUSULA_IN WHERE CHAVE = :Chave"), bind({{"Chave", 1}}));
    EXPECT_EQ(rows(*a, QStringLiteral("SELECT NUMERO FROM ARVEN.CLAUSULA_IN WHERE CHAVE = 1")).size(), 2u);
}

TEST_P(SessionTest, RestrictionsAndCompanyPermissionFollowTheLogin)
{
    const QString flags = QStringLiteral(
        "SELECT NVL(ARVEN.PKG_ARVEN.GET_NO_INSERT, 0) NO_INSERT, NVL(ARVEN.PKG_ARVEN.GET_NO_UPDATE, 0) NO_UPDATE, "
        "NVL(ARVEN.PKG_ARVEN.GET_NO_DELETE, 0) NO_DELETE, ARVEN.PERMISSAO_EMPRESA(1) P1, ARVEN.PERMISSAO_EMPRESA(2) P2 FROM DUAL");
    struct Expect { const char* user; const char* password; int noInsert, noUpdate, noDelete, p1, p2; };
    // NVL turns unset flags into 0. SUPERVISOR has no restrictions and both companies, OPERADOR
    // has NO_DELETE and company 1, and CONSULTA has all three flags and neither company.
    for (const Expect& e : {Expect{"SUPERVISOR", "sup-pass-1", 0, 0, 0, 1, 1}, Expect{"OPERADOR", "op-pass-1", 0, 0, 1, 1, 0},
                            Expect{"CONSULTA", "read-only-9", 1, 1, 1, 0, 0}}) {
        SCOPED_TRACE(e.user);
        auto c = open(QString::fromLatin1(e.user), QString::fromLatin1(e.password));
        const auto r = rows(*c, flags).at(0);
        EXPECT_EQ(data::valueToInteger(r[0]), e.noInsert);
        EXPECT_EQ(data::valueToInteger(r[1]), e.noUpdate);
        EXPECT_EQ(data::valueToInteger(r[2]), e.noDelete);
        EXPECT_EQ(data::valueToInteger(r[3]), e.p1);
        EXPECT_EQ(data::valueToInteger(r[4]), e.p2);
    }
}

TEST_P(SessionTest, SessionSetUpBlocksRun)
{
    auto c = open();
    EXPECT_NO_THROW(c->execSQL(QStringLiteral("BEGIN ARVEN.SET_NLS_PARAMETERS; END;")));
    // No SET_EMPRESA ran on this connection, so the company reads as null even after the NLS
    // set-up block.
    EXPECT_TRUE(data::isNull(value(*c, QStringLiteral("select ARVEN.PKG_ARVEN.Get_Empresa EMPRESA from dual"))));
}

ARVEN_ON_BOTH_ENGINES(SessionTest);

}  // namespace
