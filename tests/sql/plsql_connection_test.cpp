// Blocks through a real connection on each engine: Oracle-dialect
// statements inside the block are translated like any other, procedures
// come from the engine's extensions, and a block is all or nothing.
#include "platform/data/connection.h"
#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "tests/support/engine_database.h"

#include <gtest/gtest.h>

using arven::EDatabaseError;
using arven::data::Connection;
using arven::data::FieldType;
using arven::data::Params;
using arven::data::Query;

namespace {

using arven::testing_backend::Backend;

// On the server, the function that statements call is the server's.
const char* const kServerGetEmpresa =
    "CREATE FUNCTION \"X$ARVEN.PKG_ARVEN.GET_EMPRESA\"() RETURNS numeric LANGUAGE sql STABLE AS "
    "$f$ SELECT CAST(NULLIF(current_setting('arven.empresa', true), '') AS numeric) $f$";

class BlockOnConnection : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // Without a reachable database every test of the fixture is skipped rather than failed,
        // with the reason from the shared test support streamed into the skip message.
        if (!db.available()) GTEST_SKIP() << arven::testing_pg::skipReason().toStdString();
        auto ext = std::make_shared<arven::sql::Extensions>();
        // The procedure stores its first argument as the session variable EMPRESA; a.at(0) throws
        // std::out_of_range if a block calls it with no argument.
        ext->addProcedure(QStringLiteral("ARVEN.PKG_ARVEN.SET_EMPRESA"),
                          [](arven::sql::Session& s, const std::vector<QVariant>& a) {
                              s.setVariable(QStringLiteral("EMPRESA"), a.at(0));
                          });
        // The procedure only counts its calls, so a test can check that a block ran it exactly
        // once.
        ext->addProcedure(QStringLiteral("ARVEN.SET_NLS_PARAMETERS"), [this](arven::sql::Session&, const std::vector<QVariant>&) {
            ++nlsCalls;
        });
        // The function reads back the EMPRESA session variable that SET_EMPRESA stored, so a block
        // can set the value and a later SELECT can observe it.
        ext->addFunction(QStringLiteral("ARVEN.PKG_ARVEN.GET_EMPRESA"),
                         {[](arven::sql::Session& s, const std::vector<QVariant>&) { return s.variable(QStringLiteral("EMPRESA")); }, 0});
        // The connection gets these extensions and a fixed clock. The second-copy test expects
        // SYSDATE inside a block to equal exactly this clock's value.
        db.attach(conn, ext, [] { return QDateTime(QDate(2024, 12, 13), QTime(9, 30)); });
        // The connection is opened before the set-up statements, which run through it and are
        // written in Oracle dialect so that translation is exercised.
        conn.open();
        // The single DIA row with ID 7 is the baseline that later tests count against: a count of
        // 1 means nothing else survived.
        for (const char* ddl : {
                 "CREATE TABLE ARVEN_PEC.DIA (ID_DIA NUMBER(10), DESCLASSIFICADO NUMBER(1), MOTIVO_DESCLASSIFICACAO VARCHAR2(20))",
                 "CREATE TABLE ARVEN_PEC.HISTORICO_ANOMALIA_DIA (ID_HISTORICO_ANOMALIA_DIA NUMBER(10), ID_DIA NUMBER(10),"
                 " RESULTADO_CLASSIFICACAO VARCHAR2(5), MOTIVO_DESCLASSIFICACAO VARCHAR2(20))",
                 "CREATE SEQUENCE ARVEN_PEC.SQ_HISTORICO_ANOMALIA_DIA",
                 "CREATE TABLE ARVEN_PEC.REGISTRO_ABATE (CRACHA VARCHAR2(10), IMPRIMIU NUMBER(1), SEGUNDA_VIA NUMBER(1),"
                 " DATA_IMP_SEGUNDA_VIA DATE)",
                 "INSERT INTO ARVEN_PEC.DIA VALUES (7, 0, NULL)",
             })
            conn.execSQL(QString::fromLatin1(ddl));
    }

    // scalar runs a one-off query and returns the first field of the row the query is positioned
    // on after open.
    QVariant scalar(const QString& sql)
    {
        Query q(&conn);
        q.setSQL(sql);
        q.open();
        return q.field(0).value();
    }

    // db is declared before conn, so it is constructed first and destroyed last; the server-side
    // GET_EMPRESA definition is handed to it with the backend under test.
    arven::testing_backend::EngineDatabase db{GetParam(), QString::fromLatin1(kServerGetEmpresa)};
    Connection conn;
    // nlsCalls is reset to zero for each test, because gtest builds a new fixture per test.
    int nlsCalls = 0;
};

