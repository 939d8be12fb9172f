/*
 * Tests a grid view bound to a client dataset over LOTE, with a breed column that looks up its
 * text in a second dataset over RACA. GridViewTest builds both chains (query, provider, client
 * dataset, data source), opens the lookup list, adds four columns, binds the grid and then opens
 * the main dataset; TearDown destroys the window first. GridKeysTest adds a third breed, shows and
 * activates the window, turns editing on and focuses the grid so simulated key presses reach it. A
 * separate entry-grid window is rendered offscreen, checked for visible content and saved as a
 * picture.
 */
#include "components/filter_panel.h"
#include "forms/entry_grid_form.h"
#include "platform/ui/grid_delegate.h"
#include "platform/ui/grid_view.h"
#include "tests/forms/window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace arven;
using namespace arven::ui;
using namespace arven::ui::testing;
using arven::testing::WindowDbTest;

namespace {

// The list and its lookup list, as a window holds them.
class GridViewTest : public WindowDbTest {
protected:
    void SetUp() override
    {
        WindowDbTest::SetUp();
        // After a skip in the base setup nothing below runs, so the pointers stay empty and the
        // test body is not entered.
        if (IsSkipped()) return;
        // Each layer takes the one before it by raw pointer, so every link must outlive the ones
        // built on it: query, then provider, then client dataset, then the data source the grid
        // binds to.
        qry = std::make_unique<data::Query>(conn.get());
        qry->setSQL(QStringLiteral("SELECT ID, NOME, MARCA, RACA FROM LOTE ORDER BY ID"));
        dsp = std::make_unique<data::Provider>(qry.get());
        cds = std::make_unique<data::ClientDataSet>(QStringLiteral("cds_Lote"));
        cds->setProvider(dsp.get());
        ds = std::make_unique<data::DataSource>(cds.get());
        // The lookup list has a chain of the same shape; ID_RACA is the key it matches and
        // DESCRICAO the text it shows.
        racaQry = std::make_unique<data::Query>(conn.get());
        racaQry->setSQL(QStringLiteral("SELECT ID_RACA, DESCRICAO FROM RACA"));
        racaDsp = std::make_unique<data::Provider>(racaQry.get());
        racaCds = std::make_unique<data::ClientDataSet>();
        racaCds->setProvider(racaDsp.get());
        racaDs = std::make_unique<data::DataSource>(racaCds.get());
        // Opened once here; tests that add breeds close and reopen it so the new rows are read.
        racaCds->open();
        window = std::make_unique<Form>();
        // The grid is a child of the window, so it goes when the window goes; the fixture keeps it
        // only as a raw pointer.
        grid = new GridView(window.get(), QStringLiteral("DTVGta"));
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(grid);
        // The order of these calls fixes the model columns the tests index into: 0 check box, 1
        // ID, 2 name, 3 breed.
        mark = grid->addColumn(QStringLiteral("cbEtiquetas"), QStringLiteral("MARCA"), {}, 31);
        // As the editing test shows, ticking writes 1 to MARCA and clearing writes 0.
        mark->setCheckBox(1, 0);
        mark->setSortable(false);
        grid->addColumn(QStringLiteral("colID"), QStringLiteral("ID"), QStringLiteral("Lote"), 50);
        nome = grid->addColumn(QStringLiteral("colNOME"), QStringLiteral("NOME"), QStringLiteral("Pecuarista"), 200);
        raca = grid->addColumn(QStringLiteral("DTVGtaID_RACA"), QStringLiteral("RACA"), QStringLiteral("Raça"), 100);
        // A RACA value with no matching ID_RACA shows as an empty cell, as the row with ID 3 does.
        raca->setLookupCombo(racaDs.get(), QStringLiteral("ID_RACA"), QStringLiteral("DESCRICAO"));
        // The grid is bound while the dataset is still closed; opening it afterwards fills the
        // rows.
        grid->setDataSource(ds.get());
        cds->open();
        window->resize(500, 300);
    }
    void TearDown() override
    {
        // Done here so the grid goes while every dataset is alive; the members then go in reverse
        // declaration order: data sources, then datasets, then providers, then queries.
        window.reset();  // controls before data
    }

