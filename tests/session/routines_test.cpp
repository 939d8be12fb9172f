/*
 * Runs the session routines against a copy of a plant database on each engine. SetUp copies the
 * plant into a temporary folder, installs a new TGlobal_Library as Global_Library, gives it the
 * role password, switches its connection to the suite driver and logs in as OP1. The routines
 * under test are then called with no library argument. One plant is built per engine and shared by
 * every test, and each test works on its own copy. The NomeComputador and SaveLog tests need no
 * database: they replace the environment or the clock through os hooks and reset them to null at
 * the end.
 */
#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "platform/os/clock.h"
#include "platform/os/environment.h"
#include "platform/server/suite_session.h"
#include "session/database_routines.h"
#include "session/global_library.h"
#include "tests/support/backend.h"
#include "tests/support/plant_copies.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace arven;

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The same role password goes into the plant recipe and into the library, so the copied database
// and the session agree on it.
const QString kRole = QStringLiteral("ROLEPASSWORD0123456789ABCDEFG");

using testing_backend::Backend;

// On each engine: a file, or a database on the tests' PostgreSQL cluster.
class Routines : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Skips rather than fails when plant copies cannot be made for this engine; plant then
        // stays null and TearDown does not call drop.
        if (!testing_backend::PlantCopies::available(GetParam()))
            GTEST_SKIP() << testing_backend::PlantCopies::skipReason().toStdString();
        plant = &plantOn(GetParam());
        // A fresh copy per test keeps rows such as the CONFIG_ARVEN insert from reaching other
        // tests.
        const QString db = plant->copy(dir.path());
        lib = std::make_unique<TGlobal_Library>();
        // The routines are called without a library, so the global is set before logging in.
        Global_Library = lib.get();
        lib->setRolePassword(kRole);
        server::useSuiteDriver(lib->DBXConnection);
        server::logIn(lib->DBXConnection, {db, QStringLiteral("OP1"), QStringLiteral("op1-pass-1"), {}});
    }

    void TearDown() override
    {
        // The library, which holds the logged-in connection, is released before drop is called on
        // the plant copy.
        lib.reset();
        if (plant) plant->drop();
    }

    static void fillCompany(data::Connection& c)
    {
        c.execSQL(QStringLiteral("INSERT INTO ARVEN_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Frigorifico Sul')"));
    }

    // The plant of each engine, made once.
    static testing_backend::PlantCopies& plantOn(Backend engine)
    {
        // Slot 0 is the file engine and slot 1 PostgreSQL; function-local statics keep each plant
        // for the whole run, so its recipe, fillCompany included, runs at most once per engine.
        static std::unique_ptr<testing_backend::PlantCopies> plants[2];
        std::unique_ptr<testing_backend::PlantCopies>& p = plants[engine == Backend::Postgres ? 1 : 0];
        if (!p)
            p = std::make_unique<testing_backend::PlantCopies>(
                testing_backend::PlantRecipe{QStringLiteral("routines"), kRole,
                                             {{QStringLiteral("OP1"), QStringLiteral("op1-pass-1"), {1}}}, fillCompany},
                engine);
        return *p;
    }

    QTemporaryDir dir;
    testing_backend::PlantCopies* plant = nullptr;
    std::unique_ptr<TGlobal_Library> lib;
};

