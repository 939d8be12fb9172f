// The slaughter-lot list driven as an operator would: searches, permissions,
// the unfinished-slaughter warning, the detail window, and the reorganise /
// undo round trip on the server.
#include "eartag/lot_detail_window.h"
#include "eartag/sequence_history_window.h"
#include "lot_list_fixture.h"

#include <QApplication>
#include <QLayout>
#include <QTest>

namespace arven::eartag_testing {
namespace {

using ui::testing::ModalHooks;
using ui::testing::gtestReporter;

// Warning expected whenever a search lands on 13/12/2024: lot 30 that day is tracked but not yet
// closed. Tests that keep the fixture's clock (today, 10:30) open the window on that day and must
// expect it.
const QString kUnfinishedToday =
    QStringLiteral("Ainda não terminou o abate dos animais rastreados nesta data (13/12/2024) !");

// The fixture clock is moved to yesterday before the window opens, so the first search covers the
// finished day and raises no warning.
TEST_F(LotListTest, ListsTheDaysLotsInSequenceOrderWithFarmerAndFarm)
{
    clock_.set(at(kYesterday, 8));
    loginSupervisor();
    TF_ManutencaoBrincos& w = open();

    EXPECT_EQ(w.cds_brincosDBTableView1->visibleCaptions(),
              (QStringList{QStringLiteral("Sequência"), QStringLiteral("Pecuarista"), QStringLiteral("Propriedade Rural"),
                           QStringLiteral("OC")}));
    // Rows follow the lot sequence, not the lot id: sequence 1 is lot 11 (farmer 1), 2 is lot 10
    // (farmer 2), 3 is lot 12 (farmer 3). The farm reads "DESCRICAO - MUNICIPIO/UF", and OC is 100
    // plus the lot id, as the loop below checks for ID_ORDEM_COMPRA_GADO.
    const std::vector<QStringList> expected{
        {QStringLiteral("1"), QStringLiteral("JOÃO BATISTA PECUÁRIA"), QStringLiteral("FAZENDA BOA VISTA - Campo Grande/MS"), QStringLiteral("111")},
        {QStringLiteral("2"), QStringLiteral("MARIA DAS GRAÇAS CRIADORA"), QStringLiteral("SÍTIO ALEGRE - Campo Grande/MS"), QStringLiteral("110")},
        {QStringLiteral("3"), QStringLiteral("PEDRO ÁLVARES"), QStringLiteral("ESTÂNCIA SÃO JOÃO - Campo Grande/MS"), QStringLiteral("112")},
    };
    // Lot 20 shares the day but belongs to company 2, while the session works for company 1.
    EXPECT_EQ(shownRows(), expected);  // company 2's lot of the same day is not listed

    // The columns the other windows read, row by row: lot 10 has no
    // destination (still listed), lot 12 is untracked (nothing received).
    struct Expect {
        int lot;
        QVariant sigla, cronologia, recebido;
    };
    // Listed in grid order. Lot 11 has destination 1, so it gets "EU" and chronology 1 and
    // receives 8, matching its head count. Lot 10 has no destination, so sigla and chronology are
    // null, and it receives 12. Lot 12 is untracked, so nothing is received.
    const Expect rows[] = {{11, QStringLiteral("EU"), 1, 8}, {10, QVariant(), QVariant(), 12}, {12, QStringLiteral("EU"), 1, QVariant()}};
    // The grid's data set is walked directly, with first() and next(), to read columns the grid
    // does not show.
    data::ClientDataSet& cds = *w.Main_CDS;
    cds.first();
    for (const Expect& e : rows) {
        SCOPED_TRACE(e.lot);
        EXPECT_EQ(cds.fieldByName(QStringLiteral("ID_LOTE_ABATE")).asInteger(), e.lot);
        EXPECT_EQ(cds.fieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).asInteger(), 100 + e.lot);
        EXPECT_EQ(cds.fieldByName(QStringLiteral("NUMERO_LOTE")).asInteger(), e.lot);
        EXPECT_EQ(cds.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 1);
        EXPECT_EQ(cds.fieldByName(QStringLiteral("DATA")).asDateTime(), at(kYesterday));
        EXPECT_EQ(cds.fieldByName(QStringLiteral("ABATE_ENCERRADO")).asInteger(), 1);
        // Both sides go through toString, so a null sigla on lot 10 compares equal to the null
        // QVariant expected.
        EXPECT_EQ(cds.fieldByName(QStringLiteral("SIGLA_PROCEDENCIA")).value().toString(), e.sigla.toString());
        EXPECT_EQ(cds.fieldByName(QStringLiteral("UTILIZA_CRONOLOGIA")).isNull(), e.cronologia.isNull());
        EXPECT_EQ(cds.fieldByName(QStringLiteral("TOTAL_RECEBIDO")).isNull(), e.recebido.isNull());
        // The count is read only where one is expected. Lot 12's null total is covered by the
        // isNull check just above.
        if (!e.recebido.isNull()) {
            EXPECT_EQ(cds.fieldByName(QStringLiteral("TOTAL_RECEBIDO")).asInteger(), e.recebido.toInt());
        }
        cds.next();
    }
    // The data set's cursor is put back on the first lot after the walk.
    cds.first();