    std::unique_ptr<data::Query> qry, racaQry;
    std::unique_ptr<data::Provider> dsp, racaDsp;
    std::unique_ptr<data::ClientDataSet> cds, racaCds;
    std::unique_ptr<data::DataSource> ds, racaDs;
    std::unique_ptr<Form> window;
    // Column handles from addColumn, used to name columns by identity instead of by position.
    GridView* grid;
    GridColumn *mark, *nome, *raca;
};

TEST_F(GridViewTest, ViewRowsShowEachCellsTextInDisplayOrderAfterSortingAndFiltering)
{
    // The check-box column has an empty caption.
    EXPECT_EQ(grid->visibleCaptions(), (QStringList{"", "Lote", "Pecuarista", "Raça"}));
    using Rows = std::vector<QStringList>;
    // Check boxes show as "[ ]" or "[x]", and the breed column shows the looked-up text, not the
    // stored key.
    EXPECT_EQ(grid->viewRows(), (Rows{{"[ ]", "1", "Fazenda Boa Vista", "Angus"},
                                      {"[x]", "2", "Sítio Alegre", "Nelore"},
                                      {"[ ]", "3", "Agropecuária Campo Verde", ""},
                                      {"[ ]", "4", "Estância São João", "Nelore"}}));
    // Lookup columns sort by the text they show; nulls first.
    grid->sortBy(raca, Qt::AscendingOrder);
    QStringList ids;
    for (const auto& r : grid->viewRows())
        ids << r[1];
    // ID 3 has no breed, so it leads; Angus comes before Nelore, and the two Nelore rows come out
    // as 2 then 4.
    EXPECT_EQ(ids, (QStringList{"3", "1", "2", "4"}));
    grid->sortBy(grid->column(QStringLiteral("colID")), Qt::DescendingOrder);
    EXPECT_EQ(grid->viewRows().front()[1], QStringLiteral("4"));
    grid->sortBy(mark);  // not sortable: the order stays
    EXPECT_EQ(grid->viewRows().front()[1], QStringLiteral("4"));
    // The filter on a lookup column matches the shown text, leaving IDs 2 and 4.
    grid->setColumnFilter(raca, QStringLiteral("Nelore"));
    EXPECT_EQ(grid->viewRows().size(), 2u);
    grid->clearFilter();
    // With the filter gone and no sort column, rows return to the query's ID order.
    grid->sortBy(nullptr);
    EXPECT_EQ(grid->viewRows().front()[1], QStringLiteral("1"));
    // Hiding a column takes it out of the rows and captions.
    nome->setVisible(false);
    EXPECT_EQ(grid->viewRows().front(), (QStringList{"[ ]", "1", "Angus"}));
}

TEST_F(GridViewTest, FocusedRowFollowsTheDatasetAndTheDatasetFollowsTheView)
{
    // The last record, ID 4, sits at view row 3 in query order.
    cds->last();
    EXPECT_EQ(grid->FocusedRowIndex(), 3);
    grid->sortBy(grid->column(QStringLiteral("colID")), Qt::DescendingOrder);
    EXPECT_EQ(grid->FocusedRowIndex(), 0);  // the same record, now on top
    grid->setFocusedRowIndex(2);             // ID 2 in this order
    // Focusing a view row moves the dataset's cursor to that row's record.
    EXPECT_EQ(cds->fieldByName(QStringLiteral("ID")).asInteger(), 2);
    cds->first();
    // ID 1 is at the bottom of the descending order, row 3.
    EXPECT_EQ(grid->FocusedRowIndex(), 3);
}

TEST_F(GridViewTest, CheckBoxAndLookupEditorsWriteTheirValuesOnlyWhenEditingIsOn)
{
    auto* model = grid->model();
    const QModelIndex markOfFirst = model->index(0, 0);
    // While editing is off, the check box cannot be ticked.
    EXPECT_FALSE(model->flags(markOfFirst) & Qt::ItemIsUserCheckable);
    grid->setOptionsEditing(true);
    ASSERT_TRUE(model->flags(markOfFirst) & Qt::ItemIsUserCheckable);
    // The cursor is put on another record so the next step must move it.
    cds->last();
    // Ticking the first row's box moves there and stores the checked value.
    ASSERT_TRUE(model->setData(markOfFirst, Qt::Checked, Qt::CheckStateRole));
    // recNo counts from 1, so 1 is the first record.
    EXPECT_EQ(cds->recNo(), 1);
    EXPECT_EQ(cds->fieldByName(QStringLiteral("MARCA")).asInteger(), 1);
    EXPECT_EQ(grid->viewRows()[0][0], QStringLiteral("[x]"));
    model->setData(markOfFirst, Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(cds->fieldByName(QStringLiteral("MARCA")).asInteger(), 0);
    // The lookup stores the key and shows the list's text.
    model->setData(model->index(0, 3), 1, Qt::EditRole);
    EXPECT_EQ(cds->fieldByName(QStringLiteral("RACA")).asInteger(), 1);
    EXPECT_EQ(grid->viewRows()[0][3], QStringLiteral("Nelore"));
    // Every edit made to the first record counts as one change once it is posted.
    cds->post();
    EXPECT_EQ(cds->changeCount(), 1);
}

TEST_F(GridViewTest, ARefusedValueIsShownAndNotStored)
{
    // ScriptedDialogs answers message boxes in place of the operator and reports through gtest;
    // expect names the message that must come.
    ScriptedDialogs dialogs(gtestReporter());
    grid->setOptionsEditing(true);
    // Throwing from onValidate refuses the value; the exception text becomes the message shown.
    cds->fieldByName(QStringLiteral("NOME")).onValidate = [](data::DataSetField&, const QVariant& v) {
        if (v.toString().isEmpty())
            throw Exception(QStringLiteral("Nome obrigatório"));
    };
    dialogs.expect(QStringLiteral("Nome obrigatório"));
    // setData reports false when the field refuses the value.
    EXPECT_FALSE(grid->model()->setData(grid->model()->index(0, 2), QString(), Qt::EditRole));
    // The cell keeps the stored name, not the empty text.
    EXPECT_EQ(grid->viewRows()[0][2], QStringLiteral("Fazenda Boa Vista"));
}

TEST_F(GridViewTest, LookupDropDownRunsItsEventAndListsTheRowsOfThatMoment)
{
    int dropDowns = 0;
    // The handler adds a breed and reopens the list, so the editor must read the rows after the
    // event and not before it.
    raca->OnDropDown = [&](GridColumn&) {
        ++dropDowns;
        conn->execSQL(QStringLiteral("INSERT INTO RACA VALUES (3, 'Brahman')"));
        racaCds->close();
        racaCds->open();
    };
    LookupComboEditor editor(raca, window.get());
    // RACA starts with two rows.
    EXPECT_EQ(editor.count(), 2);
    editor.showPopup();
    editor.hidePopup();
    EXPECT_EQ(dropDowns, 1);
    // Opening the popup ran the event once and then listed the three rows, with the new one last.
    ASSERT_EQ(editor.count(), 3);
    EXPECT_EQ(editor.itemText(2), QStringLiteral("Brahman"));
}

TEST_F(GridViewTest, HeadersAreCentredAndAutoWidthFillsTheView)
{
    // Column 2's header reports centred alignment.
    EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    // Shown first so the viewport has a real width to fill.
    window->show();
    grid->setOptionsAutoWidth(true);
    int total = 0;
    for (int c = 0; c < 4; ++c)
        total += grid->columnWidth(c);
    // Auto width leaves no spare pixels: the four widths add up to exactly the viewport width.
    EXPECT_EQ(total, grid->viewport()->width());
    // In proportion to the design widths.
    EXPECT_NEAR(double(grid->columnWidth(2)) / grid->columnWidth(1), 200.0 / 50.0, 0.2);
}

TEST_F(GridViewTest, ManyRowsAreReadOnDemand)
{
    conn->execSQL(QStringLiteral("CREATE TABLE MUITOS (ID NUMBER(10), NOME VARCHAR2(20))"));
    // One transaction around the 10000 inserts, committed once.
    conn->startTransaction();
    for (int i = 0; i < 10000; ++i)
        conn->execSQL(QStringLiteral("INSERT INTO MUITOS VALUES (%1, 'n%1')").arg(i));
    conn->commit();
    // The main query is switched to the new table; closing and reopening the dataset reads it
    // through the same provider.
    qry->setSQL(QStringLiteral("SELECT ID, NOME FROM MUITOS ORDER BY ID"));
    cds->close();
    cds->open();
    // The model reports all 10000 rows.
    EXPECT_EQ(grid->model()->rowCount(), 10000);
    cds->last();
    EXPECT_EQ(grid->FocusedRowIndex(), 9999);
    // IDs run from 0, so row 9999 holds ID 9999.
    EXPECT_EQ(grid->viewRows()[9999][1], QStringLiteral("9999"));
}

// The grid on screen, driven by key presses as the operator would.
class GridKeysTest : public GridViewTest {
protected:
    void SetUp() override
    {
        GridViewTest::SetUp();
        if (IsSkipped()) return;
        // A second breed starting with "N" (key 3) lets typing tell Nelore from Nordestino; the
        // list is reopened so it sees the row.
        conn->execSQL(QStringLiteral("INSERT INTO RACA VALUES (3, 'Nordestino')"));
        racaCds->close();
        racaCds->open();
        // Key clicks need an active window with focus; the ASSERT stops setup if activation never
        // comes.
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // F2 opens a cell editor only while editing is on.
        grid->setOptionsEditing(true);
        grid->setFocus();
    }
    // Focuses a cell (view row, column) without opening its editor.
    void focusCell(int row, GridColumn* col)
    {
        grid->setCurrentIndex(grid->model()->index(row, columnIndex(col)));
    }
    int columnIndex(GridColumn* col) const
    {
        const auto& cols = grid->columns();
        // The distance from the start is the model column; a column not in the grid gives
        // columns().size().
        return static_cast<int>(std::find(cols.begin(), cols.end(), col) - cols.begin());
    }
    // After F2 this is the open cell editor.
    QWidget* focus() const { return QApplication::focusWidget(); }
    // Reads the field from the record under the cursor.
    QVariant fieldValue(const char* name) const { return cds->fieldByName(QString::fromLatin1(name)).value(); }
};

TEST_F(GridKeysTest, TypingInALookupFindsTheFirstEntryByItsStartAndWritesItAtOnce)
{
    // With ImmediatePost each choice found while typing goes into the field at once.
    raca->ImmediatePost = true;
    focusCell(2, raca);  // ID 3, no breed
    // F2 opens the cell's editor, which then holds focus.
    QTest::keyClick(grid, Qt::Key_F2);
    auto* combo = qobject_cast<LookupComboEditor*>(focus());
    ASSERT_NE(combo, nullptr);
    QTest::keyClick(focus(), Qt::Key_N);
    // The first entry starting with "n", any case, is written while the cell is still open.
    EXPECT_EQ(fieldValue("RACA").toInt(), 1);
    EXPECT_EQ(cds->state(), data::DataSetState::Edit);
    EXPECT_EQ(focus(), combo);  // the cell is still open
    EXPECT_EQ(combo->currentText(), QStringLiteral("Nelore"));
    // The typed letter stays unselected and the rest of the match is selected, so the next letter
    // narrows the search.
    EXPECT_EQ(combo->lineEdit()->selectedText(), QStringLiteral("elore"));
    QTest::keyClick(focus(), Qt::Key_O);
    // "no" matches Nordestino (key 3) and no longer Nelore.
    EXPECT_EQ(fieldValue("RACA").toInt(), 3);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Nordestino"));
    // A letter that names nothing keeps the last entry found.
    QTest::keyClicks(focus(), QStringLiteral("x"));
    EXPECT_EQ(fieldValue("RACA").toInt(), 3);
    // Return closes the editor; ProcessMessages lets the close run before the checks.
    QTest::keyClick(focus(), Qt::Key_Return);
    ProcessMessages();
    EXPECT_EQ(fieldValue("RACA").toInt(), 3);
    EXPECT_EQ(grid->viewRows()[2][3], QStringLiteral("Nordestino"));
}

TEST_F(GridKeysTest, WithoutImmediateWriteTheLookupChoiceWaitsForTheCellToBeLeft)
{
    focusCell(0, raca);  // ID 1, Angus
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClicks(focus(), QStringLiteral("ne"));
    EXPECT_EQ(fieldValue("RACA").toInt(), 2);
    // Without ImmediatePost the dataset stays in Browse while the editor is open.
    EXPECT_EQ(cds->state(), data::DataSetState::Browse);
    QTest::keyClick(focus(), Qt::Key_Return);
    ProcessMessages();
    EXPECT_EQ(fieldValue("RACA").toInt(), 1);
}

TEST_F(GridKeysTest, ALookupChoiceFromTheListIsInTheFieldWhenTheCloseUpEventRuns)
{
    QVariant seenByCloseUp;
    int dropDowns = 0;
    raca->OnDropDown = [&](GridColumn&) { ++dropDowns; };
    // The handler reads the field and posts, so it needs the choice already written.
    raca->OnCloseUp = [&](GridColumn&) {
        seenByCloseUp = fieldValue("RACA");
        cds->post();  // as the age column does
    };
    focusCell(0, raca);
    QTest::keyClick(grid, Qt::Key_F2);
    auto* combo = qobject_cast<LookupComboEditor*>(focus());
    ASSERT_NE(combo, nullptr);
    // Alt+Down opens the popup, which runs OnDropDown once.
    QTest::keyClick(focus(), Qt::Key_Down, Qt::AltModifier);  // opens the list
    ASSERT_TRUE(combo->view()->isVisible());
    EXPECT_EQ(dropDowns, 1);
    QTest::keyClick(combo->view(), Qt::Key_Down);  // Angus -> Nordestino (list order 1, 2, 3)
    QTest::keyClick(combo->view(), Qt::Key_Return);
    ProcessMessages();
    // The chosen key 3 was in the field before OnCloseUp ran.
    EXPECT_EQ(seenByCloseUp.toInt(), 3);
    EXPECT_EQ(cds->state(), data::DataSetState::Browse);
    // The post inside OnCloseUp left Browse and recorded one change.
    EXPECT_EQ(cds->changeCount(), 1);
}

TEST_F(GridKeysTest, ButtonEditRunsItsEventOnTheCellsRowByClickAndByItsKey)
{
    // A second column over NOME, appended as model column 4.
    auto* col = grid->addColumn(QStringLiteral("colMOTIVO"), QStringLiteral("NOME"), QStringLiteral("Motivo"), 120);
    col->setButtonEdit();
    // F3 runs the button's event without the mouse.
    col->ClickKey = QKeySequence(Qt::Key_F3);
    col->UpperCase = true;
    std::vector<int> rowsSeen;
    // Recording the current ID proves the event runs on the row of the open cell.
    col->OnButtonClick = [&](GridColumn& c) {
        EXPECT_EQ(&c, col);
        rowsSeen.push_back(cds->fieldByName(QStringLiteral("ID")).asInteger());
        cds->edit();
        cds->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("ESCOLHIDO"));
    };
    // Row 1 is ID 2.
    focusCell(1, col);
    QTest::keyClick(grid, Qt::Key_F2);
    auto* editor = qobject_cast<ButtonEditEditor*>(focus());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_F3);
    EXPECT_EQ(rowsSeen, std::vector<int>{2});
    // The cell shows what the handler wrote, and leaving it keeps that.
    EXPECT_EQ(editor->text(), QStringLiteral("ESCOLHIDO"));
    QTest::keyClick(editor, Qt::Key_Return);
    ProcessMessages();
    EXPECT_EQ(fieldValue("NOME").toString(), QStringLiteral("ESCOLHIDO"));
    // Posted before another row is opened.
    cds->post();

