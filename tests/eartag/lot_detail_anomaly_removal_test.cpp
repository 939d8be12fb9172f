// Removing anomalies from the detail window: the DIA document worked out
// again for a pen anomaly, the all-bands and per-band paths, the refusals
// (which write nothing), the pH reclassification's band code, the removal
// for every marked animal, and the rows that are only discarded.
#include "action_fault.h"
#include "lot_detail_anomaly_fixture.h"
#include "lot_detail_selection_fixture.h"

namespace arven::eartag_testing {
namespace {

const QString kConfirma = QStringLiteral("Deseja excluir esta Anomalia?");

QString anomalyRow(int id, int animal, const char* motivo, const char* ponto, const char* banda)
{
    return QStringLiteral("INSERT INTO ARVEN_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, "
                          "MOTIVO_DESCLASSIFICACAO, RESULTADO_CLASSIFICACAO, PONTO_CONTROLE, BANDA, MANUAL) "
                          "VALUES (%1, %2, '%3', 'NE', '%4', '%5', 0)")
        .arg(id).arg(animal).arg(QLatin1String(motivo), QLatin1String(ponto), QLatin1String(banda));
}

QString diaRecord(int id, const char* motivo)
{
    return QStringLiteral("INSERT INTO ARVEN_PEC.HISTORICO_ANOMALIA_DIA (ID_HISTORICO_ANOMALIA_DIA, ID_DIA, "
                          "RESULTADO_CLASSIFICACAO, MOTIVO_DESCLASSIFICACAO) VALUES (%1, 401, 'NE', '%2')")
        .arg(id).arg(QLatin1String(motivo));
}

const QString kDia401Desclassificado =
    QStringLiteral("UPDATE ARVEN_PEC.DIA SET DESCLASSIFICADO = 1, MOTIVO_DESCLASSIFICACAO = 'HEM' WHERE ID_DIA = 401");

// The anomaly tab, with the marks of the selection tests.
class AnomalyRemoval : public LotDetailSelectionTest {
protected:
    static void SetUpTestSuite() { createPlant(fillAnomalyPlant); }

    // Makes the anomaly row of `motivo` (and `banda`) current in the tab.
    void pick(const char* motivo, const char* banda)
    {
        ASSERT_TRUE(detail->cds_HistoricoAnomalia->locate(
            QStringLiteral("MOTIVO_DESCLASSIFICACAO;BANDA"),
            QVariantList{QString::fromLatin1(motivo), QString::fromLatin1(banda)}));
    }

    // Removes the current row, confirmed, and any message after it answered.
    void remove(const QStringList& messages = {})
    {
        dialogs.clear();
        dialogs.expect(kConfirma, ui::mrYes, ui::DialogType::Confirmation);
        for (const QString& m : messages) dialogs.expect(m);
        detail->b_excluiAnomalia->Click();
        EXPECT_EQ(dialogs.pending(), 0);
    }

