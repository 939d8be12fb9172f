// The multi-select search dialog: ticked rows returned in order, the single
// row taken at once, the active/inactive filter with its refusal, inactive
// rows in red, and failures that give no list.
#include "platform/ui/application.h"
#include "search/multi_select_search_dialog.h"
#include "tests/search/lookup_fixture.h"

#include <QDir>
#include <gmock/gmock.h>

namespace arven::testing {
namespace {

using ui::testing::gtestReporter;
using ui::testing::ModalHooks;
using ui::testing::ScriptedDialogs;

// Adds an ITEM_TESTE table with an ATIVO flag to the lookup fixture, plus one multi-select dialog
// bound to the fixture's connection.
class MultiSelectTest : public LookupDbTest {
protected:
    void SetUp() override
    {
        LookupDbTest::SetUp();
        // When the base skipped, conn was never created, so nothing below may run.
        if (IsSkipped()) return;
        conn->execSQL(QStringLiteral("CREATE TABLE ITEM_TESTE (COD NUMBER(5), NOME VARCHAR2(30), ATIVO NUMBER(1))"));
        // BETA (2) and EPSILON (5) are the inactive rows that the filter hides and the grid paints
        // red.
        for (const char* row : {"1, 'ALFA', 1", "2, 'BETA', 0", "3, 'GAMA', 1", "4, 'DELTA', 1", "5, 'EPSILON', 0"})
            conn->execSQL(QStringLiteral("INSERT INTO ITEM_TESTE VALUES (%1)").arg(QString::fromUtf8(row)));
        dialog.query.setConnection(conn.get());
    }

    // Opens the dialog, runs `during` while it shows; OK unless `during` ended the run.
    std::optional<QStringList> run(const std::function<void(TF_PesquisaGlobal7Report&)>& during)
    {
        // The hook fires while the dialog is modal; clicking OK only when nothing closed it lets a
        // cancel, a refusal or the dialog's own close decide the result.
        ModalHooks hooks(gtestReporter());
        hooks.on<TF_PesquisaGlobal7Report>([&](TF_PesquisaGlobal7Report& d) {
            during(d);
            if (d.ModalResult() == ui::mrNone)
                d.B_OK->Click();
        });
        return dialog.Open();
    }

    // The display texts of the field at a zero-based index, one per record, in dataset order.
    static QStringList names(const data::ClientDataSet& ds, int field)
    {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.displayTextAt(r, field);
        return out;
    }

    // Declared before dialog, so it is constructed first and destroyed after it.
    ScriptedDialogs dialogs{gtestReporter()};  // any message nobody expects fails the test
    TF_PesquisaGlobal7Report dialog;
};

// SEL is the tick column, constant 0 so that every row starts unticked; ORDER BY COD fixes the
// order that ticked rows come back in.
const QString kItems = QStringLiteral("SELECT 0 SEL, COD, NOME, ATIVO FROM ITEM_TESTE ORDER BY COD");

TEST_F(MultiSelectTest, TickedRowsComeBackInDatasetOrder)
{
    dialog.parametrosPesquisa.Sql = kItems;
    dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
    dialog.parametrosPesquisa.ResultField = 2;  // NOME, counted after SEL
    const auto picked = run([](TF_PesquisaGlobal7Report& d) {
        EXPECT_FALSE(d.pnlMultiplasSelecao->isHidden());
        EXPECT_EQ(d.ComboBox1->Text(), "NOME");
        EXPECT_EQ(d.ComboBox1->count(), 2) << "SEL and the flag leave the column list";
        // Only active rows at first.
        EXPECT_EQ(names(d.cdsMain, 2), (QStringList{"ALFA", "GAMA", "DELTA"}));
        // The empty caption is the SEL tick column; ATIVO is not shown.
        EXPECT_EQ(d.cxGrid1DBTableView1->visibleCaptions(), (QStringList{"", "COD", "NOME"}));
        d.b_SelecionarTodos->Click();
        d.b_InverterSelecao->Click();
        d.cxGrid1DBTableView1->setFocusedRowIndex(2);
        d.b_InverterSelecao->Click();  // now ALFA, GAMA, DELTA ticked
        // RecNo counts from 1, so record 2 is GAMA; unticking it leaves ALFA and DELTA.
        d.cdsMain.setRecNo(2);
        d.cdsMain.edit();
        d.cdsMain.fieldByName(QStringLiteral("SEL")).setValue(0);
        d.cdsMain.post();
        // Posting the edit leaves the cursor where it was.
        EXPECT_EQ(d.cdsMain.recNo(), 2);
    });
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(*picked, (QStringList{"ALFA", "DELTA"}));
    EXPECT_EQ(dialog.parametrosPesquisa.Sql, QString()) << "the parameters are reset after an Open";
    EXPECT_EQ(dialog.parametrosPesquisa.ResultField.toInt(), 1);
}

TEST_F(MultiSelectTest, NothingTickedIsAnEmptyListAndOneRowIsTakenUnticked)
{
    dialog.parametrosPesquisa.Sql = kItems;
    dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
    dialog.parametrosPesquisa.ResultField = 2;
    // Nothing ticked and OK still gives a list, an empty one, not "no result".
    auto none = run([](TF_PesquisaGlobal7Report&) {});
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->isEmpty());

