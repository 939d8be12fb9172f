#include "server_fixture.h"

#include "platform/server/demo_plant.h"
#include "platform/server/login_admin.h"
#include "platform/server/password_hash.h"
#include "tests/support/test_logins.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

using namespace arven;
using namespace arven::server;
using namespace arven::server::testing;

namespace {

// A server's logins are roles of the whole cluster: a demo plant of the
// tests gives them the tests' passwords.
void useTestPasswords(DemoOptions& o)
{
    for (const testing_backend::TestLogin& l : testing_backend::kTestLogins)
        o.passwords[QString::fromLatin1(l.username)] = QString::fromLatin1(l.password);
}

// Every table's rows in key order, hashed, read as the plant's owner. The
// passwords are no data: the file's salted hashes are checked by verifying
// them, and a server keeps its logins' passwords itself (the supervisor
// logs in with his); the role's password is the file's alone.
QByteArray dumpHash(const QString& path, const DemoPlant& plant)
{
    const auto opened = openPlantForAdmin({path, {}, {}});
    data::Connection& c = *opened;
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QString& statement : schemaStatements()) {
        if (!statement.startsWith(QLatin1String("CREATE TABLE"))) continue;
        const QString table = statement.section(QLatin1Char(' '), 2, 2);
        if (table.endsWith(QLatin1String("ROLE_PASSWORD"))) continue;
        const QString columns = table.endsWith(QLatin1String("LOGIN_ACCOUNT")) ? QStringLiteral("USERNAME, NO_INSERT, NO_UPDATE, NO_DELETE")
                                                                                : QStringLiteral("*");
        h.addData(table.toUtf8());
        for (const auto& row : rows(c, QStringLiteral("SELECT %1 FROM %2 ORDER BY 1, 2").arg(columns, table)))
            for (const QVariant& v : row) h.addData((data::valueToString(v) + QLatin1Char('|')).toUtf8());
    }
    if (path.startsWith(QLatin1String("postgres"))) {
        EXPECT_NO_THROW(openSuiteConnection({addressWithoutCredentials(path), plant.logins.front().username, plant.logins.front().password, {}}));
    } else {
        EXPECT_TRUE(verifyPassword(value(c, QStringLiteral("SELECT PASSWORD_HASH FROM ARVEN.ROLE_PASSWORD")).toString(), plant.rolePassword));
        for (const DemoLogin& l : plant.logins)
            EXPECT_TRUE(verifyPassword(value(c, QStringLiteral("SELECT PASSWORD_HASH FROM ARVEN.LOGIN_ACCOUNT WHERE USERNAME = :U"),
                                             bind({{"U", l.username}})).toString(), l.password)) << l.username.toStdString();
    }
    return h.result();
}

// The same seed builds the same plant on a PostgreSQL server as in a file:
// every row of every table (the server's routines classified the animals).
TEST(DemoPlant, OnPostgresItIsTheSamePlantAsInAFile)
{
    if (!testing_pg::available()) GTEST_SKIP() << testing_pg::skipReason().toStdString();
    QTemporaryDir dir;
    DemoOptions o;
    o.seed = 42;
    o.today = QDate(2024, 12, 13);
    o.hashCost = HashCost::Minimal;
    useTestPasswords(o);
    const DemoPlant file = createDemoDatabase(dir.filePath(QStringLiteral("a.db")), o);
    const QString address = testing_pg::freshDatabase(QStringLiteral("empty"), [](const QString&) {});
    const DemoPlant server = createDemoDatabase(address, o);
    EXPECT_EQ(server.animals, file.animals);
    EXPECT_EQ(dumpHash(address, server), dumpHash(dir.filePath(QStringLiteral("a.db")), file));
    EXPECT_THROW(createDemoDatabase(address, o), Exception);  // a database that holds a plant is left alone
    testing_pg::dropDatabase(address);
}

// The seed decides the data, never the passwords: two builds with one seed
// hold the same rows and different passwords, each a fresh random one.
TEST(DemoPlant, SameSeedGivesTheSameDatabaseAndFreshPasswords)
{
    QTemporaryDir dir;
    DemoOptions o;
    o.seed = 42;
    o.today = QDate(2024, 12, 13);
    o.hashCost = HashCost::Minimal;
    const DemoPlant a = createDemoDatabase(dir.filePath(QStringLiteral("a.db")), o);
    const DemoPlant b = createDemoDatabase(dir.filePath(QStringLiteral("b.db")), o);
    o.seed = 43;
    const DemoPlant other = createDemoDatabase(dir.filePath(QStringLiteral("c.db")), o);
    const QRegularExpression role(QStringLiteral("^[A-Z0-9]{29}$")), login(QStringLiteral("^[A-Z0-9]{12}$"));
    EXPECT_TRUE(role.match(a.rolePassword).hasMatch()) << a.rolePassword.toStdString();
    EXPECT_NE(a.rolePassword, b.rolePassword);
    ASSERT_EQ(a.logins.size(), b.logins.size());
    for (size_t i = 0; i < a.logins.size(); ++i) {
        EXPECT_TRUE(login.match(a.logins[i].password).hasMatch()) << a.logins[i].password.toStdString();
        EXPECT_NE(a.logins[i].password, b.logins[i].password) << a.logins[i].username.toStdString();
        for (size_t j = 0; j < i; ++j) EXPECT_NE(a.logins[i].password, a.logins[j].password);
    }
    const QByteArray ha = dumpHash(dir.filePath(QStringLiteral("a.db")), a);
    EXPECT_EQ(ha, dumpHash(dir.filePath(QStringLiteral("b.db")), b));
    EXPECT_NE(ha, dumpHash(dir.filePath(QStringLiteral("c.db")), other));
    EXPECT_GT(a.animals, 3 * 250);
}

