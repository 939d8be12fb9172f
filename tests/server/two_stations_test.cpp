// Two stations on one plant database at once (the line and the quality
// office), each its own connection to the PostgreSQL server: private
// CLAUSULA_IN lists, keys that never collide, edits of different animals
// that both stay, a refused change that nobody sees, and a day being
// reorganised that a reader sees whole, before or after, and a station
// killed in the middle of its anomaly loop that leaves each animal whole or
// absent. The embedded file serves one station, so these run on the server only.
#include "plant_fixture.h"

#include <QElapsedTimer>
#include <QThread>
#include <csignal>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace arven;
using namespace arven::server::testing;

namespace {

class TwoStations : public SuiteDatabase {
protected:
    Backend backend() const override { return Backend::Postgres; }
    void SetUp() override
    {
        create(writePlant);
        if (IsSkipped()) return;
        line_ = open();
        office_ = open(QStringLiteral("OPERADOR"), QStringLiteral("op-pass-1"));
    }
    std::map<int, qint64> sequences(data::Connection& c)
    {
        std::map<int, qint64> out;
        for (const auto& r : rows(c, QStringLiteral("SELECT ID_REGISTRO_ABATE, SEQUENCIA_ABATE FROM ARVEN_PEC.REGISTRO_ABATE "
                                                    "WHERE CODIGO_EMPRESA = 1")))
            out[static_cast<int>(data::valueToInteger(r[0]))] = data::valueToInteger(r[1]);
        return out;
    }
    QString earTag(data::Connection& c, int record)
    {
        return value(c, QStringLiteral("SELECT NUMERO_BRINCO FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = :ID"),
                     bind({{"ID", record}})).toString();
    }