// Each BuscaValor sends one statement with the key bound as :1; an extra condition goes on a
// second line, wrapped in parentheses.
TEST_P(Routines, BuscaValorSendsTheConditionAsASecondLine)
{
    data::TraceRecorder trace(lib->DBXConnection);
    EXPECT_EQ(BuscaValor(QStringLiteral("ARVEN_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                         QStringLiteral("CODIGO_EMPRESA"), 1.0),
              QVariant(QStringLiteral("Frigorifico Sul")));
    EXPECT_EQ(BuscaValor(QStringLiteral("ARVEN_FIS.EMPRESA"), QStringLiteral("CODIGO_EMPRESA"),
                         QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Frigorifico Sul"),
                         QStringLiteral("CODIGO_EMPRESA = 1")),
              QVariant(QStringLiteral("1")));  // a number comes back as text
    // Key 99 matches no row, and the result is an invalid QVariant rather than an error.
    EXPECT_FALSE(BuscaValor(QStringLiteral("ARVEN_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                            QStringLiteral("CODIGO_EMPRESA"), 99.0)
                     .isValid());
    // Three entries: the lookup that found nothing still sent its statement.
    ASSERT_EQ(trace.count(), 3);
    EXPECT_EQ(trace.entries()[0].original,
              "SELECT RAZAO_SOCIAL FROM ARVEN_FIS.EMPRESA WHERE CODIGO_EMPRESA = :1\n");
    EXPECT_EQ(trace.entries()[1].original,
              "SELECT CODIGO_EMPRESA FROM ARVEN_FIS.EMPRESA WHERE RAZAO_SOCIAL = :1\nAND (CODIGO_EMPRESA = 1)\n");
}

TEST_P(Routines, ProximoSequencialTrimsTheNameAndNamesItOnFailure)
{
    // The padded name is trimmed, so both calls use the same sequence and the second returns one
    // more than the first.
    const double a = ProximoSequencial(QStringLiteral("  ARVEN_PEC.SQ_HISTORICO_ANOMALIA "));
    EXPECT_EQ(ProximoSequencial(QStringLiteral("ARVEN_PEC.SQ_HISTORICO_ANOMALIA")), a + 1);
    try {
        ProximoSequencial(QStringLiteral("  ARVEN_PEC.SQ_NADA  "));
        FAIL();
    } catch (const Exception& e) {
        // The message names the sequence as trimmed.
        EXPECT_EQ(e.message(), QStringLiteral("Sequence ARVEN_PEC.SQ_NADA não existe!"));
    }
}

TEST_P(Routines, InsereClausulaInChoosesTheColumnByTheValuesType)
{
    struct Case {
        QVariant value;
        const char* column;  // null: refused
    };
    // Text maps to CARACTER, int and double to NUMERO, and a datetime to DATA; bool, qint64 and an
    // invalid QVariant are refused with the same message.
    const Case cases[] = {
        {QVariant(QStringLiteral("A")), "CARACTER"},
        {QVariant(int(42)), "NUMERO"},
        {QVariant(double(2.5)), "NUMERO"},
        {QVariant(QDateTime(QDate(2024, 12, 13), QTime(0, 0))), "DATA"},
        {QVariant(true), nullptr},
        {QVariant::fromValue<qint64>(5), nullptr},
        {QVariant(), nullptr},
    };
    for (const Case& c : cases) {
        // Key 1 is cleared before each case, so the SELECT sees only the row that case inserted.
        LimpaClausulaIn(1);
        if (!c.column) {
            try {
                InsereClausulaIn(1, c.value);
                ADD_FAILURE() << "accepted " << c.value.typeName();
            } catch (const Exception& e) {
                EXPECT_EQ(e.message(), QStringLiteral("Tipo de dado inválido!"));
            }
            continue;
        }
        InsereClausulaIn(1, c.value);
        data::Query q(&lib->DBXConnection);
        q.setSQL(QStringLiteral("SELECT NUMERO, DATA, CARACTER FROM ARVEN.CLAUSULA_IN WHERE CHAVE = 1"));
        q.open();
        ASSERT_FALSE(q.eof()) << c.column;
        for (const char* col : {"NUMERO", "DATA", "CARACTER"}) {
            // Only the column named by the case holds a value; the other two read null.
            EXPECT_EQ(q.fieldByName(QLatin1String(col)).isNull(), qstrcmp(col, c.column) != 0)
                << c.column << " / " << col;
        }
    }
    LimpaClausulaIn(1);
    data::Query q(&lib->DBXConnection);
    q.setSQL(QStringLiteral("SELECT COUNT(*) N FROM ARVEN.CLAUSULA_IN"));
    q.open();
    // The count covers the whole table, so after the final clear no row is left under key 1 or any
    // other key.
    EXPECT_EQ(q.field(0).asInteger(), 0);
}

TEST_P(Routines, SessionValues)
{
    // Reports the user name that was given to logIn.
    EXPECT_EQ(UsuarioBanco(), "OP1");
    // With no row in CONFIG_ARVEN the value reads as null, an invalid QVariant.
    EXPECT_FALSE(ValorConfig(QStringLiteral("VERSAO_RASTREABILIDADE")).isValid()) << "empty table reads null";
    lib->DBXConnection.execSQL(QStringLiteral(
        "INSERT INTO ARVEN.CONFIG_ARVEN (ID_CONFIG_ARVEN, VERSAO_RASTREABILIDADE, TIPO_SEQUENCIA_ABATE) VALUES (1, 2, 'L')"));
    // The column name matches regardless of case: the mixed-case name reads 2 from the single row.
    EXPECT_EQ(ValorConfig(QStringLiteral("Versao_Rastreabilidade")).toInt(), 2);
    lib->SetEmpresa(3);
    EXPECT_EQ(EmpresaAtual(), 3);
    // The server time must fall within one second either side of the local time.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QDateTime server = DataServidor();
    EXPECT_GE(server, before);
    EXPECT_LE(server, QDateTime::currentDateTime().addSecs(1));
}

// Only ClientName has a value, and computerName always returns the same 18-character name.
class FakeEnvironment : public os::Environment {
public:
    QString clientName;
    QString variable(const QString& name) const override
    {
        return name == QLatin1String("ClientName") ? clientName : QString();
    }
    QString computerName() const override { return QStringLiteral("estacao-balanca-07"); }
};

TEST(NomeComputador, TerminalClientNameUnlessItLooksWrong)
{
    FakeEnvironment env;
    os::setEnvironment(&env);
    struct Case {
        const char* client;
        const char* expected;
    };
    // Worked: the fallback is computerName cut to 15 characters, "estacao-balanca", then
    // upper-cased. The rejected client names here are an empty one, Console after trimming, one
    // with inner spaces, a three-letter one and one with '?'.
    const Case cases[] = {
        {"", "ESTACAO-BALANCA"},  // the own name, cut to 15 characters
        {"  Console ", "ESTACAO-BALANCA"},
        {"MS Sans Serif", "ESTACAO-BALANCA"},
        {"abc", "ESTACAO-BALANCA"},
        {"caixa?01", "ESTACAO-BALANCA"},
        {"balanca01", "BALANCA01"},
        {" sala2 ", " SALA2 "},  // tests use the trimmed name, the result is the variable as it is
    };
    for (const Case& c : cases) {
        env.clientName = QString::fromUtf8(c.client);
        EXPECT_EQ(NomeComputador(), QString::fromUtf8(c.expected)) << c.client;
    }
    // A non-ASCII character in the client name also falls back to the computer name.
    env.clientName = QString::fromUtf8("caixa\u00ff1");
    EXPECT_EQ(NomeComputador(), "ESTACAO-BALANCA");
    // The hook is reset to null so later tests see the real environment.
    os::setEnvironment(nullptr);
}

TEST(SaveLog, MarkersTimestampsAndDailyFiles)
{
    QTemporaryDir dir;
    TGlobal_Library lib;
    lib.setLogFolder(dir.filePath(QStringLiteral("LogPDV")));
    // The fixed clock sets both the timestamp in each line and the date suffix of the file name
    // (yymmdd, 241213).
    os::FixedClock clock(QDateTime(QDate(2024, 12, 13), QTime(8, 5, 9)));
    os::setLocalClock(&clock);
    lib.SaveLog(QStringLiteral("INICIO da carga"), QString());
    lib.SaveLog(QStringLiteral("Balança 3 sem resposta"), QString());
    lib.SaveLog(QStringLiteral("FIM da carga"), QString());
    lib.SaveLog(QStringLiteral("INICIO e FIM"), QString());
    // A second argument replaces the Notificacoes_ prefix of the file name.
    lib.SaveLog(QStringLiteral("x"), QStringLiteral("Carga_"));
    // One second past midnight gives the next day's file.
    clock.set(QDateTime(QDate(2024, 12, 14), QTime(0, 0, 1)));
    lib.SaveLog(QStringLiteral("outro dia"), QString());
    os::setLocalClock(nullptr);

    QFile f(dir.filePath(QStringLiteral("LogPDV/Notificacoes_241213.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Worked: the INICIO and FIM lines are written bare, the FIM line is followed by a blank line,
    // "INICIO e FIM" is written bare with no blank line, and other messages get "dd/MM/yyyy
    // hh:mm:ss - ". Lines end in CRLF, and ç is written as a single byte.
    EXPECT_EQ(f.readAll(), QByteArray("INICIO da carga\r\n"
                                      "13/12/2024 08:05:09 - Balan\xE7" "a 3 sem resposta\r\n"
                                      "FIM da carga\r\n\r\n"
                                      "INICIO e FIM\r\n"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("LogPDV/Carga_241213.txt"))));
    QFile next(dir.filePath(QStringLiteral("LogPDV/Notificacoes_241214.txt")));
    ASSERT_TRUE(next.open(QIODevice::ReadOnly));
    EXPECT_EQ(next.readAll(), QByteArray("14/12/2024 00:00:01 - outro dia\r\n"));
}

TEST(SaveLog, AFolderThatCannotBeMadeWritesNothingAndRaisesNothing)
{
    QTemporaryDir dir;
    // A plain file named "file" makes the log folder path impossible to create.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TGlobal_Library lib;
    lib.setLogFolder(dir.filePath(QStringLiteral("file/LogPDV")));
    // SaveLog must absorb the failure to create the folder instead of throwing.
    EXPECT_NO_THROW(lib.SaveLog(QStringLiteral("msg"), QString()));
}

// Instantiates the Routines suite once for each Backend value.
ARVEN_ON_BOTH_ENGINES(Routines);

}  // namespace
