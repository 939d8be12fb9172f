// An operator action is one transaction: the blocks it runs may send COMMIT,
// and still nothing of it stays when a later statement fails. The fault is a
// trigger on the server that refuses the action's last write, and the
// database is compared row by row before and after.
#include "plant_fixture.h"
#include "platform/data/action_transaction.h"
#include "tests/support/database_rows.h"

using namespace arven;
using namespace arven::server::testing;

namespace {

class ActionTransactionTest : public SuiteDatabaseOnEngine {
protected:
    void SetUp() override { create(writePlant); }

    // What an action does: an anomaly written by a block that commits, then
    // the animal's row.
    static void act(data::Connection& c)
    {
        c.execSQL(QStringLiteral("BEGIN\n  INSERT INTO ARVEN_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, "
                                 "MOTIVO_DESCLASSIFICACAO, MANUAL) VALUES (990, 1, 'HEM', 1);\n  COMMIT;\nEND;"));
        c.execSQL(QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET NUMERO_BRINCO = 'NEW' WHERE ID_REGISTRO_ABATE = 1"));
    }
    static qint64 anomalies(data::Connection& c)
    {
        return data::valueToInteger(
            value(c, QStringLiteral("SELECT COUNT(*) FROM ARVEN_PEC.HISTORICO_ANOMALIA WHERE ID_HISTORICO_ANOMALIA = 990")));
    }
};

TEST_P(ActionTransactionTest, AFailureHalfWayLeavesEveryRowAsItWas)
{
    auto c = open();
    const testing_backend::DatabaseRows before = testing_backend::databaseRows(*c);
    testing_backend::injectFault(GetParam(), path_, QStringLiteral("ARVEN_PEC.REGISTRO_ABATE"), QStringLiteral("UPDATE"));
    EXPECT_THROW(
        {
            data::ActionTransaction action(*c);
            act(*c);
            action.commit();
        },
        EDatabaseError);
    EXPECT_FALSE(c->inTransaction());
    auto other = open();
    EXPECT_EQ(testing_backend::rowDifferences(before, testing_backend::databaseRows(*other)), QString());

    // Without the fault the same action stores both writes, seen from another connection.
    testing_backend::clearFault(GetParam(), path_, QStringLiteral("ARVEN_PEC.REGISTRO_ABATE"), QStringLiteral("UPDATE"));
    {
        data::ActionTransaction action(*c);
        act(*c);
        action.commit();
    }
    EXPECT_EQ(anomalies(*other), 1);
    EXPECT_NE(testing_backend::rowDifferences(before, testing_backend::databaseRows(*other)), QString());
}

TEST_P(ActionTransactionTest, AnInnerActionJoinsTheOuterOne)
{
    auto c = open();
    {
        data::ActionTransaction outer(*c);
        {
            data::ActionTransaction inner(*c);
            EXPECT_FALSE(inner.owner());
            act(*c);
            inner.commit();  // the outer one decides
        }
        EXPECT_TRUE(c->inTransaction());
        // Leaving without commit: the outer action failed.
    }
    EXPECT_FALSE(c->inTransaction());
    EXPECT_EQ(anomalies(*c), 0);
}

ARVEN_ON_BOTH_ENGINES(ActionTransactionTest);

}  // namespace
