/*
 * Exercises the shared base windows (browse grid, single-record and detail-grid) together with the
 * TavFiltro filter panel, on small windows built here over the LOTE table. TF_Lista opens Main_QRY
 * through Main_CDS and shows it on Main_DTS in a grid; with a panel, the query takes :GRUPO, which
 * the panel's OnParam fills from EditGrupo before each search. The tests check how buttons and
 * menu items follow the server's restrictions and the current row, search and clear (F9/F10),
 * Enter navigation, keyboard short-cuts, error dialogs, print preview and the window dump.
 * ScriptedDialogs and ModalHooks answer the dialogs and modal runs the windows raise.
 */
#include "components/filter_panel.h"
#include "forms/detail_grid_form.h"
#include "forms/entry_grid_form.h"
#include "forms/single_form.h"
#include "platform/ui/dump.h"
#include "platform/ui/grid_view.h"
#include "tests/forms/window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPrintPreviewDialog>
#include <QTest>
#include <QVBoxLayout>

using namespace arven;
using namespace arven::ui;
using namespace arven::ui::testing;
using arven::testing::WindowDbTest;

namespace {

// A browse window as the module's lists are built: a grid on Main_DTS and,
// optionally, a filter panel whose edit gives the list's parameter.
class TF_Lista : public TCF_EntryGrid7 {
    Q_OBJECT

public:
    // The widgets are laid out in the order panel, Edit2, grid, Edit3; the Enter test relies on
    // this, since Return in the grid moves focus to Edit3, the next control.
    TF_Lista(data::Connection* c, bool withPanel) : TCF_EntryGrid7(c)
    {
        setCaption(QStringLiteral("Lista de Lotes"));
        if (withPanel) {
            Panel1 = new TavFiltro(this, QStringLiteral("Panel1"));
            // The panel searches and clears this dataset; TF_Tarefa, which sets none, gets the
            // "MainTable não Informada" error instead.
            Panel1->PalvorinOptions().setMainTable(Main_CDS);
            Panel1->PalvorinOptions().setHintButton(QStringLiteral("Localizar lotes"));
            Panel1->OnParam = [this](QObject*) {
                ++params;
                Main_QRY->paramByName(QStringLiteral("GRUPO")).setAsFloat(EditGrupo->text().toDouble());
            };
            auto* label = new Label(Panel1, QStringLiteral("Label1"), QStringLiteral("Grupo"));
            label->setGeometry(8, 4, 80, 16);
            EditGrupo = new Edit(Panel1, QStringLiteral("EditGrupo"));
            EditGrupo->setGeometry(8, 22, 120, 21);
            // The date edit sits inside the panel, so the panel's Clear empties it too.
            DataAbate = new DateEdit(Panel1, QStringLiteral("cxDateEditDataAbate"));
            DataAbate->setGeometry(140, 22, 90, 21);
            clientLayout()->addWidget(Panel1);
            Main_QRY->setSQL(QStringLiteral("SELECT ID, GRUPO, NOME, MARCA, RACA FROM LOTE WHERE GRUPO = :GRUPO ORDER BY ID"));
        } else {
            Main_QRY->setSQL(QStringLiteral("SELECT ID, GRUPO, NOME, MARCA, RACA FROM LOTE ORDER BY ID"));
        }
        // Edit2 is outside the panel and sits before the grid in focus order.
        Edit2 = new Edit(this, QStringLiteral("Edit2"));
        clientLayout()->addWidget(Edit2);
        // The grid's object name, cds_lista, is what the dump prints for it.
        grid = new GridView(this, QStringLiteral("cds_lista"));
        grid->addColumn(QStringLiteral("gridID"), QStringLiteral("ID"), QStringLiteral("Lote"), 60);
        grid->addColumn(QStringLiteral("gridNOME"), QStringLiteral("NOME"), QStringLiteral("Pecuarista"), 240);
        grid->addColumn(QStringLiteral("gridGRUPO"), QStringLiteral("GRUPO"), QStringLiteral("Grupo"), 60);
        grid->setOptionsAutoWidth(true);
        grid->setDataSource(Main_DTS);
        clientLayout()->addWidget(grid, 1);
        Edit3 = new Edit(this, QStringLiteral("Edit3"));
        clientLayout()->addWidget(Edit3);
        // B_Print previews through this link; with a null link Preview returns nullptr.
        PrintGrid->setCurrentLink(grid);
    }