    QString dia401() { return rows(QStringLiteral("SELECT DESCLASSIFICADO, MOTIVO_DESCLASSIFICACAO FROM ARVEN_PEC.DIA WHERE ID_DIA = 401")).join(' '); }
    QString diaRecords() { return rows(QStringLiteral("SELECT MOTIVO_DESCLASSIFICACAO FROM ARVEN_PEC.HISTORICO_ANOMALIA_DIA ORDER BY 1")).join(' '); }
};

struct DiaCase {
    const char* name;
    QStringList records;
    const char* dia;      // DIA 401 afterwards
    const char* remains;  // its anomaly records afterwards
};

class PenAnomalyRemoval : public AnomalyRemoval, public ::testing::WithParamInterface<DiaCase> {};

// 41's "HEM" at the pen: bands on, so every band goes at once.
TEST_P(PenAnomalyRemoval, TheDiaKeepsItsDisqualificationOnlyWhileAnotherRecordRemains)
{
    const DiaCase& c = GetParam();
    QStringList setup{kDia401Desclassificado};
    setup << c.records;
    TF_ManutencaoBrincosDetalhe& w = openOn(41, setup);
    pick("HEM", "AB");
    data::TraceRecorder trace(Global_Library->DBXConnection);
    remove();
    EXPECT_EQ(anomalies(41), QStringList());
    EXPECT_EQ(dia401(), QString::fromLatin1(c.dia));
    EXPECT_EQ(diaRecords(), QString::fromLatin1(c.remains));
    // The DIA first, flagged manual before it went, then classified again.
    const QStringList order{QStringLiteral("HISTORICO_ANOMALIA_DIA"), QStringLiteral("set MANUAL = 1"),
                            QStringLiteral("delete from ARVEN_PEC.HISTORICO_ANOMALIA where"),
                            QStringLiteral("Classifica_cronologia")};
    QStringList seen;
    for (const QString& sent : writes(trace))
        for (const QString& s : order)
            if (sent.contains(s, Qt::CaseInsensitive)) {
                seen << s;
                break;
            }
    EXPECT_EQ(seen, order);
    EXPECT_EQ(trace.countContaining(QStringLiteral("REPROCESSA_ANOMALIAS")), 0);
    EXPECT_EQ(current(), 41);
    EXPECT_EQ(w.cds_HistoricoAnomalia->recordCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Records, PenAnomalyRemoval,
    ::testing::Values(DiaCase{"OnlyRecord", {diaRecord(1, "HEM")}, "0|NULL", ""},
                      DiaCase{"AnotherRemains", {diaRecord(1, "HEM"), diaRecord(2, "TODOS")}, "1|TODOS", "TODOS"}),
    [](const ::testing::TestParamInfo<DiaCase>& i) { return std::string(i.param.name); });

struct PathCase {
    const char* name;
    QStringList setup;  // for animal 43
    const char* motivo;
    const char* banda;  // of the row removed
    QStringList left;   // 43's anomalies afterwards
    int reprocess;      // reprocessing calls
};

class RemovalPaths : public AnomalyRemoval, public ::testing::WithParamInterface<PathCase> {};

TEST_P(RemovalPaths, WholeAnimalPointsLoseEveryBandOthersOnlyTheRow)
{
    const PathCase& c = GetParam();
    openOn(43, c.setup);
    pick(c.motivo, c.banda);
    data::TraceRecorder trace(Global_Library->DBXConnection);
    remove();
    EXPECT_EQ(anomalies(43), c.left);
    EXPECT_EQ(trace.countContaining(QStringLiteral("REPROCESSA_ANOMALIAS")), c.reprocess);
}

// TODOS is tied to typification 3, 43's band-A destination here: the
// per-band path refuses that (below), the bleeding rail does not check.
const QString kTodosNoDestino3 = QStringLiteral(
    "UPDATE ARVEN_PEC.TIPIFICACAO_GADO SET MOTIVO_DESCLASSIFICACAO = 'TODOS' WHERE ID_TIPIFICACAO_GADO = 3");
const QString k43NoDestino3 = QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET ID_TIPIFICACAO = 3 WHERE ID_REGISTRO_ABATE = 43");

INSTANTIATE_TEST_SUITE_P(
    Paths, RemovalPaths,
    ::testing::Values(
        PathCase{"RailRemovesEveryBandUnchecked",
                 {anomalyRow(10, 43, "TODOS", "CAL", "AB"), anomalyRow(11, 43, "TODOS", "DIF", "B"),
                  anomalyRow(12, 43, "VISB", "DIF", "A"), kTodosNoDestino3, k43NoDestino3},
                 "TODOS", "AB", {QStringLiteral("VISB|A|DIF|NE")}, 0},
        PathCase{"DifBandARemovesOnlyThatRow",
                 {anomalyRow(10, 43, "TODOS", "DIF", "A"), anomalyRow(11, 43, "TODOS", "DIF", "B")},
                 "TODOS", "A", {QStringLiteral("TODOS|B|DIF|NE")}, 1},
        PathCase{"BandsOffRailRemovesOnlyTheRow",
                 {anomalyRow(10, 43, "TODOS", "CAL", "AB"), anomalyRow(11, 43, "TODOS", "DIF", "B"),
                  QStringLiteral("UPDATE ARVEN_PEC.PARAMETROS SET UTILIZA_DESCLASSIFICACAO_BANDA = 0")},
                 "TODOS", "AB", {QStringLiteral("TODOS|B|DIF|NE")}, 1}),
    [](const ::testing::TestParamInfo<PathCase>& i) { return std::string(i.param.name); });

struct RefusalCase {
    const char* name;
    QStringList setup;
    QString message;
    // The row removed (43's TODOS): a per-band row unless told.
    const char* ponto = "DIF";
    const char* banda = "A";
};

class RemovalRefusals : public AnomalyRemoval, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RemovalRefusals, ShowTheMessageOnceAndWriteNothing)
{
    const RefusalCase& c = GetParam();
    QStringList setup{anomalyRow(10, 43, "TODOS", c.ponto, c.banda)};
    setup << c.setup;
    TF_ManutencaoBrincosDetalhe& w = openOn(43, setup);
    pick("TODOS", c.banda);
    data::TraceRecorder trace(Global_Library->DBXConnection);
    EXPECT_THROW(remove({c.message}), EAbort);
    EXPECT_EQ(writes(trace), QStringList());
    EXPECT_EQ(dialogs.records().size(), 2u);
    EXPECT_EQ(dialogs.records().back().type, ui::DialogType::Warning);
    EXPECT_EQ(anomalies(43), QStringList{QStringLiteral("TODOS|%1|%2|NE").arg(QLatin1String(c.banda), QLatin1String(c.ponto))});
    EXPECT_EQ(w.cds_HistoricoAnomalia->recordCount(), 1);
}

const QString kTodosNaGta = QStringLiteral("INSERT INTO ARVEN_PEC.HISTORICO_ANOMALIA_GTA (ID_HISTORICO_ANOMALIA_GTA, ID_GTA, "
                                           "MOTIVO_DESCLASSIFICACAO) VALUES (1, 40, 'TODOS')");
const QString kGta = QStringLiteral("Esta Anomalia não pode ser Excluida, pois foi desclassificada o lote na GTA!  \n"
                                    " Altere a GTA.");

const QString kDestino = QStringLiteral(
    "Esta Anomalia não pode ser excluida, pois está vinculada ao Destino: CONDENADO DIF !  \n Altere o Destino");

INSTANTIATE_TEST_SUITE_P(
    Refusals, RemovalRefusals,
    ::testing::Values(
        RefusalCase{"BandADestination", {kTodosNoDestino3, k43NoDestino3}, kDestino},
        RefusalCase{"BandBDestination",
                    {kTodosNoDestino3,
                     QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET ID_TIPIFICACAO_B = 3 WHERE ID_REGISTRO_ABATE = 43")},
                    kDestino},
        RefusalCase{"GtaAnomalyOfTheLot", {kTodosNaGta}, kGta},
        // With bands on, the whole-animal points take the all-bands path,
        // which skips the destination link but never the lot's GTA.
        RefusalCase{"GtaAnomalyAtThePenAllBands", {kTodosNaGta}, kGta, "CUR", "AB"},
        RefusalCase{"GtaAnomalyAtTheRailAllBands", {kTodosNaGta}, kGta, "CAL", "AB"},
        RefusalCase{"GtaAnomalyAtChronologyAllBands", {kTodosNaGta}, kGta, "CRO", "AB"}),
    [](const ::testing::TestParamInfo<RefusalCase>& i) { return std::string(i.param.name); });

// A GTA anomaly of another lot and a typification 43 does not carry refuse nothing.
TEST_F(AnomalyRemoval, ReasonsTiedElsewhereDoNotRefuse)
{
    openOn(43, {anomalyRow(10, 43, "TODOS", "DIF", "A"), kTodosNoDestino3,
                QStringLiteral("INSERT INTO ARVEN_PEC.HISTORICO_ANOMALIA_GTA (ID_HISTORICO_ANOMALIA_GTA, ID_GTA, "
                               "MOTIVO_DESCLASSIFICACAO) VALUES (1, 50, 'TODOS')")});
    pick("TODOS", "A");
    remove();
    EXPECT_EQ(anomalies(43), QStringList());
}

struct PhCase {
    const char* name;
    const char* ponto;
    const char* banda;
    int code;  // -1: no pH reclassification
};

class PhReclassification : public AnomalyRemoval, public ::testing::WithParamInterface<PhCase> {};

TEST_P(PhReclassification, PhAndChamberPassTheBandCode)
{
    const PhCase& c = GetParam();
    openOn(43, {anomalyRow(10, 43, "TODOS", c.ponto, c.banda)});
    pick("TODOS", c.banda);
    data::TraceRecorder trace(Global_Library->DBXConnection);
    remove();
    std::vector<QVariant> codes;
    for (const data::TraceEntry& e : trace.entries())
        if (e.original.contains(QStringLiteral("CLASSIFICA_PH")))
            for (const auto& [name, value] : e.bound)
                if (name.compare(QStringLiteral("BANDA"), Qt::CaseInsensitive) == 0) codes.push_back(value);
    if (c.code < 0) {
        EXPECT_TRUE(codes.empty());
        return;
    }
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].toInt(), c.code);
}

INSTANTIATE_TEST_SUITE_P(Points, PhReclassification,
                         ::testing::Values(PhCase{"PhBandB", "PH", "B", 2}, PhCase{"ChamberBandA", "CAM", "A", 1},
                                           PhCase{"PhBothBands", "PH", "AB", 0}, PhCase{"DifNone", "DIF", "B", -1}),
                         [](const ::testing::TestParamInfo<PhCase>& i) { return std::string(i.param.name); });

TEST_F(AnomalyRemoval, ANewRowWithoutAReasonIsOnlyDiscardedAndAnEmptyListSaysSo)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(43);
    w.b_adicionaAnomalia->Click();
    data::TraceRecorder trace(Global_Library->DBXConnection);
    remove();
    EXPECT_EQ(w.cds_HistoricoAnomalia->state(), data::DataSetState::Browse);
    EXPECT_EQ(w.cds_HistoricoAnomalia->recordCount(), 0);
    EXPECT_TRUE(w.cxGridGTA->isEnabled());

