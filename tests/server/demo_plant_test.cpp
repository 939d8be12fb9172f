#include "server_fixture.h"

#include "platform/server/demo_plant.h"
#include "platform/server/password_hash.h"
#include "platform/pg/pg_driver.h"
#include "platform/sqlite/sqlite_driver.h"

#include <QCryptographicHash>
#include <QRegularExpression>

using namespace arven;
using namespace arven::server;
using namespace arven::server::testing;

namespace {

// Every table's rows in key order, hashed; the password hashes are salted
// afresh on each build, so they are checked by verifying instead.
QByteArray dumpHash(const QString& path, const DemoPlant& plant)
{
    // Every table, the logins' included: read as the plant's owner, on a
    // connection without a login.
    data::Connection c(pg::isPostgresAddress(path) ? pg::pgDriverFactory() : sql::sqliteDriverFactory());
    c.params().set(QStringLiteral("Database"), path);
    c.open();
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QString& statement : schemaStatements()) {
        if (!statement.startsWith(QLatin1String("CREATE TABLE"))) continue;
        const QString table = statement.section(QLatin1Char(' '), 2, 2);
        const QString columns = table.endsWith(QLatin1String("LOGIN_ACCOUNT")) ? QStringLiteral("USERNAME, NO_INSERT, NO_UPDATE, NO_DELETE")
                              : table.endsWith(QLatin1String("ROLE_PASSWORD")) ? QStringLiteral("ROLE_NAME")
                                                                                : QStringLiteral("*");
        h.addData(table.toUtf8());
        const QString order = columns == QLatin1String("ROLE_NAME") ? QStringLiteral("1") : QStringLiteral("1, 2");
        for (const auto& row : rows(c, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columns, table, order)))
            for (const QVariant& v : row) h.addData((data::valueToString(v) + QLatin1Char('|')).toUtf8());
    }
    const QString roleHash = value(c, QStringLiteral("SELECT PASSWORD_HASH FROM ARVEN.ROLE_PASSWORD")).toString();
    EXPECT_TRUE(verifyPassword(roleHash, plant.rolePassword));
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
    const DemoPlant file = createDemoDatabase(dir.filePath(QStringLiteral("a.db")), o);
    const QString address = testing_pg::freshDatabase(QStringLiteral("empty"), [](const QString&) {});
    const DemoPlant server = createDemoDatabase(address, o);
    EXPECT_EQ(server.animals, file.animals);
    EXPECT_EQ(dumpHash(address, server), dumpHash(dir.filePath(QStringLiteral("a.db")), file));
    EXPECT_THROW(createDemoDatabase(address, o), Exception);  // a database that holds a plant is left alone
    testing_pg::dropDatabase(address);
}

TEST(DemoPlant, SameSeedGivesTheSameDatabase)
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
    EXPECT_EQ(a.rolePassword, b.rolePassword);
    EXPECT_EQ(a.rolePassword.size(), 29);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z0-9]{29}$")).match(a.rolePassword).hasMatch());
    EXPECT_NE(a.rolePassword, other.rolePassword);
    const QByteArray ha = dumpHash(dir.filePath(QStringLiteral("a.db")), a);
    EXPECT_EQ(ha, dumpHash(dir.filePath(QStringLiteral("b.db")), b));
    EXPECT_NE(ha, dumpHash(dir.filePath(QStringLiteral("c.db")), other));
    EXPECT_GT(a.animals, 3 * 250);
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