    // Panel1, EditGrupo and DataAbate stay null when the window is built without a panel.
    TavFiltro* Panel1 = nullptr;
    Edit* EditGrupo = nullptr;
    DateEdit* DataAbate = nullptr;
    Edit* Edit2;
    Edit* Edit3;
    GridView* grid;
    int params = 0;
};

// No connection and no main table: it tests the panel found on a single-record window and the
// error a search then gives.
class TF_Tarefa : public TCF_Single_Form7 {
    Q_OBJECT

public:
    explicit TF_Tarefa(bool withPanel)
    {
        if (withPanel) {
            // Inside a group: still found among the window's components.
            auto* group = new QWidget(this);
            auto* panel = new TavFiltro(group, QStringLiteral("Panel1"));
            // Stays 0 in the tests, since the missing main table stops the search before
            // parameters are asked for.
            panel->OnParam = [this](QObject*) { ++params; };
            clientLayout()->addWidget(group);
        }
    }
    int params = 0;
};

// Keyboard tests need the window active so QTest key events and focus changes reach it.
void activate(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

class BaseWindowTest : public WindowDbTest {};

struct RestrictionCase {
    const char* name;
    // QVariant lets a case give a null, an int or a double for each restriction.
    QVariant noInsert, noDelete;
    bool novoEnabled, excluiEnabled;
};

class RestrictionTest : public WindowDbTest, public ::testing::WithParamInterface<RestrictionCase> {};

TEST_P(RestrictionTest, ButtonsFollowTheServersRestrictionsAndTheCurrentRow)
{
    const RestrictionCase& c = GetParam();
    // Only the insert and delete restrictions are set; the middle one is left null.
    setRestrictions(c.noInsert, QVariant(), c.noDelete);
    auto w = Form::create<TF_Lista>(conn.get(), false);
    w->Show();
    // LOTE holds four rows, so there is a current row and the change and print buttons have
    // something to act on.
    ASSERT_EQ(w->Main_CDS->recordCount(), 4);
    EXPECT_EQ(w->B_Novo->isEnabled(), c.novoEnabled);
    EXPECT_EQ(w->Novo1->isEnabled(), c.novoEnabled);
    EXPECT_EQ(w->B_Exclui->isEnabled(), c.excluiEnabled);
    EXPECT_EQ(w->Exclui1->isEnabled(), c.excluiEnabled);
    // Changing and printing depend only on there being a row.
    EXPECT_TRUE(w->B_Altera->isEnabled());
    EXPECT_TRUE(w->Altera1->isEnabled());
    EXPECT_TRUE(w->B_Print->isEnabled());
    EXPECT_TRUE(w->Imprime1->isEnabled());
}

// Null counts as no restriction, 1 and 1.0 each restrict, and 2 and -1 restrict nothing: only the
// value 1 counts. Each case is named by its name field.
INSTANTIATE_TEST_SUITE_P(
    Flags, RestrictionTest,
    ::testing::Values(RestrictionCase{"null_reads_as_none", QVariant(), QVariant(), true, true},
                      RestrictionCase{"no_insert", 1, 0, false, true},
                      RestrictionCase{"no_delete", 0, 1.0, true, false},
                      RestrictionCase{"only_one_counts", 2, -1, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BaseWindowTest, DeletingTheLastRowDisablesChangeDeleteAndPrint)
{
    auto w = Form::create<TF_Lista>(conn.get(), false);
    w->Show();
    // Filtering to lot 4 leaves one row, so the delete empties the view and shows the state with
    // no current row.
    w->Main_CDS->setFilter(QStringLiteral("ID = 4"));
    w->Main_CDS->setFiltered(true);
    ASSERT_EQ(w->Main_CDS->recordCount(), 1);
    w->Main_CDS->deleteRecord();
    // Inserting needs no current row, so Novo stays enabled.
    EXPECT_TRUE(w->B_Novo->isEnabled());
    for (auto* b : {w->B_Altera, w->B_Exclui, w->B_Print})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    for (auto* m : {w->Altera1, w->Exclui1, w->Imprime1})
        EXPECT_FALSE(m->isEnabled()) << m->objectName().toStdString();
}

TEST_F(BaseWindowTest, AHiddenButtonKeepsTheStateItHad)
{
    auto w = Form::create<TF_Lista>(conn.get(), false);
    // Disabled before Show; Show leaves a hidden button as it is, and the menu item follows the
    // button.
    w->B_Exclui->setVisible(false);
    w->B_Exclui->setEnabled(false);
    w->Show();
    EXPECT_FALSE(w->B_Exclui->isEnabled());
    EXPECT_FALSE(w->Exclui1->isEnabled());
    EXPECT_TRUE(w->B_Altera->isEnabled());
}

class NoRestrictionFunctions : public WindowDbTest {
    void SetUp() override
    {
        // Set before the base SetUp so the database is built without the restriction functions,
        // which makes Show's restriction query fail.
        withRestrictions = false;
        WindowDbTest::SetUp();
    }
};

TEST_F(NoRestrictionFunctions, AFailingRestrictionQueryReachesTheCallerAndTheListStaysClosed)
{
    auto w = Form::create<TF_Lista>(conn.get(), false);
    // The error leaves Show uncaught, and the list dataset is never opened.
    EXPECT_THROW(w->Show(), EDatabaseError);
    EXPECT_FALSE(w->Main_CDS->active());
}

TEST_F(BaseWindowTest, SearchAndClearMenuItemsExistOnlyWithAFilterPanel)
{
    // Both window kinds are built each way; TF_Tarefa's panel sits inside a group, and
    // LocalizaFiltro reports whether a panel was found.
    for (bool withPanel : {false, true}) {
        SCOPED_TRACE(withPanel);
        auto list = Form::create<TF_Lista>(conn.get(), withPanel);
        EXPECT_EQ(list->Localizar->isVisible(), withPanel);
        EXPECT_EQ(list->LimparFiltro->isVisible(), withPanel);
        auto single = Form::create<TF_Tarefa>(withPanel);
        EXPECT_EQ(single->Localizar->isVisible(), withPanel);
        EXPECT_EQ(single->LimparFiltro->isVisible(), withPanel);
        EXPECT_EQ(single->LocalizaFiltro(), withPanel);
    }
}

TEST_F(BaseWindowTest, SearchWithoutAMainTableIsAnErrorTheOperatorSees)
{
    ScriptedDialogs dialogs(gtestReporter());
    auto single = Form::create<TF_Tarefa>(true);
    dialogs.expect(QStringLiteral("Propriedade MainTable não Informada"), mrOk, DialogType::Error);
    single->Localizar->trigger();  // F9
    // The error comes before the panel asks for parameters, so OnParam never runs.
    EXPECT_EQ(single->params, 0);
}

TEST_F(BaseWindowTest, SearchAsksForParametersAndReopensTheListClearClosesItAndEmptiesThePanel)
{
    ScriptedDialogs dialogs(gtestReporter());
    auto w = Form::create<TF_Lista>(conn.get(), true);
    // Group 0 before Show: the first open matches no lot and the list starts empty.
    w->Main_QRY->paramByName(QStringLiteral("GRUPO")).setAsFloat(0);
    w->Show();
    activate(*w);
    EXPECT_EQ(w->Main_CDS->recordCount(), 0);
    w->EditGrupo->setText(QStringLiteral("10"));
    w->DataAbate->setDate(QDate(2024, 5, 2));
    w->Localizar->trigger();  // F9: the panel's search button
    EXPECT_EQ(w->params, 1);
    // Group 10 matches three lots, and with a current row Altera becomes enabled.
    EXPECT_EQ(w->grid->viewRows().size(), 3u);
    EXPECT_TRUE(w->B_Altera->isEnabled());

    // Clear closes the dataset and empties the panel's edits, the date included, without asking
    // for parameters or showing any dialog.
    w->LimparFiltro->trigger();  // F10
    EXPECT_FALSE(w->Main_CDS->active());
    EXPECT_TRUE(w->grid->viewRows().empty());
    EXPECT_TRUE(w->EditGrupo->text().isEmpty());
    EXPECT_FALSE(w->DataAbate->Date().isValid());
    // Controls outside the panel keep their values.
    EXPECT_EQ(w->params, 1);
    EXPECT_TRUE(dialogs.records().empty());
    // Clearing does not search again: the list stays closed.
    ProcessMessages();
    EXPECT_FALSE(w->Main_CDS->active());
}

TEST_F(BaseWindowTest, ClearOfAWindowThatIsNotActiveOnlyClosesItsList)
{
    auto w = Form::create<TF_Lista>(conn.get(), true);
    w->EditGrupo->setText(QStringLiteral("10"));
    w->Show();
    Form other;
    activate(other);
    // Another window is active, so Clear only closes the list and EditGrupo keeps "10".
    w->Panel1->Clear(w->Panel1);
    EXPECT_FALSE(w->Main_CDS->active());
    EXPECT_EQ(w->EditGrupo->text(), QStringLiteral("10"));
}

TEST_F(BaseWindowTest, EmptyResultIsReportedOnlyWhenTheOptionAsksForIt)
{
    ScriptedDialogs dialogs(gtestReporter());
    auto w = Form::create<TF_Lista>(conn.get(), true);
    w->Main_QRY->paramByName(QStringLiteral("GRUPO")).setAsFloat(0);
    w->Show();
    // Group 99 matches no lot; with ShowMessage off no dialog appears and the dataset is left open
    // and empty.
    w->EditGrupo->setText(QStringLiteral("99"));
    w->Panel1->searchButton()->click();
    EXPECT_TRUE(dialogs.records().empty());
    EXPECT_TRUE(w->Main_CDS->active());

    // With ShowMessage on, the empty result raises an error dialog with the MsgNotFound text.
    w->Panel1->PalvorinOptions().setShowMessage(true);
    w->Panel1->PalvorinOptions().setMsgNotFound(QStringLiteral("Nenhum lote encontrado"));
    dialogs.expect(QStringLiteral("Nenhum lote encontrado"), mrOk, DialogType::Error);
    w->Panel1->searchButton()->click();
    EXPECT_TRUE(w->Main_CDS->active());
    EXPECT_TRUE(w->Main_CDS->isEmpty());
}

TEST_F(BaseWindowTest, FilterPanelOptionsHintsAndDesignMode)
{
    auto w = Form::create<TF_Lista>(conn.get(), true);
    EXPECT_EQ(w->Panel1->searchButton()->Hint(), QStringLiteral("Localizar lotes"));
    // The clear button's hint is its default; only the search button's hint was set.
    EXPECT_EQ(w->Panel1->clearButton()->Hint(), QStringLiteral("Limpar Filtro"));
    EXPECT_FALSE(w->Panel1->searchButton()->icon().isNull());

    // The third argument builds the panel in design mode: its options work, but no buttons are
    // created.
    TavFiltro designed(w.get(), QStringLiteral("Panel9"), true);
    designed.PalvorinOptions().setHintButton(QStringLiteral("x"));
    EXPECT_EQ(designed.PalvorinOptions().HintButton(), QStringLiteral("x"));
    EXPECT_EQ(designed.searchButton(), nullptr);
    // The copy takes MainTable and MsgNotFound ("<...>" is the default, never set on Panel1),
    // while the owner stays the panel that received it.
    designed.setPalvorinOptions(w->Panel1->PalvorinOptions());
    EXPECT_EQ(designed.PalvorinOptions().MainTable(), w->Main_CDS);
    EXPECT_EQ(designed.PalvorinOptions().MsgNotFound(), QStringLiteral("<...>"));
    EXPECT_EQ(designed.PalvorinOptions().GetOwner(), &designed);
}

TEST_F(BaseWindowTest, EnterMovesToTheNextControlFromAnEditAndFromTheRichGrid)
{
    auto w = Form::create<TF_Lista>(conn.get(), true);
    w->Show();
    activate(*w);
    bool returnReachedEdit = false;
    // Return is caught before the edit's own handling, so returnPressed never fires; focus moves
    // to DataAbate, the next control in the panel.
    QObject::connect(w->EditGrupo, &QLineEdit::returnPressed, [&] { returnReachedEdit = true; });
    w->EditGrupo->setFocus();
    QTest::keyClick(w->EditGrupo, Qt::Key_Return);
    EXPECT_FALSE(returnReachedEdit);  // swallowed
    EXPECT_EQ(QApplication::focusWidget(), w->DataAbate);

    // Return in the grid leaves it for Edit3, the control after it in the layout.
    w->grid->setFocus();
    QTest::keyClick(w->grid, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->Edit3);
}

TEST_F(BaseWindowTest, EnterInAGridCellEditorConfirmsTheValueAndMovesOn)
{
    auto w = Form::create<TF_Lista>(conn.get(), false);
    w->Show();
    activate(*w);
    QStringList validated;
    GridColumn* nome = w->grid->column(QStringLiteral("gridNOME"));
    nome->OnValidate = [&](GridColumn&, QVariant& v) { validated << v.toString(); };
    w->grid->setOptionsEditing(true);
    w->grid->setFocus();
    // Row 1, column 1 is the second lot's NOME; F2 opens the cell editor, and selectAll makes the
    // typed text replace the old value.
    w->grid->setCurrentIndex(w->grid->model()->index(1, 1));
    QTest::keyClick(w->grid, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, w->grid);
    ASSERT_TRUE(w->grid->isAncestorOf(editor));
    qobject_cast<QLineEdit*>(editor)->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Sitio Novo"));
    QTest::keyClick(editor, Qt::Key_Return);
    ProcessMessages();
    // Return runs OnValidate once with the typed text, writes it into Main_CDS and moves focus out
    // of the grid.
    EXPECT_EQ(validated, QStringList{QStringLiteral("Sitio Novo")});
    EXPECT_EQ(w->Main_CDS->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Sitio Novo"));
    EXPECT_FALSE(w->grid->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(BaseWindowTest, EnterInAPlainDatabaseGridMovesItsColumnAndWrapsFromTheLast)
{
    auto w = Form::create<TF_Lista>(conn.get(), false);
    auto* dbgrid = new DBGrid(w.get(), QStringLiteral("DBGrid1"));
    dbgrid->addColumn(QStringLiteral("c1"), QStringLiteral("ID"));
    dbgrid->addColumn(QStringLiteral("c2"), QStringLiteral("NOME"));
    // The hidden third column is skipped, so column 1 is the last visible one.
    dbgrid->addColumn(QStringLiteral("c3"), QStringLiteral("GRUPO"))->setVisible(false);
    dbgrid->setDataSource(w->Main_DTS);
    w->clientLayout()->addWidget(dbgrid);
    w->Show();
    activate(*w);
    dbgrid->setFocus();
    dbgrid->setCurrentIndex(dbgrid->model()->index(1, 0));
    // In a plain DBGrid, Return moves to the next column on the same row instead of leaving the
    // grid.
    QTest::keyClick(dbgrid, Qt::Key_Return);
    EXPECT_EQ(dbgrid->currentIndex().column(), 1);
    QTest::keyClick(dbgrid, Qt::Key_Return);  // last visible column: back to the first
    EXPECT_EQ(dbgrid->currentIndex().column(), 0);
    EXPECT_EQ(dbgrid->currentIndex().row(), 1);
    EXPECT_EQ(QApplication::focusWidget(), dbgrid);
}

class TF_Item : public TCF_DetailGrid7 {
    Q_OBJECT

public:
    int shows = 0;
    // Counts FormShow calls; Novo on a detail window runs it again.
    void FormShow() override { ++shows; }
};

// The short-cuts of the browse window, pressed on the keyboard.
TEST_F(BaseWindowTest, BrowseWindowShortCutsWorkFromTheKeyboard)
{
    ScriptedDialogs dialogs(gtestReporter());
    auto w = Form::create<TF_Lista>(conn.get(), true);
    w->Main_QRY->paramByName(QStringLiteral("GRUPO")).setAsFloat(0);
    w->Show();
    activate(*w);
    QStringList clicked;
    for (SpeedButton* b : {w->B_Novo, w->B_Altera, w->B_Exclui, w->B_Print})
        b->OnClick = [&clicked, b] { clicked << b->objectName(); };
    w->EditGrupo->setText(QStringLiteral("10"));
    w->EditGrupo->setFocus();
    // F9 from the panel's edit runs the search: one parameter call, three lots of group 10.
    QTest::keyClick(w->EditGrupo, Qt::Key_F9);
    EXPECT_EQ(w->params, 1);
    EXPECT_EQ(w->Main_CDS->recordCount(), 3);

    // In the grid the window's keys come first: Insert is "Novo", Ctrl+Delete
    // "Exclui", even with the grid's own inserting and deleting on.
    w->grid->setOptionsInserting(true);
    w->grid->setOptionsDeleting(true);
    w->grid->setFocus();
    QTest::keyClick(w->grid, Qt::Key_Insert);
    // Alt+Return reaches Altera.
    QTest::keyClick(w->grid, Qt::Key_Return, Qt::AltModifier);
    QTest::keyClick(w->grid, Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(w->grid, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(clicked, (QStringList{"B_Novo", "B_Altera", "B_Exclui", "B_Print"}));
    // The grid's own insert and delete did nothing: the dataset is still browsing with three rows,
    // and no dialog appeared.
    EXPECT_EQ(w->Main_CDS->state(), data::DataSetState::Browse);
    EXPECT_EQ(w->Main_CDS->recordCount(), 3);
    EXPECT_TRUE(dialogs.records().empty());

    // A disabled button's key does nothing.
    w->B_Novo->setEnabled(false);
    w->Novo1->setEnabled(false);
    w->grid->setOptionsInserting(false);
    QTest::keyClick(w->grid, Qt::Key_Insert);
    EXPECT_EQ(clicked.size(), 4);

    // F10 from the grid clears the panel and closes the list.
    QTest::keyClick(w->grid, Qt::Key_F10);
    EXPECT_FALSE(w->Main_CDS->active());
    EXPECT_TRUE(w->EditGrupo->text().isEmpty());

    // Ctrl+F4 is Sair and hides the window.
    QTest::keyClick(w->grid, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(BaseWindowTest, SingleAndDetailWindowShortCutsWorkFromTheKeyboard)
{
    ScriptedDialogs dialogs(gtestReporter());
    {
        // The single-record window's F9 runs the panel's search: without a
        // main table that is the panel's error.
        auto single = Form::create<TF_Tarefa>(true);
        single->Show();
        activate(*single);
        dialogs.expect(QStringLiteral("Propriedade MainTable não Informada"), mrOk, DialogType::Error);
        QTest::keyClick(single.get(), Qt::Key_F9);
        // No scripted dialog is left pending, so the F9 error was really shown.
        EXPECT_EQ(dialogs.pending(), 0);
        QTest::keyClick(single.get(), Qt::Key_F4, Qt::ControlModifier);
        EXPECT_FALSE(single->isVisible());
    }
    auto item = Form::create<TF_Item>();
    int saves = 0;
    item->B_Grava->OnClick = [&] { ++saves; };
    item->Show();
    activate(*item);
    // Insert is Novo, which reruns FormShow; Ctrl+S clicks B_Grava.
    QTest::keyClick(item.get(), Qt::Key_Insert);
    QTest::keyClick(item.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(item->shows, 2);  // shown, then "Novo" repeats the show
    EXPECT_EQ(saves, 1);
    // Its Sair item has no action of its own.
    QTest::keyClick(item.get(), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(item->isVisible());
}

TEST_F(BaseWindowTest, ADatabaseErrorOfAButtonIsShownOnceWithTheServersMessage)
{
    ScriptedDialogs dialogs(gtestReporter());
    auto w = Form::create<TF_Lista>(conn.get(), false);
    w->Show();
    QString serverMessage;
    // Inserting ID 1 again fails on the server; the handler keeps the server's text and rethrows
    // so the base window handles it.
    w->B_Novo->OnClick = [&] {
        try {
            conn->execSQL(QStringLiteral("INSERT INTO LOTE (ID, NOME) VALUES (1, 'repetido')"));
        } catch (const EDatabaseError& e) {
            serverMessage = e.message();
            throw;
        }
    };
    dialogs.expectAny();
    w->Novo1->trigger();  // the menu item clicks the button
    ASSERT_EQ(dialogs.records().size(), 1u);
    EXPECT_FALSE(serverMessage.isEmpty());
    // The window shows the error once, as an Error dialog with the server's own message.
    EXPECT_EQ(dialogs.records()[0].text, serverMessage);
    EXPECT_EQ(dialogs.records()[0].type, DialogType::Error);

    // EAbort is handled silently: no second dialog is recorded.
    w->B_Exclui->OnClick = [] { throw EAbort(); };
    w->Exclui1->trigger();
    EXPECT_EQ(dialogs.records().size(), 1u);
}

TEST_F(BaseWindowTest, SairClosesTheModalWindowThroughMenuAndButton)
{
    ModalHooks hooks(gtestReporter());
    // The hook picks Sair from the menu while the window is modal; ShowModal then returns
    // mrCancel.
    hooks.on<TF_Lista>([](TF_Lista& w) { w.Sair1->trigger(); });
    auto w = Form::create<TF_Lista>(conn.get(), false);
    EXPECT_EQ(w->ShowModal(), mrCancel);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(hooks.runs(), 1);
}

TEST_F(BaseWindowTest, PrintOpensAMaximisedPreviewWithoutWaiting)
{
    auto w = Form::create<TF_Lista>(conn.get(), false);
    w->Show();
    w->B_Print->click();
    // The preview is looked up by its object name among the window's children.
    auto* preview = w->findChild<QPrintPreviewDialog*>(QStringLiteral("PrintPreview"));
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    // The preview is not modal, so click returns while it stays open.
    EXPECT_FALSE(preview->isModal());
    EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
    preview->close();
    // Without a report link nothing opens.
    w->PrintGrid->setCurrentLink(nullptr);
    EXPECT_EQ(w->PrintGrid->Preview(), nullptr);
}

TEST_F(BaseWindowTest, DetailNovoRepeatsTheShowHandler)
{
    auto w = Form::create<TF_Item>();
    w->Show();
    w->Novo1->trigger();
    w->B_Novo->click();
    // One show, then Novo1 and B_Novo each rerun FormShow: 1 + 2 = 3.
    EXPECT_EQ(w->shows, 3);
    EXPECT_TRUE(w->Sair1->isEnabled());
    w->B_Sair->click();
    EXPECT_FALSE(w->isVisible());
}

TEST_F(BaseWindowTest, WindowFrameAndDump)
{
    auto w = Form::create<TF_Lista>(conn.get(), true);
    w->Show();
    w->EditGrupo->setText(QStringLiteral("10"));
    w->Localizar->trigger();
    // Dumped after a search for group 10, so the grid's three lots appear under their column
    // captions.
    const QString dump = dumpWindow(*w);
    // btnIgnorado is a base-window button that is hidden on this window.
    EXPECT_TRUE(dump.contains(QStringLiteral("btnIgnorado: SpeedButton \"&Ignorado\" hidden")));
    EXPECT_TRUE(dump.contains(QStringLiteral("B_Print: SpeedButton \"&Imprime\" visible enabled")));
    EXPECT_TRUE(dump.contains(QStringLiteral("cds_lista: GridView \"\" visible enabled\n"
                                             "  | Lote | Pecuarista | Grupo\n"
                                             "  | 1 | Fazenda Boa Vista | 10\n"
                                             "  | 2 | Sítio Alegre | 10\n"
                                             "  | 3 | Agropecuária Campo Verde | 10\n")))
        << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("Localizar: MenuItem \"Localizar\" visible enabled")));
}

}  // namespace

#include "base_windows_test.moc"