    EXPECT_ANY_THROW(remove());
    EXPECT_EQ(writes(trace), QStringList());
}

TEST_F(AnomalyRemoval, NoLeavesTheAnomaly)
{
    openOn(42);
    dialogs.clear();
    dialogs.expect(kConfirma, ui::mrNo);
    detail->b_excluiAnomalia->Click();
    EXPECT_EQ(anomalies(42), QStringList{QStringLiteral("HEM|B|DIF|NE")});
}

// 41 and 43 have TODOS at DIF band A, 42 has not; all three marked.
TEST_F(AnomalyRemoval, MarkedAnimalsLoseTheReasonThoseWithoutItAreSkippedAndTheStartIsCurrentAgain)
{
    TF_ManutencaoBrincosDetalhe& w =
        openOn(43, {anomalyRow(10, 41, "TODOS", "DIF", "A"), anomalyRow(11, 43, "TODOS", "DIF", "A"),
                    anomalyRow(12, 43, "TODOS", "DIF", "B")});
    w.b_SelecionarTodos->Click();
    pick("TODOS", "A");
    dialogs.clear();
    dialogs.expect(QStringLiteral("Deseja excluir esta anomalia para todos os resgistros selecionados?"), ui::mrYes);
    data::TraceRecorder trace(Global_Library->DBXConnection);
    w.b_excluiAnomalia->Click();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(anomalies(41), QStringList{QStringLiteral("HEM|AB|CUR|EX")});
    EXPECT_EQ(anomalies(42), QStringList{QStringLiteral("HEM|B|DIF|NE")});
    // Per band, the first row of the reason only.
    EXPECT_EQ(anomalies(43), QStringList{QStringLiteral("TODOS|B|DIF|NE")});
    EXPECT_EQ(trace.countContaining(QStringLiteral("REPROCESSA_ANOMALIAS")), 2);
    EXPECT_EQ(trace.countContaining(QStringLiteral("Classifica_cronologia")), 0);
    EXPECT_EQ(current(), 43);
    EXPECT_EQ(listOf(*w.cds_HistoricoAnomalia, "BANDA"), QStringList{QStringLiteral("B")});
    EXPECT_FALSE(w.Gauge1->isVisible());
    EXPECT_FALSE(w.lblEtiquetas->isVisible());
    EXPECT_FALSE(w.cds_Brincos->controlsDisabled());
}

