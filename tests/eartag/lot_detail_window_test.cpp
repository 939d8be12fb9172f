// The lot detail window opened from the lot list: its layout, what it loads
// and in which order, the DIA and ear-tag choice lists, the traceability
// codes, permissions, company parameters, the row change and write-back.
#include "lot_detail_fixture.h"

#include <QComboBox>
#include <QTest>

namespace arven::eartag_testing {
namespace {

// Opens lot 40 and checks everything the first view shows: the grid captions, each row's cells
// against the dataset's own values, the column widths and editors, the header, the first animal's
// anomaly row and the settings loaded with it. The first caption is empty, and cbEtiquetas, the
// check-box column, comes first in the widths list.
TEST_F(LotDetailTest, ShowsTheLotsAnimalsWithEveryColumnAndTheHeaderOfTheLot)
{
    TF_ManutencaoBrincosDetalhe& w = openDetail(40);

    EXPECT_EQ(w.Caption(), QStringLiteral("Consulta de Rastreabilidade Detalhe"));
    EXPECT_EQ(w.DTVGta->visibleCaptions(),
              (QStringList{QString(), QStringLiteral("Seq."), QStringLiteral("Número DIA"), QStringLiteral("Brinco"),
                           QStringLiteral("Destino Banda A"), QStringLiteral("Destino Banda B"), QStringLiteral("Situação"),
                           QStringLiteral("Sexo"), QStringLiteral("Idade"), QStringLiteral("Raça")}));
    // The DIA and ear-tag lists hold the current animal's choices only; the
    // other rows still show their own DIA and ear tag.
    const std::vector<QStringList> rows = w.DTVGta->viewRows();
    // The lookups of rows[0] to rows[2] below depend on lot 40 holding exactly three animals;
    // ASSERT stops the test before any out-of-range index.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (QStringList{QStringLiteral("[ ]"), QStringLiteral("1"), QStringLiteral("DIA-A"), QStringLiteral("DIA-A"),
                                    QStringLiteral("NORMAL"), QStringLiteral("CONDENADO"), QStringLiteral("Conforme"),
                                    QStringLiteral("M"), QStringLiteral("ATÉ 24 MESES"), QStringLiteral("NELORE")}));
    // Column 6 is Situação; only the second row, animal 42, is non-conforming.
    EXPECT_EQ(rows[1][6], QStringLiteral("Não Conforme"));
    // Cells 2 and 3 are the DIA and the ear tag. Animal 42 shows DIA-B with tag SB, and animal 43
    // shows DIA-C with no tag.
    EXPECT_EQ((QStringList{rows[1][2], rows[1][3], rows[2][2], rows[2][3]}),
              (QStringList{QStringLiteral("DIA-B"), QStringLiteral("SB"), QStringLiteral("DIA-C"), QString()}));
    // The dataset values match the shown cells, so the other rows keep their own values even
    // though the lists behind those columns were loaded for the current animal only.
    EXPECT_EQ(listOf(*w.cds_Brincos), (QStringList{QStringLiteral("DIA-A"), QStringLiteral("DIA-B"), QStringLiteral("DIA-C")}));
    EXPECT_EQ(listOf(*w.cds_Brincos, "BRINCO"), (QStringList{QStringLiteral("DIA-A"), QStringLiteral("SB"), QString()}));
    EXPECT_EQ(listOf(*w.cds_Brincos, "ETIQUETA"), (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
    // TOTAL_ABATIDO on the current record equals the lot's three animals.
    EXPECT_EQ(w.cds_Brincos->fieldByName(QStringLiteral("TOTAL_ABATIDO")).asInteger(), 3);

    // Widths and editors as the operator knows them.
    const std::pair<ui::GridColumn*, int> widths[] = {
        {w.cbEtiquetas, 31}, {w.DTVGtaSEQUENCIA_ABATE, 49}, {w.DTVGtaNUMERO_DIA, 123}, {w.DTVGtaNUMERO_BRINCO, 124},
        {w.grdTipificacaoA, 133}, {w.grdTipificacaoB, 140}, {w.DTVGtaSITUACAO, 91}, {w.DTVGtaColumn1, 42},
        {w.DTVGtaColumn2, 116}, {w.DTVGtaID_RACA, 107}};
    // The streamed object name makes a failing width report which column it belongs to.
    for (const auto& [col, width] : widths) EXPECT_EQ(col->Width(), width) << col->objectName().toStdString();
    EXPECT_EQ(w.cbEtiquetas->Editor(), ui::ColumnEditor::CheckBox);
    EXPECT_FALSE(w.cbEtiquetas->Sortable());
    // The DIA and ear-tag columns take their drop-down entries from ds_Dia and ds_NumeroBrinco,
    // the lists the choice-list tests below refresh for the current animal.
    EXPECT_EQ(w.DTVGtaNUMERO_DIA->ListSource(), w.ds_Dia);
    EXPECT_EQ(w.DTVGtaNUMERO_BRINCO->ListSource(), w.ds_NumeroBrinco);
    EXPECT_TRUE(w.grdTipificacaoA->ImmediatePost);
    EXPECT_EQ(w.DTVGtaColumn1->Items(), (QStringList{QStringLiteral("M"), QStringLiteral("F")}));

    // The header follows the lot chosen in the lot list.
    EXPECT_EQ(w.DBTextSequencia->Caption(), QStringLiteral("2"));
    // The header comes from lot 40's row in the lot list: sequence 2 and its rancher's name.
    EXPECT_EQ(w.DBTextPecuarista->Caption(), QStringLiteral("MARIA DAS GRAÇAS CRIADORA"));
    // After opening, the label and the gauge are hidden and Edit1 is disabled.
    EXPECT_TRUE(w.lblEtiquetas->isHidden());
    EXPECT_TRUE(w.Gauge1->isHidden());
    EXPECT_FALSE(w.Edit1->isEnabled());

    // The first animal's anomaly (band AB at the pen, downgrade on) and the
    // settings of the suite.
    EXPECT_EQ(w.cxGrid1DBTableView1->viewRows(),
              (std::vector<QStringList>{{QStringLiteral("CURRAL"), QStringLiteral("AB"), QStringLiteral("HEM"), QStringLiteral("EX"),
                                         QStringLiteral("Mercado Interno")}}));
    // Traceability version 2 and sequence type "E" come from the suite's data, read while the
    // window is shown.
    EXPECT_EQ(w.vVersaoRastreabilidade, 2);
    EXPECT_EQ(w.tipoSequenciaAbate(), QStringLiteral("E"));
    // The first animal's last control point, though the opening reloads no tab.
    EXPECT_EQ(w.ultimoPontoControle(), QStringLiteral("CUR"));
    // After opening, the anomaly tab is active and vAtualizarHistoricoAnomalia is true; the
    // row-change test below clears this flag to show that the reload is then skipped.
    EXPECT_EQ(w.PageControl1->ActivePage(), w.tabAnomalias);
    EXPECT_TRUE(w.vAtualizarHistoricoAnomalia);
    EXPECT_EQ(w.Q_Parametros->fieldByName(QStringLiteral("QUANTIDADE_ETIQUETAS")).asInteger(), 1);
    EXPECT_EQ(w.Q_ParametrosCompraGado->fieldByName(QStringLiteral("ACERTO_POR_IDADE_ANIMAL")).asInteger(), 1);
}

// Only the statements issued by Show are examined: the login, the lot list and initialize all run
// before trace.clear().
TEST_F(LotDetailTest, ShowLoadsInItsOrderAndTheOpeningRowChangeReloadsNothing)
{
    login(QStringLiteral("SUPERVISOR"), QStringLiteral("sup-pass-1"));
    data::TraceRecorder trace(Global_Library->DBXConnection);
    dialogs.expectAny();
    open();
    // Locating lot 40 makes it the lot list's current row, which lotSelection passes to the new
    // detail window.
    ASSERT_TRUE(window->Main_CDS->locate(QStringLiteral("ID_LOTE_ABATE"), 40));
    detail = std::make_unique<TF_ManutencaoBrincosDetalhe>(window->lotSelection());
    detail->initialize();
    trace.clear();
    detail->Show();

    // Each entry is a fragment of one expected statement, listed in the order the statements run.
    // The parameters fragment and the typification fragment each appear twice, so each of those
    // statements must run twice during Show.
    const QStringList expected{
        QStringLiteral("VERSAO_RASTREABILIDADE"), QStringLiteral("TIPO_SEQUENCIA_ABATE"), QStringLiteral("TOTAL_ABATIDO"),
        QStringLiteral("HISTORICO_ANOMALIA"), QStringLiteral("FROM ARVEN_PEC.PARAMETROS"),
        QStringLiteral("REGISTRO_ABATE_OCORRENCIA"), QStringLiteral("SELECT id_ocorrencia_qualidade"),
        QStringLiteral("'Sem DIA'"), QStringLiteral("SIGLA_RASTREABILIDADE(:LOTE"), QStringLiteral("ARVEN_PEC.IDADE"),
        QStringLiteral("ARVEN_PEC.RACA"), QStringLiteral("TIPIFICACAO_GADO T"), QStringLiteral("TIPIFICACAO_GADO T"),
        QStringLiteral("V_SIGLA_IDENT_RASTREABILIDADE"), QStringLiteral("V_DESCRICAO_PONTO_CONTROLE"),
        QStringLiteral("Get_Empresa"), QStringLiteral("FROM ARVEN_PEC.PARAMETROS"),
        QStringLiteral("PARAMETRO_ORDEM_COMPRA_GADO")};
    // Each traced statement contributes at most the first expected fragment it contains,
    // case-insensitively. Statements that match nothing are skipped, so the comparison checks the
    // presence and order of these statements and ignores any others.
    QStringList seen;
    for (const data::TraceEntry& e : trace.entries()) {
        for (const QString& f : expected) {
            if (e.original.contains(f, Qt::CaseInsensitive)) {
                seen << f;
                break;
            }
        }
    }
    // With the same fragment order, a statement that is missing, repeated or moved makes seen
    // differ from expected.
    EXPECT_EQ(seen, expected);
    // The anomalies ran once: the row change of the opening did not reload.
    EXPECT_EQ(trace.countContaining(QStringLiteral("HISTORICO_ANOMALIA h")), 1);
}

// permitido gates editing, deleting, the mark column, the window width and most buttons;
// reorganiza gates only the two sequence buttons.
struct PermissionCase {
    const char* user;
    const char* password;
    bool permitido, reorganiza;
};

class LotDetailPermissions : public LotDetailTest, public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(LotDetailPermissions, StaffRowGatesEditingTheMarkColumnTheWidthAndTheButtons)
{
    const PermissionCase& p = GetParam();
    TF_ManutencaoBrincosDetalhe& w = openDetail(40, QString::fromLatin1(p.user), QString::fromLatin1(p.password));
    EXPECT_EQ(w.DTVGta->OptionsEditing(), p.permitido);
    EXPECT_EQ(w.DTVGta->OptionsDeleting(), p.permitido);
    EXPECT_FALSE(w.DTVGta->OptionsInserting());
    EXPECT_EQ(w.cbEtiquetas->Visible(), p.permitido);
    // With permission the window is 1000 wide, and 910 without it.
    EXPECT_EQ(w.width(), p.permitido ? 1000 : 910);
    EXPECT_EQ(w.ds_Brincos->autoEdit(), p.permitido);
    // The casts to QWidget* give the braced list a single element type so the range-for can deduce
    // it.
    for (QWidget* b : {static_cast<QWidget*>(w.b_Imprime), static_cast<QWidget*>(w.b_Exclui),
                       static_cast<QWidget*>(w.b_adicionaAnomalia), static_cast<QWidget*>(w.b_excluiAnomalia),
                       static_cast<QWidget*>(w.SpeedButton1)})
        EXPECT_EQ(!b->isHidden(), p.permitido) << b->objectName().toStdString();
    // The sequence buttons follow reorganiza alone, so OPERADOR can edit the grid but cannot
    // reorder it.
    EXPECT_EQ(!w.b_AdiantaSeq->isHidden(), p.reorganiza);
    EXPECT_EQ(!w.b_RetardaSeq->isHidden(), p.reorganiza);
    // These four buttons stay shown for every login, including ESTAGIARIO, which has no
    // permission.
    for (QWidget* b : {static_cast<QWidget*>(w.b_SelecionarTodos), static_cast<QWidget*>(w.b_DesmarcarTodos),
                       static_cast<QWidget*>(w.b_InverterSelecao), static_cast<QWidget*>(w.B_CarregarGRF)})
        EXPECT_FALSE(b->isHidden()) << b->objectName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Staff, LotDetailPermissions,
                         ::testing::Values(PermissionCase{"SUPERVISOR", "sup-pass-1", true, true},
                                           PermissionCase{"OPERADOR", "op-pass-1", true, false},
                                           PermissionCase{"ESTAGIARIO", "est-pass-1", false, false}));

struct ChoiceCase {
    const char* name;
    int lot;
    // dias and brincos are the expected contents of cds_Dia and cds_NumeroBrinco, in their order.
    int animal;  // 0: the lot has none
    QStringList dias, brincos;
};

class LotDetailChoiceLists : public LotDetailTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(LotDetailChoiceLists, OffersUnusedDiasTheAnimalsOwnAndTheDestinationsCodes)
{
    const ChoiceCase& c = GetParam();
    TF_ManutencaoBrincosDetalhe& w = openDetail(c.lot);
    // With animal 0 no move is made; for lot 50 the lists are built with no current animal.
    if (c.animal) moveTo(c.animal);
    // Called after the move so that both lists are built for the animal now current.
    w.RefreshChoiceLists();
    EXPECT_EQ(listOf(*w.cds_Dia), c.dias);
    EXPECT_EQ(listOf(*w.cds_NumeroBrinco), c.brincos);
}

// Short names keep the expected lists below readable; "Sem DIA" is always the last entry of the
// DIA list.
const QString A = QStringLiteral("DIA-A"), B = QStringLiteral("DIA-B"), C = QStringLiteral("DIA-C"),
              D = QStringLiteral("DIA-D"), SemDia = QStringLiteral("Sem DIA");

INSTANTIATE_TEST_SUITE_P(
    Animals, LotDetailChoiceLists,
    ::testing::Values(
        // No animals: the lot's DIAs and "Sem DIA" last; lot 50's destination
        // names NR and SB, SB-EX stays the code.
        ChoiceCase{"EmptyLot", 50, 0, {QStringLiteral("DIA-Y"), QStringLiteral("DIA-X"), SemDia},
                   {QStringLiteral("DIA-Y"), QStringLiteral("DIA-X"), QStringLiteral("SB-EU"), QStringLiteral("SB-EX"),
                    QStringLiteral("NR-EU")}},
        // DIA-B and DIA-C belong to other animals; its own DIA-A is offered,
        // and its own tag DIA-A among the codes.
        ChoiceCase{"OwnDia", 40, 41, {D, A, SemDia},
                   {D, C, B, A, QStringLiteral("SB"), QStringLiteral("SB-EX"), QStringLiteral("NR")}},
        // Tagged with the code SB: neither its DIA nor that tag on their own.
        ChoiceCase{"TaggedSB", 40, 42, {D, SemDia}, {D, C, B, QStringLiteral("SB"), QStringLiteral("SB-EX"), QStringLiteral("NR")}},
        // A DIA but no ear tag yet: its own DIA is still offered.
        ChoiceCase{"NoTagYet", 40, 43, {D, C, SemDia}, {D, C, B, QStringLiteral("SB"), QStringLiteral("SB-EX"), QStringLiteral("NR")}}),
    [](const ::testing::TestParamInfo<ChoiceCase>& i) { return std::string(i.param.name); });

// Opening the drop-down of either column must run both list queries once each, so the DIA list and
// the ear-tag list are always rebuilt together.
TEST_F(LotDetailTest, OpeningEitherDropDownRefreshesBothListsForTheCurrentAnimal)
{
    TF_ManutencaoBrincosDetalhe& w = openDetail(40);
    moveTo(42);
    data::TraceRecorder trace(Global_Library->DBXConnection);
    // Both columns go through the same steps; SCOPED_TRACE tags any failure with the column that
    // caused it.
    for (ui::GridColumn* col : {w.DTVGtaNUMERO_DIA, w.DTVGtaNUMERO_BRINCO}) {
        SCOPED_TRACE(col->objectName().toStdString());
        // Clearing the trace on each pass makes the counts below cover that column's drop-down
        // only.
        trace.clear();
        // Finds the column's position in columns(), in the same way as columnOf in the selection
        // fixture.
        const int column = static_cast<int>(std::find(w.DTVGta->columns().begin(), w.DTVGta->columns().end(), col) -
                                            w.DTVGta->columns().begin());
        const QModelIndex at = w.DTVGta->model()->index(w.DTVGta->FocusedRowIndex(), column);
        w.DTVGta->setCurrentIndex(at);
        w.DTVGta->edit(at);
        // The combo box is the editor created by edit() inside the viewport; ASSERT ends the pass
        // when no editor was created.
        auto* combo = w.DTVGta->viewport()->findChild<QComboBox*>();
        ASSERT_NE(combo, nullptr);
        combo->showPopup();
        // One DIA query and one traceability-code lookup for each opening, whichever column's
        // drop-down was opened.
        EXPECT_EQ(trace.countContaining(QStringLiteral("'Sem DIA'")), 1);
        EXPECT_EQ(trace.countContaining(QStringLiteral("SIGLA_RASTREABILIDADE(:LOTE, 'NR')")), 1);
        // For animal 42 only DIA-D and "Sem DIA" are offered, the same list as in the TaggedSB
        // choice case.
        EXPECT_EQ(listOf(*w.cds_Dia), (QStringList{D, SemDia}));
        // Hiding the popup, closing the editor and sending Escape means the next pass starts with
        // no editor open.
        combo->hidePopup();
        w.DTVGta->closePersistentEditor(at);
        QTest::keyClick(combo, Qt::Key_Escape);
    }
}

struct SiglaCase {
    const char* name;
    int lot;
    const char *nr, *sb, *sbEx;
};

class LotDetailTraceabilityCodes : public LotDetailTest, public ::testing::WithParamInterface<SiglaCase> {};

// NR, SB and SB_EX come either from the lot's destination rows or, where none exist, from the
// codes themselves.
TEST_P(LotDetailTraceabilityCodes, DestinationCodesOrTheCodesThemselves)
{
    const SiglaCase& c = GetParam();
    TF_ManutencaoBrincosDetalhe& w = openDetail(c.lot);
    EXPECT_EQ(w.siglaRastreabilidade().NR, QString::fromLatin1(c.nr));
    EXPECT_EQ(w.siglaRastreabilidade().SB, QString::fromLatin1(c.sb));
    EXPECT_EQ(w.siglaRastreabilidade().SB_EX, QString::fromLatin1(c.sbEx));
}

// Lot 40 has no destination rows, so each code is its own name; lot 50 renames NR and SB and
// leaves SB_EX empty.
INSTANTIATE_TEST_SUITE_P(Destinations, LotDetailTraceabilityCodes,
                         ::testing::Values(SiglaCase{"NoRows", 40, "NR", "SB", "SB-EX"},
                                           // SB-EX undefined: empty on the first opening.
                                           SiglaCase{"SomeRows", 50, "NR-EU", "SB-EU", ""}),
                         [](const ::testing::TestParamInfo<SiglaCase>& i) { return std::string(i.param.name); });

// Loading destination 1 after the defaults replaces NR and SB and leaves SB_EX at the value set
// earlier, unlike lot 50's first opening, where SB_EX stays empty.
TEST_F(LotDetailTest, LaterCodesKeepWhatAnEarlierDestinationSet)
{
    TF_ManutencaoBrincosDetalhe& w = openDetail(40);  // defaults
    w.CarregaSiglaRastreabilidade(1);                 // NR and SB only
    EXPECT_EQ(w.siglaRastreabilidade().NR, QStringLiteral("NR-EU"));
    EXPECT_EQ(w.siglaRastreabilidade().SB, QStringLiteral("SB-EU"));
    EXPECT_EQ(w.siglaRastreabilidade().SB_EX, QStringLiteral("SB-EX"));
}

// The parameter is one SQL statement that turns the company's options off, run before the window
// opens.
class LotDetailParametersOff : public LotDetailTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LotDetailParametersOff, OneDestinationColumnNoBandNoPointAndNoOccurrenceTab)
{
    // The statement runs under the supervisor login, and the connection is closed before
    // openDetail.
    login(QStringLiteral("SUPERVISOR"), QStringLiteral("sup-pass-1"));
    exec(QString::fromLatin1(GetParam()));
    Global_Library->DBXConnection.close();
    TF_ManutencaoBrincosDetalhe& w = openDetail(40);
    // Captions 4 to 6: with band disqualification off, a single "Destino" column takes the place
    // of the two band destination columns, followed by Situação and Sexo.
    EXPECT_EQ(w.DTVGta->visibleCaptions().mid(4, 3),
              (QStringList{QStringLiteral("Destino"), QStringLiteral("Situação"), QStringLiteral("Sexo")}));
    EXPECT_FALSE(w.grdBanda->Visible());
    EXPECT_FALSE(w.cxGrid1DBTableView1PontoControle->Visible());
    EXPECT_FALSE(w.PageControl1->pageVisible(w.tabOcorrencias));
    EXPECT_TRUE(w.PageControl1->pageVisible(w.tabAnomalias));
}

