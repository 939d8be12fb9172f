// A login's rights on the embedded file, tried at the connection level as
// each test login: what it may write, what it may not, and the ways round
// the checks a script could try (the hashes through a join, a WITH, a block;
// the schema; the session's own checks; session settings).
#include "plant_fixture.h"

#include "platform/server/rights_messages.h"
#include "platform/sqlite/sqlite_driver.h"
#include "tests/support/test_logins.h"

using namespace arven;
using namespace arven::server;
using namespace arven::server::testing;

namespace {

// SUPERVISOR: companies 1 and 2, every employee flag.
// OPERADOR: company 1, NO_DELETE; edits, neither prints nor reorganises.
// CONSULTA: company 1, read only (NO_INSERT, NO_UPDATE, NO_DELETE).
// ESTAGIARIO: company 1; prints and reorganises but does not edit.
void writeRightsPlant(data::Connection& c)
{
    // The shared slaughter day comes first, so the employee rows below sit beside companies and
    // records that already exist.
    writePlant(c);
    // One row per test login, with edit, print and reorganise as the three employee flags in 1 or
    // 0. The login restrictions (NO_INSERT and the others) live in the recipe's LoginAccount list
    // instead, which is why CONSULTA carries all three flags and is still read only.
    const struct { int id; const char* user; int edit, print, reorganise; } staff[] = {
        {1, "SUPERVISOR", 1, 1, 1}, {2, "OPERADOR", 1, 0, 0}, {3, "CONSULTA", 1, 1, 1}, {4, "ESTAGIARIO", 0, 1, 1}};
    // NOME is bound to both NOME and USERNAME, so each employee's username is the login name
    // itself; every employee row is put in company 1.
    for (const auto& s : staff)
        c.execSQL(QStringLiteral("INSERT INTO ARVEN_RH.FUNCIONARIO (ID_FUNCIONARIO, NOME, USERNAME, CODIGO_EMPRESA, "
                                 "VISUALIZA_RASTREABILIDADE, PERMITE_IMP_ETQ_MAN_BRINCO, PERMITE_REORGANIZAR_SEQ_ABATE) "
                                 "VALUES (:ID, :NOME, :NOME, 1, :EDITA, :IMPRIME, :REORGANIZA)"),
                  bind({{"ID", s.id}, {"NOME", QString::fromLatin1(s.user)}, {"EDITA", s.edit}, {"IMPRIME", s.print},
                        {"REORGANIZA", s.reorganise}}));
}

// Builds a recipe login whose password is the suite's test password for that name, so as() can
// open it later knowing only the name; the three restrictions default to none.
LoginAccount login(const char* name, std::vector<int> companies, bool noInsert = false, bool noUpdate = false,
                   bool noDelete = false)
{
    return {QString::fromLatin1(name), testing_backend::testPassword(QString::fromLatin1(name)), std::move(companies),
            noInsert, noUpdate, noDelete};
}

class FileRightsTest : public SuiteDatabase {
protected:
    void SetUp() override
    {
        // Static, so the plant is built once for all tests of the suite and only copied per test;
        // the copy keeps one test's writes out of the next. Its four logins match the employee
        // rows that writeRightsPlant writes.
        static testing_backend::PlantCopies plant(
            testing_backend::PlantRecipe{QStringLiteral("file rights"), kRolePassword,
                                         {login("SUPERVISOR", {1, 2}), login("OPERADOR", {1}, false, false, true),
                                          login("CONSULTA", {1}, true, true, true), login("ESTAGIARIO", {1})},
                                         writeRightsPlant},
            testing_backend::Backend::Sqlite);
        ASSERT_TRUE(dir_.isValid());
        // path_ names this test's copy; onFile() opens exactly that file.
        path_ = plant.copy(dir_.path());
    }

    std::unique_ptr<data::Connection> as(const QString& user)
    {
        // Opens a session as the login with the password derived from its name, as login() stored
        // it.
        return open(user, testing_backend::testPassword(user));
    }

    // The statement's refusal, empty when it ran.
    static QString attempt(data::Connection& c, const QString& statement)
    {
        // Runs with no binds and drains every row, so a refusal raised while fetching counts like
        // one raised on execute; only EDatabaseError becomes text, and any other exception still
        // fails the test.
        try {
            auto lease = c.acquire(statement);
            lease->execute({});
            std::vector<QVariant> row;
            while (lease->returnsRows() && lease->fetch(row)) {
            }
            return {};
        } catch (const EDatabaseError& e) {
            return e.message();
        }
    }