struct RemovalFault {
    const char* name;
    int animal;
    const char* motivo;
    const char* banda;
    const char* table;
    const char* event;
};
void PrintTo(const RemovalFault& c, std::ostream* os) { *os << c.name; }

class RemovalFaults : public AnomalyRemoval, public ::testing::WithParamInterface<RemovalFault> {};

// A removal is one unit with the DIA's record and flag, the manual flag and
// the reclassifications: a fault in a later write leaves every row as it
// was, with one message; without it the same removal is done once.
TEST_P(RemovalFaults, LeaveEveryRowAsItWasAndTheSameRemovalThenWorks)
{
    const RemovalFault& c = GetParam();
    TF_ManutencaoBrincosDetalhe& w =
        openOn(c.animal, {kDia401Desclassificado, diaRecord(1, "HEM"), anomalyRow(10, 43, "TODOS", "DIF", "A")});
    pick(c.motivo, c.banda);
    data::Connection& conn = Global_Library->DBXConnection;
    const testing_backend::DatabaseRows before = testing_backend::databaseRows(conn);
    InjectedFault fault(file_, QString::fromLatin1(c.table), QString::fromLatin1(c.event));
    dialogs.clear();
    dialogs.expect(kConfirma, ui::mrYes, ui::DialogType::Confirmation);
    dialogs.expectAny();
    w.b_excluiAnomalia->click();  // as the operator presses it: the application shows the error
    ASSERT_EQ(dialogs.records().size(), 2u);
    EXPECT_EQ(dialogs.records()[1].type, ui::DialogType::Error);
    EXPECT_TRUE(dialogs.records()[1].text.contains(QStringLiteral("injected fault"))) << dialogs.records()[1].text.toStdString();
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(testing_backend::rowDifferences(before, testing_backend::databaseRows(conn)), QString());
    EXPECT_EQ(current(), c.animal);
    EXPECT_EQ(w.cds_HistoricoAnomalia->recordCount(), 1);

    fault.clear();
    pick(c.motivo, c.banda);
    remove();
    EXPECT_EQ(anomalies(c.animal), QStringList());
    EXPECT_EQ(dia401(), QString::fromLatin1(c.animal == 41 ? "0|NULL" : "1|HEM"));
}

