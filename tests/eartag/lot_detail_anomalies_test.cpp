// The checks an anomaly of the lot detail window passes before it is
// stored, in their order, and the result and destination a reason gives:
// every refusal shows its message once, discards the row and sends nothing
// that writes.
#include "action_fault.h"
#include "lot_detail_anomaly_fixture.h"

#include "search/lookup_search_dialog.h"

#include <optional>

namespace arven::eartag_testing {
namespace {

// Statement for a case's setup that switches the downgrade parameter off. With it off, the cases
// below expect a new row to start without a point, an empty point to be accepted, and the reason
// lookup to list every active reason whatever the point.
const QString kDowngradeOff = QStringLiteral("UPDATE ARVEN_PEC.PARAMETROS SET REBAIXAMENTO_PROCEDENCIA = 0");
// Statement for a case's setup that switches band disqualification off. BandsOffStoresBoth expects
// a band-A entry to be stored as AB. BleedingRailBandAEveryParameterOff shows that the
// bleeding-rail band rule still refuses with it off.
const QString kBandsOff = QStringLiteral("UPDATE ARVEN_PEC.PARAMETROS SET UTILIZA_DESCLASSIFICACAO_BANDA = 0");

QString existing(int id, const char* ponto, const char* banda)
{
    return QStringLiteral("INSERT INTO ARVEN_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, "
                          "MOTIVO_DESCLASSIFICACAO, RESULTADO_CLASSIFICACAO, PONTO_CONTROLE, BANDA, MANUAL) "
                          "VALUES (%1, 43, 'TODOS', 'NE', '%2', '%3', 1)")
        .arg(id).arg(QLatin1String(ponto), QLatin1String(banda));
}

// Expected for an unknown reason, for an inactive one, and for a reason the lookup does not offer
// at the point. ReasonInvisibleAtThePoint (CURP at CAL) gets this message, not the visibility one.
const QString kNaoCadastrado = QStringLiteral("Motivo não cadastrado ou inativo!");
// Compared by exact text, so the trailing space is part of the expected message.
const QString kDuplicado = QStringLiteral("Este Motivo já foi Informado para esta Sequência de Abate ");
// Raised when a reason passes the active check but not the point's visibility. VisibilityBAtThePen
// and NullActiveWrongVisibility expect it.
const QString kVisibilidade =
    QStringLiteral("É Necessário informar um motivo compativel com a visibilidade do Ponto de Controle");
// Refusal for band A at the bleeding rail. It holds whether or not the downgrade and band
// parameters are on.
const QString kBandaAB = QStringLiteral(
    " Para o Ponto de Controle Curral, Calha ou Cronologia, é necessário informar a banda \"AB\" - (Ambas) ");

// One typed anomaly and what posting it must give: a message for a refusal, or, when message is
// empty, the stored result, band and destination. Cases are built by position, so every field
// after message belongs to an accepted case only.
struct AnomalyCase {
    const char* name;
    // Statements handed to openOn together with the animal, so each case changes the plant before
    // the window reads it.
    QStringList setup;
    // Animal the window opens on. The new row belongs to it, and its stored anomalies are compared
    // before and after.
    int animal;
    // An empty string leaves PONTO_CONTROLE null in the typed row, and the stored line then shows
    // NULL in its place.
    const char* ponto;
    const char* banda;
    // An empty string leaves MOTIVO_DESCLASSIFICACAO null, which EmptyReason expects to be refused
    // with "Informe um Motivo!".
    const char* motivo;
    // Also decides the branch the test takes after the post: a non-empty message means the refusal
    // path.
    QString message;  // empty: accepted
    // What an accepted row holds after the post.
    const char* resultado = nullptr;
    // Band the stored row must hold, which can differ from the typed one. For example,
    // BandsOffStoresBoth types A and expects AB.
    const char* bandaFinal = nullptr;
    // When set, even to an empty string, the test computes the reason's result before posting and
    // compares PROCEDENCIA on the open row. It is also the value expected after storing when
    // procedenciaStored is absent.
    std::optional<QString> procedencia = std::nullopt;  // shown while the row is open
    // Shown once stored: the destination the server keeps at the point.
    std::optional<QString> procedenciaStored = std::nullopt;
};

// Parameterised over AnomalyCase on the anomaly fixture. Each case opens its own window on its own
// plant setup.
class AnomalyChecks : public LotDetailAnomalyTest, public ::testing::WithParamInterface<AnomalyCase> {};

// Types the case's anomaly, posts it, and checks either the single refusal with no write and a
// discarded row, or the stored line and destination.
TEST_P(AnomalyChecks, RefuseWithTheMessageAndWriteNothingOrAcceptWithTheReasonsResult)
{
    const AnomalyCase& c = GetParam();
    TF_ManutencaoBrincosDetalhe& w = openOn(c.animal, c.setup);
    data::ClientDataSet& tab = *w.cds_HistoricoAnomalia;
    // Row count taken before the new row is added, so a refusal can be shown to leave the tab
    // exactly as it was.
    const int rowsBefore = tab.recordCount();
    // The animal's stored anomalies, each as reason|band|point|result (the form built for the
    // expected line further down).
    const QStringList before = anomalies(c.animal);
    // Fixed id 700, so the accepted row can be located afterwards. An empty point or reason
    // becomes a null QVariant rather than an empty string.
    newAnomaly({{"ID_HISTORICO_ANOMALIA", 700}, {"ID_REGISTRO_ABATE", c.animal}, {"MANUAL", 1},
                {"PONTO_CONTROLE", *c.ponto ? QVariant(QString::fromLatin1(c.ponto)) : QVariant()},
                {"BANDA", QString::fromLatin1(c.banda)},
                {"MOTIVO_DESCLASSIFICACAO", *c.motivo ? QVariant(QString::fromLatin1(c.motivo)) : QVariant()}});

    // Runs the same computation the reason cell triggers, using the current animal's ear tag and
    // lot, the case's reason and band. The computation fills PROCEDENCIA before any post.
    if (c.procedencia) {
        // What the reason's cell announces once typed.
        w.CalculaResultadoAnomalia(w.cds_Brincos->fieldByName(QStringLiteral("NUMERO_BRINCO")).asString(),
                                   QString::fromLatin1(c.motivo), QString::fromLatin1(c.banda),
                                   w.cds_Brincos->fieldByName(QStringLiteral("ID_LOTE_ABATE")).asFloat());
        EXPECT_EQ(tab.fieldByName(QStringLiteral("PROCEDENCIA")).asString(), *c.procedencia);
    }
    // Started after the row is typed, so the trace holds only what the post sends. On a refusal
    // its writes must be empty.
    data::TraceRecorder trace(Global_Library->DBXConnection);
    // Cleared so that only messages raised by this post are counted.
    dialogs.clear();
    if (!c.message.isEmpty()) dialogs.expect(c.message);
    const bool posted = postAnomaly();
    // Zero pending means the expected message, if any, was actually shown.
    EXPECT_EQ(dialogs.pending(), 0);

    // Refusal path: no write statement, stored anomalies unchanged, post reported false, exactly
    // one message, and the tab back in Browse with the new row dropped and no pending change.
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
    // Accepted path: no message at all and one more row, stored with the band and result the
    // checks left.
    ASSERT_TRUE(posted);
    EXPECT_TRUE(dialogs.records().empty());
    // Stored on the server as the checks left it.
    QStringList after = before;
    after << QStringLiteral("%1|%2|%3|%4").arg(QLatin1String(c.motivo), QLatin1String(c.bandaFinal),
                                              *c.ponto ? QLatin1String(c.ponto) : QLatin1String("NULL"), QLatin1String(c.resultado));
    // Sorted before the comparison, since the list compared against it is expected in sorted
    // order.
    after.sort();
    EXPECT_EQ(anomalies(c.animal), after);
    EXPECT_EQ(tab.recordCount(), rowsBefore + 1);
    // Locates the new row by the fixed id 700, so the destination check reads that row and not the
    // current one.
    ASSERT_TRUE(tab.locate(QStringLiteral("ID_HISTORICO_ANOMALIA"), 700));
    // Checked when either destination is set; value_or prefers the stored one. For example,
    // NoRuleAtTheDestinationGivesEx expects an empty PROCEDENCIA while open and "Mercado Interno"
    // once stored. NullActiveWithoutDowngrade sets only the open value, so the same text is
    // expected after the post.
    if (c.procedenciaStored || c.procedencia) {
        EXPECT_EQ(tab.fieldByName(QStringLiteral("PROCEDENCIA")).asString(), c.procedenciaStored.value_or(*c.procedencia));
    }
}

// Refusals come first. In the accepted cases, {} leaves message empty, followed by result, final
// band and destinations. For example, NullActiveWithDowngrade must store "NULO|A|DIF|NE".
// NoPointWithDowngrade and NullActiveWithoutDowngrade differ only in the parameter, so an empty
// point is refused only while downgrade is on.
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
        // A null ATIVO is active in the visibility lookup too.
        AnomalyCase{"NullActiveWithDowngrade", {}, 43, "DIF", "A", "NULO", {}, "NE", "A"},
        AnomalyCase{"BleedingRailBandA", {}, 43, "CAL", "A", "TODOS", kBandaAB},
        AnomalyCase{"BleedingRailBandAEveryParameterOff", {kDowngradeOff, kBandsOff}, 43, "CAL", "A", "TODOS", kBandaAB},
        AnomalyCase{"DifBandBAfterBandA", {existing(10, "DIF", "A")}, 43, "DIF", "B", "TODOS", {}, "NE", "B"},
        AnomalyCase{"PenReasonAtThePen", {}, 43, "CUR", "AB", "CURP", {}, "NE", "AB"},
        AnomalyCase{"NullActiveWithoutDowngrade", {kDowngradeOff}, 43, "", "AB", "NULO", {}, "NE", "AB",
                    QStringLiteral("Mercado Interno")},
        // Nothing to show while open; once stored, the destination the
        // half-carcass keeps, since the reason moves it nowhere.
        AnomalyCase{"NoRuleAtTheDestinationGivesEx", {}, 43, "DIF", "A", "SEMD", {}, "EX", "A", QString(),
                    QStringLiteral("Mercado Interno")},
        AnomalyCase{"NoRuleOnTheSbTagGivesNr", {}, 42, "DIF", "A", "SEMD", {}, "NR", "A", QString(),
                    QStringLiteral("Mercado Interno")},
        // What the open row announces is what the server then stores at the point.
        AnomalyCase{"DowngradeShownIsDowngradeStored",
                    {QStringLiteral("UPDATE ARVEN_PEC.DESTINO_ABATE_MOTIVO SET ID_DESTINO_REBAIXAMENTO = 1 "
                                    "WHERE ID_DESTINO_ABATE = 2 AND MOTIVO_DESCLASSIFICACAO = 'TODOS'")},
                    43, "DIF", "A", "TODOS", {}, "NE", "A", QStringLiteral("União Europeia")},
        AnomalyCase{"BandsOffStoresBoth", {kBandsOff}, 43, "DIF", "A", "TODOS", {}, "NE", "AB"}),
    [](const ::testing::TestParamInfo<AnomalyCase>& i) { return std::string(i.param.name); });