    // Only the companies the login may work for, as " 01 - NAME", the
    // session's company chosen and the company list's cursor on it.
    EXPECT_EQ(w.DBLookupComboBoxEmpresa->count(), 2);
    // The supervisor's login is permitted for companies 1 and 2, so the box holds two entries.
    // Company 3 exists in the plant but is not offered.
    EXPECT_EQ(w.DBLookupComboBoxEmpresa->Text(), QStringLiteral(" 01 - FRIGORÍFICO ALFA"));
    EXPECT_EQ(w.cds_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 1);
    EXPECT_EQ(w.cxDateEditDataAbate->Date(), kYesterday);
    // A finished day and a full permission set raise no message at all.
    EXPECT_TRUE(dialogs.records().empty());
}

struct PermissionCase {
    const char* user;
    const char* password;
    // Each flag is the expected result for one login. The values match the fixture's staff rows:
    // OPERADOR has PERMITE_REORGANIZAR_SEQ_ABATE at 0, and ESTAGIARIO has no FUNCIONARIO row at
    // all.
    bool permitido, imprime, sequenceButtons;
};

class LotListPermissions : public LotListTest, public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(LotListPermissions, StaffRowGatesTheSequenceButtonsAndEditing)
{
    const PermissionCase& p = GetParam();
    clock_.set(at(kYesterday, 8));
    login(QString::fromLatin1(p.user), QString::fromLatin1(p.password));
    TF_ManutencaoBrincos& w = open();
    EXPECT_EQ(w.Permitido, p.permitido);
    EXPECT_EQ(w.PermiteImprimir(), p.imprime);
    EXPECT_EQ(w.b_Reorganizar->isVisibleTo(&w), p.sequenceButtons);
    EXPECT_EQ(w.b_DesfazerReorganizacao->isVisibleTo(&w), p.sequenceButtons);
    EXPECT_EQ(shownRows().size(), 3u);  // everyone sees the lots
    // The detail button stays enabled even for the login without a staff row, because viewing is
    // not gated.
    EXPECT_TRUE(w.B_Altera->isEnabled());
    EXPECT_TRUE(dialogs.records().empty());
}

// The test name suffix is the login name, for example
// LotListPermissions.StaffRowGatesTheSequenceButtonsAndEditing/OPERADOR.
INSTANTIATE_TEST_SUITE_P(
    Operators, LotListPermissions,
    ::testing::Values(PermissionCase{"SUPERVISOR", "sup-pass-1", true, true, true},
                      PermissionCase{"OPERADOR", "op-pass-1", true, true, false},
                      PermissionCase{"ESTAGIARIO", "est-pass-1", false, false, false}),  // no staff row
    [](const auto& info) { return std::string(info.param.user); });

TEST_F(LotListTest, UnfinishedTrackedSlaughterWarnsWithTheDateAndHidesTheSequenceButtons)
{
    // The clock is left on today, so the window opens on the unfinished day.
    loginSupervisor();  // holds both permissions
    // The warning has to be scripted before open(), because the first search runs while the window
    // is being created.
    dialogs.expect(kUnfinishedToday, ui::mrOk, ui::DialogType::Warning);
    TF_ManutencaoBrincos& w = open();
    ASSERT_EQ(dialogs.records().size(), 1u);
    EXPECT_EQ(dialogs.records()[0].caption, ui::kCaptionAdvertencia);
    EXPECT_FALSE(w.b_Reorganizar->isVisibleTo(&w));
    EXPECT_FALSE(w.b_DesfazerReorganizacao->isVisibleTo(&w));
    // Hiding the buttons does not filter the grid: lot 30 still shows.
    EXPECT_EQ(shownRows().size(), 1u);  // the lot is listed all the same

    // A finished day shows them again.
    searchDay(kYesterday);
    EXPECT_TRUE(w.b_Reorganizar->isVisibleTo(&w));
    // Searching the finished day adds no new message, so the count stays at the single warning.
    EXPECT_EQ(dialogs.records().size(), 1u);
}

TEST_F(LotListTest, DayWithoutLotsShowsAnEmptyGridAndOpensNoDetail)
{
    clock_.set(at(kEmptyDay, 8));
    loginSupervisor();
    TF_ManutencaoBrincos& w = open();
    EXPECT_TRUE(shownRows().empty());
    EXPECT_TRUE(dialogs.records().empty());
    // With no current lot, both detail entry points start disabled.
    EXPECT_FALSE(w.B_Altera->isEnabled());
    EXPECT_FALSE(w.Altera1->isEnabled());

    ModalHooks hooks(gtestReporter());
    // A no-op hook counts any detail window that might open. The double-click lands on the empty
    // viewport's top-left corner.
    hooks.on<TF_ManutencaoBrincosDetalhe>([](TF_ManutencaoBrincosDetalhe&) {});
    QTest::mouseDClick(w.cds_brincosDBTableView1->viewport(), Qt::LeftButton);
    w.Altera1->trigger();
    EXPECT_EQ(hooks.runs(), 0);
    EXPECT_TRUE(dialogs.records().empty());
}

TEST_F(LotListTest, DoubleClickAndAltEnterOpenTheCurrentLotsDetail)
{
    clock_.set(at(kYesterday, 8));
    loginSupervisor();
    TF_ManutencaoBrincos& w = open();
    // Row index 1 is sequence 2 in the grid's lot-sequence order, which is lot 10.
    w.cds_brincosDBTableView1->setFocusedRowIndex(1);  // sequence 2: lot 10

    std::vector<qint64> lots;
    ModalHooks hooks(gtestReporter());
    hooks.on<TF_ManutencaoBrincosDetalhe>([&](TF_ManutencaoBrincosDetalhe& d) {
        EXPECT_EQ(d.Caption(), QStringLiteral("Consulta de Rastreabilidade Detalhe"));
        lots.push_back(d.Q_Brincos->paramByName(QStringLiteral("ID_LOTE_ABATE")).asInteger());
    });
    // Cell (1, 1) is the farmer column of that same row. Its centre is the target of the
    // double-click.
    const QRect cell = w.cds_brincosDBTableView1->visualRect(w.cds_brincosDBTableView1->model()->index(1, 1));
    QTest::mouseDClick(w.cds_brincosDBTableView1->viewport(), Qt::LeftButton, {}, cell.center());
    w.Altera1->trigger();  // Alt+Enter
    // Both routes bind the detail query's ID_LOTE_ABATE to the current lot, so each opening
    // records 10.
    EXPECT_EQ(lots, (std::vector<qint64>{10, 10}));
    // Each detail window is released once it closes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_EQ(dynamic_cast<TF_ManutencaoBrincosDetalhe*>(top), nullptr);
}

TEST_F(LotListTest, LeavingTheDateEditSearchesAgainEvenUnchanged)
{
    clock_.set(at(kYesterday, 8));
    loginSupervisor();
    TF_ManutencaoBrincos& w = open();
    // The recorder starts after open(), so it counts only this search. Each search issues exactly
    // one farmer-name query and one reorganisation check.
    data::TraceRecorder trace(Global_Library->DBXConnection);
    searchDay(kYesterday);
    EXPECT_EQ(trace.countContaining(QStringLiteral("PKG_LOTE_ABATE.NOME_PECUARISTA")), 1);
    EXPECT_EQ(trace.countContaining(QStringLiteral("POSSUI_REORGANIZACAO")), 1);
    EXPECT_EQ(shownRows().size(), 3u);

    // A message box, another program or a popup taking the focus is not
    // leaving the edit.
    for (Qt::FocusReason away : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        // Only the focus reasons below are sent. Losing focus to another window or to a popup must
        // not start a search, so the query count stays at 1.
        QFocusEvent out(QEvent::FocusOut, away);
        QCoreApplication::sendEvent(w.cxDateEditDataAbate, &out);
    }
    EXPECT_EQ(trace.countContaining(QStringLiteral("PKG_LOTE_ABATE.NOME_PECUARISTA")), 1);

    dialogs.expect(kUnfinishedToday);
    // Searching the unfinished day warns again and narrows the grid to lot 30.
    searchDay(kToday);
    EXPECT_EQ(dialogs.texts(), QStringList{kUnfinishedToday});
    EXPECT_EQ(shownRows().size(), 1u);
    EXPECT_EQ(w.Main_CDS->fieldByName(QStringLiteral("ID_LOTE_ABATE")).asInteger(), 30);
}

// After F10 the list is closed while the detail button keeps its state:
// there is no lot to open, so nothing opens and nothing is reported.
TEST_F(LotListTest, F9SearchesTheTypedDayAndF10ClearsTheDateButKeepsTheCompany)
{
    loginSupervisor();
    dialogs.expect(kUnfinishedToday);
    TF_ManutencaoBrincos& w = open();
    QApplication::setActiveWindow(&w);

    w.cxDateEditDataAbate->setDate(kYesterday);  // typed, focus still in the edit
    // F9 fires while focus is still in the edit, with no focus-out sent. Finding three rows shows
    // that the action itself reads the typed date.
    w.Localizar->trigger();
    EXPECT_EQ(shownRows().size(), 3u);

    w.LimparFiltro->trigger();
    // F10 closes the data set and blanks the date, but the company key and text keep company 1.
    EXPECT_FALSE(w.Main_CDS->active());
    EXPECT_FALSE(w.cxDateEditDataAbate->Date().isValid());
    EXPECT_EQ(w.DBLookupComboBoxEmpresa->KeyValue().toInt(), 1);
    EXPECT_EQ(w.DBLookupComboBoxEmpresa->Text(), QStringLiteral(" 01 - FRIGORÍFICO ALFA"));
    EXPECT_EQ(dialogs.texts(), QStringList{kUnfinishedToday});

    ModalHooks hooks(gtestReporter());
    hooks.on<TF_ManutencaoBrincosDetalhe>([](TF_ManutencaoBrincosDetalhe&) {});
    // The list is closed here. Neither the double-click nor the detail button opens a window or
    // adds a message, and the only text remains the warning from open().
    QTest::mouseDClick(w.cds_brincosDBTableView1->viewport(), Qt::LeftButton);
    w.B_Altera->click();
    EXPECT_EQ(hooks.runs(), 0);
    EXPECT_EQ(dialogs.texts(), QStringList{kUnfinishedToday});
}

// The date edit refuses an impossible date: the day searched stays, no
// search runs with a blank date and the question still names the day.
TEST_F(LotListTest, AnImpossibleDateIsRefusedAndTheDaySearchedStays)
{
    clock_.set(at(kYesterday, 8));
    loginSupervisor();
    TF_ManutencaoBrincos& w = open();
    ASSERT_EQ(shownRows().size(), 3u);
    data::TraceRecorder trace(Global_Library->DBXConnection);
    // One entry is an impossible calendar day and the other is not a date at all. Each must raise
    // "Data inválida!" and leave the edit on yesterday.
    for (const char* typed : {"31/02/2026", "ab/cd/efgh"}) {
        SCOPED_TRACE(typed);
        dialogs.expect(QStringLiteral("Data inválida!"), ui::mrOk, ui::DialogType::Warning);
        w.cxDateEditDataAbate->setText(QString::fromLatin1(typed));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(w.cxDateEditDataAbate, &out);
        EXPECT_EQ(w.cxDateEditDataAbate->Date(), kYesterday);
    }
    // The recorder saw no statement at all, so neither refused date triggered a search.
    EXPECT_EQ(trace.count(), 0);  // nothing searched
    EXPECT_EQ(shownRows().size(), 3u);
    ASSERT_TRUE(w.b_Reorganizar->isVisible());
    // The question still names 12/12/2024, the day last searched. It is answered No so nothing
    // changes on the server.
    dialogs.expect(QStringLiteral("Deseja reorganizar toda a sequência de abate do dia: 12/12/2024?"), ui::mrNo,
                   ui::DialogType::Confirmation);
    w.b_Reorganizar->click();
    // Three records in total: the two refused-date warnings and this one question.
    EXPECT_EQ(dialogs.records().size(), 3u);
}

// A login permitted for company 1 only, started on company 2 (which has a
// lot that day): the box starts empty, the list and the history show
// nothing until the operator picks a permitted company.
TEST_F(LotListTest, ASessionCompanyTheLoginMayNotWorkForIsNotSelected)
{
    clock_.set(at(kYesterday, 8));
    // Company 1 has a reorganisation that day (the supervisor's: the
    // operator may not reorganise): the history must not show it for an
    // empty box.
    loginSupervisor();
    // The reorganisation is run on the server as the supervisor, because the operator's staff row
    // does not allow it. The connection is then closed so the next login can reopen it on company
    // 2.
    Global_Library->DBXConnection.execSQL(
        QStringLiteral("BEGIN ARVEN_PEC.PKG_REGISTRO_ABATE.REORGANIZA_SEQUENCIA(:D, 1); COMMIT; END;"),
        [] { data::Params p; p.add(QStringLiteral("D")).setValue(at(kYesterday)); return p; }());
    Global_Library->DBXConnection.close();
    login(QStringLiteral("OPERADOR"), QStringLiteral("op-pass-1"), 2);
    TF_ManutencaoBrincos& w = open();
    EXPECT_TRUE(data::isNull(w.DBLookupComboBoxEmpresa->KeyValue()));
    EXPECT_EQ(w.DBLookupComboBoxEmpresa->Text(), QString());
    // The operator is permitted for company 1 only, so the box lists one company and selects none.
    EXPECT_EQ(w.DBLookupComboBoxEmpresa->count(), 1);  // company 1 only
    EXPECT_TRUE(shownRows().empty());
    EXPECT_FALSE(w.B_Altera->isEnabled());

    // The sentinel values make the checks below fail if the history window never opens.
    int historyRows = -1;
    QString historyCompany = QStringLiteral("?");
    {
        ModalHooks hooks(gtestReporter());
        hooks.on<TF_ManutencaoBrincoHistoricoSequencia>([&](TF_ManutencaoBrincoHistoricoSequencia& h) {
            historyRows = static_cast<int>(h.grdHistorico->viewRows().size());
            historyCompany = h.txtSeqAbate->text();
        });
        w.b_historicoReorganizacao->click();
    }
    EXPECT_EQ(historyRows, 0);
    EXPECT_EQ(historyCompany, QString());

    w.DBLookupComboBoxEmpresa->setCurrentIndex(0);
    // setCurrentIndex alone does not emit activated, so the signal is raised by hand as a user
    // pick would raise it.
    emit w.DBLookupComboBoxEmpresa->activated(0);
    w.B_Localiza->click();
    EXPECT_EQ(w.DBLookupComboBoxEmpresa->KeyValue().toInt(), 1);
    EXPECT_EQ(shownRows().size(), 3u);
    EXPECT_TRUE(w.B_Altera->isEnabled());
}

struct ConfirmCase {
    const char* button;
    const char* question;
};

class LotListConfirm : public LotListTest, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(LotListConfirm, NoChangesNothing)
{
    // The reorganisation below runs before open(), so the first search finds something to undo and
    // both buttons are enabled.
    clock_.set(at(kYesterday, 8));
    loginSupervisor();
    // A reorganisation to undo, so both buttons are usable.
    Global_Library->DBXConnection.execSQL(
        QStringLiteral("BEGIN ARVEN_PEC.PKG_REGISTRO_ABATE.REORGANIZA_SEQUENCIA(:D, 1); COMMIT; END;"),
        [] { data::Params p; p.add(QStringLiteral("D")).setValue(at(kYesterday)); return p; }());
    TF_ManutencaoBrincos& w = open();
    const auto before = sequences(kYesterday);
    auto* button = w.component<ui::SpeedButton>(QString::fromLatin1(GetParam().button));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());

