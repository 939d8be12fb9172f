// The cached list on a real database of each engine: a joined list written
// back to its own table by key, a row another station changed or deleted,
// and the one-row re-read of the list's own statement.
#include "platform/data/client_dataset.h"
#include "platform/data/errors.h"
#include "platform/data/provider_flags.h"
#include "platform/data/query.h"
#include "tests/support/engine_database.h"

#include <gtest/gtest.h>

using namespace arven;
using namespace arven::data;

namespace {

using testing_backend::Backend;

// Each engine gets a fresh database holding two breeds and four animals in lot 7, with IDs 1 to 4
// and weights 301 to 304. A query joins the two tables, a provider directs updates to
// ARVEN_PEC.ANIMAL, and a client dataset is opened on that provider.
class SqliteList : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        if (!db.available()) GTEST_SKIP() << testing_pg::skipReason().toStdString();
        db.attach(conn);
        conn.open();
        conn.execSQL("CREATE TABLE ARVEN_PEC.RACA (ID_RACA NUMBER(6) PRIMARY KEY, DESCRICAO VARCHAR2(40))");
        conn.execSQL("CREATE TABLE ARVEN_PEC.ANIMAL (ID NUMBER(10) NOT NULL PRIMARY KEY, ID_LOTE NUMBER(10), "
                     "NOME VARCHAR2(40), ID_RACA NUMBER(6), PESO NUMBER(10,2), ABATE DATE)");
        conn.execSQL("INSERT INTO ARVEN_PEC.RACA VALUES (1, 'NELORE')");
        conn.execSQL("INSERT INTO ARVEN_PEC.RACA VALUES (2, 'ANGUS')");
        for (int i = 1; i <= 4; ++i) {
            Params p;
            p.add("ID", FieldType::Integer, i);
            p.add("NOME", FieldType::String, QStringLiteral("ANIMAL %1").arg(i));
            // Worked: 1 + i % 2 gives breed 2 for IDs 1 and 3 and breed 1 for IDs 2 and 4.
            p.add("RACA", FieldType::Integer, 1 + i % 2);
            p.add("PESO", FieldType::Float, 300.0 + i);
            conn.execSQL("INSERT INTO ARVEN_PEC.ANIMAL (ID, ID_LOTE, NOME, ID_RACA, PESO, ABATE) "
                         "VALUES (:ID, 7, :NOME, :RACA, :PESO, SYSDATE)", p);
        }
        q.setSQL(QStringList{"SELECT A.ID, A.NOME, A.ID_RACA, R.DESCRICAO RACA, A.PESO, A.PESO * 2 DOBRO",
                             "FROM ARVEN_PEC.ANIMAL A, ARVEN_PEC.RACA R",
                             "WHERE R.ID_RACA = A.ID_RACA AND A.ID_LOTE = :ID_LOTE",
                             "ORDER BY A.ID"});
        q.paramByName("ID_LOTE").setAsInteger(7);
        // Runs after each open: ID becomes the key, and RACA and DOBRO, which have no column in
        // ANIMAL, get zero flags.
        q.afterOpen = [](Query& d) {
            SetFlagKey(d, {"ID"});
            SetFlagField(d, {"RACA", "DOBRO"}, 0);
        };
        // Updates are written to this table, not to the joined statement.
        dsp.setTableName("ARVEN_PEC.ANIMAL");
        cds.setProvider(&dsp);
        cds.open();
    }

    QVariant stored(int id, const char* column)
    {
        Query s(&conn);
        s.setSQL(QStringLiteral("SELECT %1 FROM ARVEN_PEC.ANIMAL WHERE ID = :ID").arg(QLatin1String(column)));
        s.paramByName("ID").setAsInteger(id);
        s.open();
        // A missing row reads as the "<absent>" marker, so a deletion can be compared like any
        // other value.
        return s.eof() ? QVariant("<absent>") : s.field(0).value();
    }

    // The members are built in declaration order: conn before q, which takes &conn, and q before
    // dsp, which takes &q.
    testing_backend::EngineDatabase db{GetParam()};
    Connection conn;
    Query q{&conn, "Q_Animal"};
    Provider dsp{&q, "dsp_Animal"};
    ClientDataSet cds{"cds_Animal"};
};