// A parameters row with the switches off and no parameters row at all must give the same layout.
INSTANTIATE_TEST_SUITE_P(
    Company, LotDetailParametersOff,
    ::testing::Values("UPDATE ARVEN_PEC.PARAMETROS SET UTILIZA_APONTAMENTO_OCORRENCIA = 0, "
                      "REBAIXAMENTO_PROCEDENCIA = 0, UTILIZA_DESCLASSIFICACAO_BANDA = 2",
                      "DELETE FROM ARVEN_PEC.PARAMETROS"));

TEST_F(LotDetailTest, ParametersOnShowBandPointAndOccurrences)
{
    TF_ManutencaoBrincosDetalhe& w = openDetail(40);
    EXPECT_TRUE(w.grdBanda->Visible());
    EXPECT_TRUE(w.grdTipificacaoB->Visible());
    EXPECT_TRUE(w.cxGrid1DBTableView1PontoControle->Visible());
    EXPECT_TRUE(w.PageControl1->pageVisible(w.tabOcorrencias));
    // In the anomaly grid, focus starts on column 1, the band column.
    EXPECT_EQ(w.cxGrid1DBTableView1->currentIndex().column(), 1);  // the band column has the focus
}

// The tabs and columns follow the company chosen in the lot list; the row
// kept for the editing rules and the labels is the session company's, and
// the purchase-order rules again the lot list's.
TEST_F(LotDetailTest, LotListCompanyDecidesTheLayoutTheSessionCompanyTheKeptParameters)
{
    // The session starts on company 2, which has no parameters row.
    login(QStringLiteral("SUPERVISOR"), QStringLiteral("sup-pass-1"), 2);  // company 2: no parameters
    open();
    ASSERT_EQ(window->DBLookupComboBoxEmpresa->KeyValue().toInt(), 2);
    // expectAny absorbs the notice about company 1's unfinished slaughter that appears when
    // company 1's lots are searched.
    dialogs.expectAny();  // today's unfinished slaughter of company 1
    window->DBLookupComboBoxEmpresa->setKeyValue(1);
    window->B_LocalizaClick();
    TF_ManutencaoBrincosDetalhe& w = showDetail(40);

    EXPECT_TRUE(w.PageControl1->pageVisible(w.tabOcorrencias));
    EXPECT_TRUE(w.cxGrid1DBTableView1PontoControle->Visible());
    EXPECT_TRUE(w.grdTipificacaoB->Visible());
    // Q_Parametros is open but empty, because it holds the session company's row and company 2 has
    // none; ParametroLigado therefore reports the band option off, while the layout from company 1
    // shows the band columns.
    EXPECT_TRUE(w.Q_Parametros->active());
    EXPECT_TRUE(w.Q_Parametros->eof());
    EXPECT_FALSE(w.ParametroLigado("UTILIZA_DESCLASSIFICACAO_BANDA"));
    // The purchase-order parameters come from company 1 again, with a value of 1.
    ASSERT_FALSE(w.Q_ParametrosCompraGado->eof());
    EXPECT_EQ(w.Q_ParametrosCompraGado->fieldByName(QStringLiteral("ACERTO_POR_IDADE_ANIMAL")).asInteger(), 1);
}

