// Posting an animal of the lot detail window: the refusals (none of them
// leaves a write on the server), the destination changes, the mark-only
// post, numbering a new row, the delete guard and the reconcile rule.
#include "lot_detail_posting_fixture.h"

namespace arven::eartag_testing {
namespace {

using Values = std::vector<std::pair<const char*, QVariant>>;

struct RefusalCase {
    const char* name;
    QStringList setup;
    int animal;
    Values values;
    QString message;
    // Stays false for every case whose message comes from a duplicate, age, DIA, ear tag or
    // closed-lot check, so those rows keep the typed values for the operator to correct.
    bool cancelled;  // the edit is undone; otherwise the row stays in editing
};

// The suite inherits SetUpTestSuite, so its plant is built once by fillPostingPlant and every case
// starts from that same plant.
class PostingRefusals : public LotDetailPostingTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PostingRefusals, ShowTheMessageWriteNothingAndLeaveTheRowAsTheRuleSays)
{
    const RefusalCase& c = GetParam();
    // openOn runs the setup as supervisor, opens lot 40 and moves to the animal, so the snapshots
    // below are of the row about to be edited.
    TF_ManutencaoBrincosDetalhe& w = openOn(c.animal, c.setup);
    // SELECT * flattened into "a|b|c" text, so a change to any column by the refused post makes
    // the final comparison differ.
    const QStringList before = rows(QStringLiteral("SELECT * FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = %1").arg(c.animal));
    const QStringList anomaliesBefore = anomalies(c.animal);
    data::ClientDataSet& cds = *w.cds_Brincos;
    // Values are only buffered in the client dataset while it is in Edit; nothing reaches the
    // server before post().
    cds.edit();
    for (const auto& [f, v] : c.values) cds.fieldByName(QString::fromLatin1(f)).setValue(v);

    // Recording starts after the fields are set, so the write check covers only what the post
    // sends.
    data::TraceRecorder trace(Global_Library->DBXConnection);
    // Dialogs raised while opening the window are dropped; exactly the case's message is then
    // expected.
    dialogs.clear();
    dialogs.expect(c.message);
    // post() turns the silent EAbort into false; any other exception escapes and fails the case.
    EXPECT_FALSE(post());
    // writes() keeps INSERT, UPDATE, DELETE, BEGIN, DECLARE and MERGE, so an empty list means the
    // refusal came before any change, block or transaction reached the server.
    EXPECT_EQ(writes(trace), QStringList());
    // pending 0 shows the expected text was shown; the record count then rules out a second dialog
    // after it.
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(dialogs.records().size(), 1u);  // the message once, no second one