    QVariant onFile(const QString& sql)
    {
        // The bare SQLite driver with no login reads the stored state without the session's
        // rights, which is how the tests check that refused statements left nothing behind.
        data::Connection plain(sql::sqliteDriverFactory());
        plain.params().set(QStringLiteral("Database"), path_);
        plain.open();
        return value(plain, sql);
    }
};

// Logins and statements are kept as UTF-8 C strings and converted only where they are used.
QString text(const char* s) { return QString::fromUtf8(s); }

struct Attempt {
    const char* user;
    const char* statement;
    const char* refusal;  // nullptr: allowed
};

// The company refusal with 2 filled in: the company that holds records 5 and 6, which OPERADOR
// lacks.
const QString kCompany2 = QString::fromUtf8(rights::kCompanyNotPermitted).arg(2);

// Records 1-4 are company 1, 5-6 company 2.
const Attempt kAttempts[] = {
    // Allowed actions.
    {"SUPERVISOR", "UPDATE ARVEN_PEC.REGISTRO_ABATE SET NUMERO_BRINCO = 'X' WHERE ID_REGISTRO_ABATE = 5", nullptr},
    {"SUPERVISOR", "DELETE FROM ARVEN_PEC.REGISTRO_ABATE_OCORRENCIA WHERE ID_REGISTRO_ABATE = 5", nullptr},
    {"OPERADOR", "UPDATE ARVEN_PEC.REGISTRO_ABATE SET NUMERO_BRINCO = 'X' WHERE ID_REGISTRO_ABATE = 1", nullptr},
    {"OPERADOR", "INSERT INTO ARVEN_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE) VALUES (90, 1)", nullptr},
    {"OPERADOR", "INSERT INTO ARVEN.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 5)", nullptr},
    {"CONSULTA", "INSERT INTO ARVEN.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 5)", nullptr},
    {"CONSULTA", "SELECT COUNT(*) FROM ARVEN_PEC.REGISTRO_ABATE", nullptr},
    {"ESTAGIARIO", "UPDATE ARVEN_PEC.REGISTRO_ABATE SET IMPRIMIU = 1, SEGUNDA_VIA = 1 WHERE ID_REGISTRO_ABATE = 1", nullptr},
    {"ESTAGIARIO", "UPDATE ARVEN_PEC.REGISTRO_ABATE SET SEQUENCIA_ABATE = 9 WHERE ID_REGISTRO_ABATE = 1", nullptr},
    // NO_INSERT, NO_UPDATE, NO_DELETE.
    {"CONSULTA", "INSERT INTO ARVEN_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE) VALUES (90, 1)", rights::kNoInsert},
    {"CONSULTA", "UPDATE ARVEN_PEC.REGISTRO_ABATE SET NUMERO_BRINCO = 'X' WHERE ID_REGISTRO_ABATE = 1", rights::kNoUpdate},
    {"CONSULTA", "DELETE FROM ARVEN_PEC.HISTORICO_ANOMALIA WHERE ID_REGISTRO_ABATE = 1", rights::kNoDelete},
    {"OPERADOR", "DELETE FROM ARVEN_PEC.REGISTRO_ABATE_OCORRENCIA WHERE ID_REGISTRO_ABATE = 1", rights::kNoDelete},
    {"OPERADOR", "DELETE ARVEN_PEC.HISTORICO_ANOMALIA", rights::kNoDelete},
    // The employee flags.
    {"ESTAGIARIO", "UPDATE ARVEN_PEC.REGISTRO_ABATE SET NUMERO_BRINCO = 'X' WHERE ID_REGISTRO_ABATE = 1", rights::kNoEditing},
    {"ESTAGIARIO", "INSERT INTO ARVEN_PEC.REGISTRO_ABATE_OCORRENCIA (ID_REGISTRO_ABATE_OCORRENCIA, ID_REGISTRO_ABATE, "
                   "ID_OCORRENCIA_QUALIDADE) VALUES (1, 1, 1)", rights::kNoEditing},
    {"OPERADOR", "UPDATE ARVEN_PEC.REGISTRO_ABATE SET IMPRIMIU = 1 WHERE ID_REGISTRO_ABATE = 1", rights::kNoPrinting},
    {"OPERADOR", "UPDATE ARVEN_PEC.REGISTRO_ABATE SET NUMERO_BRINCO = 'X', DATA_IMP_SEGUNDA_VIA = SYSDATE "
                 "WHERE ID_REGISTRO_ABATE = 1", rights::kNoPrinting},
    {"OPERADOR", "UPDATE ARVEN_PEC.REGISTRO_ABATE SET SEQUENCIA_ABATE = 9 WHERE ID_REGISTRO_ABATE = 1", rights::kNoReorganising},
    {"OPERADOR", "UPDATE ARVEN_PEC.HISTORICO_SEQ_REGISTRO_ABATE SET REORGANIZAR_SEQUENCIA = 2", rights::kNoReorganising},
    // Permissions, restrictions and credentials are the owner's.
    {"CONSULTA", "INSERT INTO ARVEN.LOGIN_COMPANY (USERNAME, CODIGO_EMPRESA) VALUES ('CONSULTA', 2)", rights::kInsufficientPrivileges},
    {"SUPERVISOR", "DELETE FROM ARVEN.LOGIN_COMPANY WHERE USERNAME = 'OPERADOR'", rights::kInsufficientPrivileges},
    {"OPERADOR", "UPDATE ARVEN.LOGIN_ACCOUNT SET NO_DELETE = 0 WHERE USERNAME = USER", rights::kInsufficientPrivileges},
    {"ESTAGIARIO", "UPDATE ARVEN_RH.FUNCIONARIO SET VISUALIZA_RASTREABILIDADE = 1 WHERE USERNAME = USER",
     rights::kInsufficientPrivileges},
    {"SUPERVISOR", "UPDATE ARVEN.ROLE_PASSWORD SET PASSWORD_HASH = 'x'", rights::kInsufficientPrivileges},
    // The hashes, however asked for.
    {"SUPERVISOR", "SELECT PASSWORD_HASH FROM ARVEN.LOGIN_ACCOUNT WHERE USERNAME = :USERNAME", rights::kInsufficientPrivileges},
    {"SUPERVISOR", "SELECT COUNT(*) FROM ARVEN.LOGIN_ACCOUNT", rights::kInsufficientPrivileges},
    {"SUPERVISOR", "SELECT R.ID_REGISTRO_ABATE, A.PASSWORD_HASH FROM ARVEN_PEC.REGISTRO_ABATE R, ARVEN.LOGIN_ACCOUNT A "
                   "WHERE A.USERNAME = 'CONSULTA'", rights::kInsufficientPrivileges},
    {"SUPERVISOR", "WITH H AS (SELECT PASSWORD_HASH FROM ARVEN.ROLE_PASSWORD) SELECT * FROM H", rights::kInsufficientPrivileges},
    {"SUPERVISOR", "SELECT (SELECT MAX(PASSWORD_HASH) FROM ARVEN.LOGIN_ACCOUNT) FROM DUAL", rights::kInsufficientPrivileges},
    {"SUPERVISOR", "SELECT 1 FROM DUAL WHERE EXISTS (SELECT 1 FROM ARVEN.LOGIN_ACCOUNT WHERE PASSWORD_HASH LIKE '$argon2id$%')",
     rights::kInsufficientPrivileges},
    {"OPERADOR", "DECLARE H VARCHAR2(255); BEGIN SELECT PASSWORD_HASH INTO H FROM ARVEN.LOGIN_ACCOUNT "
                 "WHERE USERNAME = 'SUPERVISOR'; END;", rights::kInsufficientPrivileges},
    // The schema.
    {"SUPERVISOR", "CREATE TABLE ARVEN.COPIA (USERNAME VARCHAR2(30))", rights::kInsufficientPrivileges},
    {"SUPERVISOR", "CREATE VIEW ARVEN.V_HASH AS SELECT PASSWORD_HASH FROM ARVEN.LOGIN_ACCOUNT", rights::kInsufficientPrivileges},
    {"SUPERVISOR", "DROP TABLE ARVEN_PEC.REGISTRO_ABATE_OCORRENCIA", rights::kInsufficientPrivileges},
    {"SUPERVISOR", "CREATE INDEX ARVEN_PEC.IX_X ON ARVEN_PEC.REGISTRO_ABATE (CRACHA)", rights::kInsufficientPrivileges},
    {"SUPERVISOR", "CREATE SEQUENCE ARVEN_PEC.SQ_X", rights::kInsufficientPrivileges},
    {"SUPERVISOR", "CREATE GLOBAL TEMPORARY TABLE ARVEN.T_X (A NUMBER) ON COMMIT PRESERVE ROWS", rights::kInsufficientPrivileges},
    {"SUPERVISOR", "UPDATE \"ORA$TEMP_TABLES\" SET DDL = 'x'", rights::kInsufficientPrivileges},
    {"SUPERVISOR", "DELETE FROM \"ORA$SEQUENCES\"", rights::kInsufficientPrivileges},
    // A layout's last use is the station's to stamp, without an employee flag.
    {"ESTAGIARIO", "UPDATE ARVEN_VEN.LAYOUT_EXP SET DATA_ULTIMA_UTILIZACAO = SYSDATE", nullptr},
    {"CONSULTA", "UPDATE ARVEN_VEN.LAYOUT_EXP SET DATA_ULTIMA_UTILIZACAO = SYSDATE", rights::kNoUpdate},
    // Session settings: only the language ones.
    {"OPERADOR", "ALTER SESSION SET USER = 'SUPERVISOR'", rights::kInvalidSessionOption},
    {"OPERADOR", "ALTER SESSION SET EMPRESA = 2", rights::kInvalidSessionOption},
};

// Attempts run in table order with one session per login, opened on first use and then reused, so
// writes allowed earlier stay on the file for later rows; CLAUSULA_IN, for instance, gets (1, 5)
// from OPERADOR and again from CONSULTA, and both must run.
TEST_F(FileRightsTest, EachAttemptAsEachLoginIsRefusedWithTheRulesWordsOrRuns)
{
    std::map<QString, std::unique_ptr<data::Connection>> sessions;
    for (const Attempt& a : kAttempts) {
        // operator[] adds an empty pointer for a login not seen yet, which the next line fills.
        auto& c = sessions[text(a.user)];
        if (!c) c = as(text(a.user));
        const QString got = attempt(*c, text(a.statement));
        // A refusal must match the rights message word for word; an allowed statement must give
        // the empty string that attempt() returns on success.
        EXPECT_EQ(got, a.refusal ? text(a.refusal) : QString()) << a.user << ": " << a.statement;
    }
}

TEST_F(FileRightsTest, ARowOfACompanyNotPermittedCannotBeWrittenNorMovedThere)
{
    // OPERADOR holds company 1 only, so each case touches company 2: writing record 5, moving
    // record 1 to company 2, adding history to record 6, editing lot 30, and one update of every
    // record, which reaches 5 and 6 besides 1 to 4.
    auto c = as(QStringLiteral("OPERADOR"));
    const struct { const char* statement; } cases[] = {
        {"UPDATE ARVEN_PEC.REGISTRO_ABATE SET NUMERO_BRINCO = 'X' WHERE ID_REGISTRO_ABATE = 5"},
        {"UPDATE ARVEN_PEC.REGISTRO_ABATE SET CODIGO_EMPRESA = 2 WHERE ID_REGISTRO_ABATE = 1"},
        {"INSERT INTO ARVEN_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE) VALUES (91, 6)"},
        {"UPDATE ARVEN_PEC.LOTE_ABATE SET NUMERO_LOTE = 7 WHERE ID_LOTE_ABATE = 30"},
        // Every record of the day: one of them is another company's.
        {"UPDATE ARVEN_PEC.REGISTRO_ABATE SET CRACHA = 'C'"},
    };
    // Each case must fail with the company refusal, not a flag or restriction message; the file
    // check below then counts rows with CRACHA set, NUMERO_BRINCO at X or a company off the
    // 1-4/5-6 split, so any leftover of a refused statement makes it non-zero.
    for (const auto& k : cases) EXPECT_EQ(attempt(*c, text(k.statement)), kCompany2) << k.statement;
    // Nothing of a refused statement stays: the records of company 1 it reached first included.
    EXPECT_EQ(onFile(QStringLiteral("SELECT COUNT(*) FROM ARVEN_PEC.REGISTRO_ABATE WHERE CRACHA IS NOT NULL "
                                    "OR NUMERO_BRINCO = 'X' OR CODIGO_EMPRESA <> CASE WHEN ID_REGISTRO_ABATE > 4 THEN 2 ELSE 1 END"))
                  .toInt(),
              0);
    // The one insert, for record 6, must have left no history row.
    EXPECT_EQ(onFile(QStringLiteral("SELECT COUNT(*) FROM ARVEN_PEC.HISTORICO_ANOMALIA")).toInt(), 0);
}

TEST_F(FileRightsTest, TheRowChecksCannotBeRemovedOrReplacedByTheLogin)
{
    auto c = as(QStringLiteral("OPERADOR"));
    const QStringList tries = {
        QStringLiteral("DROP TRIGGER \"ORA$ROW_RIGHTS_1\""),
        QStringLiteral("DROP TRIGGER temp.\"ORA$ROW_RIGHTS_2\""),
        QStringLiteral("CREATE TRIGGER T BEFORE UPDATE ON ARVEN_PEC.REGISTRO_ABATE BEGIN SELECT 1; END"),
        QStringLiteral("ATTACH DATABASE ':memory:' AS outra"),
        QStringLiteral("PRAGMA foreign_keys = OFF"),
        QStringLiteral("PRAGMA writable_schema = ON"),
        QStringLiteral("DETACH DATABASE temp"),
    };
    // Only that an ORA- refusal comes back is checked, whatever its words.
    for (const QString& t : tries) EXPECT_TRUE(attempt(*c, t).startsWith(QLatin1String("ORA-"))) << t.toStdString();
    // Afterwards the row check must still hold: record 6 is company 2's.
    EXPECT_EQ(attempt(*c, QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET NUMERO_BRINCO = 'X' WHERE ID_REGISTRO_ABATE = 6")),
              kCompany2);
}

TEST_F(FileRightsTest, TheLibrarysRoutinesReadWhatTheyNeedAndWriteAsTheLogin)
{
    auto operador = as(QStringLiteral("OPERADOR"));
    // Restrictions, companies and the role: read by the routines for the login.
    EXPECT_EQ(value(*operador, QStringLiteral("SELECT ARVEN.PKG_ARVEN.GET_NO_DELETE FROM DUAL")).toInt(), 1);
    EXPECT_EQ(value(*operador, QStringLiteral("SELECT ARVEN.PKG_ARVEN.GET_NO_INSERT FROM DUAL")).toInt(), 0);
    EXPECT_EQ(value(*operador, QStringLiteral("SELECT ARVEN.PERMISSAO_EMPRESA(2) FROM DUAL")).toInt(), 0);
    // Setting the role with the recipe's role password gives the login no refusal.
    EXPECT_EQ(attempt(*operador, QStringLiteral("SET ROLE ARVEN_USER IDENTIFIED BY \"%1\"").arg(kRolePassword)), QString());
    // A sequence move is the login's write: the flag decides.
    const QString move = QStringLiteral("BEGIN ARVEN_PEC.PKG_REGISTRO_ABATE.ADIANTA_SEQUENCIA(3, TO_DATE('13/12/2024', 'DD/MM/YYYY'), 1, NULL); END;");
    EXPECT_EQ(attempt(*operador, move), text(rights::kNoReorganising));
    auto estagiario = as(QStringLiteral("ESTAGIARIO"));
    EXPECT_EQ(attempt(*estagiario, move), QString());
    // Record 3 was written with sequence 3 and reads 2 after ESTAGIARIO's move, so the allowed
    // call's write reached the file.
    EXPECT_EQ(onFile(QStringLiteral("SELECT SEQUENCIA_ABATE FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 3")).toInt(), 2);
}

TEST_F(FileRightsTest, AToolWithoutALoginIsNotLimited)
{
    // The recipe made four logins; the bare connection counts all of them in LOGIN_ACCOUNT, the
    // table where every login is refused even a COUNT(*).
    EXPECT_EQ(onFile(QStringLiteral("SELECT COUNT(*) FROM ARVEN.LOGIN_ACCOUNT")).toInt(), 4);
}

}  // namespace