    // Typed text goes in upper case; the mouse on the button does as the key.
    focusCell(3, col);
    QTest::keyClick(grid, Qt::Key_F2);
    editor = qobject_cast<ButtonEditEditor*>(focus());
    ASSERT_NE(editor, nullptr);
    // Selecting all makes the typed text replace the name.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("cab"));
    EXPECT_EQ(editor->text(), QStringLiteral("CAB"));
    QTest::keyClick(editor, Qt::Key_Return);
    ProcessMessages();
    EXPECT_EQ(fieldValue("NOME").toString(), QStringLiteral("CAB"));
    focusCell(0, col);
    QTest::keyClick(grid, Qt::Key_F2);
    editor = qobject_cast<ButtonEditEditor*>(focus());
    ASSERT_NE(editor, nullptr);
    // The editor's button is found as its QToolButton child.
    const auto buttons = editor->findChildren<QToolButton*>();
    ASSERT_FALSE(buttons.empty());
    QTest::mouseClick(buttons.front(), Qt::LeftButton);
    // The click ran the same event on row 0, ID 1.
    EXPECT_EQ(rowsSeen, (std::vector<int>{2, 1}));
}

TEST_F(GridKeysTest, AReadOnlyButtonEditTakesNoTypingAndTheValidationCanRefuseTypedText)
{
    auto* col = grid->addColumn(QStringLiteral("colMOTIVO"), QStringLiteral("NOME"), QStringLiteral("Motivo"), 120);
    col->setButtonEdit();
    // With TextEditable off, typing is ignored.
    col->TextEditable = false;
    focusCell(0, col);
    QTest::keyClick(grid, Qt::Key_F2);
    auto* editor = qobject_cast<ButtonEditEditor*>(focus());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("zz"));
    QTest::keyClick(editor, Qt::Key_Return);
    ProcessMessages();
    // Return after the ignored typing leaves the stored name unchanged.
    EXPECT_EQ(fieldValue("NOME").toString(), QStringLiteral("Fazenda Boa Vista"));

    col->TextEditable = true;
    QStringList validated;
    // The value comes by reference, so the handler can also change what is stored.
    col->OnValidate = [&](GridColumn&, QVariant& v) {
        validated << v.toString();
        if (v.toString() == QLatin1String("XX"))
            throw Exception(QStringLiteral("Motivo não cadastrado ou inativo!"));
        v = v.toString().trimmed();  // the handler may change what is stored
    };
    ScriptedDialogs dialogs(gtestReporter());
    dialogs.expect(QStringLiteral("Motivo não cadastrado ou inativo!"));
    // Both tries are on row 1: "XX" is refused with the expected dialog, " Boi " is accepted and
    // trimmed.
    for (const char* typed : {"XX", " Boi "}) {
        focusCell(1, col);
        QTest::keyClick(grid, Qt::Key_F2);
        ASSERT_NE(qobject_cast<ButtonEditEditor*>(focus()), nullptr);
        qobject_cast<QLineEdit*>(focus())->selectAll();
        QTest::keyClicks(focus(), QString::fromLatin1(typed));
        QTest::keyClick(focus(), Qt::Key_Return);
        ProcessMessages();
    }
    // The handler saw the text as typed, spaces included.
    EXPECT_EQ(validated, (QStringList{"XX", " Boi "}));
    EXPECT_EQ(fieldValue("NOME").toString(), QStringLiteral("Boi"));
    // No expected dialog is left over, so the refusal message was shown once.
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(GridKeysTest, InsertAndCtrlDeleteActOnlyWithTheirOptionsAndDeleteAsksFirst)
{
    ScriptedDialogs dialogs(gtestReporter());
    focusCell(1, nome);
    // Both keys do nothing while the inserting and deleting options are off.
    QTest::keyClick(grid, Qt::Key_Insert);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(cds->state(), data::DataSetState::Browse);
    EXPECT_EQ(cds->recordCount(), 4);

    grid->setOptionsInserting(true);
    grid->setOptionsDeleting(true);
    QTest::keyClick(grid, Qt::Key_Delete);  // without Ctrl: no row goes
    EXPECT_EQ(cds->recordCount(), 4);
    // The answer No keeps the row.
    dialogs.expect(QStringLiteral("Deseja excluir registro?"), mrNo, DialogType::Confirmation);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(cds->recordCount(), 4);
    ASSERT_EQ(dialogs.records().size(), 1u);
    // The question was asked with Yes and No buttons.
    EXPECT_EQ(dialogs.records()[0].buttons, mbYesNo);
    dialogs.expect(QStringLiteral("Deseja excluir registro?"), mrYes);
    // With Yes, the focused row, ID 2, is deleted.
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(cds->recordCount(), 3);
    EXPECT_EQ(cds->locate(QStringLiteral("ID"), 2), false);

    QTest::keyClick(grid, Qt::Key_Insert);
    // Insert starts a new record, and Escape cancels it without adding a row.
    EXPECT_EQ(cds->state(), data::DataSetState::Insert);
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(cds->state(), data::DataSetState::Browse);
    EXPECT_EQ(cds->recordCount(), 3);
}