// Animal 41 starts with one anomaly (HEM at CUR, AB, EX). Changing its reason and posting must be
// refused with one message. The row is restored to HEM, nothing is written, and the stored row
// stays as it was.
TEST_F(LotDetailAnomalyTest, EditingAnExistingAnomalyIsRefusedAndTheRowRestored)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(41);
    data::ClientDataSet& tab = *w.cds_HistoricoAnomalia;
    ASSERT_EQ(tab.recordCount(), 1);
    tab.edit();
    tab.fieldByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).setValue(QStringLiteral("TODOS"));

    // Started after the edit, so only what the refused post sends is traced; it must contain no
    // write.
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

// Values a freshly added anomaly row must start with, for a given plant setup and animal.
struct NewRowCase {
    const char* name;
    QStringList setup;
    int animal;
    // A null QVariant means the row starts without a point, as it does when downgrade is off.
    QVariant ponto;
    QVariant motivo;
    QVariant resultado;
};

// Parameterised over NewRowCase on the anomaly fixture.
class AnomalyNewRow : public LotDetailAnomalyTest, public ::testing::WithParamInterface<NewRowCase> {};

// Clicking add must open an insert row with no message and the expected defaults. The animal grid
// and Panel2 stay disabled while the row is open and are enabled again by cancel.
TEST_P(AnomalyNewRow, StartsOnTheAnimalWithTheLastPointAndLocksTheAnimalGridUntilCancelled)
{
    const NewRowCase& c = GetParam();
    TF_ManutencaoBrincosDetalhe& w = openOn(c.animal, c.setup);
    data::ClientDataSet& tab = *w.cds_HistoricoAnomalia;
    dialogs.clear();
    w.b_adicionaAnomalia->Click();
    ASSERT_EQ(tab.state(), data::DataSetState::Insert);
    EXPECT_TRUE(dialogs.records().empty());
    // The id is drawn by the window when the row opens, and must be above 100, not a value from
    // the test data.
    EXPECT_GT(tab.fieldByName(QStringLiteral("ID_HISTORICO_ANOMALIA")).asFloat(), 100);  // from the sequence
    EXPECT_EQ(tab.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).asInteger(), c.animal);
    EXPECT_EQ(tab.fieldByName(QStringLiteral("MANUAL")).asInteger(), 1);
    // Every new row starts on both bands (AB), whatever the case.
    EXPECT_EQ(tab.fieldByName(QStringLiteral("BANDA")).asString(), QStringLiteral("AB"));
    EXPECT_EQ(tab.fieldByName(QStringLiteral("PONTO_CONTROLE")).value(), c.ponto);
    EXPECT_EQ(tab.fieldByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).value(), c.motivo);
    EXPECT_EQ(tab.fieldByName(QStringLiteral("RESULTADO_CLASSIFICACAO")).value(), c.resultado);
    // While the row is open, the animal grid and Panel2 are both disabled, and they are enabled
    // again only after cancel.
    EXPECT_FALSE(w.cxGridGTA->isEnabled());
    EXPECT_FALSE(w.Panel2->isEnabled());
    tab.cancel();
    EXPECT_TRUE(w.cxGridGTA->isEnabled());
    EXPECT_TRUE(w.Panel2->isEnabled());
}

