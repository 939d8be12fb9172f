// A post and a deletion are each one action: a fault the server raises at
// any of their writes (a trigger made for the test) leaves every row of the
// database as it was, the operator's row still in editing with what was
// typed, and one error; once the fault is gone, the same post stores it all,
// once.
#include "lot_detail_posting_fixture.h"

#include "tests/support/database_rows.h"
#include "tests/support/plant_copies.h"

#include <optional>

namespace arven::eartag_testing {
namespace {

using Values = std::vector<std::pair<const char*, QVariant>>;
using testing_backend::Backend;

// A condition on the row being written, in the engine's own SQL.
QString newColumn(const char* column, const char* test)
{
    return testing_backend::triggerColumn(testing_backend::engineUnderTest(), QStringLiteral("NEW"), QLatin1String(column))
           + QLatin1Char(' ') + QLatin1String(test);
}

struct Fault {
    const char* table;
    const char* event;
    const char* column = nullptr;  // with `test`, only rows matching fail
    const char* test = nullptr;
};

struct WholePostCase {
    const char* name;
    QStringList setup;
    int animal;
    Values values;
    Fault fault;
    bool anomalyInTab;  // an anomaly row waits in the tab, posted with the animal
    QStringList anomalies;  // the animal's after the post that stores
    QString record;         // what the post stores in the animal's row
};

void PrintTo(const WholePostCase& c, std::ostream* os) { *os << c.name; }

const QString kRecord = QStringLiteral(
    "SELECT ID_TIPIFICACAO, ID_TIPIFICACAO_B, NUMERO_BRINCO, SEXO, MOTIVO_DESCLASSIFICACAO, ULTIMO_PONTO_ATUALIZADO, "
    "RESULTADO_CLASSIFICACAO FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = %1");
// A classification result no classification gives: the classification's
// own write is the one that changes it.
const QString kUnclassified =
    QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET RESULTADO_CLASSIFICACAO = 'XX' WHERE ID_LOTE_ABATE = 40");
const QString kHemAtThePen = QStringLiteral(
    "UPDATE ARVEN_PEC.MOTIVO_DESCLASSIFICACAO SET ATIVO = 1, VISIBILIDADE = 'A', VISIB_CURRAL = 1 WHERE SIGLA = 'HEM'");

class WholePost : public LotDetailPostingTest, public ::testing::WithParamInterface<WholePostCase> {
protected:
    void TearDown() override
    {
        fault_.reset();
        LotDetailPostingTest::TearDown();
    }
    void inject(const Fault& f)
    {
        fault_.emplace(file_, QString::fromLatin1(f.table), QString::fromLatin1(f.event),
                       f.column ? newColumn(f.column, f.test) : QString());
    }
    void clear() { fault_.reset(); }
    // The operator's anomaly row, left in the tab of animal 43.
    void typeAnomalyRow()
    {
        data::ClientDataSet& tab = *detail->cds_HistoricoAnomalia;
        tab.append();
        for (const auto& [f, v] : Values{{"ID_HISTORICO_ANOMALIA", 500}, {"ID_REGISTRO_ABATE", 43},
                                         {"MOTIVO_DESCLASSIFICACAO", QStringLiteral("HEM")}, {"RESULTADO_CLASSIFICACAO", QStringLiteral("EX")},
                                         {"PONTO_CONTROLE", QStringLiteral("CUR")}, {"BANDA", QStringLiteral("AB")}, {"MANUAL", 1}})
            tab.fieldByName(QString::fromLatin1(f)).setValue(v);
    }
    // The one error the failed action raises (the application shows it).
    QString failingPost()
    {
        try {
            detail->cds_Brincos->post();
        } catch (const EDatabaseError& e) {
            return e.message();
        }
        return {};
    }