TEST_F(GridViewTest, NumbersAreRightAlignedTextsLeftCheckBoxesCentred)
{
    auto* desc = grid->addColumn(QStringLiteral("colDESC"), QStringLiteral("NOME"), QStringLiteral("Desc"), 80);
    desc->setAlignment(Qt::AlignRight | Qt::AlignVCenter);  // an explicit alignment wins
    struct Case {
        GridColumn* col;
        Qt::Alignment expected;
    };
    // Numbers go right, texts left, check boxes centred.
    const Case cases[] = {
        {grid->column(QStringLiteral("colID")), Qt::AlignRight | Qt::AlignVCenter},
        {nome, Qt::AlignLeft | Qt::AlignVCenter},
        {mark, Qt::AlignCenter},
        {raca, Qt::AlignLeft | Qt::AlignVCenter},  // a lookup shows text
        {desc, Qt::AlignRight | Qt::AlignVCenter},
    };
    const auto& cols = grid->columns();
    for (const Case& c : cases) {
        // Labels any failure with the column's name.
        SCOPED_TRACE(c.col->objectName().toStdString());
        const int i = static_cast<int>(std::find(cols.begin(), cols.end(), c.col) - cols.begin());
        // The model's alignment role and the column's own Alignment must agree.
        EXPECT_EQ(grid->model()->index(0, i).data(Qt::TextAlignmentRole).toInt(), int(c.expected));
        EXPECT_EQ(c.col->Alignment(), c.expected);
    }
}

