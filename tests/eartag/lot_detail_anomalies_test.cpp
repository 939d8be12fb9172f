// The checks an anomaly of the lot detail window passes before it is
// stored, in their order, and the result and destination a reason gives:
// every refusal shows its message once, discards the row and sends nothing
// that writes.
#include "lot_detail_anomaly_fixture.h"

#include <optional>

namespace arven::eartag_testing {
namespace {

const QString kDowngradeOff = QStringLiteral("UPDATE ARVEN_PEC.PARAMETROS SET REBAIXAMENTO_PROCEDENCIA = 0");
const QString kBandsOff = QStringLiteral("UPDATE ARVEN_PEC.PARAMETROS SET UTILIZA_DESCLASSIFICACAO_BANDA = 0");

QString existing(int id, const char* ponto, const char* banda)
{
    return QStringLiteral("INSERT INTO ARVEN_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, "
                          "MOTIVO_DESCLASSIFICACAO, RESULTADO_CLASSIFICACAO, PONTO_CONTROLE, BANDA, MANUAL) "
                          "VALUES (%1, 43, 'TODOS', 'NE', '%2', '%3', 1)")
        .arg(id).arg(QLatin1String(ponto), QLatin1String(banda));
}

const QString kNaoCadastrado = QStringLiteral("Motivo não cadastrado ou inativo!");
const QString kDuplicado = QStringLiteral("Este Motivo já foi Informado para esta Sequência de Abate ");
const QString kVisibilidade =
    QStringLiteral("É Necessário informar um motivo compativel com a visibilidade do Ponto de Controle");
const QString kBandaAB = QStringLiteral(
    " Para o Ponto de Controle Curral, Calha ou Cronologia, é necessário informar a banda \"AB\" - (Ambas) ");

struct AnomalyCase {
    const char* name;
    QStringList setup;
    int animal;
    const char* ponto;
    const char* banda;
    const char* motivo;
    QString message;  // empty: accepted
    // What an accepted row holds after the post.
    const char* resultado = nullptr;
    const char* bandaFinal = nullptr;
    std::optional<QString> procedencia = std::nullopt;
};

class AnomalyChecks : public LotDetailAnomalyTest, public ::testing::WithParamInterface<AnomalyCase> {};

TEST_P(AnomalyChecks, RefuseWithTheMessageAndWriteNothingOrAcceptWithTheReasonsResult)
{
    const AnomalyCase& c = GetParam();
    TF_ManutencaoBrincosDetalhe& w = openOn(c.animal, c.setup);
    data::ClientDataSet& tab = *w.cds_HistoricoAnomalia;
    const int rowsBefore = tab.recordCount();
    const QStringList before = anomalies(c.animal);
    newAnomaly({{"ID_HISTORICO_ANOMALIA", 700}, {"ID_REGISTRO_ABATE", c.animal}, {"MANUAL", 1},
                {"PONTO_CONTROLE", *c.ponto ? QVariant(QString::fromLatin1(c.ponto)) : QVariant()},
                {"BANDA", QString::fromLatin1(c.banda)},
                {"MOTIVO_DESCLASSIFICACAO", *c.motivo ? QVariant(QString::fromLatin1(c.motivo)) : QVariant()}});

    data::TraceRecorder trace(Global_Library->DBXConnection);
    dialogs.clear();
    if (!c.message.isEmpty()) dialogs.expect(c.message);
    const bool posted = postAnomaly();
    EXPECT_EQ(dialogs.pending(), 0);

    if (!c.message.isEmpty()) {
        EXPECT_EQ(writes(trace), QStringList());
        EXPECT_EQ(anomalies(c.animal), before);
        EXPECT_FALSE(posted);
        EXPECT_EQ(dialogs.records().size(), 1u);  // no second message
        EXPECT_EQ(tab.state(), data::DataSetState::Browse);
        EXPECT_EQ(tab.recordCount(), rowsBefore);  // the new row is discarded
        EXPECT_EQ(tab.changeCount(), 0);
        return;
    }
    ASSERT_TRUE(posted);
    EXPECT_TRUE(dialogs.records().empty());
    // Stored on the server as the checks left it.
    QStringList after = before;
    after << QStringLiteral("%1|%2|%3|%4").arg(QLatin1String(c.motivo), QLatin1String(c.bandaFinal),
                                              *c.ponto ? QLatin1String(c.ponto) : QLatin1String("NULL"), QLatin1String(c.resultado));
    after.sort();
    EXPECT_EQ(anomalies(c.animal), after);
    EXPECT_EQ(tab.recordCount(), rowsBefore + 1);
    ASSERT_TRUE(tab.locate(QStringLiteral("ID_HISTORICO_ANOMALIA"), 700));
    if (c.procedencia) {
        EXPECT_EQ(tab.fieldByName(QStringLiteral("PROCEDENCIA")).asString(), *c.procedencia);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Checks, AnomalyChecks,
    ::testing::Values(
        AnomalyCase{"EmptyReason", {}, 43, "DIF", "A", "", QStringLiteral("Informe um Motivo!")},
        AnomalyCase{"InactiveReason", {}, 43, "DIF", "A", "INAT", kNaoCadastrado},
        AnomalyCase{"UnknownReason", {}, 43, "DIF", "A", "XYZ", kNaoCadastrado},
        AnomalyCase{"ReasonInvisibleAtThePoint", {}, 43, "CAL", "AB", "CURP", kNaoCadastrado},
        AnomalyCase{"SameReasonSameBand", {existing(10, "DIF", "A")}, 43, "DIF", "A", "TODOS", kDuplicado},
        AnomalyCase{"SameReasonOverAWholeAnimalRow", {existing(10, "CAL", "AB")}, 43, "DIF", "B", "TODOS", kDuplicado},
        AnomalyCase{"NoPointWithDowngrade", {}, 43, "", "AB", "TODOS",
                    QStringLiteral("É Necessário informar o Ponto de Controle")},
        AnomalyCase{"VisibilityBAtThePen", {}, 43, "CUR", "AB", "VISB", kVisibilidade},
        AnomalyCase{"VisibilityPAwayFromThePen", {QStringLiteral("UPDATE ARVEN_PEC.MOTIVO_DESCLASSIFICACAO "
                                                                 "SET VISIB_DIF = 1 WHERE SIGLA = 'CURP'")},
                    43, "DIF", "A", "CURP", kVisibilidade},
        // The visibility lookup asks for ATIVO = 1: with downgrade on, a
        // reason whose ATIVO is null does not pass it.
        AnomalyCase{"NullActiveWithDowngrade", {}, 43, "DIF", "A", "NULO", kVisibilidade},
        AnomalyCase{"BleedingRailBandA", {}, 43, "CAL", "A", "TODOS", kBandaAB},
        AnomalyCase{"BleedingRailBandAEveryParameterOff", {kDowngradeOff, kBandsOff}, 43, "CAL", "A", "TODOS", kBandaAB},
        AnomalyCase{"DifBandBAfterBandA", {existing(10, "DIF", "A")}, 43, "DIF", "B", "TODOS", {}, "NE", "B"},
        AnomalyCase{"PenReasonAtThePen", {}, 43, "CUR", "AB", "CURP", {}, "NE", "AB"},
        AnomalyCase{"NullActiveWithoutDowngrade", {kDowngradeOff}, 43, "", "AB", "NULO", {}, "NE", "AB",
                    QStringLiteral("Mercado Interno")},
        AnomalyCase{"NoRuleAtTheDestinationGivesEx", {}, 43, "DIF", "A", "SEMD", {}, "EX", "A", QString()},
        AnomalyCase{"NoRuleOnTheSbTagGivesNr", {}, 42, "DIF", "A", "SEMD", {}, "NR", "A", QString()},
        AnomalyCase{"BandsOffStoresBoth", {kBandsOff}, 43, "DIF", "A", "TODOS", {}, "NE", "AB"}),
    [](const ::testing::TestParamInfo<AnomalyCase>& i) { return std::string(i.param.name); });

TEST_F(LotDetailAnomalyTest, EditingAnExistingAnomalyIsRefusedAndTheRowRestored)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(41);
    data::ClientDataSet& tab = *w.cds_HistoricoAnomalia;
    ASSERT_EQ(tab.recordCount(), 1);
    tab.edit();
    tab.fieldByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).setValue(QStringLiteral("TODOS"));