    // A cancelled edit must leave the dataset in Browse with each touched field equal to its
    // oldValue, the extra SEXO of UnknownDestination included.
    if (c.cancelled) {
        EXPECT_EQ(cds.state(), data::DataSetState::Browse);
        for (const auto& [f, v] : c.values)
            EXPECT_TRUE(data::sameValue(cds.fieldByName(QString::fromLatin1(f)).value(),
                                        cds.fieldByName(QString::fromLatin1(f)).oldValue())) << f;
    } else {
        // The row is still in Edit and holds exactly the values the case set.
        EXPECT_EQ(cds.state(), data::DataSetState::Edit);
        for (const auto& [f, v] : c.values)
            EXPECT_TRUE(data::sameValue(cds.fieldByName(QString::fromLatin1(f)).value(), v)) << f;
    }
    // In both branches the refusal must leave no pending change in the dataset's change log.
    EXPECT_EQ(cds.changeCount(), 0);
    // The server row and the animal's anomaly history must match the snapshots taken before
    // editing.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = %1").arg(c.animal)), before);
    EXPECT_EQ(anomalies(c.animal), anomaliesBefore);
}

// Stamps a close date on lot 40; destination and age changes on a closed lot are then refused.
const QString kCloseLot = QStringLiteral(
    "UPDATE ARVEN_PEC.LOTE_ABATE SET DATA_ENCERRAMENTO = SYSDATE, USUARIO_ENCERRAMENTO = 'SUPERVISOR' WHERE ID_LOTE_ABATE = 40");
// Has no WHERE, so band-wise disqualification goes off for every PARAMETROS row; refusals then
// name "Destino" without a band, and recorded anomalies carry band AB.
const QString kBandsOff = QStringLiteral("UPDATE ARVEN_PEC.PARAMETROS SET UTILIZA_DESCLASSIFICACAO_BANDA = 0");
const QString kDestinoFechado = QStringLiteral("Atenção! Não é possível alterar o Destino em Lotes com Abate Encerrado!");

// The case name becomes the test name. By the fixture plant, typifications 2 and 5 are inactive
// and 99 is absent; genus 1 admits age 1 only, so both age 2 and a cleared age fail the genus
// check; DIA-E and BR61 are already used by animal 61 of lot 60, company 2. Only the four inactive
// or unknown destination cases undo the edit.
INSTANTIATE_TEST_SUITE_P(
    Animal, PostingRefusals,
    ::testing::Values(
        RefusalCase{"ClosedLotDestinationA", {kCloseLot}, 41, {{"ID_TIPIFICACAO", 3}}, kDestinoFechado, false},
        RefusalCase{"ClosedLotDestinationB", {kCloseLot}, 41, {{"ID_TIPIFICACAO_B", 3}}, kDestinoFechado, false},
        RefusalCase{"InactiveBandA", {}, 41, {{"ID_TIPIFICACAO", 2}}, QStringLiteral("O Destino Banda A está inativo. Verifique"), true},
        RefusalCase{"InactiveBandsOff", {kBandsOff}, 41, {{"ID_TIPIFICACAO", 2}}, QStringLiteral("O Destino está inativo. Verifique"), true},
        RefusalCase{"InactiveBandB", {}, 41, {{"ID_TIPIFICACAO_B", 5}}, QStringLiteral("O Destino Banda B está inativo. Verifique"), true},
        // A typification removed from the catalogue counts as inactive.
        RefusalCase{"UnknownDestination", {}, 41, {{"ID_TIPIFICACAO", 99}, {"SEXO", QStringLiteral("F")}},
                    QStringLiteral("O Destino Banda A está inativo. Verifique"), true},
        // The duplicate stops the destination change posted with it: its anomaly is not recorded.
        RefusalCase{"DuplicateDiaWithDestination", {}, 43, {{"NUMERO_DIA", QStringLiteral("DIA-A")}, {"ID_TIPIFICACAO", 3}},
                    QStringLiteral("O DIA \"DIA-A\" já existe!"), false},
        RefusalCase{"DuplicateDiaOtherCompanyAndLot", {}, 43, {{"NUMERO_DIA", QStringLiteral("DIA-E")}},
                    QStringLiteral("O DIA \"DIA-E\" já existe!"), false},
        RefusalCase{"DuplicateEarTagOtherLot", {}, 43, {{"NUMERO_BRINCO", QStringLiteral("BR7")}},
                    QStringLiteral("O Brinco \"BR7\" já existe!"), false},
        RefusalCase{"DuplicateEarTagWithoutDia", {}, 43, {{"NUMERO_DIA", QStringLiteral("Sem DIA")}, {"NUMERO_BRINCO", QStringLiteral("BR7")}},
                    QStringLiteral("O Brinco \"BR7\" já existe!"), false},
        RefusalCase{"DuplicateEarTagOtherCompany", {}, 41, {{"NUMERO_BRINCO", QStringLiteral("BR61")}},
                    QStringLiteral("O Brinco \"BR61\" já existe!"), false},
        RefusalCase{"AgeOnClosedLot", {kCloseLot}, 41, {{"ID_IDADE", 2}},
                    QStringLiteral("Atenção! Não é possível alterar a Idade em Lotes com Abate Encerrado!"), false},
        RefusalCase{"AgeNotOfTheGenus", {}, 41, {{"ID_IDADE", 2}}, QStringLiteral("Idade não permitida para o gênero informado"), false},
        RefusalCase{"AgeCleared", {}, 41, {{"ID_IDADE", QVariant()}}, QStringLiteral("Idade não permitida para o gênero informado"), false},
        RefusalCase{"DiaOfAnotherLot", {}, 43, {{"NUMERO_DIA", QStringLiteral("DIA-X")}},
                    QStringLiteral("O DIA \"DIA-X\" não pertence a este lote!"), false},
        RefusalCase{"DiaUnknown", {}, 43, {{"NUMERO_DIA", QStringLiteral("999999")}},
                    QStringLiteral("O DIA \"999999\" não pertence a este lote!"), false},
        RefusalCase{"EarTagLowerCase", {}, 43, {{"NUMERO_BRINCO", QStringLiteral("dia-d")}},
                    QStringLiteral("O Brinco \"dia-d\" é inválido: informe-o em maiúsculas e sem espaços."), false},
        RefusalCase{"EarTagWithBlanks", {}, 43, {{"NUMERO_BRINCO", QStringLiteral("DIA-D ")}},
                    QStringLiteral("O Brinco \"DIA-D \" é inválido: informe-o em maiúsculas e sem espaços."), false}),
    [](const ::testing::TestParamInfo<RefusalCase>& i) { return std::string(i.param.name); });

// A destination change on animal 41 that must post; in the plant its weighing 900 starts with
// typifications 1 (band A) and 2 (band B).
struct DestinationCase {
    const char* name;
    QStringList setup;
    Values values;
    QStringList anomalies;     // of animal 41 after the post
    QString weighing;          // ID_TIPIFICACAO_GADO|ID_TIPIFICACAO_GADO_B of weighing 900
    // How many traced statements contain "UPDATE ARVEN_PEC.CARCACA_PESAGEM"; 0 where no band's
    // destination really changed.
    int weighingUpdates;
};

class PostingDestination : public LotDetailPostingTest, public ::testing::WithParamInterface<DestinationCase> {};

// Every case checks the anomaly list, the single weighing row, the count of weighing updates and
// that the dataset ended in Browse with no pending change.
TEST_P(PostingDestination, RemovesTheOldAnomalyRecordsTheNewOneAndMovesTheWeighing)
{
    const DestinationCase& c = GetParam();
    openOn(41, c.setup);
    // edit({}) only switches to Edit; the values are then set one by one in order, so a case may
    // set the same field twice.
    edit({});
    for (const auto& [f, v] : c.values) detail->cds_Brincos->fieldByName(QString::fromLatin1(f)).setValue(v);
    data::TraceRecorder trace(Global_Library->DBXConnection);
    ASSERT_TRUE(post());
    // Rows sort by reason, then band, so any DIF01 row lists before kHem.
    EXPECT_EQ(anomalies(41), c.anomalies);
    // The plant holds only weighing 900, so the whole table is the single line "A|B".
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_TIPIFICACAO_GADO, ID_TIPIFICACAO_GADO_B FROM ARVEN_PEC.CARCACA_PESAGEM")),
              QStringList{c.weighing});
    EXPECT_EQ(trace.countContaining(QStringLiteral("UPDATE ARVEN_PEC.CARCACA_PESAGEM")), c.weighingUpdates);
    EXPECT_EQ(detail->cds_Brincos->state(), data::DataSetState::Browse);
    EXPECT_EQ(detail->cds_Brincos->changeCount(), 0);
}