    std::optional<testing_backend::InjectedFault> fault_;
};

TEST_P(WholePost, AFaultAtAnyWriteUndoesAllOfItAndTheSamePostStoresItOnce)
{
    const WholePostCase& c = GetParam();
    TF_ManutencaoBrincosDetalhe& w = openOn(c.animal, QStringList(c.setup) << kUnclassified);
    data::Connection& conn = Global_Library->DBXConnection;
    data::ClientDataSet& cds = *w.cds_Brincos;
    // A change of another animal that does not count (its badge) waits for this post.
    moveTo(42);
    edit({{"CRACHA", QStringLiteral("X9")}});
    ASSERT_TRUE(post());
    moveTo(c.animal);
    if (c.anomalyInTab) typeAnomalyRow();
    edit({});
    for (const auto& [f, v] : c.values) cds.fieldByName(QString::fromLatin1(f)).setValue(v);

    const testing_backend::DatabaseRows before = testing_backend::databaseRows(conn);
    inject(c.fault);
    dialogs.clear();
    const QString message = failingPost();
    EXPECT_TRUE(message.contains(QStringLiteral("injected fault"))) << message.toStdString();
    EXPECT_EQ(message.count(QStringLiteral("injected fault")), 1);  // one error, not a stack of them
    EXPECT_TRUE(dialogs.records().empty());  // no second message of its own
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(testing_backend::rowDifferences(before, testing_backend::databaseRows(conn)), QString());
    ASSERT_EQ(cds.state(), data::DataSetState::Edit);
    EXPECT_EQ(cds.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).asInteger(), c.animal);
    for (const auto& [f, v] : c.values)
        EXPECT_TRUE(data::sameValue(cds.fieldByName(QString::fromLatin1(f)).value(), v)) << f;
    EXPECT_EQ(cds.changeCount(), 1);  // the badge still waits
    if (c.anomalyInTab) {
        EXPECT_EQ(w.cds_HistoricoAnomalia->state(), data::DataSetState::Insert);
        EXPECT_EQ(w.cds_HistoricoAnomalia->fieldByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).asString(), QStringLiteral("HEM"));
    }

    // The fault gone, the operator posts again: everything, once.
    clear();
    ASSERT_TRUE(post());
    EXPECT_EQ(cds.state(), data::DataSetState::Browse);
    EXPECT_EQ(cds.changeCount(), 0);
    EXPECT_EQ(anomalies(c.animal), c.anomalies);
    EXPECT_EQ(rows(kRecord.arg(c.animal)), QStringList{c.record}) << rows(kRecord.arg(c.animal)).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT CRACHA FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 42")),
              QStringList{QStringLiteral("X9")});
    if (c.animal == 41) {
        EXPECT_EQ(rows(QStringLiteral("SELECT ID_TIPIFICACAO_GADO, ID_TIPIFICACAO_GADO_B FROM ARVEN_PEC.CARCACA_PESAGEM")).size(), 1);
    }
}

const Values kCondemnA{{"ID_TIPIFICACAO", 3}};
// Band A condemned; the classification's result replaces the unclassified one.
const QString kCondemnedRecord = QStringLiteral("3|2|DIA-A|M|NULL|CUR|NE");
const QString kBackRecord = QStringLiteral("4|3|DIA-A|M|NULL|CUR|NE");