    // The recorder starts after open(), so any package call it sees could only come from the
    // button.
    data::TraceRecorder trace(Global_Library->DBXConnection);
    dialogs.expect(QString::fromUtf8(GetParam().question), ui::mrNo, ui::DialogType::Confirmation);
    button->click();
    // Answering No must send no PKG_REGISTRO_ABATE statement and leave every sequence as it was,
    // with the question as the only dialog.
    EXPECT_EQ(trace.countContaining(QStringLiteral("PKG_REGISTRO_ABATE")), 0);
    EXPECT_EQ(sequences(kYesterday), before);
    EXPECT_EQ(dialogs.records().size(), 1u);
}

// The question must name the day shown, 12/12/2024. The test name suffix is the button's object
// name.
INSTANTIATE_TEST_SUITE_P(
    Buttons, LotListConfirm,
    ::testing::Values(ConfirmCase{"b_Reorganizar", "Deseja reorganizar toda a sequência de abate do dia: 12/12/2024?"},
                      ConfirmCase{"b_DesfazerReorganizacao",
                                  "Deseja Desfazer a reorganização de toda a sequência do abate do dia: 12/12/2024?"}),
    [](const auto& info) { return std::string(info.param.button); });

TEST_F(LotListTest, ReorganiseThenUndoRestoresTheDaysSequences)
{
    clock_.set(at(kYesterday, 8));
    loginSupervisor();
    TF_ManutencaoBrincos& w = open();
    const auto before = sequences(kYesterday);
    // The undo starts disabled because this plant copy has no reorganisation for the day.
    EXPECT_FALSE(w.b_DesfazerReorganizacao->isEnabled());  // nothing to undo yet

    data::TraceRecorder trace(Global_Library->DBXConnection);
    dialogs.expect(QStringLiteral("Deseja reorganizar toda a sequência de abate do dia: 12/12/2024?"), ui::mrYes)
        .expect(QStringLiteral("Sequência organizada com sucesso!"), ui::mrOk, ui::DialogType::Warning);
    w.b_Reorganizar->click();
    // Lot order: lot sequence 1 (records 3, 4) first, then 2 (1, 2), then 3.
    const std::map<int, int> reorganised{{1, 3}, {2, 4}, {3, 1}, {4, 2}, {5, 5}, {6, 1}};
    EXPECT_EQ(sequences(kYesterday), reorganised);
    ASSERT_EQ(trace.countContaining(QStringLiteral("REORGANIZA_SEQUENCIA")), 1);
    for (const data::TraceEntry& e : trace.entries()) {
        if (!e.original.contains(QLatin1String("REORGANIZA_SEQUENCIA"))) continue;
        std::map<QString, QVariant> bound(e.bound.begin(), e.bound.end());
        EXPECT_EQ(bound[QStringLiteral("CODIGO_EMPRESA")].toDouble(), 1.0);
        EXPECT_EQ(bound[QStringLiteral("DATA")].toDateTime().date(), kYesterday);
    }
    // The list is not reloaded; the next search enables the undo.
    EXPECT_FALSE(w.b_DesfazerReorganizacao->isEnabled());
    // The undo button's state is refreshed only by a search, so it becomes enabled here rather
    // than after the reorganisation.
    w.B_Localiza->click();
    EXPECT_TRUE(w.b_DesfazerReorganizacao->isEnabled());

    dialogs.expect(QStringLiteral("Deseja Desfazer a reorganização de toda a sequência do abate do dia: 12/12/2024?"),
                   ui::mrYes)
        .expect(QStringLiteral("Reorganização desfeita com Sucesso!"), ui::mrOk, ui::DialogType::Warning);
    w.b_DesfazerReorganizacao->click();
    // The undo restores the exact map captured before the reorganisation, and the next search
    // disables undo again.
    EXPECT_EQ(sequences(kYesterday), before);
    w.B_Localiza->click();
    EXPECT_FALSE(w.b_DesfazerReorganizacao->isEnabled());
}