// Worked: CondemnsBandA sets band A to 3, which condemns with DIF01; destination 1 disqualifies
// DIF01 with result NE, so a DIF01 row for band A is added and the weighing becomes "3|2". FIN02
// maps to DESCLASSIFICA 0 there, so typification 4 adds no anomaly but still moves the weighing. A
// cleared band shows as 0 in the weighing.
INSTANTIATE_TEST_SUITE_P(
    Bands, PostingDestination,
    ::testing::Values(
        DestinationCase{"CondemnsBandA", {}, {{"ID_TIPIFICACAO", 3}}, {QStringLiteral("DIF01|A|DIF|NE"), kHem}, "3|2", 1},
        DestinationCase{"CondemnsWholeCarcassBandsOff", {kBandsOff}, {{"ID_TIPIFICACAO", 3}},
                        {QStringLiteral("DIF01|AB|DIF|NE"), kHem}, "3|2", 1},
        DestinationCase{"CondemnsBandB", {}, {{"ID_TIPIFICACAO_B", 3}}, {QStringLiteral("DIF01|B|DIF|NE"), kHem}, "1|3", 1},
        // The final destination does not disqualify by FIN02: no anomaly.
        DestinationCase{"CondemnsWithoutDisqualifying", {}, {{"ID_TIPIFICACAO", 4}}, {kHem}, "4|2", 1},
        // Bands off: band B is not the operator's to change.
        DestinationCase{"BandBIgnoredBandsOff", {kBandsOff}, {{"ID_TIPIFICACAO_B", 3}, {"SITUACAO", QStringLiteral("Não Conforme")}},
                        {kHem}, "1|2", 0},
        // Back to where it was within the edit: nothing for that band.
        DestinationCase{"SameValue", {}, {{"ID_TIPIFICACAO", 3}, {"ID_TIPIFICACAO", 1}, {"SITUACAO", QStringLiteral("Não Conforme")}}, {kHem}, "1|2", 0},
        DestinationCase{"ClearedBandA", {kOnCondemned}, {{"ID_TIPIFICACAO", QVariant()}},
                        {QStringLiteral("DIF01|B|DIF|NE"), kHem}, "0|2", 1},
        DestinationCase{"OtherBandsOffRemovesEveryBand", QStringList(kOnCondemned) << kBandsOff, {{"ID_TIPIFICACAO", 1}},
                        {kHem}, "1|2", 1},
        DestinationCase{"OtherBandBKeepsBandA", {kOnCondemned}, {{"ID_TIPIFICACAO_B", 1}},
                        {QStringLiteral("DIF01|A|DIF|NE"), kHem}, "1|1", 1}),
    [](const ::testing::TestParamInfo<DestinationCase>& i) { return std::string(i.param.name); });

