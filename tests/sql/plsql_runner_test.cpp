// The block runner against a bare SQLite session: the blocks the windows
// send (cursor look-ups, SQL%ROWCOUNT fall-backs, calls with commits), the
// Oracle value rules of its expressions, and its exception handling.
#include "plsql_scratch_session.h"
#include "platform/sql/plsql_block.h"

#include <gtest/gtest.h>

using arven::EDatabaseError;
using arven::data::FieldType;
using arven::data::Params;
using arven::sql::PlsqlBlock;
using arven::sql::testing::ScratchSession;

namespace {

// runBlock parses and runs in one step and returns run's count. The tests expect 1 after the
// insert-and-update path and 0 when nothing was written.
qint64 runBlock(ScratchSession& s, const QString& text, const Params& binds = {})
{
    return PlsqlBlock::parse(text)->run(s, binds);
}

// errorOf returns the error message, or a marker text when the block ran without error, so
// assertions on the message fail readably instead of throwing.
QString errorOf(ScratchSession& s, const QString& text, const Params& binds = {})
{
    try {
        runBlock(s, text, binds);
    } catch (const EDatabaseError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// Records a DIA disqualification once: the cursor finds an existing record
// and the block then does nothing.
const char* const kRecordDiaAnomaly = R"(
DECLARE
  CURSOR C_HISTORICO IS
    SELECT ID_HISTORICO_ANOMALIA_DIA FROM HISTORICO_ANOMALIA_DIA
     WHERE ID_DIA = :ID_DIA AND MOTIVO_DESCLASSIFICACAO = :MOTIVO;
  V_ID NUMBER;
BEGIN
  OPEN C_HISTORICO;
  FETCH C_HISTORICO INTO V_ID;
  IF C_HISTORICO%NOTFOUND THEN
    INSERT INTO HISTORICO_ANOMALIA_DIA (ID_DIA, RESULTADO_CLASSIFICACAO, MOTIVO_DESCLASSIFICACAO)
    VALUES (:ID_DIA, :RESULTADO_CLASSIFICACAO, :MOTIVO);
    UPDATE DIA SET DESCLASSIFICADO = 1, MOTIVO_DESCLASSIFICACAO = :MOTIVO WHERE ID_DIA = :ID_DIA;
  END IF;
  CLOSE C_HISTORICO;
END;)";

// Each test gets a fresh scratch session with DIA rows 7 and 8 and an empty history table.
class BlockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ID_HISTORICO_ANOMALIA_DIA is an INTEGER PRIMARY KEY, so SQLite assigns the id the
        // block's INSERT leaves out.
        s.run("CREATE TABLE HISTORICO_ANOMALIA_DIA (ID_HISTORICO_ANOMALIA_DIA INTEGER PRIMARY KEY, ID_DIA NUMBER,"
              " RESULTADO_CLASSIFICACAO TEXT, MOTIVO_DESCLASSIFICACAO TEXT)");
        s.run("CREATE TABLE DIA (ID_DIA NUMBER, DESCLASSIFICADO NUMBER, MOTIVO_DESCLASSIFICACAO TEXT)");
        s.run("INSERT INTO DIA VALUES (7, 0, NULL)");
        s.run("INSERT INTO DIA VALUES (8, 0, NULL)");
    }
    // diaBinds fixes RESULTADO_CLASSIFICACAO to "D"; only the DIA and the reason vary between
    // runs.
    Params diaBinds(double dia, const QString& motivo)
    {
        Params p;
        p.add(QStringLiteral("ID_DIA"), FieldType::Float, dia);
        p.add(QStringLiteral("MOTIVO"), FieldType::String, motivo);
        p.add(QStringLiteral("RESULTADO_CLASSIFICACAO"), FieldType::String, QStringLiteral("D"));
        return p;
    }
    ScratchSession s;
};