INSTANTIATE_TEST_SUITE_P(
    Writes, WholePost,
    ::testing::Values(
        // The destination's rules: the old reason's rows marked, then removed.
        WholePostCase{"OldAnomalyMarked", kOnCondemned, 41, {{"ID_TIPIFICACAO", 4}},
                      {"ARVEN_PEC.HISTORICO_ANOMALIA", "UPDATE"}, false, {QStringLiteral("DIF01|B|DIF|NE"), kHem}, kBackRecord},
        WholePostCase{"OldAnomalyRemoved", kOnCondemned, 41, {{"ID_TIPIFICACAO", 4}},
                      {"ARVEN_PEC.HISTORICO_ANOMALIA", "DELETE"}, false, {QStringLiteral("DIF01|B|DIF|NE"), kHem}, kBackRecord},
        // The new one recorded, the weighing's typification.
        WholePostCase{"NewAnomalyRecorded", {}, 41, kCondemnA, {"ARVEN_PEC.HISTORICO_ANOMALIA", "INSERT"}, false,
                      {QStringLiteral("DIF01|A|DIF|NE"), kHem}, kCondemnedRecord},
        WholePostCase{"WeighingTypification", {}, 41, kCondemnA, {"ARVEN_PEC.CARCACA_PESAGEM", "UPDATE"}, false,
                      {QStringLiteral("DIF01|A|DIF|NE"), kHem}, kCondemnedRecord},
        // The row itself (the first write of the animal's row).
        WholePostCase{"TheRow", {}, 41, kCondemnA, {"ARVEN_PEC.REGISTRO_ABATE", "UPDATE"}, false,
                      {QStringLiteral("DIF01|A|DIF|NE"), kHem}, kCondemnedRecord},
        // What the classification writes: the only write of a result.
        WholePostCase{"Classification", {}, 41, kCondemnA,
                      {"ARVEN_PEC.REGISTRO_ABATE", "UPDATE", "RESULTADO_CLASSIFICACAO", "<> 'XX'"}, false,
                      {QStringLiteral("DIF01|A|DIF|NE"), kHem}, kCondemnedRecord},
        // The DIA check's anomaly (an ear tag other than the DIA), after the
        // destination's writes.
        WholePostCase{"DiaAnomaly", {}, 41, {{"NUMERO_BRINCO", QStringLiteral("DIA-D")}, {"ID_TIPIFICACAO", 3}},
                      {"ARVEN_PEC.HISTORICO_ANOMALIA", "INSERT", "MOTIVO_DESCLASSIFICACAO", "= 'B#D.I.A.'"}, false,
                      {QStringLiteral("B#D.I.A.|AB|CAL|NE"), QStringLiteral("DIF01|A|DIF|NE"), kHem},
                      QStringLiteral("3|2|DIA-D|M|DIF01|CAL|NE")},  // the condemnation leads
        // The anomaly row waiting in the tab, written with the post.
        WholePostCase{"AnomalyRowOfTheTab", {kHemAtThePen}, 43, {{"SITUACAO", QStringLiteral("Não Conforme")}},
                      {"ARVEN_PEC.HISTORICO_ANOMALIA", "INSERT", "MOTIVO_DESCLASSIFICACAO", "= 'HEM'"}, true,
                      {kHem}, QStringLiteral("1|2|NULL|M|HEM|NULL|EX")}),
    [](const ::testing::TestParamInfo<WholePostCase>& i) { return std::string(i.param.name); });

class WholeDeletion : public WholePost {};

// A deletion: the animal's row and the change still waiting go together.
TEST_F(WholeDeletion, AFaultLeavesTheAnimalInTheListAndTheDatabase)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(42);
    data::Connection& conn = Global_Library->DBXConnection;
    data::ClientDataSet& cds = *w.cds_Brincos;
    edit({{"CRACHA", QStringLiteral("X9")}});
    ASSERT_TRUE(post());
    moveTo(43);
    const int count = cds.recordCount();
    const testing_backend::DatabaseRows before = testing_backend::databaseRows(conn);
    inject({"ARVEN_PEC.REGISTRO_ABATE", "DELETE"});
    QString message;
    try {
        cds.deleteRecord();
    } catch (const EDatabaseError& e) {
        message = e.message();
    }
    EXPECT_TRUE(message.contains(QStringLiteral("injected fault"))) << message.toStdString();
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(testing_backend::rowDifferences(before, testing_backend::databaseRows(conn)), QString());
    EXPECT_EQ(cds.recordCount(), count);
    EXPECT_EQ(cds.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).asInteger(), 43);
    EXPECT_EQ(cds.changeCount(), 1);  // the badge still waits

    clear();
    cds.deleteRecord();
    EXPECT_EQ(cds.recordCount(), count - 1);
    EXPECT_EQ(cds.changeCount(), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_REGISTRO_ABATE, CRACHA FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE IN (42, 43)")),
              QStringList{QStringLiteral("42|X9")});
}

}  // namespace
}  // namespace arven::eartag_testing