    data::TraceRecorder trace(Global_Library->DBXConnection);
    dialogs.clear();
    dialogs.expect(QStringLiteral("Opreração não Permitida!\nExclua a Anomalia e Insira Novamente ."));
    EXPECT_FALSE(postAnomaly());
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(dialogs.records().size(), 1u);
    EXPECT_EQ(writes(trace), QStringList());
    EXPECT_EQ(tab.state(), data::DataSetState::Browse);
    EXPECT_EQ(tab.fieldByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).asString(), QStringLiteral("HEM"));
    EXPECT_EQ(tab.changeCount(), 0);
    EXPECT_EQ(anomalies(41), QStringList{QStringLiteral("HEM|AB|CUR|EX")});
}

}  // namespace
}  // namespace arven::eartag_testing

namespace arven::eartag_testing {
namespace {

struct NewRowCase {
    const char* name;
    QStringList setup;
    int animal;
    QVariant ponto;
    QVariant motivo;
    QVariant resultado;
};

class AnomalyNewRow : public LotDetailAnomalyTest, public ::testing::WithParamInterface<NewRowCase> {};

TEST_P(AnomalyNewRow, StartsOnTheAnimalWithTheLastPointAndLocksTheAnimalGridUntilCancelled)
{
    const NewRowCase& c = GetParam();
    TF_ManutencaoBrincosDetalhe& w = openOn(c.animal, c.setup);
    data::ClientDataSet& tab = *w.cds_HistoricoAnomalia;
    dialogs.clear();
    w.b_adicionaAnomalia->Click();
    ASSERT_EQ(tab.state(), data::DataSetState::Insert);
    EXPECT_TRUE(dialogs.records().empty());
    EXPECT_GT(tab.fieldByName(QStringLiteral("ID_HISTORICO_ANOMALIA")).asFloat(), 100);  // from the sequence
    EXPECT_EQ(tab.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).asInteger(), c.animal);
    EXPECT_EQ(tab.fieldByName(QStringLiteral("MANUAL")).asInteger(), 1);
    EXPECT_EQ(tab.fieldByName(QStringLiteral("BANDA")).asString(), QStringLiteral("AB"));
    EXPECT_EQ(tab.fieldByName(QStringLiteral("PONTO_CONTROLE")).value(), c.ponto);
    EXPECT_EQ(tab.fieldByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).value(), c.motivo);
    EXPECT_EQ(tab.fieldByName(QStringLiteral("RESULTADO_CLASSIFICACAO")).value(), c.resultado);
    EXPECT_FALSE(w.cxGridGTA->isEnabled());
    EXPECT_FALSE(w.Panel2->isEnabled());
    tab.cancel();
    EXPECT_TRUE(w.cxGridGTA->isEnabled());
    EXPECT_TRUE(w.Panel2->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Defaults, AnomalyNewRow,
    ::testing::Values(
        NewRowCase{"DowngradeOnTakesTheLastPoint", {}, 42, QStringLiteral("DIF"), QVariant(), QVariant()},
        NewRowCase{"DowngradeOffHasNoPoint", {kDowngradeOff}, 42, QVariant(), QVariant(), QVariant()},
        NewRowCase{"LastPointPhAlsoTakesThePhReason",
                   {QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET ULTIMO_PONTO_ATUALIZADO = 'PH' WHERE ID_REGISTRO_ABATE = 43"),
                    QStringLiteral("INSERT INTO ARVEN_PEC.MOTIVO_DESCLASSIFICACAO (SIGLA, DESCRICAO, ATIVO, VISIB_PH) "
                                   "VALUES ('PH', 'PH FORA DA FAIXA', 1, 1)"),
                    QStringLiteral("INSERT INTO ARVEN_PEC.DESTINO_ABATE_MOTIVO (ID_DESTINO_ABATE, MOTIVO_DESCLASSIFICACAO, "
                                   "DESCLASSIFICA, RESULTADO_CLASSIFICACAO) VALUES (2, 'PH', 1, 'PX')")},
                   43, QStringLiteral("PH"), QStringLiteral("PH"), QStringLiteral("PX")}),
    [](const ::testing::TestParamInfo<NewRowCase>& i) { return std::string(i.param.name); });

struct MarkCase {
    const char* name;
    std::vector<int> marked;
    int answer;  // 0: no question
    bool rowOpen;
};

class AnomalyMarks : public LotDetailAnomalyTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(AnomalyMarks, AskOnlyWithSeveralMarkedAndNoAddsNothing)
{
    const MarkCase& c = GetParam();
    TF_ManutencaoBrincosDetalhe& w = openOn(43);
    for (int a : c.marked) {
        moveTo(a);
        edit({{"ETIQUETA", 1}});
        ASSERT_TRUE(post());
    }
    moveTo(43);
    dialogs.clear();
    if (c.answer) dialogs.expect(QStringLiteral("Deseja gerar esta anomalia para todos os resgistros selecionados ?"), c.answer);
    w.b_adicionaAnomalia->Click();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(dialogs.records().size(), c.answer ? 1u : 0u);
    EXPECT_EQ(w.cds_HistoricoAnomalia->state(), c.rowOpen ? data::DataSetState::Insert : data::DataSetState::Browse);
    EXPECT_EQ(w.cxGridGTA->isEnabled(), !c.rowOpen);
    EXPECT_EQ(w.cds_HistoricoAnomalia->recordCount(), c.rowOpen ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Marks, AnomalyMarks,
    ::testing::Values(MarkCase{"NoneMarked", {}, 0, true}, MarkCase{"OneMarked", {41}, 0, true},
                      MarkCase{"TwoMarkedYes", {41, 42}, ui::mrYes, true},
                      MarkCase{"TwoMarkedNo", {41, 42}, ui::mrNo, false}),
    [](const ::testing::TestParamInfo<MarkCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace arven::eartag_testing