// The same block runs twice with the same binds. The first run inserts the history row and
// disqualifies DIA 7. The second run's cursor finds that row, so it writes nothing.
TEST_P(BlockOnConnection, DiaAnomalyBlockIsIdempotent)
{
    Query q(&conn);
    q.setSQL(QStringList{
        "DECLARE",
        "  CURSOR C_HISTORICO IS",
        "    SELECT 1 FROM ARVEN_PEC.HISTORICO_ANOMALIA_DIA",
        "     WHERE ID_DIA = :ID_DIA AND MOTIVO_DESCLASSIFICACAO = :MOTIVO AND ROWNUM = 1;",
        "  V_EXISTE NUMBER;",
        "BEGIN",
        "  OPEN C_HISTORICO;",
        "  FETCH C_HISTORICO INTO V_EXISTE;",
        "  IF C_HISTORICO%NOTFOUND THEN",
        "    INSERT INTO ARVEN_PEC.HISTORICO_ANOMALIA_DIA",
        "      (ID_HISTORICO_ANOMALIA_DIA, ID_DIA, RESULTADO_CLASSIFICACAO, MOTIVO_DESCLASSIFICACAO)",
        "    VALUES (ARVEN_PEC.SQ_HISTORICO_ANOMALIA_DIA.NEXTVAL, :ID_DIA, NVL(:RESULTADO_CLASSIFICACAO, 'D'), :MOTIVO);",
        "    UPDATE ARVEN_PEC.DIA SET DESCLASSIFICADO = 1, MOTIVO_DESCLASSIFICACAO = :MOTIVO WHERE ID_DIA = :ID_DIA;",
        "  END IF;",
        "  CLOSE C_HISTORICO;",
        "END;",
    });
    q.paramByName(QStringLiteral("ID_DIA")).setAsFloat(7);
    q.paramByName(QStringLiteral("MOTIVO")).setAsString(QStringLiteral("B#D.I.A."));
    // An empty string binds as null, so NVL(:RESULTADO_CLASSIFICACAO, 'D') yields 'D'. With the
    // sequence's first NEXTVAL being 1, the stored row reads "D/1".
    q.paramByName(QStringLiteral("RESULTADO_CLASSIFICACAO")).setAsString(QString());  // empty text is null
    q.execSQL();
    // The prepared-statement count taken after the first run is the baseline; a second parse would
    // raise it.
    const qint64 prepared = conn.preparedCount();
    q.execSQL();
    EXPECT_EQ(conn.preparedCount(), prepared);  // parsed once, run again from the cache
    // The count stays at one: on the second run FETCH found the existing row, so %NOTFOUND was
    // false and the INSERT was skipped.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ARVEN_PEC.HISTORICO_ANOMALIA_DIA")).toLongLong(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT RESULTADO_CLASSIFICACAO || '/' || ID_HISTORICO_ANOMALIA_DIA FROM ARVEN_PEC.HISTORICO_ANOMALIA_DIA")).toString(),
              QStringLiteral("D/1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MOTIVO_DESCLASSIFICACAO FROM ARVEN_PEC.DIA WHERE ID_DIA = 7")).toString(),
              QStringLiteral("B#D.I.A."));
}

