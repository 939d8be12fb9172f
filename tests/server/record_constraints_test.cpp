// What the database itself refuses of the slaughter records, whoever writes:
// two animals of one company's day in one place of the sequence, and one DIA
// on two animals of a lot. On the server the sequence is checked at commit,
// so a transaction may swap two places; the embedded file checks each row
// as it is written.
#include "plant_fixture.h"

using namespace arven;
using namespace arven::server::testing;

namespace {

class RecordConstraints : public SuiteDatabaseOnEngine {
protected:
    void SetUp() override
    {
        create(writePlant);
        if (IsSkipped()) return;
        c_ = open();
    }

    // The message of the refusal, or empty when the statement ran.
    QString attempt(const QString& sql)
    {
        try {
            c_->execSQL(sql);
        } catch (const EDatabaseError& e) {
            return e.message();
        }
        return {};
    }
    qint64 sequenceOf(int record)
    {
        return data::valueToInteger(value(*c_, QStringLiteral("SELECT SEQUENCIA_ABATE FROM ARVEN_PEC.REGISTRO_ABATE "
                                                              "WHERE ID_REGISTRO_ABATE = :ID"), bind({{"ID", record}})));
    }

    std::unique_ptr<data::Connection> c_;
};

// Record 1: lot 20, company 1, sequence 1; record 2: lot 10, company 1,
// sequence 2; record 4: lot 10, sequence 4; record 5: lot 30, company 2, sequence 1.
TEST_P(RecordConstraints, DirectWritesThatBreakARuleAreRefusedAndOthersPass)
{
    const QString newRecord = QStringLiteral(
        "INSERT INTO ARVEN_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, CODIGO_EMPRESA, DATA_ABATE, SEQUENCIA_ABATE, ID_DIA) "
        "VALUES (%1, %2, %3, TO_DATE('%4', 'DD/MM/YYYY'), %5, %6)");
    const struct {
        const char* name;
        QString sql;
        const char* refusal;  // the column the refusal names, or null when the write passes
    } cases[] = {
        {"a new animal in a place of the day taken", newRecord.arg(50).arg(10).arg(1).arg("13/12/2024").arg(3).arg("NULL"), "SEQUENCIA_ABATE"},
        {"an animal moved onto another's place", QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET SEQUENCIA_ABATE = 1 WHERE ID_REGISTRO_ABATE = 2"),
         "SEQUENCIA_ABATE"},
        {"the same place on another day", newRecord.arg(51).arg(10).arg(1).arg("14/12/2024").arg(3).arg("NULL"), nullptr},
        {"the same place in another company", newRecord.arg(52).arg(30).arg(2).arg("13/12/2024").arg(3).arg("NULL"), nullptr},
        {"a DIA given to a second animal of the lot", QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET ID_DIA = 700 WHERE ID_REGISTRO_ABATE IN (2, 4)"),
         "ID_DIA"},
        {"a new animal with a DIA the lot has", newRecord.arg(53).arg(10).arg(1).arg("13/12/2024").arg(60).arg(701), "ID_DIA"},
        {"the same DIA in another lot", newRecord.arg(54).arg(20).arg(1).arg("13/12/2024").arg(61).arg(701), nullptr},
        {"animals without a DIA", newRecord.arg(55).arg(10).arg(1).arg("13/12/2024").arg(62).arg("NULL"), nullptr},
    };
    c_->execSQL(QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET ID_DIA = 701 WHERE ID_REGISTRO_ABATE = 2"));
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const QString refusal = attempt(k.sql);
        if (!k.refusal) {
            EXPECT_EQ(refusal, QString());
            continue;
        }
        EXPECT_THAT(refusal.toStdString(), ::testing::StartsWith("ORA-00001"));
        EXPECT_THAT(refusal.toStdString(), ::testing::HasSubstr(k.refusal));
    }
    // Nothing of a refused write stayed.
    EXPECT_EQ(sequenceOf(2), 2);
    EXPECT_EQ(data::valueToInteger(value(*c_, QStringLiteral("SELECT COUNT(*) FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_DIA = 700"))), 0);
    EXPECT_EQ(data::valueToInteger(value(*c_, QStringLiteral("SELECT COUNT(*) FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE IN (50, 53)"))), 0);
}

TEST_P(RecordConstraints, TwoPlacesSwapInsideOneTransactionOnTheServerOnly)
{
    const QString place = QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET SEQUENCIA_ABATE = %1 WHERE ID_REGISTRO_ABATE = %2");
    c_->startTransaction();
    if (GetParam() == Backend::Postgres) {
        c_->execSQL(place.arg(2).arg(1));  // for a moment 1 and 2 share place 2
        c_->execSQL(place.arg(1).arg(2));
        c_->commit();
        EXPECT_EQ(sequenceOf(1), 2);
        EXPECT_EQ(sequenceOf(2), 1);
    } else {
        EXPECT_THAT(attempt(place.arg(2).arg(1)).toStdString(), ::testing::StartsWith("ORA-00001"));
        c_->rollback();
        EXPECT_EQ(sequenceOf(1), 1);
    }
}

TEST_P(RecordConstraints, ATransactionThatEndsWithTwoAnimalsInOnePlaceIsRefusedWhole)
{
    if (GetParam() != Backend::Postgres) GTEST_SKIP() << "the embedded file refuses the statement itself (above)";
    c_->startTransaction();
    c_->execSQL(QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET NUMERO_BRINCO = 'CHANGED' WHERE ID_REGISTRO_ABATE = 4"));
    c_->execSQL(QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET SEQUENCIA_ABATE = 1 WHERE ID_REGISTRO_ABATE = 2"));
    try {
        c_->commit();
        ADD_FAILURE() << "the commit kept two animals in place 1";
    } catch (const EDatabaseError& e) {
        EXPECT_THAT(e.message().toStdString(), ::testing::StartsWith("ORA-00001"));
        EXPECT_THAT(e.message().toStdString(), ::testing::HasSubstr("SEQUENCIA_ABATE"));
    }
    if (c_->inTransaction()) c_->rollback();
    EXPECT_EQ(sequenceOf(2), 2);
    EXPECT_EQ(value(*c_, QStringLiteral("SELECT NUMERO_BRINCO FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 4")).toString(),
              QStringLiteral("105500000000004"));
}

ARVEN_ON_BOTH_ENGINES(RecordConstraints);

}  // namespace
