// The temporary tables' stored DDL, which every session runs when it
// connects: a text that is not that one CREATE is refused, naming the
// table, and does not run. On each engine.
#include "platform/data/connection.h"
#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "tests/support/engine_database.h"

#include <gtest/gtest.h>

namespace {

using arven::EDatabaseError;
using arven::data::Connection;
using arven::data::FieldType;
using arven::data::Params;
using arven::data::Query;
using arven::testing_backend::Backend;

// The suite is parametrised by engine through ARVEN_ON_BOTH_ENGINES. first builds the schema, and
// second opens later as another station would, running the stored DDL of the temporary tables
// while it connects.
class TemporaryTableDdl : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // The test is skipped before any connection is made when db reports its engine
        // unavailable.
        if (!db.available()) GTEST_SKIP() << arven::testing_pg::skipReason().toStdString();
        db.attach(first);
        first.open();
        // R is the permanent table that the wrong DDL texts try to delete from or drop. Its single
        // row is what rowsOfR later confirms is still there.
        first.execSQL(QStringLiteral("CREATE TABLE ARVEN_PEC.R (X NUMBER)"));
        first.execSQL(QStringLiteral("INSERT INTO ARVEN_PEC.R VALUES (1)"));
        // Creating this table gives it a row in ORA$TEMP_TABLES under the name ARVEN.CLAUSULA_IN,
        // and storeDdl overwrites that row's DDL.
        first.execSQL(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE ARVEN.CLAUSULA_IN (CHAVE NUMBER(4), CARACTER VARCHAR2(20)) "
                                     "ON COMMIT PRESERVE ROWS"));
    }

    // Another session on the same database, as a second station opens it.
    void openSecond()
    {
        // second gets a fresh driver factory with default options on every open. It also gets
        // first's Database parameter, so it reaches the same data.
        if (GetParam() == Backend::Postgres) second.setDriverFactory(arven::pg::pgDriverFactory({}));
        else second.setDriverFactory(arven::sql::sqliteDriverFactory({}));
        second.params().set(QStringLiteral("Database"), first.params().value(QStringLiteral("Database")));
        second.open();
    }

    // The DDL is bound as a string parameter instead of being spliced into the UPDATE. This way
    // the quotes and semicolons in the wrong texts reach the column unchanged.
    void storeDdl(const QString& ddl)
    {
        Params p;
        p.add(QStringLiteral("D"), FieldType::String, ddl);
        first.execSQL(QStringLiteral("UPDATE \"ORA$TEMP_TABLES\" SET \"DDL\" = :D WHERE \"NAME\" = 'ARVEN.CLAUSULA_IN'"), p);
    }

    // The count goes through first, which stays open throughout. A result of 1 means no stored
    // text deleted from or dropped R.
    int rowsOfR()
    {
        Query q(&first);
        q.setSQL(QStringLiteral("SELECT COUNT(*) FROM ARVEN_PEC.R"));
        q.open();
        return static_cast<int>(q.field(0).asInteger());
    }

    // The permanent table as the engine names it in its own text.
    QString engineNameOfR() const
    {
        // SQLite keeps the schema-qualified name as one quoted identifier, while PostgreSQL quotes
        // schema and table apart. Each wrong text therefore names the real table on its engine.
        return GetParam() == Backend::Postgres ? QStringLiteral("\"ARVEN_PEC\".\"R\"") : QStringLiteral("\"ARVEN_PEC.R\"");
    }

    // db is built from GetParam(), so each test gets a database of its own engine.
    arven::testing_backend::EngineDatabase db{GetParam()};
    Connection first;
    Connection second;
};

TEST_P(TemporaryTableDdl, TheStoredCreateMakesEachSessionsOwnTable)
{
    openSecond();
    // The insert works only if opening second ran the stored CREATE for this session.
    second.execSQL(QStringLiteral("INSERT INTO ARVEN.CLAUSULA_IN (CHAVE) VALUES (1)"));
    Query q(&second);
    q.setSQL(QStringLiteral("SELECT COUNT(*) FROM ARVEN.CLAUSULA_IN"));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

// Each wrong text is stored, second is closed and reopened, and opening must throw the fixed
// message. Afterwards second must be disconnected and R must still hold its one row.
TEST_P(TemporaryTableDdl, AnyOtherStoredTextIsRefusedAndNotRun)
{
    const QString wrongs[] = {
        QStringLiteral("CREATE TEMP TABLE \"ARVEN.CLAUSULA_IN\" (CHAVE NUMERIC); DELETE FROM %1").arg(engineNameOfR()),
        QStringLiteral("DELETE FROM %1").arg(engineNameOfR()),
        QStringLiteral("DROP TABLE %1").arg(engineNameOfR()),
    };
    for (const QString& ddl : wrongs) {
        SCOPED_TRACE(ddl.toStdString());
        storeDdl(ddl);
        // Closing first makes the next open run the stored DDL again instead of reusing a session
        // that already passed it.
        second.close();
        try {
            openSecond();
            // This is reached only if openSecond did not throw.
            ADD_FAILURE() << "the session opened";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Temporary table ARVEN.CLAUSULA_IN: its stored definition is not one "
                                                  "CREATE TEMPORARY TABLE statement for that table; it was not run"));
        }
        EXPECT_FALSE(second.connected());
        EXPECT_EQ(rowsOfR(), 1);
    }
}

ARVEN_ON_BOTH_ENGINES(TemporaryTableDdl);

}  // namespace