// A login permitted for company 1 only, started on company 2: nothing of
// company 2 reaches the window; the kept row is the chosen company's.
TEST_F(LotDetailTest, ASessionCompanyTheLoginMayNotWorkForKeepsNoParametersOfIt)
{
    // The inserted row gives company 2 parameters with band disqualification set to 0, so the
    // window would show that 0 if company 2 leaked into it.
    login(QStringLiteral("OPERADOR"), QStringLiteral("op-pass-1"), 2);
    exec(QStringLiteral("INSERT INTO ARVEN_PEC.PARAMETROS (CODIGO_EMPRESA, LAYOUT_ETIQUETA_CLASSIFICACAO, "
                        "UTILIZA_DESCLASSIFICACAO_BANDA) VALUES (2, 1, 0)"));
    open();
    // For this login the company combo opens with no value.
    ASSERT_TRUE(data::isNull(window->DBLookupComboBoxEmpresa->KeyValue()));
    dialogs.expectAny();  // today's unfinished slaughter of company 1
    window->DBLookupComboBoxEmpresa->setKeyValue(1);
    window->B_LocalizaClick();
    TF_ManutencaoBrincosDetalhe& w = showDetail(40);

    // The query is bound to company 1, the company chosen in the lot list.
    EXPECT_EQ(w.Q_Parametros->paramByName(QStringLiteral("EMPRESA")).value().toInt(), 1);
    ASSERT_FALSE(w.Q_Parametros->eof());
    // The option is on, read from company 1's row; company 2's row would have turned it off.
    EXPECT_TRUE(w.ParametroLigado("UTILIZA_DESCLASSIFICACAO_BANDA"));
}