TEST_F(LotListTest, ServerErrorIsShownAsErroAndTheWindowStaysUsable)
{
    clock_.set(at(kEmptyDay, 8));
    loginSupervisor();
    TF_ManutencaoBrincos& w = open();
    ASSERT_TRUE(w.b_Reorganizar->isVisibleTo(&w));

    // expectAny accepts the server's reply whatever its text, so the checks below can inspect it.
    dialogs.expect(QStringLiteral("Deseja reorganizar toda a sequência de abate do dia: 11/12/2024?"), ui::mrYes)
        .expectAny(ui::mrOk);
    w.b_Reorganizar->click();
    ASSERT_EQ(dialogs.records().size(), 2u);
    const ui::testing::DialogRecord& shown = dialogs.records()[1];
    EXPECT_TRUE(shown.text.startsWith(QStringLiteral("Erro:"))) << shown.text.toStdString();
    // The error text starts with "Erro:" and carries the server's message for the empty day. It is
    // shown as a warning.
    EXPECT_TRUE(shown.text.contains(QStringLiteral("Não há registros de abate em 11/12/2024"))) << shown.text.toStdString();
    EXPECT_EQ(shown.type, ui::DialogType::Warning);

    // After the error the window still searches normally.
    searchDay(kYesterday);
    EXPECT_EQ(shownRows().size(), 3u);
}