// Chosen passwords replace the random ones of the logins they name, the
// role's included; the rest stay random.
TEST(DemoPlant, ChosenPasswordsAreKept)
{
    DemoOptions o;
    o.passwords = {{QStringLiteral("OPERADOR"), QStringLiteral("op-pass-1")}, {QStringLiteral("ARVEN_USER"), QStringLiteral("role pass 1")}};
    const DemoPlant p = demoCredentials(o);
    EXPECT_EQ(p.rolePassword, QStringLiteral("role pass 1"));
    for (const DemoLogin& l : p.logins) {
        if (l.username == QLatin1String("OPERADOR")) EXPECT_EQ(l.password, QStringLiteral("op-pass-1"));
        else EXPECT_EQ(l.password.size(), 12) << l.username.toStdString();
    }
    o.passwords = {{QStringLiteral("GERENTE"), QStringLiteral("long-enough")}};
    EXPECT_THROW(demoCredentials(o), Exception);  // no such demo login
    o.passwords = {{QStringLiteral("CONSULTA"), QStringLiteral("short")}};
    EXPECT_THROW(demoCredentials(o), Exception);
}

// A passwords file: LOGIN=password lines, the password taken as written
// after '=', blank and '#' lines skipped; anything else refused whole.
TEST(DemoPlant, PasswordsFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("passwords"));
    auto read = [&](const QByteArray& text) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        DemoOptions o;
        readDemoPasswords(path, o);
        return o.passwords;
    };
    const auto chosen = read("# the tests' logins\n\nsupervisor=sup-pass-1\r\nCONSULTA = a=b c d e \nARVEN_USER=role-pass-9\n");
    EXPECT_EQ(chosen, (std::map<QString, QString>{{QStringLiteral("SUPERVISOR"), QStringLiteral("sup-pass-1")},
                                                 {QStringLiteral("CONSULTA"), QStringLiteral(" a=b c d e ")},
                                                 {QStringLiteral("ARVEN_USER"), QStringLiteral("role-pass-9")}}));
    for (const char* bad : {"SUPERVISOR sup-pass-1\n", "=sup-pass-1\n", "NOBODY=long-enough\n", "OPERADOR=short\n"})
        EXPECT_THROW(read(bad), Exception) << bad;
    DemoOptions o;
    EXPECT_THROW(readDemoPasswords(dir.filePath(QStringLiteral("missing")), o), Exception);
}

TEST(DemoPlant, HoldsWhatTheWindowsNeed)
{
    QTemporaryDir dir;
    DemoOptions o;
    o.today = QDate(2024, 12, 13);
    o.hashCost = HashCost::Minimal;
    const QString path = dir.filePath(QStringLiteral("plant.db"));
    const DemoPlant plant = createDemoDatabase(path, o);
    const auto opened = openSuiteConnection({path, plant.logins.front().username, plant.logins.front().password, {}});
    data::Connection& c = *opened;
    c.execSQL(QStringLiteral("SET ROLE ARVEN_USER IDENTIFIED BY ") + plant.rolePassword);
    auto count = [&](const char* sql) { return data::valueToInteger(value(c, QString::fromUtf8(sql))); };
    const QDateTime today(o.today, QTime(0, 0));
    EXPECT_GT(data::valueToInteger(value(c, QStringLiteral("SELECT COUNT(*) FROM ARVEN_PEC.LOTE_ABATE WHERE DATA = :D"), bind({{"D", today}}))), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ARVEN_PEC.PARAMETROS WHERE CODIGO_EMPRESA = 3"), 0);
    EXPECT_GT(count("SELECT COUNT(*) FROM ARVEN_PEC.LOTE_ABATE_CURRAL WHERE RASTREADO = 0"), 0);
    EXPECT_GT(count("SELECT COUNT(*) FROM ARVEN_PEC.LOTE_ABATE WHERE DATA_ENCERRAMENTO IS NOT NULL"), 0);
    for (const char* code : {"SB", "SB-EX", "NR"})
        EXPECT_GT(data::valueToInteger(value(c, QStringLiteral("SELECT COUNT(*) FROM ARVEN_PEC.REGISTRO_ABATE WHERE NUMERO_BRINCO = :B"),
                                             bind({{"B", QString::fromLatin1(code)}}))), 0) << code;
    EXPECT_EQ(count("SELECT COUNT(*) FROM ARVEN_VEN.LAYOUT_EXP WHERE NOVO_LAYOUT = 1 AND LAYOUT_ETIQUETA LIKE '%<<SEQUENCIA>>%'"), 2);
    EXPECT_GT(count("SELECT COUNT(*) FROM ARVEN_VEN.LAYOUT_EXP_CAMPO"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ARVEN_PEC.V_DESCRICAO_PONTO_CONTROLE"), 7);
    // The server classified the animals with anomalies: some were downgraded.
    EXPECT_GT(count("SELECT COUNT(*) FROM ARVEN_PEC.REGISTRO_ABATE WHERE PROCEDENCIA_FINAL <> PROCEDENCIA_CURRAL "
                    "OR PROCEDENCIA_FINAL_B <> PROCEDENCIA_CURRAL"), 0);
    // Every GTA declares as many animals by sex as its lot's DIAs hold.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ARVEN_PEC.GTA G WHERE (SELECT COUNT(*) FROM ARVEN_PEC.DIA D WHERE D.ID_GTA = G.ID_GTA AND D.SEXO = 'M') "
                    "NOT IN (0, G.FAIXA1_M + G.FAIXA2_M + G.FAIXA3_M + G.FAIXA4_M + G.FAIXA5_M)"), 0);
}

}  // namespace