TEST_F(LotDetailTest, MovingToAnotherAnimalReloadsOnlyItsAnomaliesAndOccurrences)
{
    TF_ManutencaoBrincosDetalhe& w = openDetail(40);
    data::TraceRecorder trace(Global_Library->DBXConnection);
    moveTo(42);
    // Exactly three statements run: anomalies, occurrences and occurrence codes. The zero count
    // for TOTAL_ABATIDO shows the animal list is not read again.
    EXPECT_EQ(trace.count(), 3);
    EXPECT_EQ(trace.countContaining(QStringLiteral("HISTORICO_ANOMALIA h")), 1);
    EXPECT_EQ(trace.countContaining(QStringLiteral("REGISTRO_ABATE_OCORRENCIA RAO")), 1);
    EXPECT_EQ(trace.countContaining(QStringLiteral("SELECT id_ocorrencia_qualidade")), 1);
    EXPECT_EQ(trace.countContaining(QStringLiteral("TOTAL_ABATIDO")), 0);
    // Band B at DIF takes the animal's own band-B destination column (none
    // set): the lot's destination.
    EXPECT_EQ(w.cxGrid1DBTableView1->viewRows(),
              (std::vector<QStringList>{{QStringLiteral("DIF"), QStringLiteral("B"), QStringLiteral("HEM"), QStringLiteral("NE"),
                                         QStringLiteral("Mercado Interno")}}));
    // Animal 42 has one occurrence: band A, code HEM.
    EXPECT_EQ(w.OcorrenciaQualidadeDBTV->viewRows(), (std::vector<QStringList>{{QStringLiteral("A"), QStringLiteral("HEM")}}));
    EXPECT_EQ(w.ultimoPontoControle(), QStringLiteral("DIF"));

    // While a bulk marking runs, or while a post holds the reload back,
    // moving costs nothing.
    trace.clear();
    // Either condition alone suppresses the reload: the mark flag on the move to 43, the cleared
    // refresh flag on the move to 41.
    w.p_MarcouEtiqueta = true;
    moveTo(43);
    w.p_MarcouEtiqueta = false;
    w.vAtualizarHistoricoAnomalia = false;
    moveTo(41);
    EXPECT_EQ(trace.count(), 0);
    // The control point still shows DIF, left over from animal 42, even though animal 41 is now
    // current.
    EXPECT_EQ(w.ultimoPontoControle(), QStringLiteral("DIF"));
}