TEST_P(BlockOnConnection, SqlRowCountZeroAfterAnUpdateThatMatchedNothing)
{
    // IMPRIMIU starts null, so on the first run NVL(IMPRIMIU,0) = 1 is false and the first UPDATE
    // matches nothing.
    conn.execSQL(QStringLiteral("INSERT INTO ARVEN_PEC.REGISTRO_ABATE (CRACHA, IMPRIMIU, SEGUNDA_VIA) VALUES ('00010001', NULL, 0)"));
    const QString block = QStringLiteral(
        "BEGIN\n"
        "  UPDATE ARVEN_PEC.REGISTRO_ABATE SET SEGUNDA_VIA = 1, DATA_IMP_SEGUNDA_VIA = SYSDATE\n"
        "   WHERE SUBSTR(CRACHA,1,4) = SUBSTR(:CRACHA,1,4) AND NVL(IMPRIMIU,0) = 1;\n"
        "  IF SQL%ROWCOUNT = 0 THEN\n"
        "    UPDATE ARVEN_PEC.REGISTRO_ABATE SET IMPRIMIU = 1 WHERE SUBSTR(CRACHA,1,4) = SUBSTR(:CRACHA,1,4);\n"
        "  END IF;\n"
        "END;");
    Params p;
    // SUBSTR('00010001',1,4) and SUBSTR('0001',1,4) are both '0001', so the badge matches on its
    // first four characters.
    p.add(QStringLiteral("CRACHA"), FieldType::String, QStringLiteral("0001"));
    // execSQL returns 1 here, the one row changed by the fall-back UPDATE that ran because
    // SQL%ROWCOUNT was 0.
    EXPECT_EQ(conn.execSQL(block, p), 1);  // the fall-back update
    EXPECT_EQ(scalar(QStringLiteral("SELECT IMPRIMIU || '-' || SEGUNDA_VIA FROM ARVEN_PEC.REGISTRO_ABATE")).toString(), QStringLiteral("1-0"));
    // IMPRIMIU is now 1, so the first UPDATE matches and sets SEGUNDA_VIA and the date.
    // SQL%ROWCOUNT is then 1 and the fall-back is skipped.
    conn.execSQL(block, p);  // printed before: now a second copy, stamped with the server clock
    EXPECT_EQ(scalar(QStringLiteral("SELECT SEGUNDA_VIA FROM ARVEN_PEC.REGISTRO_ABATE")).toLongLong(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT DATA_IMP_SEGUNDA_VIA FROM ARVEN_PEC.REGISTRO_ABATE")).toDateTime(),
              QDateTime(QDate(2024, 12, 13), QTime(9, 30)));
}

TEST_P(BlockOnConnection, CallsRegisteredProceduresAndNamesUnknownOnes)
{
    Params p;
    p.add(QStringLiteral("empresa"), FieldType::Float, 12.0);
    // A procedure without arguments is called with no parentheses.
    conn.execSQL(QStringLiteral("BEGIN ARVEN.SET_NLS_PARAMETERS; END;"));
    conn.execSQL(QStringLiteral("BEGIN ARVEN.PKG_ARVEN.SET_EMPRESA(:empresa); END;"), p);
    EXPECT_EQ(nlsCalls, 1);
    // The mixed-case, parenthesis-free name resolves to the registered function and returns the 12
    // that the previous block stored.
    EXPECT_EQ(scalar(QStringLiteral("select ARVEN.PKG_ARVEN.Get_Empresa EMPRESA from dual")).toDouble(), 12.0);
    // Any call of an unregistered routine must throw, and the message must carry its full dotted
    // name.
    try {
        conn.execSQL(QStringLiteral("BEGIN ARVEN_PEC.PKG_X.NAO_EXISTE(1); END;"));
        ADD_FAILURE() << "unknown routine accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ARVEN_PEC.PKG_X.NAO_EXISTE"))) << e.message().toStdString();
    }
}

TEST_P(BlockOnConnection, TheSessionsCompanyOutlivesTheRollbackOfTheBlockThatSetIt)
{
    // A package variable is the session's, not the transaction's.
    EXPECT_THROW(conn.execSQL(QStringLiteral("BEGIN ARVEN.PKG_ARVEN.SET_EMPRESA(7); ARVEN.NAO_EXISTE; END;")), EDatabaseError);
    // The block failed on its second call, yet EMPRESA keeps the 7 set by its first call.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ARVEN.PKG_ARVEN.Get_Empresa FROM DUAL")).toDouble(), 7.0);
    // The same holds inside an explicit transaction: rolling it back does not restore the previous
    // value 7.
    conn.startTransaction();
    conn.execSQL(QStringLiteral("BEGIN ARVEN.PKG_ARVEN.SET_EMPRESA(8); END;"));
    conn.rollback();
    EXPECT_EQ(scalar(QStringLiteral("SELECT ARVEN.PKG_ARVEN.Get_Empresa FROM DUAL")).toDouble(), 8.0);
}