// Animal 42 with downgrade on starts at DIF, its last point. With downgrade off there is no point.
// In the third case, 43's last point is set to PH and a PH reason is added with result PX at
// destination 2, so the row starts with point PH, reason PH and result PX.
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

// Animals marked before clicking add, the answer given to the question, and whether an insert row
// must then be open.
struct MarkCase {
    const char* name;
    // Each id is marked by setting ETIQUETA to 1 and posting. The window then returns to 43, which
    // none of the cases mark.
    std::vector<int> marked;
    // Zero means no question is expected. Otherwise it is the modal result the dialog stub
    // returns.
    int answer;  // 0: no question
    bool rowOpen;
};

// Parameterised over MarkCase on the anomaly fixture.
class AnomalyMarks : public LotDetailAnomalyTest, public ::testing::WithParamInterface<MarkCase> {};

// Marks the case's animals, returns to 43 and clicks add. The question appears only with two or
// more marked, and answering No leaves no row open.
TEST_P(AnomalyMarks, AskOnlyWithSeveralMarkedAndNoAddsNothing)
{
    const MarkCase& c = GetParam();
    TF_ManutencaoBrincosDetalhe& w = openOn(43);
    for (int a : c.marked) {
        moveTo(a);
        edit({{"ETIQUETA", 1}});
        // Each mark must be stored before the next animal is visited.
        ASSERT_TRUE(post());
    }
    moveTo(43);
    dialogs.clear();
    // Registered only for the two-marked cases. With one or no mark, any question shown would be
    // unexpected.
    if (c.answer) dialogs.expect(QStringLiteral("Deseja gerar esta anomalia para todos os resgistros selecionados ?"), c.answer);
    w.b_adicionaAnomalia->Click();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(dialogs.records().size(), c.answer ? 1u : 0u);
    EXPECT_EQ(w.cds_HistoricoAnomalia->state(), c.rowOpen ? data::DataSetState::Insert : data::DataSetState::Browse);
    EXPECT_EQ(w.cxGridGTA->isEnabled(), !c.rowOpen);
    // Animal 43 has no anomaly, so the open insert row is its only one; declining leaves none.
    EXPECT_EQ(w.cds_HistoricoAnomalia->recordCount(), c.rowOpen ? 1 : 0);
}