TEST_F(LotDetailTest, AChangeIsWrittenByKeyWithoutTheJoinedColumns)
{
    TF_ManutencaoBrincosDetalhe& w = openDetail(40);
    // A provider flag of 0 keeps these fields out of the update statement and its WHERE clause, so
    // values from joined columns are never written to REGISTRO_ABATE.
    for (const char* f : {"ID_ORDEM_COMPRA_GADO", "BRINCO", "DESCRICAO_IDADE", "TOTAL_ABATIDO", "SITUACAO", "CODIGO_IDADE",
                          "ETIQUETA", "DESCRICAO_TIPIFICACAO", "NUMERO_DIA", "DESCRICAO_RACA"})
        EXPECT_EQ(w.cds_Brincos->fieldByName(QString::fromLatin1(f)).providerFlags(), 0u) << f;
    // The record id alone identifies the row: it is written, placed in the WHERE clause and serves
    // as the key.
    EXPECT_EQ(w.cds_Brincos->fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).providerFlags(),
              data::pfInUpdate | data::pfInWhere | data::pfInKey);
    // SEXO is only written; it never takes part in finding the row.
    EXPECT_EQ(w.cds_Brincos->fieldByName(QStringLiteral("SEXO")).providerFlags(), data::pfInUpdate);

    data::ClientDataSet& cds = *w.cds_Brincos;
    // Only the write-back here: the editing rules (which apply at once)
    // have their own tests.
    cds.beforePost = nullptr;
    // With the post handlers cleared, post() stores the change locally and applyUpdates sends it
    // without the editing rules.
    cds.afterPost = nullptr;
    cds.edit();
    cds.fieldByName(QStringLiteral("SEXO")).setValue(QStringLiteral("F"));
    cds.fieldByName(QStringLiteral("NUMERO_DIA")).setValue(QStringLiteral("DIA-Z"));
    cds.post();
    data::TraceRecorder trace(Global_Library->DBXConnection);
    // applyUpdates(0) returns the number of failed records; 0 means the update was accepted.
    EXPECT_EQ(cds.applyUpdates(0), 0);
    ASSERT_EQ(trace.countContaining(QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE")), 1);
    // The trace starts after post, so its first entry is this update.
    const QString update = trace.entries().front().original;
    EXPECT_TRUE(update.contains(QStringLiteral("SEXO")));
    // NUMERO_DIA was changed but is left out of the update because its flags are 0.
    EXPECT_FALSE(update.contains(QStringLiteral("NUMERO_DIA")));
    // The row is found by its old key only, so a changed field never affects which row is updated.
    EXPECT_EQ(update.section(QStringLiteral("WHERE"), 1).simplified(), QStringLiteral("ID_REGISTRO_ABATE = :OLD_ID_REGISTRO_ABATE"));

    // Before the list closes the window notes the animal to come back to.
    moveTo(43);
    // Closing the list after the move to 43 leaves idRegistroAbate at 43, the animal the window
    // returns to.
    cds.close();
    EXPECT_EQ(w.idRegistroAbate(), 43);
}

}  // namespace
}  // namespace arven::eartag_testing