// Animal 42 has no weighing: the weighing update is still sent, changes no row, and the
// typification is stored all the same.
TEST_F(LotDetailPostingTest, AnAnimalWithoutWeighingUpdatesNoWeighing)
{
    openOn(42);
    edit({{"ID_TIPIFICACAO", 4}});
    data::TraceRecorder trace(Global_Library->DBXConnection);
    ASSERT_TRUE(post());
    bool sent = false;
    for (const data::TraceEntry& e : trace.entries()) {
        // Only statements naming CARCACA_PESAGEM are checked, and each must have changed zero
        // rows.
        if (!e.original.contains(QStringLiteral("CARCACA_PESAGEM"))) continue;
        sent = true;
        EXPECT_EQ(e.rowsAffected, 0);
    }
    // Guards against the loop passing because no weighing statement was sent at all.
    EXPECT_TRUE(sent);
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_TIPIFICACAO FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 42")),
              QStringList{QStringLiteral("4")});
}

// AgeCleared is refused when the operator clears the age, but an age already null before the edit
// does not stop another change; the null is written back as it was.
TEST_F(LotDetailPostingTest, ARowStillWithoutAnAgeCanBeCorrectedOtherwise)
{
    openOn(42, {QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET ID_IDADE = NULL WHERE ID_REGISTRO_ABATE = 42")});
    edit({{"ID_TIPIFICACAO", 4}});
    ASSERT_TRUE(post());
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_TIPIFICACAO, ID_IDADE FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 42")),
              QStringList{QStringLiteral("4|NULL")});
}

// A post that only toggles ETIQUETA sends no statement, keeps the change in the log and raises
// vAtualizarHistoricoAnomalia.
TEST_F(LotDetailPostingTest, TogglingOnlyTheMarkSendsNothingAndWaitsForTheNextPostThatCounts)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(42);
    data::TraceRecorder trace(Global_Library->DBXConnection);
    edit({{"ETIQUETA", 1}});
    ASSERT_TRUE(post());
    EXPECT_EQ(trace.count(), 0);
    EXPECT_EQ(w.cds_Brincos->changeCount(), 1);
    EXPECT_TRUE(w.vAtualizarHistoricoAnomalia);

    // The next post that counts writes both and comes back on the same animal.
    edit({{"ID_RACA", 2}});
    // changeCount back to 0 shows the waiting mark was applied together with the breed.
    ASSERT_TRUE(post());
    EXPECT_EQ(w.cds_Brincos->changeCount(), 0);
    EXPECT_EQ(w.cds_Brincos->fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).asInteger(), 42);
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_RACA FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 42")),
              QStringList{QStringLiteral("2")});
}