// One parsed block is run three times, so a parsed block must be reusable with new binds.
TEST_F(BlockTest, CursorBlockInsertsWhenNothingIsFoundAndIsIdempotent)
{
    auto block = PlsqlBlock::parse(QString::fromLatin1(kRecordDiaAnomaly));
    // The first run takes the %NOTFOUND path, inserting a history row and updating DIA 7.
    EXPECT_EQ(block->run(s, diaBinds(7, QStringLiteral("B#D.I.A."))), 1);
    EXPECT_EQ(block->run(s, diaBinds(7, QStringLiteral("B#D.I.A."))), 0);  // found: nothing written
    // The cursor filters on ID_DIA, so DIA 8 with the same reason finds nothing and is recorded
    // too, making two history rows in all.
    EXPECT_EQ(block->run(s, diaBinds(8, QStringLiteral("B#D.I.A."))), 1);  // another DIA is a new record
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT COUNT(*) FROM HISTORICO_ANOMALIA_DIA")).toLongLong(), 2);
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT MOTIVO_DESCLASSIFICACAO FROM DIA WHERE ID_DIA = 7")).toString(),
              QStringLiteral("B#D.I.A."));
    // Values travel as binds: no statement text carries the reason.
    for (const auto& sent : s.sent) EXPECT_FALSE(sent.text.contains(QStringLiteral("B#D.I.A."))) << sent.text.toStdString();
}

TEST_F(BlockTest, CursorReadsRemainingRowIntoVariables)
{
    // The DIA keeps a remaining reason, or is cleared when none remains.
    const QString removal = QStringLiteral(R"(
DECLARE
  CURSOR C_DESCLASSIFICACAO IS
    SELECT 1 DESCLASSIFICADO, MOTIVO_DESCLASSIFICACAO FROM HISTORICO_ANOMALIA_DIA WHERE ID_DIA = :ID_DIA;
  V_DESCLASSIFICADO NUMBER := 0;
  V_MOTIVO VARCHAR2(30);
BEGIN
  DELETE FROM HISTORICO_ANOMALIA_DIA WHERE ID_DIA = :ID_DIA AND MOTIVO_DESCLASSIFICACAO = :MOTIVO_DESCLASSIFICACAO;
  OPEN C_DESCLASSIFICACAO;
  FETCH C_DESCLASSIFICACAO INTO V_DESCLASSIFICADO, V_MOTIVO;
  CLOSE C_DESCLASSIFICACAO;
  UPDATE DIA SET DESCLASSIFICADO = V_DESCLASSIFICADO, MOTIVO_DESCLASSIFICACAO = V_MOTIVO WHERE ID_DIA = :ID_DIA;
END;)");
    // DIA 7 starts with two reasons, A1 and A2, and is marked with A1.
    s.run("INSERT INTO HISTORICO_ANOMALIA_DIA VALUES (1, 7, 'D', 'A1'), (2, 7, 'D', 'A2')");
    s.run("UPDATE DIA SET DESCLASSIFICADO = 1, MOTIVO_DESCLASSIFICACAO = 'A1' WHERE ID_DIA = 7");
    auto block = PlsqlBlock::parse(removal);
    struct Case { const char* remove; qint64 flag; QVariant reason; };
    // The cases depend on their order. Removing A1 leaves A2, which the cursor fetches, giving
    // flag 1 and reason A2. Removing A2 then leaves no row, so FETCH assigns nothing:
    // V_DESCLASSIFICADO keeps its initial 0 and V_MOTIVO stays null.
    for (const Case& c : {Case{"A1", 1, QStringLiteral("A2")}, Case{"A2", 0, QVariant()}}) {
        Params p;
        p.add(QStringLiteral("ID_DIA"), FieldType::Float, 7.0);
        p.add(QStringLiteral("MOTIVO_DESCLASSIFICACAO"), FieldType::String, QString::fromLatin1(c.remove));
        block->run(s, p);
        const auto rs = s.query(QStringLiteral("SELECT DESCLASSIFICADO, MOTIVO_DESCLASSIFICACAO FROM DIA WHERE ID_DIA = 7"));
        EXPECT_EQ(rs.rows[0][0].toLongLong(), c.flag) << c.remove;
        EXPECT_EQ(rs.rows[0][1], c.reason) << c.remove;
    }
}