// OneMarked (41 only) opens the row without asking. TwoMarkedNo is the only case that ends in
// Browse with the grid enabled.
INSTANTIATE_TEST_SUITE_P(
    Marks, AnomalyMarks,
    ::testing::Values(MarkCase{"NoneMarked", {}, 0, true}, MarkCase{"OneMarked", {41}, 0, true},
                      MarkCase{"TwoMarkedYes", {41, 42}, ui::mrYes, true},
                      MarkCase{"TwoMarkedNo", {41, 42}, ui::mrNo, false}),
    [](const ::testing::TestParamInfo<MarkCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace arven::eartag_testing

namespace arven::eartag_testing {
namespace {

QString anomalyRow(int id, int animal, const char* motivo, const char* ponto = "DIF", const char* banda = "A")
{
    return QStringLiteral("INSERT INTO ARVEN_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, "
                          "MOTIVO_DESCLASSIFICACAO, RESULTADO_CLASSIFICACAO, PONTO_CONTROLE, BANDA, MANUAL) "
                          "VALUES (%1, %2, '%3', 'NE', '%4', '%5', 1)")
        .arg(id).arg(animal).arg(QLatin1String(motivo), QLatin1String(ponto), QLatin1String(banda));
}

struct LeadingCase {
    const char* name;
    std::vector<const char*> existing;
    const char* leading;
};

// Parameterised over LeadingCase on the anomaly fixture.
class AnomalyLeadingReason : public LotDetailAnomalyTest, public ::testing::WithParamInterface<LeadingCase> {};

TEST_P(AnomalyLeadingReason, CondemnationFirstThenTheDiaReasonThenTheOthersAlphabetically)
{
    const LeadingCase& c = GetParam();
    // Every case runs with VERSAO_RASTREABILIDADE set to 1.
    QStringList setup{QStringLiteral("UPDATE ARVEN.CONFIG_ARVEN SET VERSAO_RASTREABILIDADE = 1")};
    int id = 10;
    // Ids count up from 10. Every existing anomaly is stored at FIN, so only the reasons differ
    // between cases.
    for (const char* m : c.existing) setup << anomalyRow(id++, 43, m, "FIN");
    TF_ManutencaoBrincosDetalhe& w = openOn(43, setup);
    dialogs.clear();
    w.b_adicionaAnomalia->Click();
    w.cds_HistoricoAnomalia->fieldByName(QStringLiteral("PONTO_CONTROLE")).setValue(QStringLiteral("DIF"));
    w.cds_HistoricoAnomalia->fieldByName(QStringLiteral("BANDA")).setValue(QStringLiteral("A"));
    w.cds_HistoricoAnomalia->fieldByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).setValue(QStringLiteral("TODOS"));
    ASSERT_TRUE(postAnomaly());
    EXPECT_EQ(rows(QStringLiteral("SELECT MOTIVO_DESCLASSIFICACAO FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 43")),
              QStringList{QString::fromLatin1(c.leading)});
    // A stored row enables the animal grid and Panel2 again, as cancelling does.
    EXPECT_TRUE(w.cxGridGTA->isEnabled());
    EXPECT_TRUE(w.Panel2->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Order, AnomalyLeadingReason,
    ::testing::Values(LeadingCase{"CondemnationBeatsDia", {"B#D.I.A.", "FIN02", "SEMD"}, "FIN02"},
                      LeadingCase{"FirstCondemnationAlphabetically", {"FIN02", "DIF01"}, "DIF01"},
                      LeadingCase{"DiaBeatsTheOthers", {"B#D.I.A.", "SEMD"}, "B#D.I.A."},
                      LeadingCase{"OthersAlphabetically", {"VISB"}, "TODOS"}),
    [](const ::testing::TestParamInfo<LeadingCase>& i) { return std::string(i.param.name); });

TEST_F(LotDetailAnomalyTest, APenAnomalyIsRecordedOnceAgainstTheAnimalsDia)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(41);
    const QString dia = QStringLiteral("SELECT ID_DIA, MOTIVO_DESCLASSIFICACAO, RESULTADO_CLASSIFICACAO FROM ARVEN_PEC.HISTORICO_ANOMALIA_DIA");
    const QString flag = QStringLiteral("SELECT DESCLASSIFICADO, MOTIVO_DESCLASSIFICACAO FROM ARVEN_PEC.DIA WHERE ID_DIA = 401");
    // The second round re-enters the same reason after the removal, so it checks that re-entry
    // does not add a second DIA record.
    for (int round = 0; round < 2; ++round) {
        dialogs.clear();
        w.b_adicionaAnomalia->Click();
        w.cds_HistoricoAnomalia->fieldByName(QStringLiteral("PONTO_CONTROLE")).setValue(QStringLiteral("CUR"));
        w.cds_HistoricoAnomalia->fieldByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).setValue(QStringLiteral("TODOS"));
        ASSERT_TRUE(postAnomaly());
        EXPECT_EQ(rows(dia), QStringList{QStringLiteral("401|TODOS|NE")});
        EXPECT_EQ(rows(flag), QStringList{QStringLiteral("1|TODOS")});
        // Removed and entered again: the DIA keeps its single record.
        w.ExcluiAnomalia(QStringLiteral("TODOS"), QStringLiteral("T"), 41);
        w.RecarregaRegistros();
    }
}

// Animal 43's DIA is cleared first. The pen anomaly is still stored, but no DIA record is written.
TEST_F(LotDetailAnomalyTest, APenAnomalyOfAnAnimalWithoutDiaRecordsNoDia)
{
    TF_ManutencaoBrincosDetalhe& w =
        openOn(43, {QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET ID_DIA = NULL WHERE ID_REGISTRO_ABATE = 43")});
    dialogs.clear();
    w.b_adicionaAnomalia->Click();
    w.cds_HistoricoAnomalia->fieldByName(QStringLiteral("PONTO_CONTROLE")).setValue(QStringLiteral("CUR"));
    w.cds_HistoricoAnomalia->fieldByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).setValue(QStringLiteral("TODOS"));
    ASSERT_TRUE(postAnomaly());
    // The band was never set, so the row keeps its default AB.
    EXPECT_EQ(anomalies(43), QStringList{QStringLiteral("TODOS|AB|CUR|NE")});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ARVEN_PEC.HISTORICO_ANOMALIA_DIA")), QStringList{QStringLiteral("0")});
}

TEST_F(LotDetailAnomalyTest, MarkedAnimalsGetTheAnomalySilentlySkippingThoseThatHaveItAndTheStartIsCurrentAgain)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(43, {anomalyRow(10, 42, "TODOS")});
    for (int a : {41, 42, 43}) {
        moveTo(a);
        edit({{"ETIQUETA", 1}});
        ASSERT_TRUE(post());
    }
    moveTo(43);
    dialogs.clear();
    dialogs.expect(QStringLiteral("Deseja gerar esta anomalia para todos os resgistros selecionados ?"), ui::mrYes);
    w.b_adicionaAnomalia->Click();
    w.cds_HistoricoAnomalia->fieldByName(QStringLiteral("PONTO_CONTROLE")).setValue(QStringLiteral("DIF"));
    w.cds_HistoricoAnomalia->fieldByName(QStringLiteral("BANDA")).setValue(QStringLiteral("A"));
    w.cds_HistoricoAnomalia->fieldByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).setValue(QStringLiteral("TODOS"));
    ASSERT_TRUE(postAnomaly());
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(dialogs.records().size(), 1u);  // the question only: nothing said about 42 nor 43
    EXPECT_EQ(anomalies(41), (QStringList{QStringLiteral("HEM|AB|CUR|EX"), QStringLiteral("TODOS|A|DIF|NE")}));
    EXPECT_EQ(anomalies(42), (QStringList{QStringLiteral("HEM|B|DIF|NE"), QStringLiteral("TODOS|A|DIF|NE")}));
    EXPECT_EQ(anomalies(43), QStringList{QStringLiteral("TODOS|A|DIF|NE")});
    EXPECT_EQ(w.cds_Brincos->fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).asInteger(), 43);
    // The gauge and label are hidden and dataset controls are enabled again once the marked run
    // ends.
    EXPECT_FALSE(w.Gauge1->isVisible());
    EXPECT_FALSE(w.lblEtiquetas->isVisible());
    EXPECT_FALSE(w.cds_Brincos->controlsDisabled());
    EXPECT_EQ(w.cds_HistoricoAnomalia->state(), data::DataSetState::Browse);
}

}  // namespace
}  // namespace arven::eartag_testing

