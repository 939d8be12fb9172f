// The side buttons of the detail window's animal grid: marking all, none or
// the inverse of the animals shown, the mark column's own click, deleting
// the marked animals, moving an animal in the sequence, and leaving the
// window with its close query.
#include "lot_detail_selection_fixture.h"

#include <QCloseEvent>

namespace arven::eartag_testing {
namespace {

const QString kConfirmaExclusao = QStringLiteral("Deseja excluir o(s) registro(s) selecionado(s)?");
const QString kSameBadge = QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET CRACHA = 'C42' WHERE ID_REGISTRO_ABATE = 43");

// 42 is the only animal "Não Conforme": the filter on "Conforme" shows 41 and 43.
void showConforming(TF_ManutencaoBrincosDetalhe& w)
{
    w.DTVGta->setColumnFilter(w.DTVGtaSITUACAO, QStringLiteral("Conforme"));
}

struct MarkCase {
    const char* name;
    QStringList setup;
};

class MarkButtons : public LotDetailSelectionTest, public ::testing::WithParamInterface<MarkCase> {};

// Each button works on the rows shown only, finds them by record (a badge
// shared by 42 and 43 changes nothing), sends nothing to the server and
// leaves the animal that was current.
TEST_P(MarkButtons, ActOnTheRowsShownOnlyAndSendNothing)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(43, GetParam().setup);
    dialogs.clear();
    click(42);
    showConforming(w);
    ASSERT_EQ(w.DTVGta->model()->rowCount(), 2);
    data::TraceRecorder trace(Global_Library->DBXConnection);

    w.b_SelecionarTodos->Click();
    w.DTVGta->clearFilter();
    EXPECT_EQ(marked(), (std::vector<int>{41, 42, 43}));

    showConforming(w);
    w.b_DesmarcarTodos->Click();
    w.DTVGta->clearFilter();
    EXPECT_EQ(marked(), std::vector<int>{42});

    click(41);
    showConforming(w);
    w.b_InverterSelecao->Click();
    w.DTVGta->clearFilter();
    EXPECT_EQ(marked(), (std::vector<int>{42, 43}));