TEST_F(LotListTest, ToolbarLaidOutLeftToRightWithInheritedButtonsHidden)
{
    clock_.set(at(kYesterday, 8));
    loginSupervisor();
    TF_ManutencaoBrincos& w = open();
    const QList<QWidget*> order{w.Template_Separator1, w.B_Altera, w.B_Localiza, w.Template_Separator2, w.B_Sair,
                                w.ToolButton1, w.b_historicoReorganizacao, w.b_Reorganizar, w.b_DesfazerReorganizacao};
    // The layout is activated first so the buttons have their geometry before positions are read.
    w.ToolBar1->layout()->activate();
    EXPECT_EQ(w.Template_Separator1->x(), 1);
    for (int i = 1; i < order.size(); ++i) {
        SCOPED_TRACE(order[i]->objectName().toStdString());
        // Each widget starts exactly where the previous one ends, so the toolbar has no gaps. The
        // first starts at x = 1.
        EXPECT_EQ(order[i]->x(), order[i - 1]->x() + order[i - 1]->width());
    }
    for (QWidget* hidden : {static_cast<QWidget*>(w.B_Novo), static_cast<QWidget*>(w.B_Exclui),
                            static_cast<QWidget*>(w.B_Print), w.Template_Separator3})
        EXPECT_FALSE(hidden->isVisibleTo(&w)) << hidden->objectName().toStdString();
    EXPECT_EQ(w.B_Altera->Caption(), QStringLiteral("&Detalhe"));
    EXPECT_EQ(w.b_Reorganizar->width(), 195);
    EXPECT_EQ(w.b_DesfazerReorganizacao->width(), 220);
    EXPECT_EQ(w.b_historicoReorganizacao->Hint(), QStringLiteral("Lista os Históricos de Reorganização das Sequências"));
}

}  // namespace
}  // namespace arven::eartag_testing