// Changing the sex of animal 43 is a counting post that writes the row, runs both classifications
// and reads the list again.
TEST_F(LotDetailPostingTest, ACountingPostCompletesTheRowClassifiesAndReloadsOnce)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(43);
    edit({{"SEXO", QStringLiteral("F")}});
    data::TraceRecorder trace(Global_Library->DBXConnection);
    ASSERT_TRUE(post());
    // Applied by key, classified in order, the list read once more, on the same animal.
    const QStringList order{QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE"), QStringLiteral("Classifica_cronologia"),
                            QStringLiteral("Classifica_PH"), QStringLiteral("TOTAL_ABATIDO")};
    // Each trace entry adds every substring of order it contains, so equality requires each to
    // appear exactly once and in that order.
    QStringList seen;
    for (const data::TraceEntry& e : trace.entries())
        for (const QString& s : order)
            if (e.original.contains(s, Qt::CaseInsensitive)) seen << s;
    EXPECT_EQ(seen, order);
    // The anomaly tab's query, recognised by its "AS procedencia" alias, must run exactly once.
    EXPECT_EQ(trace.countContaining(QStringLiteral("AS procedencia")), 1);  // the anomaly tab, once
    EXPECT_EQ(trace.countContaining(QStringLiteral("VERIFICA_CRONOLOGIA")), 0);  // traceability 2
    EXPECT_EQ(w.cds_Brincos->fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).asInteger(), 43);
    // The point, the lot's date and company went with the change.
    EXPECT_EQ(rows(QStringLiteral("SELECT SEXO, ULTIMO_PONTO_ATUALIZADO, CODIGO_EMPRESA FROM ARVEN_PEC.REGISTRO_ABATE "
                                  "WHERE ID_REGISTRO_ABATE = 43")),
              QStringList{QStringLiteral("F|CAL|1")});
}

// Setup makes HEM active and visible at the pen (VISIBILIDADE 'A', VISIB_CURRAL 1), so the tab row
// appended below passes the anomaly checks.
TEST_F(LotDetailPostingTest, AnAnomalyRowLeftOpenInTheTabIsWrittenWithThePost)
{
    // A reason the anomaly checks accept at the pen.
    TF_ManutencaoBrincosDetalhe& w = openOn(43, {QStringLiteral("UPDATE ARVEN_PEC.MOTIVO_DESCLASSIFICACAO SET ATIVO = 1, "
                                                                "VISIBILIDADE = 'A', VISIB_CURRAL = 1 WHERE SIGLA = 'HEM'")});
    data::ClientDataSet& tab = *w.cds_HistoricoAnomalia;
    // The tab row is left in insert state, not posted; posting the animal must write it.
    tab.append();
    for (const auto& [f, v] : Values{{"ID_HISTORICO_ANOMALIA", 500}, {"ID_REGISTRO_ABATE", 43}, {"MOTIVO_DESCLASSIFICACAO", QStringLiteral("HEM")},
                                     {"RESULTADO_CLASSIFICACAO", QStringLiteral("EX")}, {"PONTO_CONTROLE", QStringLiteral("CUR")},
                                     {"BANDA", QStringLiteral("AB")}, {"MANUAL", 1}})
        tab.fieldByName(QString::fromLatin1(f)).setValue(v);
    edit({{"SITUACAO", QStringLiteral("Não Conforme")}});
    ASSERT_TRUE(post());
    EXPECT_EQ(anomalies(43), QStringList{QStringLiteral("HEM|AB|CUR|EX")});
    // The tab shows the animal's rows as the server has them now.
    EXPECT_EQ(w.cxGrid1DBTableView1->viewRows().size(), 1u);
    // The tab holds no pending change after the reload.
    EXPECT_EQ(tab.changeCount(), 0);
}

struct ChronologyCase {
    const char* name;
    int animal;
    Values values;
    // Expected number of traced statements containing VERIFICA_CRONOLOGIA.
    int checks;
};

class PostingChronology : public LotDetailPostingTest, public ::testing::WithParamInterface<ChronologyCase> {};

// Traceability 1 on a lot whose origin uses the chronology: an animal with a
// DIA, or tagged with SB-EX, is checked; one without either is not.
TEST_P(PostingChronology, TraceabilityOneChecksAnimalsWithADiaOrTheSbExTag)
{
    const ChronologyCase& c = GetParam();
    // Both updates have no WHERE: every configuration row goes to traceability 1 and every
    // destination uses the chronology.
    openOn(c.animal, {QStringLiteral("UPDATE ARVEN.CONFIG_ARVEN SET VERSAO_RASTREABILIDADE = 1"),
                      QStringLiteral("UPDATE ARVEN_PEC.DESTINO_ABATE SET UTILIZA_CRONOLOGIA = 1")});
    edit({});
    for (const auto& [f, v] : c.values) detail->cds_Brincos->fieldByName(QString::fromLatin1(f)).setValue(v);
    data::TraceRecorder trace(Global_Library->DBXConnection);
    ASSERT_TRUE(post());
    EXPECT_EQ(trace.countContaining(QStringLiteral("VERIFICA_CRONOLOGIA")), c.checks);
    // Counts statements containing "COUNT(*) QUANTIDADE", none expected under version 1.
    EXPECT_EQ(trace.countContaining(QStringLiteral("COUNT(*) QUANTIDADE")), 0);  // no DIA check in version 1
}