TEST_P(SqliteList, JoinedListIsWrittenToItsTableByKey)
{
    ASSERT_EQ(cds.recordCount(), 4);
    // The first row is ID 1, whose breed 2 is ANGUS.
    EXPECT_EQ(cds.fieldByName("RACA").asString(), "ANGUS");
    EXPECT_EQ(cds.fieldByName("ID_RACA").dataType(), FieldType::Integer);
    cds.edit();
    cds.fieldByName("NOME").setValue("MIMOSA");
    cds.fieldByName("ID_RACA").setValue(1);
    cds.fieldByName("RACA").setValue("NELORE");
    cds.post();
    cds.next();
    cds.deleteRecord();
    cds.append();
    cds.fieldByName("ID").setValue(9);
    cds.fieldByName("NOME").setValue("NOVA");
    cds.fieldByName("ID_RACA").setValue(2);
    cds.fieldByName("PESO").setValue(250.75);
    cds.post();
    TraceRecorder trace(conn);
    // No errors, and three statements were sent: the update of ID 1, the delete of ID 2 and the
    // insert of ID 9.
    EXPECT_EQ(cds.applyUpdates(0), 0);
    EXPECT_EQ(trace.count(), 3);
    EXPECT_EQ(stored(1, "NOME"), QVariant("MIMOSA"));
    EXPECT_EQ(stored(1, "ID_RACA").toInt(), 1);
    EXPECT_EQ(stored(2, "NOME"), QVariant("<absent>"));
    EXPECT_EQ(stored(9, "PESO").toDouble(), 250.75);
    EXPECT_EQ(cds.changeCount(), 0);
}

TEST_P(SqliteList, RowChangedByAnotherStationGoesToReconcile)
{
    // Deleted behind the dataset's back, as if by another station.
    conn.execSQL("DELETE FROM ARVEN_PEC.ANIMAL WHERE ID = 3");
    ASSERT_TRUE(cds.locate("ID", 3));
    cds.edit();
    cds.fieldByName("NOME").setValue("X");
    cds.post();
    ASSERT_TRUE(cds.locate("ID", 1));
    cds.edit();
    cds.fieldByName("NOME").setValue("PRIMEIRO");
    cds.post();

    QStringList messages;
    cds.onReconcileError = [&](ClientDataSet&, ReconcileError& e, UpdateKind, ReconcileAction& a) {
        messages << e.message();
        a = ReconcileAction::Refresh;
    };
    // One error: the edit to ID 3 finds no row. The handler answers Refresh, and the apply stops
    // there.
    EXPECT_EQ(cds.applyUpdates(0), 1);
    EXPECT_EQ(messages, QStringList{"Record not found or changed by another user"});
    EXPECT_EQ(stored(1, "NOME"), QVariant("ANIMAL 1"));  // stopped at the first error: nothing written
    EXPECT_EQ(cds.recordCount(), 3);                    // refreshed: the deleted row left the list
    // The edit to ID 1 is still pending and goes through on the next apply.
    EXPECT_EQ(cds.changeCount(), 1);

    EXPECT_EQ(cds.applyUpdates(0), 0);
    EXPECT_EQ(stored(1, "NOME"), QVariant("PRIMEIRO"));
}

TEST_P(SqliteList, RefreshRecordRunsTheListStatementForOneKey)
{
    cds.last();
    conn.execSQL("UPDATE ARVEN_PEC.ANIMAL SET ID_RACA = 1, PESO = 500 WHERE ID = 4");
    // Re-reads only the current row, so the joined RACA and the computed DOBRO (500 * 2) follow
    // the new values.
    cds.refreshRecord();
    EXPECT_EQ(cds.fieldByName("RACA").asString(), "NELORE");
    EXPECT_EQ(cds.fieldByName("DOBRO").asFloat(), 1000.0);

    conn.execSQL("INSERT INTO ARVEN_PEC.ANIMAL (ID, ID_LOTE, NOME, ID_RACA) VALUES (0, 7, 'ZERO', 1)");
    cds.refresh();
    EXPECT_EQ(cds.recordCount(), 5);
    // The current row is still ID 4, even though the new ID 0 now sorts ahead of it.
    EXPECT_EQ(cds.fieldByName("ID").asInteger(), 4);
}

// Instantiates SqliteList once for each engine.
ARVEN_ON_BOTH_ENGINES(SqliteList);

}  // namespace