    // A statement of one row returns it as the dialog opens, unticked.
    dialog.parametrosPesquisa.Sql = QStringLiteral("SELECT 0 SEL, COD, NOME FROM ITEM_TESTE WHERE COD = 4");
    dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
    dialog.parametrosPesquisa.ResultField = 2;
    bool closedByItself = false;
    // The one-row dialog already has mrOk when the hook runs, so run does not click OK.
    auto one = run([&](TF_PesquisaGlobal7Report& d) { closedByItself = d.ModalResult() == ui::mrOk; });
    EXPECT_TRUE(closedByItself);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(*one, (QStringList{"DELTA"}));
}

TEST_F(MultiSelectTest, SituationBoxesFilterByTheFlagAndBothUntickedIsRefused)
{
    // Without SEL this is a single-choice search; the ATIVO column is what brings up the situation
    // panel.
    dialog.parametrosPesquisa.Sql = QStringLiteral("SELECT COD, NOME, ATIVO FROM ITEM_TESTE ORDER BY COD");
    const auto picked = run([this](TF_PesquisaGlobal7Report& d) {
        EXPECT_FALSE(d.pnlAtivo->isHidden());
        EXPECT_EQ(d.grdAtivo->FieldName(), "ATIVO");
        EXPECT_TRUE(d.query.sql().endsWith(QStringLiteral("/* Clausula ORDER BY */\n AND ATIVO = 1 \n")));
        // Ticking inactive shows all five rows; unticking active then leaves the two inactive
        // ones.
        d.chkInativos->click();
        EXPECT_EQ(names(d.cdsMain, 1), (QStringList{"ALFA", "BETA", "GAMA", "DELTA", "EPSILON"}));
        d.chkAtivos->click();
        EXPECT_EQ(names(d.cdsMain, 1), (QStringList{"BETA", "EPSILON"}));
        EXPECT_EQ(d.ModalResult(), ui::mrNone) << "a search by the boxes never closes the dialog";
        // The refusal message is expected before the click that would leave both boxes unticked.
        dialogs.expect(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        d.chkInativos->click();
        EXPECT_EQ(names(d.cdsMain, 1), (QStringList{"BETA", "EPSILON"})) << "the previous rows stay";
        d.chkInativos->click();
        d.cdsMain.setRecNo(2);
    });
    ASSERT_TRUE(picked.has_value());
    // With no ResultField set the result is COD: 5 is EPSILON, the second record of the inactive
    // list.
    EXPECT_EQ(*picked, (QStringList{"5"}));
}

TEST_F(MultiSelectTest, InactiveRowsArePaintedRedOnlyWithAFlagColumn)
{
    // Foreground colours of column 2 per record, as hex names.
    auto colours = [](TF_PesquisaGlobal7Report& d) {
        QStringList out;
        QAbstractItemModel* model = d.cxGrid1DBTableView1->model();
        for (int r = 0; r < d.cdsMain.recordCount(); ++r)
            out << model->data(model->index(r, 2), Qt::ForegroundRole).value<QColor>().name();
        return out;
    };
    dialog.parametrosPesquisa.Sql = QStringLiteral("SELECT COD, NOME, ATIVO FROM ITEM_TESTE ORDER BY COD");
    run([&](TF_PesquisaGlobal7Report& d) {
        d.chkInativos->click();
        // Red marks BETA and EPSILON, the ATIVO = 0 rows.
        EXPECT_EQ(colours(d), (QStringList{"#000000", "#ff0000", "#000000", "#000000", "#ff0000"}));
        // A screenshot is saved only when the environment variable names a directory.
        const QString shot = qEnvironmentVariable("ARVEN_SCREENSHOT_DIR");
        if (!shot.isEmpty())
            d.grab().save(QDir(shot).filePath(QStringLiteral("multi_select_inactive_rows.png")));
    });
    // CODIGO_TESTE has no ATIVO column: no panel, and its three rows stay black.
    dialog.parametrosPesquisa.Sql = QStringLiteral("SELECT COD, NOME FROM CODIGO_TESTE ORDER BY COD");
    run([&](TF_PesquisaGlobal7Report& d) {
        EXPECT_TRUE(d.pnlAtivo->isHidden());
        EXPECT_EQ(colours(d), (QStringList{"#000000", "#000000", "#000000"}));
    });
}

TEST_F(MultiSelectTest, CancelAndFailuresGiveNoListSilentlyAndResetTheParameters)
{
    dialog.parametrosPesquisa.Sql = kItems;
    // DefaultField 1 selects COD as the search column.
    dialog.parametrosPesquisa.DefaultField = 1;
    {
        ModalHooks hooks(gtestReporter());
        hooks.on<TF_PesquisaGlobal7Report>([](TF_PesquisaGlobal7Report& d) {
            EXPECT_EQ(d.ComboBox1->Text(), "COD");
            d.B_Cancela->Click();
        });
        EXPECT_FALSE(dialog.Open().has_value());
        EXPECT_EQ(hooks.runs(), 1) << "the dialog was shown and cancelled";
    }
    // After the cancelled Open the parameters are back to their defaults, DefaultField 2 among
    // them.
    EXPECT_EQ(dialog.parametrosPesquisa.DefaultField.toInt(), 2);
    // A missing table and a multi-select statement without SEL both end the Open with no result;
    // the fixture's ScriptedDialogs fails the test if either shows a message.
    for (const char* sql : {"SELECT NADA FROM TABELA_QUE_NAO_EXISTE", "SELECT COD, NOME FROM ITEM_TESTE"}) {
        SCOPED_TRACE(sql);
        dialog.parametrosPesquisa.Sql = QString::fromUtf8(sql);
        dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;  // the second has no SEL field
        EXPECT_FALSE(run([](TF_PesquisaGlobal7Report&) {}).has_value());
        // The multi-select flag is cleared again after each failed Open.
        EXPECT_FALSE(dialog.parametrosPesquisa.utilizaMultiplasSelecao);
    }
}

}  // namespace
}  // namespace arven::testing