// Animal 41 has a DIA and is checked; both cases on animal 43 drop the DIA with "Sem DIA" and
// differ only in ear tag, and only SB-EX brings the check back.
INSTANTIATE_TEST_SUITE_P(
    Tags, PostingChronology,
    ::testing::Values(ChronologyCase{"WithDia", 41, {{"SEXO", QStringLiteral("F")}}, 1},
                      ChronologyCase{"NoDiaOtherTag", 43, {{"NUMERO_DIA", QStringLiteral("Sem DIA")}, {"NUMERO_BRINCO", QStringLiteral("BR99")}}, 0},
                      ChronologyCase{"NoDiaSbEx", 43, {{"NUMERO_DIA", QStringLiteral("Sem DIA")}, {"NUMERO_BRINCO", QStringLiteral("SB-EX")}}, 1}),
    [](const ::testing::TestParamInfo<ChronologyCase>& i) { return std::string(i.param.name); });

// Closing the age drop-down posts at once: the same age again sends nothing and returns to Browse,
// and a refused age raises EAbort from OnCloseUp and leaves the row in Edit.
TEST_F(LotDetailPostingTest, ClosingTheAgeDropDownPostsAtOnce)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(43);
    // The operator picks the same age again: a post that counts for nothing.
    edit({{"ID_IDADE", 1}});
    data::TraceRecorder trace(Global_Library->DBXConnection);
    // Called directly, so an EAbort is not swallowed as the post() helper would.
    w.DTVGtaColumn2->OnCloseUp(*w.DTVGtaColumn2);
    EXPECT_EQ(w.cds_Brincos->state(), data::DataSetState::Browse);
    EXPECT_EQ(trace.count(), 0);
    // A refused age stays in the row, still being edited.
    edit({{"ID_IDADE", 2}});
    dialogs.expect(QStringLiteral("Idade não permitida para o gênero informado"));
    EXPECT_THROW(w.DTVGtaColumn2->OnCloseUp(*w.DTVGtaColumn2), EAbort);
    EXPECT_EQ(w.cds_Brincos->state(), data::DataSetState::Edit);
}

// Setup moves every row of that slaughter day to an earlier day, so the appended row finds no
// earlier number on its day.
TEST_F(LotDetailPostingTest, TheFirstNewRowOfADateGetsSequenceOneAndBadgeOneOfOne)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(41, {QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET DATA_ABATE = DATE '2024-12-11' "
                                                               "WHERE DATA_ABATE = DATE '2024-12-13'")});
    w.cds_Brincos->append();
    data::ClientDataSet& cds = *w.cds_Brincos;
    // First of the day: sequence 1 and badge "1/1"; the other fields are the new row's defaults
    // for lot 40 of company 1.
    EXPECT_EQ(cds.fieldByName(QStringLiteral("SEQUENCIA_ABATE")).asInteger(), 1);
    EXPECT_EQ(cds.fieldByName(QStringLiteral("CRACHA")).asString(), QStringLiteral("1/1"));
    EXPECT_EQ(cds.fieldByName(QStringLiteral("ID_LOTE_ABATE")).asInteger(), 40);
    EXPECT_EQ(cds.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 1);
    EXPECT_EQ(cds.fieldByName(QStringLiteral("SEXO")).asString(), QStringLiteral("M"));
    EXPECT_EQ(cds.fieldByName(QStringLiteral("MANUAL")).asInteger(), 1);
    EXPECT_EQ(cds.fieldByName(QStringLiteral("CODIGO_IDADE")).asInteger(), 1);
    EXPECT_GT(cds.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).asFloat(), 0);
}

