// The SQLite driver: column types through the type map, empty text binds as
// null, global temporary tables private to each connection, sequences across
// connections, SYSDATE from the injected clock, clear errors for statements
// the translator does not know, sessions, hooks, commands and transactions.
#include "platform/data/connection.h"
#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "platform/sql/translator.h"
#include "platform/sqlite/sqlite_driver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <sqlite3.h>

using namespace arven;
using data::Connection;
using data::FieldType;
using data::Params;
using data::Query;

namespace {

// Each test gets a fresh temporary directory, so tests share no database file.
class SqliteDriverTest : public ::testing::Test {
protected:
    std::unique_ptr<Connection> connect(sql::SqliteOptions opt = {})
    {
        // createMissing is forced on, so every connect() in a test opens or creates the same
        // arven.db; two connections in one test share one database.
        opt.createMissing = true;
        auto c = std::make_unique<Connection>(sql::sqliteDriverFactory(std::move(opt)));
        c->params().set(QStringLiteral("Database"), dir.filePath(QStringLiteral("arven.db")));
        c->params().set(QStringLiteral("User_Name"), QStringLiteral("operador"));
        c->open();
        return c;
    }
    // Values are copied onto the query's parameters by name before it opens; a query with no rows
    // gives a null QVariant instead of a field value.
    static QVariant scalar(Connection& c, const QString& sql, const Params& p = {})
    {
        Query q(&c);
        q.setSQL(sql);
        for (const data::Param& x : p) q.paramByName(x.name()).setValue(x.value());
        q.open();
        return q.eof() ? QVariant() : q.field(0).value();
    }
    QTemporaryDir dir;
};

// The type map by declared type: NUMBER with a scale and NUMBER without precision become Float,
// NUMBER(2) Shortint, NUMBER(4) Smallint, NUMBER(8) Integer, NUMBER(10) and INTEGER Largeint,
// CHAR(1 BYTE) String, CLOB Memo.
TEST_F(SqliteDriverTest, ColumnTypesFollowTheTypeMap)
{
    auto c = connect();
    c->execSQL("CREATE TABLE ARVEN.TIPOS (A NUMBER(10,2), B NUMBER(2), C NUMBER(4), D NUMBER(8), E NUMBER(10),"
               " F NUMBER, G VARCHAR2(60), H DATE, I CLOB, J BLOB, K CHAR(1 BYTE), L FLOAT, M INTEGER)");
    c->execSQL("INSERT INTO ARVEN.TIPOS VALUES (2.5, 12, 1234, 12345678, 1234567890, 1.25, 'texto',"
               " TO_DATE('13/12/2024 10:11:12', 'DD/MM/YYYY HH24:MI:SS'), 'memo', NULL, 'S', 0.5, 7)");
    Query q(c.get());
    q.setSQL("SELECT * FROM ARVEN.TIPOS");
    q.open();
    const FieldType expected[] = {FieldType::Float,    FieldType::Shortint, FieldType::Smallint, FieldType::Integer,
                                  FieldType::Largeint, FieldType::Float,    FieldType::String,   FieldType::DateTime,
                                  FieldType::Memo,     FieldType::Blob,     FieldType::String,   FieldType::Float,
                                  FieldType::Largeint};
    ASSERT_EQ(q.fieldCount(), 13);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(q.field(i).dataType(), expected[i]) << q.field(i).fieldName().toStdString();
    // The field size comes from the declared VARCHAR2 length.
    EXPECT_EQ(q.fieldByName("G").size(), 60);
    EXPECT_EQ(q.fieldByName("A").value().typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(q.fieldByName("A").asFloat(), 2.5);
    EXPECT_EQ(q.fieldByName("B").value().typeId(), QMetaType::LongLong);
    EXPECT_EQ(q.fieldByName("E").asInteger(), 1234567890);
    EXPECT_EQ(q.fieldByName("F").value().typeId(), QMetaType::Double);
    EXPECT_EQ(q.fieldByName("H").value().typeId(), QMetaType::QDateTime);
    EXPECT_EQ(q.fieldByName("H").asDateTime(), QDateTime(QDate(2024, 12, 13), QTime(10, 11, 12)));
    EXPECT_EQ(q.fieldByName("G").value().typeId(), QMetaType::QString);
    EXPECT_TRUE(q.fieldByName("J").isNull());
}

TEST_F(SqliteDriverTest, ExpressionColumnsAreTypedEvenWithoutRows)
{
    auto c = connect();
    c->execSQL("CREATE TABLE ARVEN.T (ID NUMBER(10), D DATE)");
    Query q(c.get());
    // ROWNUM = 0 returns no rows, so every type below must come from the statement itself and not
    // from values read.
    q.setSQL("SELECT * FROM (SELECT ID + 1 PROXIMO, D + 1 AMANHA, SYSDATE AGORA, TO_CHAR(ID) TXT, COUNT(*) OVER () N,"
             " ARVEN.T.ID ORIGINAL FROM ARVEN.T) WHERE ROWNUM = 0");
    q.open();
    EXPECT_TRUE(q.eof());
    ASSERT_EQ(q.fieldCount(), 6);
    EXPECT_EQ(q.field(0).fieldName(), "PROXIMO");
    EXPECT_EQ(q.field(2).dataType(), FieldType::DateTime);
    EXPECT_EQ(q.field(3).dataType(), FieldType::String);
    // The analytic COUNT(*) OVER () column is typed Float, while a column read straight from the
    // table keeps its declared type, Largeint.
    EXPECT_EQ(q.field(4).dataType(), FieldType::Float);
    EXPECT_EQ(q.field(5).dataType(), FieldType::Largeint);
    // without a static type and without rows a column is still typed
    EXPECT_NE(q.field(0).dataType(), FieldType::Unknown);
    EXPECT_NE(q.field(1).dataType(), FieldType::Unknown);
}

// When a column has no declared type, the first row's value decides it: D + 1 on a DATE gives a
// DateTime, and ID + 1 with ID = 1 gives a Float holding 2.0.
TEST_F(SqliteDriverTest, UntypedColumnsTakeTheFirstRowsStorageClass)
{
    auto c = connect();
    c->execSQL("CREATE TABLE ARVEN.T (ID NUMBER(10), D DATE)");
    c->execSQL("INSERT INTO ARVEN.T VALUES (1, SYSDATE)");
    Query q(c.get());
    q.setSQL("SELECT D + 1 AMANHA, ID + 1 PROXIMO FROM ARVEN.T");
    q.open();
    EXPECT_EQ(q.field(0).dataType(), FieldType::DateTime);
    EXPECT_EQ(q.field(0).value().typeId(), QMetaType::QDateTime);
    EXPECT_EQ(q.field(1).dataType(), FieldType::Float);
    EXPECT_DOUBLE_EQ(q.field(1).asFloat(), 2.0);
}

// An empty QString passed through Params and a null QString set on a query parameter both store
// NULL, so two rows match IS NULL.
TEST_F(SqliteDriverTest, EmptyTextBindsAsNull)
{
    auto c = connect();
    c->execSQL("CREATE TABLE ARVEN.T (ID NUMBER(10), NOME VARCHAR2(20))");
    Params p;
    p.add("ID", FieldType::Integer, 1);
    p.add("NOME", FieldType::String, QString(""));
    c->execSQL("INSERT INTO ARVEN.T (ID, NOME) VALUES (:ID, :NOME)", p);
    Query q(c.get());
    q.setSQL("INSERT INTO ARVEN.T (ID, NOME) VALUES (:ID, :NOME)");
    q.paramByName("ID").setAsInteger(2);
    q.paramByName("NOME").setAsString(QString());
    q.execSQL();
    EXPECT_EQ(scalar(*c, "SELECT COUNT(*) FROM ARVEN.T WHERE NOME IS NULL").toInt(), 2);
    // and an empty text never matches as a value
    Params w;
    w.add("NOME", FieldType::String, QString(""));
    // The empty bind becomes NULL, and NOME = NULL is never true, so no row matches.
    EXPECT_EQ(scalar(*c, "SELECT COUNT(*) FROM ARVEN.T WHERE NOME = :NOME", w).toInt(), 0);
}

TEST_F(SqliteDriverTest, GlobalTemporaryTableIsPrivateToEachConnection)
{
    auto a = connect();
    // Opened before the CREATE, yet b still gets its own private copy of the table when it first
    // uses it.
    auto b = connect();  // opened before the table is defined
    a->execSQL("CREATE GLOBAL TEMPORARY TABLE ARVEN.CLAUSULA_IN (CHAVE NUMBER(4), NUMERO NUMBER, DATA DATE,"
               " CARACTER VARCHAR2(200)) ON COMMIT PRESERVE ROWS");
    a->execSQL("INSERT INTO ARVEN.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 1 , 10 )");
    a->execSQL("INSERT INTO ARVEN.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 1 , 11 )");
    b->execSQL("INSERT INTO ARVEN.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 1 , 20 )");
    // a sees its two rows and b only its own one, with NUMERO 20.
    EXPECT_EQ(scalar(*a, "SELECT COUNT(*) FROM ARVEN.CLAUSULA_IN WHERE CHAVE = 1").toInt(), 2);
    EXPECT_EQ(scalar(*b, "SELECT COUNT(*) FROM ARVEN.CLAUSULA_IN WHERE CHAVE = 1").toInt(), 1);
    EXPECT_EQ(scalar(*b, "SELECT MAX(NUMERO) FROM ARVEN.CLAUSULA_IN").toInt(), 20);
    // LimpaClausulaIn on one station leaves the other's list alone
    Params k;
    k.add("Chave", FieldType::Integer, 1);
    // The delete reports a's two rows and leaves b's row in place.
    EXPECT_EQ(a->execSQL("DELETE ARVEN.CLAUSULA_IN WHERE CHAVE = :Chave", k), 2);
    EXPECT_EQ(scalar(*b, "SELECT COUNT(*) FROM ARVEN.CLAUSULA_IN").toInt(), 1);
    // a new session starts with an empty list
    b->close();
    b->open();
    EXPECT_EQ(scalar(*b, "SELECT COUNT(*) FROM ARVEN.CLAUSULA_IN").toInt(), 0);
    // and the rows never reach the file
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(dir.filePath("arven.db").toUtf8().constData(), &raw), SQLITE_OK);
    // The statement must fail on a raw connection: the file holds no table under the translated
    // name, so the rows were kept outside it.
    EXPECT_NE(sqlite3_exec(raw, "SELECT * FROM \"ARVEN.CLAUSULA_IN\"", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
}

// A table created with no ON COMMIT clause is emptied at each commit.
TEST_F(SqliteDriverTest, OnCommitDeleteRowsEmptiesTheTableAtEachCommit)
{
    auto a = connect();
    a->execSQL("CREATE GLOBAL TEMPORARY TABLE ARVEN.TMP (X NUMBER)");
    a->startTransaction();
    a->execSQL("INSERT INTO ARVEN.TMP VALUES (1)");
    EXPECT_EQ(scalar(*a, "SELECT COUNT(*) FROM ARVEN.TMP").toInt(), 1);
    a->commit();
    EXPECT_EQ(scalar(*a, "SELECT COUNT(*) FROM ARVEN.TMP").toInt(), 0);
}

TEST_F(SqliteDriverTest, SequencesAdvanceAcrossTwoConnections)
{
    auto a = connect();
    auto b = connect();
    a->execSQL("CREATE SEQUENCE ARVEN_PEC.SQ_REGISTRO_ABATE START WITH 1");
    a->execSQL("CREATE TABLE ARVEN_PEC.R (ID NUMBER(10) PRIMARY KEY, ORIGEM VARCHAR2(1))");
    // Only the SELECT values are checked for repeats; each pass uses two values, one in the SELECT
    // and one in the INSERT.
    std::set<qint64> seen;
    for (int i = 0; i < 20; ++i) {
        Connection& c = i % 2 ? *a : *b;
        const qint64 v = scalar(c, "SELECT ARVEN_PEC.SQ_REGISTRO_ABATE.NEXTVAL SEQUENCIAL FROM DUAL").toLongLong();
        EXPECT_TRUE(seen.insert(v).second) << v;
        c.execSQL(QStringLiteral("INSERT INTO ARVEN_PEC.R VALUES (ARVEN_PEC.SQ_REGISTRO_ABATE.NEXTVAL, '%1')").arg(i % 2 ? "A" : "B"));
    }
    EXPECT_EQ(scalar(*a, "SELECT COUNT(*) FROM ARVEN_PEC.R").toInt(), 20);
    // Twenty passes of two NEXTVAL each use values 1 to 40; the INSERTs take the even ones, so the
    // largest ID is 40.
    EXPECT_EQ(scalar(*b, "SELECT MAX(ID) FROM ARVEN_PEC.R").toInt(), 40);
    // a query with NEXTVAL left no transaction behind: the other connection writes at once
    EXPECT_FALSE(a->inTransaction());
    // This would block or fail if a's NEXTVAL queries had left a write transaction open.
    b->execSQL("INSERT INTO ARVEN_PEC.R VALUES (1000, 'B')");
    // the value survives a new session
    a->close();
    a->open();
    // The sequence's position is stored in the file, so after reopening the next value is 41.
    EXPECT_EQ(scalar(*a, "SELECT ARVEN_PEC.SQ_REGISTRO_ABATE.NEXTVAL FROM DUAL").toInt(), 41);
}

TEST_F(SqliteDriverTest, SequenceValuesAreNotHandedOutTwiceAfterARollback)
{
    auto a = connect();
    a->execSQL("CREATE SEQUENCE ARVEN.SQ START WITH 1");
    a->startTransaction();
    EXPECT_EQ(scalar(*a, "SELECT ARVEN.SQ.NEXTVAL FROM DUAL").toInt(), 1);
    a->rollback();
    // A value taken inside a rolled-back transaction is still used up: the next call gives 2, not
    // 1 again.
    EXPECT_EQ(scalar(*a, "SELECT ARVEN.SQ.NEXTVAL FROM DUAL").toInt(), 2);
}

TEST_F(SqliteDriverTest, SysdateComesFromTheInjectedClockOncePerStatement)
{
    int calls = 0;
    sql::SqliteOptions opt;
    opt.clock = [&calls] {
        ++calls;
        // Each call moves one second later and carries 750 ms, so a SYSDATE read twice in one
        // statement, or with its milliseconds kept, would show up below.
        return QDateTime(QDate(2024, 12, 13), QTime(10, 0, 0, 750)).addSecs(calls);
    };
    auto c = connect(opt);
    c->execSQL("CREATE TABLE ARVEN.T (ID NUMBER(10))");
    for (int i = 0; i < 5; ++i) c->execSQL(QStringLiteral("INSERT INTO ARVEN.T VALUES (%1)").arg(i));
    Query q(c.get());
    q.setSQL("SELECT ID, SYSDATE AGORA, SYSDATE + 0 TAMBEM FROM ARVEN.T ORDER BY ID");
    q.open();
    const QDateTime first = q.fieldByName("AGORA").asDateTime();
    // The milliseconds are dropped, so SYSDATE is whole seconds.
    EXPECT_EQ(first.time().msec(), 0);  // to the second
    int rows = 0;
    for (; !q.eof(); q.next(), ++rows) {
        // Every row and both columns share one SYSDATE, so the clock was read once for the
        // statement, not per row or per column.
        EXPECT_EQ(q.fieldByName("AGORA").asDateTime(), first);
        EXPECT_EQ(q.fieldByName("TAMBEM").asDateTime(), first);
    }
    EXPECT_EQ(rows, 5);
    q.close();
    q.open();
    // Reopening runs the statement again, reads the clock again, and gets a later second.
    EXPECT_GT(q.fieldByName("AGORA").asDateTime(), first);
}

TEST_F(SqliteDriverTest, UntranslatableStatementIsAClearErrorAndNothingIsSent)
{
    auto c = connect();
    c->execSQL("CREATE TABLE ARVEN.T (ID NUMBER(10), PAI NUMBER(10))");
    data::TraceRecorder trace(*c);
    try {
        // CONNECT BY has no translation: the error names the construct and is raised before
        // anything is prepared.
        c->execSQL("DELETE ARVEN.T WHERE ID IN (SELECT ID FROM ARVEN.T CONNECT BY PRIOR ID = PAI)");
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains("CONNECT BY")) << e.message().toStdString();
    }
    EXPECT_EQ(trace.count(), 0);  // it never reached the engine
    try {
        sql::translate("SELECT A FROM T WHERE A = = 1");
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains("found \"=\"")) << e.message().toStdString();
        // Positions count from 1: in "SELECT A FROM T WHERE A = = 1" the second "=" is character
        // 27.
        EXPECT_TRUE(e.message().contains("position 27")) << e.message().toStdString();
    }
}

TEST_F(SqliteDriverTest, TheTraceShowsTheTranslatedText)
{
    auto c = connect();
    c->execSQL("CREATE TABLE ARVEN.T (ID NUMBER(10))");
    data::TraceRecorder trace(*c);
    Params p;
    p.add("ID", FieldType::Integer, 5);
    c->execSQL("INSERT INTO ARVEN.T (ID) VALUES (:ID)", p);
    ASSERT_EQ(trace.count(), 1);
    // The trace shows what the engine ran: dotted names become one quoted identifier and :ID
    // becomes the numbered placeholder ?1.
    EXPECT_EQ(trace.entries()[0].translated, "INSERT INTO \"ARVEN.T\" (\"ID\") VALUES (?1)");
    EXPECT_EQ(trace.entries()[0].rowsAffected, 1);
    // Two statements prepared so far: the CREATE and the INSERT.
    EXPECT_EQ(c->preparedCount(), 2);
    c->execSQL("INSERT INTO ARVEN.T (ID) VALUES (:ID)", p);
    // Running the same text again reuses the cached statement, so the count stays at 2.
    EXPECT_EQ(c->preparedCount(), 2);  // translated and prepared once
}

TEST_F(SqliteDriverTest, AStatementMayOutliveItsDriver)
{
    sql::SqliteOptions opt;
    opt.createMissing = true;
    auto driver = sql::makeSqliteDriver(opt);
    data::ConnectionParams params;
    params.set("Database", dir.filePath("x.db"));
    driver->open(params);
    driver->prepare("CREATE TABLE ARVEN.T (ID NUMBER(10))")->execute({});
    auto st = driver->prepare("SELECT ID FROM ARVEN.T");
    st->execute({});
    driver->close();
    // After close the statement throws EDatabaseError instead of reaching the engine.
    EXPECT_THROW(st->execute({}), EDatabaseError);
    driver.reset();
    // The driver is destroyed before the statement, the order that must not crash.
    st.reset();  // finalizes on a closed (zombie) handle: no crash, no leak
}

TEST_F(SqliteDriverTest, NestedQueriesOnOneConnection)
{
    auto c = connect();
    c->execSQL("CREATE TABLE ARVEN.T (ID NUMBER(10))");
    for (int i = 1; i <= 3; ++i) c->execSQL(QStringLiteral("INSERT INTO ARVEN.T VALUES (%1)").arg(i));
    Query outer(c.get());
    outer.setSQL("SELECT ID FROM ARVEN.T ORDER BY ID");
    outer.open();
    int sum = 0;
    for (; !outer.eof(); outer.next()) {
        Query inner(c.get());
        // The inner query has the same text as the outer one but gets its own statement, so
        // opening it does not disturb the outer one's position.
        inner.setSQL("SELECT ID FROM ARVEN.T ORDER BY ID");  // the same text: its own statement
        inner.open();
        for (; !inner.eof(); inner.next()) sum += outer.field(0).asInteger() * inner.field(0).asInteger();
        // A write while both cursors are still open must succeed.
        c->execSQL(QStringLiteral("UPDATE ARVEN.T SET ID = ID WHERE ID = %1").arg(outer.field(0).asInteger()));
    }
    // Each outer ID times the sum of inner IDs: (1 + 2 + 3) × (1 + 2 + 3) = 36, so the outer query
    // saw all three rows.
    EXPECT_EQ(sum, 36);
}

TEST_F(SqliteDriverTest, ExtensionsSessionsHooksAndCommands)
{
    auto ext = std::make_shared<sql::Extensions>();
    sql::Session* opened = nullptr;
    // The hook runs while the connection opens: a throw here aborts the open, and otherwise it
    // sets the session's user, upper-cased, and the EMPRESA variable from connection parameters.
    ext->addOpenHook([&](sql::Session& s, const data::ConnectionParams& p) {
        opened = &s;
        if (p.value("Password") == "errada") throw EDatabaseError("ORA-01017: invalid username/password; logon denied");
        s.setUser(p.value("User_Name").toUpper());
        s.setVariable("EMPRESA", p.value("DEFAULT COMPANY").toDouble());
    });
    ext->addFunction("ARVEN.PKG_ARVEN.GET_EMPRESA",
                     {[](sql::Session& s, const std::vector<QVariant>&) { return s.variable("EMPRESA"); }, 0});
    ext->addFunction("ARVEN.DIAS_ATE", {[](sql::Session& s, const std::vector<QVariant>& a) {
                                            // dates arrive as date-times; the session runs statements
                                            const QDateTime d = a.at(0).toDateTime();
                                            const sql::ResultSet rs = s.query("SELECT COUNT(*) N FROM ARVEN.T");
                                            // Two days from the clock's day to the literal date,
                                            // times 100, plus the one row in ARVEN.T gives 201.
                                            return QVariant(s.sysdate().daysTo(d) * 100 + rs.rows.at(0).at(0).toInt());
                                        },
                                        1});
    ext->addProcedure("ARVEN.PKG_ARVEN.SET_EMPRESA",
                      [](sql::Session& s, const std::vector<QVariant>& a) { s.setVariable("EMPRESA", a.at(0)); });
    QStringList commands;
    // A handler returns true when it took the statement; returning false passes it on, and a
    // statement no handler takes fails.
    ext->addCommandHandler([&](sql::Session&, const QString& st) {
        if (!st.startsWith("SET ROLE", Qt::CaseInsensitive)) return false;
        if (!st.endsWith("CERTA")) throw EDatabaseError("ORA-01979: missing or invalid password for role 'ARVEN_USER'");
        commands << st;
        return true;
    });
    sql::SqliteOptions opt;
    opt.extensions = ext;
    opt.clock = [] { return QDateTime(QDate(2024, 12, 13), QTime(8, 0)); };
    opt.createMissing = true;
    Connection c(sql::sqliteDriverFactory(opt));
    c.params().set("Database", dir.filePath("e.db"));
    c.params().set("User_Name", "joao");
    c.params().set("Password", "errada");
    EXPECT_THROW(c.open(), EDatabaseError);
    EXPECT_FALSE(c.connected());
    c.params().set("Password", "certa");
    c.params().set("DEFAULT COMPANY", "12");
    c.open();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(scalar(c, "SELECT USER FROM DUAL").toString(), "JOAO");
    // Found in another letter case and called without parentheses; "12" from DEFAULT COMPANY was
    // stored as 12.0.
    EXPECT_EQ(scalar(c, "select ARVEN.PKG_ARVEN.Get_Empresa EMPRESA from dual").toDouble(), 12.0);
    c.execSQL("CREATE TABLE ARVEN.T (ID NUMBER(10))");
    c.execSQL("INSERT INTO ARVEN.T VALUES (1)");
    EXPECT_EQ(scalar(c, "SELECT ARVEN.DIAS_ATE(DATE '2024-12-15') FROM DUAL").toInt(), 201);
    // Procedure names match whatever their letter case.
    opened->callProcedure("arven.pkg_arven.set_empresa", {QVariant(5.0)});
    EXPECT_EQ(scalar(c, "select ARVEN.PKG_ARVEN.Get_Empresa EMPRESA from dual").toDouble(), 5.0);
    EXPECT_THROW(opened->callProcedure("ARVEN.NAO_EXISTE", {}), EDatabaseError);
    EXPECT_EQ(opened->exec("INSERT INTO ARVEN.T VALUES (:X)", [] {
        Params p;
        p.add("X", FieldType::Integer, 2);
        return p;
    }()), 1);
    c.execSQL("SET ROLE ARVEN_USER IDENTIFIED BY CERTA");
    EXPECT_EQ(commands.size(), 1);
    try {
        c.execSQL("SET ROLE ARVEN_USER IDENTIFIED BY ERRADA");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains("ORA-01979"));
    }
    try {
        // No handler takes GRANT, so it fails with ORA-00900.
        c.execSQL("GRANT SELECT ON ARVEN.T TO PUBLIC");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains("ORA-00900")) << e.message().toStdString();
    }
}