// A browse window as the operator sees it, drawn offscreen to a picture.
class TF_Render : public TCF_EntryGrid7 {
public:
    // Builds a filter panel with a group edit and a date edit above a three-column grid, both in
    // the client layout.
    explicit TF_Render(data::Connection* c) : TCF_EntryGrid7(c)
    {
        setCaption(QStringLiteral("Consulta de Lotes"));
        auto* panel = new TavFiltro(this, QStringLiteral("Panel1"));
        // The panel works on the window's main dataset.
        panel->PalvorinOptions().setMainTable(Main_CDS);
        panel->PalvorinOptions().setHintButton(QStringLiteral("Localizar"));
        auto* l1 = new Label(panel, QStringLiteral("Label1"), QStringLiteral("Grupo"));
        l1->setGeometry(8, 4, 80, 16);
        auto* e = new Edit(panel, QStringLiteral("EditGrupo"));
        e->setGeometry(8, 22, 120, 21);
        e->setText(QStringLiteral("10"));
        auto* l2 = new Label(panel, QStringLiteral("Label2"), QStringLiteral("Data do Abate"));
        l2->setGeometry(140, 4, 100, 16);
        auto* d = new DateEdit(panel, QStringLiteral("cxDateEditDataAbate"));
        d->setGeometry(140, 22, 90, 21);
        d->setDate(QDate(2024, 5, 2));
        clientLayout()->addWidget(panel);
        // Main_QRY, Main_CDS and Main_DTS come from TCF_EntryGrid7; the grid below reads through
        // Main_DTS.
        Main_QRY->setSQL(QStringLiteral("SELECT ID, NOME, GRUPO FROM LOTE ORDER BY ID"));
        grid = new GridView(this, QStringLiteral("cds_brincos"));
        grid->addColumn(QStringLiteral("colSEQ"), QStringLiteral("ID"), QStringLiteral("Sequência"), 100);
        grid->addColumn(QStringLiteral("colNOME"), QStringLiteral("NOME"), QStringLiteral("Pecuarista"), 318);
        grid->addColumn(QStringLiteral("colGRUPO"), QStringLiteral("GRUPO"), QStringLiteral("OC"), 81);
        // The three design widths are scaled to fill the grid.
        grid->setOptionsAutoWidth(true);
        grid->setDataSource(Main_DTS);
        // Stretch 1 gives the grid the height the panel does not use.
        clientLayout()->addWidget(grid, 1);
    }
    GridView* grid;
};