    EXPECT_EQ(writes(trace), QStringList());
    EXPECT_EQ(current(), 41);  // the last one clicked
    EXPECT_FALSE(w.p_MarcouEtiqueta);
    EXPECT_EQ(w.cds_Brincos->state(), data::DataSetState::Browse);
    EXPECT_EQ(dialogs.texts(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Badges, MarkButtons,
                         ::testing::Values(MarkCase{"OwnBadges", {}}, MarkCase{"SharedBadge", {kSameBadge}}),
                         [](const ::testing::TestParamInfo<MarkCase>& i) { return std::string(i.param.name); });

TEST_F(LotDetailSelectionTest, AClickOnTheMarkKeepsItAtOnceAndMoreThanOneCountsFromTwo)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(41);
    data::TraceRecorder trace(Global_Library->DBXConnection);
    click(42);
    EXPECT_EQ(w.cds_Brincos->state(), data::DataSetState::Browse);
    EXPECT_EQ(marked(), std::vector<int>{42});
    EXPECT_FALSE(w.MaisDeUmMarcado());
    click(43);
    EXPECT_TRUE(w.MaisDeUmMarcado());
    click(42);
    EXPECT_EQ(marked(), std::vector<int>{43});
    EXPECT_FALSE(w.MaisDeUmMarcado());
    EXPECT_EQ(writes(trace), QStringList());
}

struct DeleteCase {
    const char* name;
    QStringList setup;
    std::vector<int> clicks;
    int answer;
    QString message;  // shown after the question; empty: none
    QStringList left;  // the lot's animals afterwards
};

class DeleteMarked : public LotDetailSelectionTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteMarked, DeleteTheMarkedRecordsOrRefuseBeforeWritingAnything)
{
    const DeleteCase& c = GetParam();
    TF_ManutencaoBrincosDetalhe& w = openOn(42, c.setup);
    for (int a : c.clicks) click(a);
    const QStringList before = animalsOfLot();
    data::TraceRecorder trace(Global_Library->DBXConnection);
    dialogs.clear();
    dialogs.expect(kConfirmaExclusao, c.answer, ui::DialogType::Confirmation);
    if (!c.message.isEmpty()) dialogs.expect(c.message);
    w.b_Exclui->Click();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(animalsOfLot(), c.left);
    if (c.left == before) {
        EXPECT_EQ(writes(trace), QStringList());
        EXPECT_EQ(marked(), c.clicks);  // nothing read again
        return;
    }
    // One statement deletes them all, then the list is read again.
    EXPECT_EQ(trace.countContaining(QStringLiteral("delete from arven_pec.registro_abate r")), 1);
    EXPECT_EQ(w.cds_Brincos->recordCount(), c.left.size());
    EXPECT_TRUE(marked().empty());
}

const QString kPesagem = QStringLiteral(
    "Atenção! Esta etiqueta possui uma pesagem relacionada. Efetue o estorno pelo programa de pesagem!");
const QStringList kAll{QStringLiteral("41|1"), QStringLiteral("42|2"), QStringLiteral("43|3")};

INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteMarked,
    ::testing::Values(
        DeleteCase{"No", {}, {42, 43}, ui::mrNo, {}, kAll},
        DeleteCase{"NothingMarked", {}, {}, ui::mrYes,
                   QStringLiteral("É necessário selecionar o(s) registro(s) que deseja excluir"), kAll},
        DeleteCase{"MarkedAreDeleted", {}, {42, 43}, ui::mrYes, {}, {QStringLiteral("41|1")}},
        // 43 shares 42's badge: the marked one goes, the other stays.
        DeleteCase{"SharedBadge", {kSameBadge}, {43}, ui::mrYes, {}, {QStringLiteral("41|1"), QStringLiteral("42|2")}},
        DeleteCase{"OneIsWeighed", {}, {41, 43}, ui::mrYes, kPesagem + QStringLiteral("\nC41"), kAll},
        DeleteCase{"TwoAreWeighed",
                   {QStringLiteral("INSERT INTO ARVEN_PEC.CARCACA_PESAGEM (ID_CARCACA_PESAGEM, ID_REGISTRO_ABATE) VALUES (901, 43)"),
                    QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET ID_CARCACA_PESAGEM = 901 WHERE ID_REGISTRO_ABATE = 43")},
                   {41, 42, 43}, ui::mrYes, kPesagem + QStringLiteral("\nC41, C43"), kAll}),
    [](const ::testing::TestParamInfo<DeleteCase>& i) { return std::string(i.param.name); });

// A weighing made on the line after the list was read: the server refuses
// the one delete statement, so none of the marked animals goes.
TEST_F(LotDetailSelectionTest, AWeighingMadeAfterTheListWasReadKeepsEveryMarkedAnimal)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(42);
    click(42);
    click(43);
    exec(QStringLiteral("INSERT INTO ARVEN_PEC.CARCACA_PESAGEM (ID_CARCACA_PESAGEM, ID_REGISTRO_ABATE) VALUES (902, 43)"));
    dialogs.expect(kConfirmaExclusao, ui::mrYes);
    EXPECT_THROW(w.b_Exclui->Click(), EDatabaseError);
    EXPECT_EQ(animalsOfLot(), kAll);
}

TEST_F(LotDetailSelectionTest, AMovedAnimalStaysCurrentWithItsTabsAfterTheReload)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(42);
    click(41);
    moveTo(42);
    data::TraceRecorder trace(Global_Library->DBXConnection);
    w.b_RetardaSeq->Click();
    EXPECT_EQ(animalsOfLot(), (QStringList{QStringLiteral("41|1"), QStringLiteral("42|3"), QStringLiteral("43|2")}));
    EXPECT_EQ(trace.countContaining(QStringLiteral("RETARDA_SEQUENCIA")), 1);
    EXPECT_EQ(current(), 42);
    EXPECT_EQ(listOf(*w.cds_Brincos, "ID_REGISTRO_ABATE"),
              (QStringList{QStringLiteral("41"), QStringLiteral("43"), QStringLiteral("42")}));
    EXPECT_TRUE(marked().empty());  // the marks go with the reload
    EXPECT_EQ(listOf(*w.cds_HistoricoAnomalia, "MOTIVO_DESCLASSIFICACAO"), QStringList{QStringLiteral("HEM")});
    EXPECT_EQ(listOf(*w.cds_OcorrenciaQualidade, "CODIGO"), QStringList{QStringLiteral("HEM")});

    w.b_AdiantaSeq->Click();
    EXPECT_EQ(animalsOfLot(), kAll);
    EXPECT_EQ(current(), 42);
}