namespace arven::eartag_testing {
namespace {

// Point typed on a new row, with the plant setup, and the reasons the lookup must list.
struct LookupCase {
    const char* name;
    QStringList setup;
    const char* ponto;       // the row's point
    // Compared after sorting, so the listed order here is that of the sorted codes.
    QStringList offered;     // reasons the lookup lists, in code order
};

// Parameterised over LookupCase on the anomaly fixture.
class AnomalyReasonLookup : public LotDetailAnomalyTest, public ::testing::WithParamInterface<LookupCase> {};

// The reasons offered are the active ones (a null ATIVO counts as active),
// narrowed by the point's visibility when downgrade is on; the one picked
// goes to the row with its result.
TEST_P(AnomalyReasonLookup, OffersTheActiveReasonsVisibleAtThePointAndFillsTheRow)
{
    const LookupCase& c = GetParam();
    TF_ManutencaoBrincosDetalhe& w = openOn(43, c.setup);
    dialogs.clear();
    w.b_adicionaAnomalia->Click();
    data::ClientDataSet& tab = *w.cds_HistoricoAnomalia;
    // An empty point is set as null, as in the downgrade-off case.
    tab.fieldByName(QStringLiteral("PONTO_CONTROLE")).setValue(*c.ponto ? QVariant(QString::fromLatin1(c.ponto)) : QVariant());
    QStringList offered;
    ui::testing::ModalHooks hooks(ui::testing::gtestReporter());
    hooks.on<TF_PesquisaGlobal_av>([&](TF_PesquisaGlobal_av& d) {
        data::ClientDataSet& r = d.cdsPesquisa;
        for (r.first(); !r.eof(); r.next()) offered << r.field(0).asString();
        EXPECT_TRUE(r.locate(r.field(0).fieldName(), QStringLiteral("TODOS")));
        d.B_OK->Click();
    });
    // Invoking the reason column's button is what opens the lookup.
    w.cxGrid1DBTableView1Column1->OnButtonClick(*w.cxGrid1DBTableView1Column1);
    offered.sort();
    EXPECT_EQ(offered, c.offered);
    EXPECT_EQ(tab.fieldByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).asString(), QStringLiteral("TODOS"));
    // The picked reason brings its result NE into the row with it.
    EXPECT_EQ(tab.fieldByName(QStringLiteral("RESULTADO_CLASSIFICACAO")).asString(), QStringLiteral("NE"));
    EXPECT_FALSE(w.Edit1->isEnabled());
    EXPECT_TRUE(dialogs.records().empty());
}

// The twelve reasons the lookup must offer with downgrade off, listed unsorted; INAT is not among
// them.
const QStringList kEverywhere{QStringLiteral("B#D.I.A."), QStringLiteral("DIF01"), QStringLiteral("FIN02"), QStringLiteral("HEM"),
                              QStringLiteral("I#D.I.A."), QStringLiteral("NULO"), QStringLiteral("R#D.I.A."), QStringLiteral("S#D.I.A."),
                              QStringLiteral("SEMD"), QStringLiteral("TODOS"), QStringLiteral("VISB"), QStringLiteral("CURP")};

// At CUR the lookup offers CURP beside the four reasons offered at CAL. With downgrade off and no
// point, it offers all of kEverywhere, sorted as offered is.
INSTANTIATE_TEST_SUITE_P(
    Points, AnomalyReasonLookup,
    ::testing::Values(
        LookupCase{"AtThePen", {}, "CUR",
                   {QStringLiteral("CURP"), QStringLiteral("NULO"), QStringLiteral("SEMD"), QStringLiteral("TODOS"), QStringLiteral("VISB")}},
        LookupCase{"AtTheBleedingRail", {}, "CAL",
                   {QStringLiteral("NULO"), QStringLiteral("SEMD"), QStringLiteral("TODOS"), QStringLiteral("VISB")}},
        LookupCase{"DowngradeOffEveryActiveReason", {kDowngradeOff}, "", [] {
                       // A copy is sorted, because the test sorts the offered codes before
                       // comparing them.
                       QStringList l = kEverywhere;
                       l.sort();
                       return l;
                   }()}),
    [](const ::testing::TestParamInfo<LookupCase>& i) { return std::string(i.param.name); });

// With downgrade on, pressing the reason button on a row without a point shows one warning and
// opens no lookup, so the reason stays null.
TEST_F(LotDetailAnomalyTest, TheReasonButtonWithDowngradeAndNoPointWarnsAndOpensNoLookup)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(43);
    dialogs.clear();
    // Because 43 has no last point, the new row's point is empty.
    w.b_adicionaAnomalia->Click();  // 43 has no last point
    ASSERT_EQ(w.cds_HistoricoAnomalia->fieldByName(QStringLiteral("PONTO_CONTROLE")).asString(), QString());
    // No handler is registered, so any lookup opened here is reported as a failure.
    ui::testing::ModalHooks hooks(ui::testing::gtestReporter());  // any lookup shown is a failure
    dialogs.expect(QStringLiteral("É Necessário informar o ponto de controle!"));
    w.cxGrid1DBTableView1Column1->OnButtonClick(*w.cxGrid1DBTableView1Column1);
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(w.cds_HistoricoAnomalia->fieldByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).isNull());
}

}  // namespace
}  // namespace arven::eartag_testing