TEST_F(WindowDbTest, EntryGridWindowRendersOffscreen)
{
    auto w = Form::create<TF_Render>(conn.get());
    w->resize(640, 300);
    // Events are processed after Show so the window is laid out and painted before grab.
    w->Show();
    ProcessMessages();
    const QImage image = w->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // Not blank: many distinct colours, and dark text pixels in the grid area.
    QSet<QRgb> colours;
    int dark = 0;
    // Every second pixel in each direction, a quarter of the image, is sampled.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            colours.insert(p);
            // A gray level below 80 counts as dark text.
            if (qGray(p) < 80)
                ++dark;
        }
    EXPECT_GT(colours.size(), 20);
    EXPECT_GT(dark, 200);
    // The toolbar strip is white at its top.
    EXPECT_EQ(image.pixelColor(image.width() - 5, 2), QColor(Qt::white));
    // Kept for a look by eye: in the working directory unless told otherwise.
    const QString dir = qEnvironmentVariableIsSet("ARVEN_RENDER_DIR") ? qEnvironmentVariable("ARVEN_RENDER_DIR")
                                                                       : QDir::currentPath();
    const QString out = QDir(dir).filePath(QStringLiteral("entrygrid.png"));
    // A failed save prints the path.
    EXPECT_TRUE(image.save(out)) << out.toStdString();
}

}  // namespace