INSTANTIATE_TEST_SUITE_P(
    Writes, RemovalFaults,
    ::testing::Values(
        // 41's pen HEM, all bands: the DIA's record and flag go first.
        RemovalFault{"PenTheManualFlag", 41, "HEM", "AB", "ARVEN_PEC.HISTORICO_ANOMALIA", "UPDATE"},
        RemovalFault{"PenTheAnomaly", 41, "HEM", "AB", "ARVEN_PEC.HISTORICO_ANOMALIA", "DELETE"},
        RemovalFault{"PenTheChronology", 41, "HEM", "AB", "ARVEN_PEC.REGISTRO_ABATE", "UPDATE"},
        // 43's TODOS at DIF band A: flagged manual, then deleted and reprocessed.
        RemovalFault{"BandTheAnomaly", 43, "TODOS", "A", "ARVEN_PEC.HISTORICO_ANOMALIA", "DELETE"},
        RemovalFault{"BandTheReprocessing", 43, "TODOS", "A", "ARVEN_PEC.REGISTRO_ABATE", "UPDATE"}),
    [](const ::testing::TestParamInfo<RemovalFault>& i) { return std::string(i.param.name); });

// 41, 42 and 43 have TODOS at DIF band A, all marked: a fault in 42's
// delete, after its manual flag, leaves 42 as it was; the others lose the
// reason and 42 is named once with the error. Run again, 42 loses it.
TEST_F(AnomalyRemoval, AFaultOnOneMarkedAnimalUndoesThatAnimalOnly)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(43, {anomalyRow(10, 41, "TODOS", "DIF", "A"), anomalyRow(11, 42, "TODOS", "DIF", "A"),
                                                anomalyRow(12, 43, "TODOS", "DIF", "A")});
    auto stateOf42 = [this] {
        return rows(QStringLiteral("SELECT * FROM ARVEN_PEC.HISTORICO_ANOMALIA WHERE ID_REGISTRO_ABATE = 42 ORDER BY 1"))
               + rows(QStringLiteral("SELECT * FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 42"));
    };
    const QStringList before42 = stateOf42();
    InjectedFault fault(file_, QStringLiteral("ARVEN_PEC.HISTORICO_ANOMALIA"), QStringLiteral("DELETE"),
                        rowIs("OLD", "ID_REGISTRO_ABATE", 42));
    auto removeFromMarked = [&] {
        w.b_SelecionarTodos->Click();
        moveTo(43);
        pick("TODOS", "A");
        dialogs.clear();
        dialogs.expect(QStringLiteral("Deseja excluir esta anomalia para todos os resgistros selecionados?"), ui::mrYes);
        dialogs.expectAny();
        w.b_excluiAnomalia->Click();
    };
    removeFromMarked();
    ASSERT_EQ(dialogs.records().size(), 2u);
    EXPECT_TRUE(dialogs.records()[1].text.startsWith(QStringLiteral("A anomalia não foi excluída de 1 animal(is) marcado(s): C42\n")));
    EXPECT_TRUE(dialogs.records()[1].text.contains(QStringLiteral("injected fault")));
    EXPECT_FALSE(Global_Library->DBXConnection.inTransaction());
    EXPECT_EQ(stateOf42(), before42);
    EXPECT_EQ(anomalies(41), QStringList{QStringLiteral("HEM|AB|CUR|EX")});
    EXPECT_EQ(anomalies(43), QStringList());
    EXPECT_EQ(current(), 43);

    fault.clear();
    w.b_DesmarcarTodos->Click();
    moveTo(42);
    pick("TODOS", "A");
    remove();
    EXPECT_EQ(anomalies(42), QStringList{QStringLiteral("HEM|B|DIF|NE")});
}