TEST_P(BlockOnConnection, QuoteLiteralsKeepTheirQuotesAndSemicolonsInsideABlock)
{
    // The block lexes as SQL does: a q'[...]' literal ends only at its own
    // closing bracket, in the block's expressions and in the SQL inside it.
    conn.execSQL(QStringLiteral(
        "DECLARE\n"
        "  V_MOTIVO VARCHAR2(20) := q'[it's; done]';\n"
        "BEGIN\n"
        "  UPDATE ARVEN_PEC.DIA SET MOTIVO_DESCLASSIFICACAO = V_MOTIVO WHERE ID_DIA = 7;\n"
        "  INSERT INTO ARVEN_PEC.DIA VALUES (8, 1, Q'{a 'b'; c}');\n"
        "END;"));
    // The q'[...]' literal kept its apostrophe and semicolon, and the variable carried it into the
    // UPDATE.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MOTIVO_DESCLASSIFICACAO FROM ARVEN_PEC.DIA WHERE ID_DIA = 7")).toString(),
              QStringLiteral("it's; done"));
    // A Q'{...}' literal inside the block's SQL is delimited by its braces, so the inner quotes
    // and semicolon are part of the value.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MOTIVO_DESCLASSIFICACAO FROM ARVEN_PEC.DIA WHERE ID_DIA = 8")).toString(),
              QStringLiteral("a 'b'; c"));
}

TEST_P(BlockOnConnection, AFailingBlockLeavesNothingBehindUnlessItCommitted)
{
    // Fails after its insert: the insert goes too.
    EXPECT_THROW(conn.execSQL(QStringLiteral(
                     "BEGIN INSERT INTO ARVEN_PEC.DIA VALUES (8, 0, NULL); ARVEN.NAO_EXISTE; END;")),
                 EDatabaseError);
    // Still one row: the failure after the INSERT of row 8 took that INSERT with it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ARVEN_PEC.DIA")).toLongLong(), 1);
    // What it committed before failing stays.
    EXPECT_THROW(conn.execSQL(QStringLiteral(
                     "BEGIN INSERT INTO ARVEN_PEC.DIA VALUES (9, 0, NULL); COMMIT; ARVEN.NAO_EXISTE; END;")),
                 EDatabaseError);
    // Two rows: row 9 was committed before the failing call, so only the work after the COMMIT was
    // undone.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ARVEN_PEC.DIA")).toLongLong(), 2);
}

// Inside an explicit transaction the COMMITs of the blocks and statements
// it runs wait for its owner: a unit of several committing routines is
// stored whole or not at all.
TEST_P(BlockOnConnection, AnExplicitTransactionHoldsTheCommitsOfWhatItRuns)
{
    // An explicit transaction makes its owner the only one whose commit counts.
    conn.startTransaction();
    conn.execSQL(QStringLiteral("BEGIN INSERT INTO ARVEN_PEC.DIA VALUES (8, 0, NULL); COMMIT; "
                                "INSERT INTO ARVEN_PEC.DIA VALUES (9, 0, NULL); END;"));
    // A plain COMMIT statement is held as well, so the transaction is still open afterwards.
    conn.execSQL(QStringLiteral("COMMIT"));
    EXPECT_TRUE(conn.inTransaction());
    // Rolling back discards rows 8 and 9 despite the block's COMMIT and the statement COMMIT,
    // leaving only row 7.
    conn.rollback();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ARVEN_PEC.DIA")).toLongLong(), 1);
    conn.startTransaction();
    conn.execSQL(QStringLiteral("BEGIN INSERT INTO ARVEN_PEC.DIA VALUES (10, 0, NULL); COMMIT; END;"));
    // The owner's commit both stores row 10 and ends the transaction.
    conn.commit();
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ARVEN_PEC.DIA")).toLongLong(), 2);
}

// TEST_P cases run only once the fixture is instantiated; this is where the backends are supplied.
ARVEN_ON_BOTH_ENGINES(BlockOnConnection);

}  // namespace