    std::unique_ptr<data::Connection> line_;
    std::unique_ptr<data::Connection> office_;
};

TEST_F(TwoStations, EachHasItsOwnClausulaIn)
{
    const QString insert = QStringLiteral("INSERT INTO ARVEN.CLAUSULA_IN (CHAVE, NUMERO) VALUES (:CHAVE, :NUMERO)");
    line_->execSQL(insert, bind({{"CHAVE", 1}, {"NUMERO", 10}}));
    line_->execSQL(insert, bind({{"CHAVE", 1}, {"NUMERO", 20}}));
    office_->execSQL(insert, bind({{"CHAVE", 1}, {"NUMERO", 99}}));
    const QString list = QStringLiteral("SELECT NUMERO FROM ARVEN.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO");
    const auto line = rows(*line_, list);
    const auto office = rows(*office_, list);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(data::valueToInteger(line[0][0]), 10);
    EXPECT_EQ(data::valueToInteger(line[1][0]), 20);
    ASSERT_EQ(office.size(), 1u);
    EXPECT_EQ(data::valueToInteger(office[0][0]), 99);
    // Clearing one station's list leaves the other's.
    line_->execSQL(QStringLiteral("DELETE FROM ARVEN.CLAUSULA_IN WHERE CHAVE = 1"));
    EXPECT_EQ(rows(*office_, list).size(), 1u);
}

TEST_F(TwoStations, SequenceValuesNeverCollide)
{
    const QString next = QStringLiteral("SELECT ARVEN_PEC.SQ_HISTORICO_ANOMALIA.NEXTVAL FROM DUAL");
    std::set<qint64> taken;
    int count = 0;
    // Interleaved, and one station inside a transaction it then rolls back:
    // a key once handed out is never handed out again.
    office_->startTransaction();
    for (int i = 0; i < 20; ++i) {
        for (data::Connection* c : {line_.get(), office_.get()}) {
            taken.insert(data::valueToInteger(value(*c, next)));
            ++count;
        }
    }
    office_->rollback();
    for (int i = 0; i < 5; ++i, ++count) taken.insert(data::valueToInteger(value(*office_, next)));
    EXPECT_EQ(taken.size(), static_cast<size_t>(count));
}

TEST_F(TwoStations, EditsOfDifferentAnimalsOfOneLotBothStay)
{
    const QString edit = QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET NUMERO_BRINCO = :BRINCO WHERE ID_REGISTRO_ABATE = :ID");
    // Records 2 and 4 are both of lot 10; the two transactions overlap.
    line_->startTransaction();
    office_->startTransaction();
    line_->execSQL(edit, bind({{"BRINCO", QStringLiteral("105500000000LINE")}, {"ID", 2}}));
    office_->execSQL(edit, bind({{"BRINCO", QStringLiteral("10550000000OFFIC")}, {"ID", 4}}));
    EXPECT_EQ(earTag(*office_, 2), QStringLiteral("105500000000002"));  // not yet committed
    office_->commit();
    line_->commit();
    for (data::Connection* c : {line_.get(), office_.get()}) {
        EXPECT_EQ(earTag(*c, 2), QStringLiteral("105500000000LINE"));
        EXPECT_EQ(earTag(*c, 4), QStringLiteral("10550000000OFFIC"));
    }
}

TEST_F(TwoStations, ARefusedChangeWritesNothingTheOtherSees)
{
    // The post writes the animal, then the chronology check refuses its DIA:
    // the whole block is undone.
    EXPECT_THROW(line_->execSQL(QStringLiteral("BEGIN UPDATE ARVEN_PEC.REGISTRO_ABATE SET NUMERO_BRINCO = 'REFUSED' "
                                               "WHERE ID_REGISTRO_ABATE = 2; "
                                               "ARVEN_PEC.PKG_REGISTRO_ABATE.VERIFICA_CRONOLOGIA(77, 'REFUSED', 10); COMMIT; END;")),
                 EDatabaseError);
    EXPECT_EQ(earTag(*office_, 2), QStringLiteral("105500000000002"));
    EXPECT_EQ(earTag(*line_, 2), QStringLiteral("105500000000002"));
}

TEST_F(TwoStations, AReaderSeesADayBeingReorganisedWholeBeforeOrAfter)
{
    const auto before = sequences(*office_);
    line_->startTransaction();
    line_->execSQL(QStringLiteral("BEGIN ARVEN_PEC.PKG_REGISTRO_ABATE.REORGANIZA_SEQUENCIA(:DATA, :CODIGO_EMPRESA); END;"),
                   bind({{"DATA", QDateTime(kDay, QTime(0, 0))}, {"CODIGO_EMPRESA", 1.0}}));
    const auto during = sequences(*line_);
    ASSERT_NE(during, before) << "the reorganisation changed nothing to read";
    EXPECT_EQ(sequences(*office_), before);  // the other station still reads the old day, whole
    line_->commit();
    EXPECT_EQ(sequences(*office_), during);  // and then the new one, whole
}

TEST_F(TwoStations, AClientKilledInTheMiddleOfAnAnomalyLoopLeavesEachAnimalWholeOrAbsent)
{
    constexpr int kAnimals = 1000;
    line_->startTransaction();
    for (int id = 1000; id < 1000 + kAnimals; ++id)
        line_->execSQL(QStringLiteral("INSERT INTO ARVEN_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, CODIGO_EMPRESA, DATA_ABATE, "
                                      "SEQUENCIA_ABATE) VALUES (:ID, 10, 1, :DATA, :ID)"),
                       bind({{"ID", id}, {"DATA", QDateTime(kDay, QTime(0, 0))}}));
    line_->commit();

    // A station records, animal by animal, three anomalies and the result,
    // each animal committed as one block, as the anomaly loop does.
    const pid_t station = fork();
    ASSERT_GE(station, 0);
    if (station == 0) {
        try {
            auto c = open();
            for (int id = 1000; id < 1000 + kAnimals; ++id)
                c->execSQL(QStringLiteral(
                               "BEGIN\n"
                               "  INSERT INTO ARVEN_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, MOTIVO_DESCLASSIFICACAO, "
                               "PONTO_CONTROLE, BANDA, RESULTADO_CLASSIFICACAO, MANUAL) "
                               "VALUES (ARVEN_PEC.SQ_HISTORICO_ANOMALIA.NEXTVAL, :ID, 'DIF01', 'DIF', 'A', 'NE', 1);\n"
                               "  INSERT INTO ARVEN_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, MOTIVO_DESCLASSIFICACAO, "
                               "PONTO_CONTROLE, BANDA, RESULTADO_CLASSIFICACAO, MANUAL) "
                               "VALUES (ARVEN_PEC.SQ_HISTORICO_ANOMALIA.NEXTVAL, :ID, 'DIF01', 'DIF', 'B', 'NE', 1);\n"
                               "  INSERT INTO ARVEN_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, MOTIVO_DESCLASSIFICACAO, "
                               "PONTO_CONTROLE, BANDA, RESULTADO_CLASSIFICACAO, MANUAL) "
                               "VALUES (ARVEN_PEC.SQ_HISTORICO_ANOMALIA.NEXTVAL, :ID, 'FIN02', 'FIN', 'A', 'EX', 1);\n"
                               "  UPDATE ARVEN_PEC.REGISTRO_ABATE SET RESULTADO_CLASSIFICACAO = 'NE' WHERE ID_REGISTRO_ABATE = :ID;\n"
                               "  COMMIT;\n"
                               "END;"),
                           bind({{"ID", id}}));
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    const QString done = QStringLiteral("SELECT COUNT(*) FROM ARVEN_PEC.REGISTRO_ABATE WHERE RESULTADO_CLASSIFICACAO = 'NE'");
    QElapsedTimer waited;
    waited.start();
    while (data::valueToInteger(value(*office_, done)) < 20 && waited.elapsed() < 30000) QThread::msleep(5);
    kill(station, SIGKILL);
    int status = 0;
    waitpid(station, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the station finished its loop before it could be killed";

    // Every animal has its three anomalies and its result, or none of them.
    const auto perAnimal = rows(*office_, QStringLiteral(
        "SELECT R.ID_REGISTRO_ABATE, NVL(R.RESULTADO_CLASSIFICACAO, '-'), "
        "(SELECT COUNT(*) FROM ARVEN_PEC.HISTORICO_ANOMALIA H WHERE H.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE) "
        "FROM ARVEN_PEC.REGISTRO_ABATE R WHERE R.ID_REGISTRO_ABATE >= 1000"));
    ASSERT_EQ(perAnimal.size(), static_cast<size_t>(kAnimals));
    int whole = 0;
    for (const auto& r : perAnimal) {
        const bool classified = r[1].toString() == QLatin1String("NE");
        const qint64 anomalies = data::valueToInteger(r[2]);
        EXPECT_EQ(anomalies, classified ? 3 : 0) << "animal " << data::valueToInteger(r[0]);
        whole += classified ? 1 : 0;
    }
    EXPECT_GE(whole, 20);
    EXPECT_LT(whole, kAnimals);
    // The server stays consistent: the killed station's animal is free to post.
    office_->startTransaction();
    EXPECT_EQ(office_->execSQL(QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET RESULTADO_CLASSIFICACAO = 'EX' "
                                              "WHERE ID_REGISTRO_ABATE >= 1000 AND RESULTADO_CLASSIFICACAO IS NULL")),
              kAnimals - whole);
    office_->commit();
}

}  // namespace