// Refused on every marked animal (the lot's GTA holds the reason): the run
// goes through them all, writes nothing and tells it once at the end,
// naming the animals and the refusal.
TEST_F(AnomalyRemoval, RefusalsOverTheMarkedAnimalsAreToldOnceAtTheEnd)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(43, {anomalyRow(10, 41, "TODOS", "DIF", "A"), anomalyRow(11, 43, "TODOS", "DIF", "A"),
                                                kTodosNaGta});
    w.b_SelecionarTodos->Click();
    pick("TODOS", "A");
    data::TraceRecorder trace(Global_Library->DBXConnection);
    dialogs.clear();
    dialogs.expect(QStringLiteral("Deseja excluir esta anomalia para todos os resgistros selecionados?"), ui::mrYes);
    dialogs.expect(QStringLiteral("A anomalia não foi excluída de 2 animal(is) marcado(s): C41, C43\n") + kGta);
    w.b_excluiAnomalia->Click();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(dialogs.records().size(), 2u);
    EXPECT_EQ(writes(trace), QStringList());
    EXPECT_EQ(anomalies(41), (QStringList{QStringLiteral("HEM|AB|CUR|EX"), QStringLiteral("TODOS|A|DIF|NE")}));
    EXPECT_EQ(anomalies(43), QStringList{QStringLiteral("TODOS|A|DIF|NE")});
    EXPECT_EQ(current(), 43);
}

}  // namespace
}  // namespace arven::eartag_testing