TEST_F(BlockTest, SqlRowCountFallsBackWhenTheFirstUpdateMatchedNothing)
{
    s.run("CREATE TABLE REGISTRO (CRACHA TEXT, IMPRIMIU NUMBER, SEGUNDA_VIA NUMBER)");
    // Badge 0001 was never printed (IMPRIMIU null) and badge 0002 was printed before (IMPRIMIU 1).
    s.run("INSERT INTO REGISTRO VALUES ('0001', NULL, 0), ('0002', 1, 0)");
    auto block = PlsqlBlock::parse(QStringLiteral(R"(
BEGIN
  UPDATE REGISTRO SET SEGUNDA_VIA = 1 WHERE CRACHA = :CRACHA AND COALESCE(IMPRIMIU, 0) = 1;
  IF SQL%ROWCOUNT = 0 THEN
    UPDATE REGISTRO SET IMPRIMIU = 1 WHERE CRACHA = :CRACHA;
  END IF;
END;)"));
    Params p;
    p.add(QStringLiteral("CRACHA"), FieldType::String, QStringLiteral("0001"));
    // For 0001 the first UPDATE matches nothing and the fall-back sets IMPRIMIU, so the count is
    // 1.
    EXPECT_EQ(block->run(s, p), 1);
    // The same Params object is reused with only the bind's value changed.
    p[0].setValue(QStringLiteral("0002"));
    // For 0002 the first UPDATE matches one row, so SQL%ROWCOUNT is 1 and the fall-back is
    // skipped.
    EXPECT_EQ(block->run(s, p), 1);
    const auto rs = s.query(QStringLiteral("SELECT CRACHA, IMPRIMIU, SEGUNDA_VIA FROM REGISTRO ORDER BY CRACHA"));
    EXPECT_EQ(rs.rows[0][1].toLongLong(), 1);  // printed now, not a second copy
    EXPECT_EQ(rs.rows[0][2].toLongLong(), 0);
    EXPECT_EQ(rs.rows[1][2].toLongLong(), 1);  // printed before: second copy
    // SQL%ROWCOUNT of an UPDATE that matched nothing is 0, and SQL%FOUND false.
    s.addProcedure(QStringLiteral("SHOW"), [](const std::vector<QVariant>&) {});
    // SHOW reports the implicit cursor's attributes after an UPDATE that matched no row. The
    // booleans arrive as integers 0 and 1.
    runBlock(s, QStringLiteral("BEGIN UPDATE REGISTRO SET IMPRIMIU = 2 WHERE CRACHA = 'none'; "
                               "SHOW(SQL%ROWCOUNT, SQL%FOUND, SQL%NOTFOUND); END;"));
    ASSERT_EQ(s.calls.back().args.size(), 3u);
    EXPECT_EQ(s.calls.back().args[0], QVariant(qint64(0)));
    EXPECT_EQ(s.calls.back().args[1], QVariant(qint64(0)));
    EXPECT_EQ(s.calls.back().args[2], QVariant(qint64(1)));
}

TEST_F(BlockTest, ProcedureCallsGetTheirArgumentsAndCommitFollows)
{
    std::vector<QString> order;
    // The lambda captures the session and the order vector by reference, so both must outlive
    // every block run below.
    s.addProcedure(QStringLiteral("ARVEN.PKG_ARVEN.SET_EMPRESA"), [&](const std::vector<QVariant>& a) {
        order.push_back(QStringLiteral("call"));
        s.setVariable(QStringLiteral("EMPRESA"), a.at(0));
    });
    // A call written without parentheses must reach its procedure with an empty argument list.
    s.addProcedure(QStringLiteral("ARVEN.SET_NLS_PARAMETERS"), [](const std::vector<QVariant>& a) { EXPECT_TRUE(a.empty()); });
    s.addProcedure(QStringLiteral("ARVEN_PEC.PKG_REGISTRO_ABATE.ADIANTA_SEQUENCIA"), [](const std::vector<QVariant>&) {});

    Params p;
    p.add(QStringLiteral("empresa"), FieldType::Float, 12.0);
    // The COMMIT inside the block is counted on the session, giving one commit.
    runBlock(s, QStringLiteral("BEGIN ARVEN.PKG_ARVEN.SET_EMPRESA(:empresa); COMMIT; END;"), p);
    EXPECT_EQ(s.variable(QStringLiteral("EMPRESA")), QVariant(12.0));
    EXPECT_EQ(s.commits, 1);
    runBlock(s, QStringLiteral("BEGIN ARVEN.SET_NLS_PARAMETERS; END;"));
    EXPECT_EQ(s.calls.back().name, QStringLiteral("ARVEN.SET_NLS_PARAMETERS"));

    // Mixed-case names as the windows write them; arguments evaluated in order,
    // including ones that need SQL (COALESCE) and a date bind.
    Params q;
    q.add(QStringLiteral("ID_REGISTRO_ABATE"), FieldType::Float, 501.0);
    q.add(QStringLiteral("DATA"), FieldType::DateTime, QDateTime(QDate(2024, 12, 13), QTime()));
    // CODIGO_EMPRESA is added without a value, so it binds as null and COALESCE(:CODIGO_EMPRESA,
    // 3) evaluates to 3.
    q.add(QStringLiteral("CODIGO_EMPRESA"), FieldType::Float);
    q.add(QStringLiteral("ID_LOTE_ABATE"), FieldType::Float, 9.0);
    // The call is written in mixed case but recorded in upper case. Its last argument is 9 + 1,
    // that is 10.
    runBlock(s, QStringLiteral("Begin\n  Arven_Pec.Pkg_Registro_Abate.Adianta_Sequencia(:ID_REGISTRO_ABATE, :DATA,"
                               " COALESCE(:CODIGO_EMPRESA, 3), :ID_LOTE_ABATE + 1);\n  Commit;\nEnd;"),
             q);
    const auto& call = s.calls.back();
    EXPECT_EQ(call.name, QStringLiteral("ARVEN_PEC.PKG_REGISTRO_ABATE.ADIANTA_SEQUENCIA"));
    ASSERT_EQ(call.args.size(), 4u);
    EXPECT_EQ(call.args[0], QVariant(501.0));
    EXPECT_EQ(call.args[1].toDateTime(), QDateTime(QDate(2024, 12, 13), QTime()));
    EXPECT_EQ(call.args[2].toLongLong(), 3);
    EXPECT_EQ(call.args[3].toLongLong(), 10);
    EXPECT_EQ(s.commits, 2);

    // An unknown routine fails by name, and the statements after it do not run.
    const QString err = errorOf(s, QStringLiteral("BEGIN ARVEN.NAO_EXISTE(1); COMMIT; END;"));
    // The failure message names the unregistered routine.
    EXPECT_TRUE(err.contains(QStringLiteral("ARVEN.NAO_EXISTE"))) << err.toStdString();
    // The commit count is still 2: the COMMIT after the failing call never ran.
    EXPECT_EQ(s.commits, 2);
}

TEST_F(BlockTest, SelectIntoAndExceptionHandlers)
{
    s.run("CREATE TABLE T (K NUMBER, VALOR TEXT)");
    s.run("INSERT INTO T VALUES (1, 'um'), (2, 'dois'), (2, 'dois bis')");
    s.addProcedure(QStringLiteral("OUT"), [](const std::vector<QVariant>&) {});
    // result wraps a body in a block whose v starts as 'start' and reports v through OUT. A
    // reported 'start' would show that neither the SELECT nor a handler assigned it.
    auto result = [&](const QString& body, double key) {
        Params p;
        p.add(QStringLiteral("K"), FieldType::Float, key);
        runBlock(s, QStringLiteral("DECLARE v VARCHAR2(20) := 'start'; BEGIN %1 OUT(v); END;").arg(body), p);
        return s.calls.back().args.at(0);
    };
    const QString lookup = QStringLiteral(
        "BEGIN SELECT VALOR INTO v FROM T WHERE K = :K; "
        "EXCEPTION WHEN NO_DATA_FOUND THEN v := 'none'; WHEN TOO_MANY_ROWS THEN v := 'many'; END;");
    // Key 1 matches one row, giving 'um'. Key 5 matches none, so NO_DATA_FOUND sets 'none'. Key 2
    // matches two rows, so TOO_MANY_ROWS sets 'many'.
    EXPECT_EQ(result(lookup, 1), QVariant(QStringLiteral("um")));
    EXPECT_EQ(result(lookup, 5), QVariant(QStringLiteral("none")));
    EXPECT_EQ(result(lookup, 2), QVariant(QStringLiteral("many")));

    // OTHERS catches an engine error; an unhandled exception keeps Oracle's message.
    EXPECT_EQ(result(QStringLiteral("BEGIN INSERT INTO NO_SUCH_TABLE VALUES (1); EXCEPTION WHEN OTHERS THEN v := 'caught'; END;"), 1),
              QVariant(QStringLiteral("caught")));
    // An unhandled NO_DATA_FOUND surfaces with Oracle's ORA-01403 prefix.
    EXPECT_TRUE(errorOf(s, QStringLiteral("DECLARE v NUMBER; BEGIN SELECT K INTO v FROM T WHERE K = 9; END;"))
                    .startsWith(QStringLiteral("ORA-01403")));
    // A handler that does not match lets it through; RAISE; re-raises.
    EXPECT_TRUE(errorOf(s, QStringLiteral("DECLARE v NUMBER; BEGIN SELECT K INTO v FROM T WHERE K = 9; "
                                          "EXCEPTION WHEN TOO_MANY_ROWS THEN NULL; END;"))
                    .startsWith(QStringLiteral("ORA-01403")));
    // The OTHERS handler rolls back and then re-raises the original engine error, whose message
    // names the missing table; the rollback is counted once.
    EXPECT_TRUE(errorOf(s, QStringLiteral("BEGIN INSERT INTO NO_SUCH_TABLE VALUES (1); "
                                          "EXCEPTION WHEN OTHERS THEN ROLLBACK; RAISE; END;"))
                    .contains(QStringLiteral("NO_SUCH_TABLE")));
    EXPECT_EQ(s.rollbacks, 1);
    // RAISE_APPLICATION_ERROR formats its message as "ORA-" plus the five digits of the code, a
    // colon and the text.
    EXPECT_EQ(errorOf(s, QStringLiteral("BEGIN RAISE_APPLICATION_ERROR(-20001, 'Lote fechado'); END;")),
              QStringLiteral("ORA-20001: Lote fechado"));
}

TEST_F(BlockTest, CursorMisuseAndParameters)
{
    s.run("CREATE TABLE T (K NUMBER)");
    s.run("INSERT INTO T VALUES (1), (2), (3)");
    // The cursor takes P_MIN as a parameter; the declarations are shared by every block below.
    const QString decl = QStringLiteral("DECLARE CURSOR C (P_MIN NUMBER) IS SELECT K FROM T WHERE K >= P_MIN ORDER BY K; v NUMBER; ");
    // Fetching from a cursor that is not open gives ORA-01001. Opening one that is already open
    // gives ORA-06511. Closing one that was never opened gives ORA-01001.
    EXPECT_TRUE(errorOf(s, decl + QStringLiteral("BEGIN FETCH C INTO v; END;")).startsWith(QStringLiteral("ORA-01001")));
    EXPECT_TRUE(errorOf(s, decl + QStringLiteral("BEGIN OPEN C(1); OPEN C(1); END;")).startsWith(QStringLiteral("ORA-06511")));
    EXPECT_TRUE(errorOf(s, decl + QStringLiteral("BEGIN CLOSE C; END;")).startsWith(QStringLiteral("ORA-01001")));
    // A cursor closes with its block, so the same block can open it again.
    s.addProcedure(QStringLiteral("OUT"), [](const std::vector<QVariant>&) {});
    // OPEN C(2) selects rows 2 and 3. The fetches yield 2, then 3, then nothing, so v stays 3,
    // %ROWCOUNT is 2, %FOUND is 0 and %ISOPEN is 1.
    auto block = PlsqlBlock::parse(decl + QStringLiteral(
        "BEGIN OPEN C(2); FETCH C INTO v; FETCH C INTO v; FETCH C INTO v; "
        "OUT(v, C%ROWCOUNT, C%FOUND, C%ISOPEN); END;"));
    // The block never closes C, so the second run would fail with ORA-06511 if the cursor stayed
    // open after the first.
    for (int run = 0; run < 2; ++run) {
        block->run(s, {});
        const auto& a = s.calls.back().args;
        EXPECT_EQ(a[0].toLongLong(), 3);  // the last row stays after the fetch that found nothing
        EXPECT_EQ(a[1].toLongLong(), 2);
        EXPECT_EQ(a[2].toLongLong(), 0);
        EXPECT_EQ(a[3].toLongLong(), 1);
    }
}

TEST_F(BlockTest, NestedBlocksShadowVariables)
{
    s.addProcedure(QStringLiteral("OUT"), [](const std::vector<QVariant>&) {});
    // The inner x shadows the outer one only inside the inner block; after its END the outer x is
    // visible again.
    runBlock(s, QStringLiteral("DECLARE x NUMBER := 1; BEGIN DECLARE x NUMBER := 2; BEGIN OUT(x); END; OUT(x); END;"));
    ASSERT_EQ(s.calls.size(), 2u);
    EXPECT_EQ(s.calls[0].args[0].toLongLong(), 2);
    EXPECT_EQ(s.calls[1].args[0].toLongLong(), 1);
}

// Expressions: each row is an expression and the value a procedure receives.
TEST(BlockExpressions, OracleValueRules)
{
    ScratchSession s;
    s.addProcedure(QStringLiteral("OUT"), [](const std::vector<QVariant>&) {});
    struct Case { const char* expr; QVariant expected; };
    const QDateTime day(QDate(2024, 12, 13), QTime(8, 0));
    // 10 / 4 gives a double, 2.5. Integer arithmetic stays integer, as in 7 - 2 * 3 = 1. A date
    // minus a date gives days: :d - (:d - 0.5) is 0.5.
    const Case cases[] = {
        {"10 / 4", 2.5},
        {"7 - 2 * 3", qint64(1)},
        {"-(:n)", qint64(-4)},
        {"NULL + 1", QVariant()},
        {"'' || NULL", QVariant()},                               // empty text is null
        {"'a' || NULL || 'b'", QStringLiteral("ab")},             // || skips nulls
        {"'x' || 3", QStringLiteral("x3")},
        {":d + 1", day.addDays(1)},                               // date plus days
        {":d - (:d - 0.5)", 0.5},
        {"v_num", qint64(5)},                                     // '5' assigned to a NUMBER
        {"v_txt", QStringLiteral("12")},                          // 12 assigned to a VARCHAR2
        {"COALESCE(NULL, 'AB')", QStringLiteral("AB")},           // runs as SQL
        {"LENGTH('abc') + v_num", qint64(8)},                     // SQL with a variable
    };
    // Every case uses the same session, with n = 4 and d bound afresh, and reads the value from
    // the latest OUT call.
    for (const Case& c : cases) {
        Params p;
        p.add(QStringLiteral("n"), FieldType::Integer, 4);
        p.add(QStringLiteral("d"), FieldType::DateTime, day);
        runBlock(s, QStringLiteral("DECLARE v_num NUMBER := '5'; v_txt VARCHAR2(10) := 12; BEGIN OUT(%1); END;")
                        .arg(QLatin1String(c.expr)), p);
        const QVariant got = s.calls.back().args.at(0);
        // When either side is a double, the values are compared with a tolerance; otherwise both
        // the value and the type must match exactly.
        if (c.expected.typeId() == QMetaType::Double || got.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(got.toDouble(), c.expected.toDouble()) << c.expr;
        else
            EXPECT_EQ(got, c.expected) << c.expr;
    }
}

// Conditions: T when the IF branch runs, F when its negation holds, N for
// unknown (null), as Oracle's three-valued logic has it.
TEST(BlockExpressions, ConditionsUseThreeValuedLogic)
{
    ScratchSession s;
    s.addProcedure(QStringLiteral("OUT"), [](const std::vector<QVariant>&) {});
    struct Case { const char* cond; const char* expected; };
    const Case cases[] = {
        {"1 = 1", "T"},
        {"v IS NULL", "T"},
        {"v = 1", "N"},
        {"v = 1 OR 1 = 1", "T"},
        {"v = 1 AND 1 = 0", "F"},
        {"NOT (v = 1)", "N"},
        {"'10' > 9", "T"},                 // text compared with a number is a number
        {"'10' > '9'", "F"},               // text with text compares as text
        {":s = 'abc'", "T"},
        {"'' IS NULL", "T"},
        {"v IS NOT NULL", "F"},
        {"2 <> 2 OR 3 != 4", "T"},
        {"'ab' LIKE 'a%'", "T"},           // runs as SQL
        {"COALESCE(v, 0) = 0 AND 1 = 1", "T"},
        {"COALESCE(v, 0) = 1", "F"},       // SQL conditions have no unknown: false
    };
    for (const Case& c : cases) {
        Params p;
        p.add(QStringLiteral("s"), FieldType::String, QStringLiteral("abc"));
        // A condition that is neither true nor false runs neither the IF branch nor the ELSIF
        // branch, so it prints N. For example, with v null, v = 1 and NOT (v = 1) are both
        // unknown.
        runBlock(s, QStringLiteral("DECLARE v NUMBER; BEGIN IF %1 THEN OUT('T'); ELSIF NOT (%1) THEN OUT('F'); "
                                   "ELSE OUT('N'); END IF; END;").arg(QLatin1String(c.cond)), p);
        EXPECT_EQ(s.calls.back().args.at(0).toString(), QLatin1String(c.expected)) << c.cond;
    }
    // Division by zero gives ORA-01476.
    EXPECT_TRUE(errorOf(s, QStringLiteral("BEGIN OUT(1 / 0); END;")).startsWith(QStringLiteral("ORA-01476")));
    // Assigning non-numeric text to a NUMBER gives ORA-06502.
    EXPECT_TRUE(errorOf(s, QStringLiteral("DECLARE v NUMBER; BEGIN v := 'abc'; END;")).startsWith(QStringLiteral("ORA-06502")));
    // A bind the caller never supplied gives ORA-01008.
    EXPECT_TRUE(errorOf(s, QStringLiteral("BEGIN OUT(:missing); END;")).contains(QStringLiteral("ORA-01008")));
}

}  // namespace