namespace arven::eartag_testing {
namespace {

// A marked animal refused for another reason than already having the
// reason is named once after the loop; the loop goes on past it.
TEST_F(LotDetailAnomalyTest, MarkedAnimalsRefusedForAnotherReasonAreNamedOnceAtTheEnd)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(
        43, {QString(anomalyRow(10, 42, "TODOS", "CAL", "AB")),
             // A DIA the server does not know: its pen record is refused.
             QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET ID_DIA = 999 WHERE ID_REGISTRO_ABATE = 41")});
    for (int a : {41, 42, 43}) {
        moveTo(a);
        edit({{"ETIQUETA", 1}});
        ASSERT_TRUE(post());
    }
    moveTo(43);
    dialogs.clear();
    dialogs.expect(QStringLiteral("Deseja gerar esta anomalia para todos os resgistros selecionados ?"), ui::mrYes);
    w.b_adicionaAnomalia->Click();
    w.cds_HistoricoAnomalia->fieldByName(QStringLiteral("PONTO_CONTROLE")).setValue(QStringLiteral("CUR"));
    w.cds_HistoricoAnomalia->fieldByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).setValue(QStringLiteral("TODOS"));
    // The run ends with one summary naming the single animal it could not do, given in the form
    // this text expects.
    dialogs.expect(QStringLiteral("A anomalia não foi gerada para 1 animal(is) marcado(s): C41"));
    ASSERT_TRUE(postAnomaly());
    EXPECT_EQ(dialogs.pending(), 0);
    // Only the question and the summary are shown: nothing is said about 42, which is skipped, nor
    // about 43.
    EXPECT_EQ(dialogs.records().size(), 2u);
    EXPECT_EQ(anomalies(41), QStringList{QStringLiteral("HEM|AB|CUR|EX")});
    EXPECT_EQ(anomalies(42), (QStringList{QStringLiteral("HEM|B|DIF|NE"), QStringLiteral("TODOS|AB|CAL|NE")}));
    EXPECT_EQ(anomalies(43), QStringList{QStringLiteral("TODOS|AB|CUR|NE")});
    // A DIA's pen record belongs to its animal's anomaly: 42, which kept
    // its own row, and 41, refused, leave their DIAs without one.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_DIA FROM ARVEN_PEC.HISTORICO_ANOMALIA_DIA ORDER BY ID_DIA")),
              (QStringList{QStringLiteral("403")}));
    // The animal the run started on is current again after the loop.
    EXPECT_EQ(w.cds_Brincos->fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).asInteger(), 43);
}

}  // namespace
}  // namespace arven::eartag_testing

namespace arven::eartag_testing {
namespace {

// Choosing the pH point in the grid also takes the pH reason; a typed
// reason gets its result at once.
TEST_F(LotDetailAnomalyTest, ThePhPointTakesThePhReasonAndATypedReasonItsResult)
{
    // Validating the point column with PH sets both the point and the reason to PH. A later DIF
    // leaves the reason as it is. Validating a typed reason fills its result (SEMD gives EX) at
    // once.
    TF_ManutencaoBrincosDetalhe& w = openOn(43);
    dialogs.clear();
    w.b_adicionaAnomalia->Click();
    data::ClientDataSet& tab = *w.cds_HistoricoAnomalia;
    QVariant ph = QStringLiteral("PH");
    // Called as the grid does when a value is chosen. The value is passed by reference, hence the
    // named QVariant.
    w.cxGrid1DBTableView1PontoControle->OnValidate(*w.cxGrid1DBTableView1PontoControle, ph);
    EXPECT_EQ(tab.fieldByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).asString(), QStringLiteral("PH"));
    EXPECT_EQ(tab.fieldByName(QStringLiteral("PONTO_CONTROLE")).asString(), QStringLiteral("PH"));

    QVariant dif = QStringLiteral("DIF");
    w.cxGrid1DBTableView1PontoControle->OnValidate(*w.cxGrid1DBTableView1PontoControle, dif);
    // The grid's validation alone is not relied on to store the point, so DIF is written to the
    // field explicitly.
    tab.fieldByName(QStringLiteral("PONTO_CONTROLE")).setValue(dif);
    EXPECT_EQ(tab.fieldByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).asString(), QStringLiteral("PH"));  // unchanged
    QVariant typed = QStringLiteral("SEMD");
    w.cxGrid1DBTableView1Column1->OnValidate(*w.cxGrid1DBTableView1Column1, typed);
    EXPECT_EQ(tab.fieldByName(QStringLiteral("RESULTADO_CLASSIFICACAO")).asString(), QStringLiteral("EX"));
    // The last point validated (DIF, not PH) is the one the window remembers.
    EXPECT_EQ(w.ultimoPontoControle(), QStringLiteral("DIF"));
    EXPECT_TRUE(dialogs.records().empty());
}

}  // namespace
}  // namespace arven::eartag_testing