TEST_F(LotDetailPostingTest, NewRowsAreNumberedAfterTheDaysHighestOfTheCompany)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(41, {QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET CRACHA = '0007' WHERE ID_REGISTRO_ABATE = 43"),
                                                 QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET SEQUENCIA_ABATE = 9 WHERE ID_REGISTRO_ABATE = 61")});
    // With the badge 0007 on animal 43 and company 1's highest sequence 4, the new row gets
    // sequence 5 and badge "8/5", 7 + 1 then the sequence; sequence 9 belongs to company 2 and is
    // ignored.
    w.cds_Brincos->append();
    // Company 1's highest is 4, animal 7 of lot 30 (company 2's 9 does not
    // count: numbered per company).
    EXPECT_EQ(w.cds_Brincos->fieldByName(QStringLiteral("SEQUENCIA_ABATE")).asInteger(), 5);
    EXPECT_EQ(w.cds_Brincos->fieldByName(QStringLiteral("CRACHA")).asString(), QStringLiteral("8/5"));
}

// Animal 41 is bound to weighing 900, so its delete shows the warning and raises EAbort; animal 43
// has none and is deleted on the server at once.
TEST_F(LotDetailPostingTest, ARowWithAWeighingIsNotDeletedOneWithoutIsDeletedAtOnce)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(41);
    data::TraceRecorder trace(Global_Library->DBXConnection);
    dialogs.expect(QStringLiteral("Atenção! Esta etiqueta possui uma pesagem relacionada. Efetue o estorno pelo programa de pesagem!"),
                   ui::mrOk, ui::DialogType::Warning);
    // All three rows must still be listed and nothing may have been written.
    EXPECT_THROW(w.cds_Brincos->deleteRecord(), EAbort);
    EXPECT_EQ(w.cds_Brincos->recordCount(), 3);
    EXPECT_EQ(writes(trace), QStringList());

    moveTo(43);
    // changeCount 0 and two server rows left in lot 40 show the delete was applied at once, not
    // left pending.
    w.cds_Brincos->deleteRecord();
    EXPECT_EQ(w.cds_Brincos->changeCount(), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_LOTE_ABATE = 40")),
              QStringList{QStringLiteral("2")});
}

TEST_F(LotDetailPostingTest, ARefusedChangeFailsThePostWholeAndRaisesTheServersMessageOnce)
{
    // Traceability 1, so the posts below run under version 1 rules.
    TF_ManutencaoBrincosDetalhe& w = openOn(42, {QStringLiteral("UPDATE ARVEN.CONFIG_ARVEN SET VERSAO_RASTREABILIDADE = 1")});
    data::ClientDataSet& cds = *w.cds_Brincos;
    // A badge change that does not count waits; meanwhile another station deletes animal 43.
    edit({{"CRACHA", QStringLiteral("X9")}});
    ASSERT_TRUE(post());
    moveTo(43);
    // The row of animal 43 is deleted behind the open window, so the breed change posted next
    // meets a missing row.
    exec(QStringLiteral("DELETE FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 43"));
    edit({{"ID_RACA", 2}});
    data::TraceRecorder trace(Global_Library->DBXConnection);
    dialogs.clear();
    QString message;
    // cds.post() is called directly because the failure is an EDatabaseError, which post() does
    // not catch.
    try {
        cds.post();
    } catch (const EDatabaseError& e) {
        message = e.message();
    }
    EXPECT_FALSE(message.isEmpty());
    EXPECT_TRUE(dialogs.records().empty());  // the error is raised once, for the application to show
    // No classification runs once the change is refused.
    EXPECT_EQ(trace.countContaining(QStringLiteral("Classifica_")), 0);
    // Nothing written, not even the waiting badge; the operator's row is
    // still in editing with the breed, and the badge still waits.
    EXPECT_EQ(cds.state(), data::DataSetState::Edit);
    // The operator's row stays on animal 43 with the typed breed 2, and the log still holds only
    // the waiting badge change.
    EXPECT_EQ(cds.fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).asInteger(), 43);
    EXPECT_EQ(cds.fieldByName(QStringLiteral("ID_RACA")).asInteger(), 2);
    EXPECT_EQ(cds.changeCount(), 1);
    // Animal 42's badge on the server is unchanged, so the waiting change was not written either.
    EXPECT_EQ(rows(QStringLiteral("SELECT CRACHA FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 42")),
              QStringList{QStringLiteral("C42")});
    // Given up, the badge is posted by the next post that counts.
    cds.cancel();
    // After cancel, animal 42 still shows the waiting badge X9, left for the next counting post.
    moveTo(42);
    EXPECT_EQ(cds.fieldByName(QStringLiteral("CRACHA")).asString(), QStringLiteral("X9"));
}

}  // namespace
}  // namespace arven::eartag_testing