TEST_F(SqliteDriverTest, ExplicitTransactions)
{
    auto c = connect();
    auto other = connect();
    c->execSQL("CREATE TABLE ARVEN.T (ID NUMBER(10))");
    c->startTransaction();
    EXPECT_TRUE(c->inTransaction());
    c->execSQL("INSERT INTO ARVEN.T VALUES (1)");
    // The second connection does not see the uncommitted row.
    EXPECT_EQ(scalar(*other, "SELECT COUNT(*) FROM ARVEN.T").toInt(), 0);  // not yet committed
    c->rollback();
    EXPECT_FALSE(c->inTransaction());
    EXPECT_EQ(scalar(*c, "SELECT COUNT(*) FROM ARVEN.T").toInt(), 0);
    c->startTransaction();
    c->execSQL("INSERT INTO ARVEN.T VALUES (2)");
    c->commit();
    EXPECT_EQ(scalar(*other, "SELECT COUNT(*) FROM ARVEN.T").toInt(), 1);
    // without a transaction every statement commits as it completes
    c->execSQL("INSERT INTO ARVEN.T VALUES (3)");
    EXPECT_EQ(scalar(*other, "SELECT COUNT(*) FROM ARVEN.T").toInt(), 2);
}

TEST_F(SqliteDriverTest, TheFileRunsInWalMode)
{
    auto c = connect();
    c->execSQL("CREATE TABLE ARVEN.T (ID NUMBER(10))");
    sqlite3* raw = nullptr;
    // The journal mode is read through a separate raw connection, so the check reads what is
    // stored in the file rather than a setting of the driver's own connection.
    ASSERT_EQ(sqlite3_open(dir.filePath("arven.db").toUtf8().constData(), &raw), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    sqlite3_finalize(st);
    sqlite3_close(raw);
}

TEST_F(SqliteDriverTest, AMissingFileIsCreatedOnlyWhenAsked)
{
    // This test never calls connect(), so before the first open the directory holds no files at
    // all.
    const QString missing = dir.filePath(QStringLiteral("missing.db"));
    Connection plain(sql::sqliteDriverFactory());
    plain.params().set("Database", missing);
    try {
        plain.open();
        FAIL() << "a missing file opened";
    } catch (const EDatabaseError& e) {
        // Without createMissing the open fails with this exact message and leaves no file behind.
        EXPECT_EQ(e.message(), QStringLiteral("ORA-12154: database not found: ") + missing);
    }
    EXPECT_FALSE(plain.connected());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());

    sql::SqliteOptions opt;
    opt.createMissing = true;
    Connection creating(sql::sqliteDriverFactory(opt));
    creating.params().set("Database", missing);
    creating.open();
    creating.execSQL("CREATE TABLE ARVEN.T (ID NUMBER(10))");
    creating.close();
    // The same plain connection that failed before now opens the file the creating connection
    // made.
    plain.open();  // now it exists
    EXPECT_EQ(scalar(plain, "SELECT COUNT(*) FROM ARVEN.T").toInt(), 0);
}

TEST_F(SqliteDriverTest, InMemoryDatabase)
{
    Connection c(sql::sqliteDriverFactory());
    c.params().set("Database", ":memory:");
    c.open();
    // Division gives 2.5, not the integer 2, and DUAL exists in a fresh in-memory database too.
    EXPECT_EQ(scalar(c, "SELECT 10 / 4 FROM DUAL").toDouble(), 2.5);
}

}  // namespace