namespace arven::eartag_testing {
namespace {

// A reason typed at a point, the message expected (empty when stored), and how many visibility
// lookups the trace must show.
struct VisibilityCase {
    const char* name;
    const char* ponto;
    const char* motivo;
    QString message;  // empty: stored
    // Zero when the reason is refused as inactive, before any visibility lookup is sent.
    int lookups;      // visibility lookups sent (after the active check)
};
// Prints the case's name in test output instead of its bytes.
void PrintTo(const VisibilityCase& c, std::ostream* os) { *os << c.name; }

// A reason with ATIVO null and VISIBILIDADE 'B', flagged visible at the pen.
// NullActiveWrongVisibility posts it at CUR and expects the visibility refusal.
const QString kNullActiveVisibilityB = QStringLiteral(
    "INSERT INTO ARVEN_PEC.MOTIVO_DESCLASSIFICACAO (SIGLA, DESCRICAO, ATIVO, VISIBILIDADE, VISIB_CURRAL) "
    "VALUES ('NULB', 'NULB', NULL, 'B', 1)");

// Parameterised over VisibilityCase on the anomaly fixture.
class VisibilityCheck : public LotDetailAnomalyTest, public ::testing::WithParamInterface<VisibilityCase> {};

// The visibility check reads ATIVO as the data model does (null is active)
// and refuses only for the visibility itself; the trace shows the lookup
// and, for a reason it passes, the row written.
TEST_P(VisibilityCheck, CountsANullActiveAsActive)
{
    const VisibilityCase& c = GetParam();
    openOn(43, {kNullActiveVisibilityB});
    newAnomaly({{"ID_HISTORICO_ANOMALIA", 700}, {"ID_REGISTRO_ABATE", 43}, {"MANUAL", 1},
                {"PONTO_CONTROLE", QString::fromLatin1(c.ponto)}, {"BANDA", QStringLiteral("AB")},
                {"MOTIVO_DESCLASSIFICACAO", QString::fromLatin1(c.motivo)}});
    data::TraceRecorder trace(Global_Library->DBXConnection);
    dialogs.clear();
    if (!c.message.isEmpty()) dialogs.expect(c.message);
    // postAnomaly must report success exactly when no message is expected.
    EXPECT_EQ(postAnomaly(), c.message.isEmpty());
    EXPECT_EQ(dialogs.pending(), 0);
    // Every visibility lookup must count a null ATIVO as active (NVL to 1); no statement may test
    // ATIVO = 1 directly.
    EXPECT_EQ(trace.countContaining(QStringLiteral("NVL(ATIVO, 1) = 1 AND VISIBILIDADE IN")), c.lookups);
    EXPECT_EQ(trace.countContaining(QStringLiteral("VISIBILIDADE IN")), c.lookups);
    EXPECT_EQ(trace.countContaining(QStringLiteral("(ATIVO = 1")), 0);
    const QStringList written = writes(trace);
    // An accepted reason's first write must be the anomaly insert, and a refused one must write
    // nothing of the kind.
    const bool inserted = !written.isEmpty() && written.first().startsWith(QStringLiteral("INSERT INTO ARVEN_PEC.HISTORICO_ANOMALIA"));
    EXPECT_EQ(inserted, c.message.isEmpty());
    EXPECT_EQ(anomalies(43).contains(QStringLiteral("%1|AB|%2|NE").arg(QLatin1String(c.motivo), QLatin1String(c.ponto))),
              c.message.isEmpty());
}

// Only Inactive sends no visibility lookup. The other four send one each, whether they are stored
// or refused.
INSTANTIATE_TEST_SUITE_P(
    Reasons, VisibilityCheck,
    ::testing::Values(VisibilityCase{"NullActiveAtTheRail", "CAL", "NULO", {}, 1},
                      VisibilityCase{"NullActiveAtThePen", "CUR", "NULO", {}, 1},
                      VisibilityCase{"ActiveAtTheRail", "CAL", "TODOS", {}, 1},
                      // Null ATIVO, visibility 'B' at the pen: refused for the visibility only.
                      VisibilityCase{"NullActiveWrongVisibility", "CUR", "NULB", kVisibilidade, 1},
                      VisibilityCase{"Inactive", "CAL", "INAT", kNaoCadastrado, 0}),
    [](const ::testing::TestParamInfo<VisibilityCase>& i) { return std::string(i.param.name); });

// Table and statement kind on which the injected fault fires during a pen anomaly.
struct InsertionFault {
    const char* name;
    const char* table;
    const char* event;
};
// Prints the case's name in test output.
void PrintTo(const InsertionFault& c, std::ostream* os) { *os << c.name; }

// Parameterised over the write that fails while a pen anomaly for 41 is stored.
class AnomalyInsertionFaults : public LotDetailAnomalyTest, public ::testing::WithParamInterface<InsertionFault> {
protected:
    // A pen anomaly TODOS for 41 (DIA 401), saved with the tab's button as
    // the operator does: what goes wrong is shown by the application.
    void addPenAnomaly()
    {
        detail->b_adicionaAnomalia->Click();
        detail->cds_HistoricoAnomalia->fieldByName(QStringLiteral("PONTO_CONTROLE")).setValue(QStringLiteral("CUR"));
        detail->cds_HistoricoAnomalia->fieldByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).setValue(QStringLiteral("TODOS"));
        // Saved with the tab's button rather than postAnomaly, so a failure reaches the operator
        // as a shown error.
        detail->SpeedButton1->click();
    }
};

// The anomaly, the animal's leading reason, the DIA's record and flag and
// the server's reprocessing are one unit: a fault in any later write leaves
// every row as it was, with one message; without it the same entry stores
// once.
TEST_P(AnomalyInsertionFaults, LeaveEveryRowAsItWasAndTheSameEntryThenStoresOnce)
{
    const InsertionFault& c = GetParam();
    TF_ManutencaoBrincosDetalhe& w = openOn(41);
    data::Connection& conn = Global_Library->DBXConnection;
    // Every row as the login's connection reads it before the attempt, to prove the failed save
    // left nothing.
    const testing_backend::DatabaseRows before = testing_backend::databaseRows(conn);
    // Armed until clear() is called, so the first save fails and the second runs clean.
    InjectedFault fault(file_, QString::fromLatin1(c.table), QString::fromLatin1(c.event));
    dialogs.clear();
    // Any text is accepted here; the next checks then require exactly one message, an error that
    // mentions the injected fault.
    dialogs.expectAny();
    addPenAnomaly();
    ASSERT_EQ(dialogs.records().size(), 1u);
    EXPECT_EQ(dialogs.records()[0].type, ui::DialogType::Error);
    EXPECT_TRUE(dialogs.records()[0].text.contains(QStringLiteral("injected fault"))) << dialogs.records()[0].text.toStdString();
    // No transaction may stay open, and no row may differ from the snapshot.
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(testing_backend::rowDifferences(before, testing_backend::databaseRows(conn)), QString());
    // On the same animal, the entry still open as the operator typed it,
    // beside what is stored.
    EXPECT_EQ(w.cds_Brincos->fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).asInteger(), 41);
    // The entry stays in Insert with the typed reason and point, and the animal grid stays locked,
    // so the operator can save again.
    EXPECT_EQ(w.cds_HistoricoAnomalia->state(), data::DataSetState::Insert);
    EXPECT_EQ(w.cds_HistoricoAnomalia->fieldByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).asString(), QStringLiteral("TODOS"));
    EXPECT_EQ(w.cds_HistoricoAnomalia->fieldByName(QStringLiteral("PONTO_CONTROLE")).asString(), QStringLiteral("CUR"));
    EXPECT_FALSE(w.cxGridGTA->isEnabled());

    // Saved again without the fault: stored once.
    fault.clear();
    dialogs.clear();
    w.SpeedButton1->click();
    EXPECT_TRUE(w.cxGridGTA->isEnabled());
    EXPECT_TRUE(dialogs.records().empty());
    EXPECT_EQ(anomalies(41), (QStringList{QStringLiteral("HEM|AB|CUR|EX"), QStringLiteral("TODOS|AB|CUR|NE")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_DIA, MOTIVO_DESCLASSIFICACAO FROM ARVEN_PEC.HISTORICO_ANOMALIA_DIA")),
              QStringList{QStringLiteral("401|TODOS")});
    EXPECT_EQ(rows(QStringLiteral("SELECT DESCLASSIFICADO, MOTIVO_DESCLASSIFICACAO FROM ARVEN_PEC.DIA WHERE ID_DIA = 401")),
              QStringList{QStringLiteral("1|TODOS")});
}

// Each case breaks a different later write of the same save: the animal's leading reason, the
// DIA's record, or the DIA's flag.
INSTANTIATE_TEST_SUITE_P(
    Writes, AnomalyInsertionFaults,
    ::testing::Values(InsertionFault{"TheLeadingReason", "ARVEN_PEC.REGISTRO_ABATE", "UPDATE"},
                      InsertionFault{"TheDiasRecord", "ARVEN_PEC.HISTORICO_ANOMALIA_DIA", "INSERT"},
                      InsertionFault{"TheDiasFlag", "ARVEN_PEC.DIA", "UPDATE"}),
    [](const ::testing::TestParamInfo<InsertionFault>& i) { return std::string(i.param.name); });

// Adds a per-animal snapshot, used to prove one animal was left exactly as it was.
class MarkedAnimalFault : public LotDetailAnomalyTest {
public:
    // One animal's rows: its record, its anomalies, its DIA and the DIA's records.
    QStringList stateOf(int animal, int dia)
    {
        // Full rows of the animal record, its anomalies ordered by id, its DIA, and the DIA's
        // records, compared as one list.
        QStringList out;
        out << rows(QStringLiteral("SELECT * FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = %1").arg(animal));
        out << rows(QStringLiteral("SELECT * FROM ARVEN_PEC.HISTORICO_ANOMALIA WHERE ID_REGISTRO_ABATE = %1 "
                                   "ORDER BY ID_HISTORICO_ANOMALIA").arg(animal));
        out << rows(QStringLiteral("SELECT * FROM ARVEN_PEC.DIA WHERE ID_DIA = %1").arg(dia));
        out << rows(QStringLiteral("SELECT ID_DIA, MOTIVO_DESCLASSIFICACAO FROM ARVEN_PEC.HISTORICO_ANOMALIA_DIA "
                                   "WHERE ID_DIA = %1").arg(dia));
        return out;
    }
};

// A pen anomaly for the marked 41, 42 and 43 (started on 43): a fault in
// 42's leading reason, written after its DIA's record and its anomaly,
// leaves 42 and its DIA as they were and names it once; 41 is done. Run
// again without the fault, 42 gets it once and the others are skipped.
TEST_F(MarkedAnimalFault, UndoesThatAnimalOnlyAndTheRunGoesOn)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(43);
    for (int a : {41, 42, 43}) {
        moveTo(a);
        edit({{"ETIQUETA", 1}});
        ASSERT_TRUE(post());
    }
    moveTo(43);
    const QStringList before42 = stateOf(42, 402);
    // Fires only on an update of animal 42's record, so 41 and 43 are written normally in the same
    // run.
    InjectedFault fault(file_, QStringLiteral("ARVEN_PEC.REGISTRO_ABATE"), QStringLiteral("UPDATE"),
                        rowIs("NEW", "ID_REGISTRO_ABATE", 42));
    auto enter = [&] {
        w.b_adicionaAnomalia->Click();
        w.cds_HistoricoAnomalia->fieldByName(QStringLiteral("PONTO_CONTROLE")).setValue(QStringLiteral("CUR"));
        w.cds_HistoricoAnomalia->fieldByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).setValue(QStringLiteral("TODOS"));
        return postAnomaly();
    };
    dialogs.clear();
    dialogs.expect(QStringLiteral("Deseja gerar esta anomalia para todos os resgistros selecionados ?"), ui::mrYes);
    // The run must still succeed and name 42 once in its closing summary.
    dialogs.expect(QStringLiteral("A anomalia não foi gerada para 1 animal(is) marcado(s): C42"));
    ASSERT_TRUE(enter());
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(dialogs.records().size(), 2u);
    // The failure on 42 must leave no transaction open.
    EXPECT_FALSE(Global_Library->DBXConnection.inTransaction());
    // Animal 42 and DIA 402 are exactly as before, although the fault fired after 42's DIA record
    // and anomaly.
    EXPECT_EQ(stateOf(42, 402), before42);
    EXPECT_TRUE(anomalies(41).contains(QStringLiteral("TODOS|AB|CUR|NE")));
    EXPECT_EQ(anomalies(43), QStringList{QStringLiteral("TODOS|AB|CUR|NE")});
    // Only the DIAs of the animals that were done (41 and 43) have a record.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_DIA FROM ARVEN_PEC.HISTORICO_ANOMALIA_DIA ORDER BY ID_DIA")),
              (QStringList{QStringLiteral("401"), QStringLiteral("403")}));
    EXPECT_EQ(w.cds_Brincos->fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).asInteger(), 43);

    // Fault removed. The three animals are marked again before the second run.
    fault.clear();
    for (int a : {41, 42, 43}) {
        moveTo(a);
        edit({{"ETIQUETA", 1}});
        ASSERT_TRUE(post());
    }
    // Started on 42 this time: 41 and 43 have it and are skipped silently.
    moveTo(42);
    dialogs.clear();
    dialogs.expect(QStringLiteral("Deseja gerar esta anomalia para todos os resgistros selecionados ?"), ui::mrYes);
    ASSERT_TRUE(enter());
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(dialogs.records().size(), 1u);
    // Animal 42 holds the anomaly once, and DIA 402 gains its record beside 401 and 403.
    EXPECT_EQ(anomalies(42).count(QStringLiteral("TODOS|AB|CUR|NE")), 1);
    EXPECT_EQ(anomalies(43), QStringList{QStringLiteral("TODOS|AB|CUR|NE")});
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_DIA FROM ARVEN_PEC.HISTORICO_ANOMALIA_DIA ORDER BY ID_DIA")),
              (QStringList{QStringLiteral("401"), QStringLiteral("402"), QStringLiteral("403")}));
}

}  // namespace
}  // namespace arven::eartag_testing