struct CloseCase {
    const char* name;
    const char* brinco;  // typed into 42's ear tag
    int answer;
    QStringList after;  // dialogs after the question
    bool closed;
    const char* stored;  // 42's ear tag on the server afterwards
};

class CloseQuery : public LotDetailSelectionTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseQuery, AsksOnlyWhileTheAnimalIsEditedAndDoesWhatTheAnswerSays)
{
    const CloseCase& c = GetParam();
    TF_ManutencaoBrincosDetalhe& w = openOn(42);
    edit({{"NUMERO_BRINCO", QString::fromLatin1(c.brinco)}});
    dialogs.clear();
    dialogs.expect(QStringLiteral("Dados não salvos!\nDeseja salvar os dados?"), c.answer);
    for (const QString& m : c.after) dialogs.expect(m);
    w.Close();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(dialogs.records().front().caption, ui::kCaptionConfirmacao);
    EXPECT_EQ(dialogs.records().front().buttons, ui::mbYesNoCancel);
    EXPECT_EQ(w.isVisible(), !c.closed);
    EXPECT_EQ(rows(QStringLiteral("SELECT NUMERO_BRINCO FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 42")),
              QStringList{QString::fromLatin1(c.stored)});
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CloseQuery,
    ::testing::Values(
        CloseCase{"YesPosts", "NOVO42", ui::mrYes, {}, true, "NOVO42"},
        CloseCase{"YesRefusedKeepsTheWindow", "novo 42", ui::mrYes,
                  {QStringLiteral("O Brinco \"novo 42\" é inválido: informe-o em maiúsculas e sem espaços.")},
                  false, "SB"},
        CloseCase{"NoDropsTheChange", "NOVO42", ui::mrNo, {}, true, "SB"},
        CloseCase{"CancelKeepsTheWindow", "NOVO42", ui::mrCancel, {}, false, "SB"}),
    [](const ::testing::TestParamInfo<CloseCase>& i) { return std::string(i.param.name); });

TEST_F(LotDetailSelectionTest, NothingEditedClosesWithoutAQuestion)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(42);
    dialogs.clear();
    w.Close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(dialogs.records().empty());
}

// Sair posts the anomaly row, the animal and the occurrence row first; the
// close box only asks. An occurrence row left open shows the difference.
TEST_F(LotDetailSelectionTest, SairPostsThePendingRowsTheCloseBoxOnlyAsks)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(43);
    auto openOccurrence = [&] {
        w.btnInserirOcorrencias->Click();
        w.cds_OcorrenciaQualidade->fieldByName(QStringLiteral("ID_OCORRENCIA_QUALIDADE")).setValue(1);
        w.cds_OcorrenciaQualidade->fieldByName(QStringLiteral("BANDA")).setValue(QStringLiteral("B"));
    };
    const QString occurrences = QStringLiteral(
        "SELECT COUNT(*) FROM ARVEN_PEC.REGISTRO_ABATE_OCORRENCIA");
    dialogs.clear();
    openOccurrence();
    QCloseEvent box;
    QCoreApplication::sendEvent(&w, &box);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(rows(occurrences), QStringList{QStringLiteral("1")});  // 42's own only
    EXPECT_EQ(dialogs.texts(), QStringList());

    w.Show();
    openOccurrence();
    w.B_Sair->Click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(rows(occurrences), QStringList{QStringLiteral("2")});
}

TEST_F(LotDetailSelectionTest, ARefusedPostOfSairKeepsTheWindowOpen)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(43);
    w.b_adicionaAnomalia->Click();  // no reason given
    dialogs.clear();
    dialogs.expect(QStringLiteral("Informe um Motivo!"));
    EXPECT_THROW(w.B_Sair->Click(), EAbort);
    EXPECT_TRUE(w.isVisible());
}

}  // namespace
}  // namespace arven::eartag_testing
