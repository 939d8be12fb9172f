// The global search dialog driven as a calling module and the operator use
// it: the word search's WHERE line, a single match closing the dialog,
// ordering by column title over a kept search, and the hidden ROWID.
#include "platform/ui/application.h"
#include "search/global_search_dialog.h"
#include "tests/search/lookup_fixture.h"

#include <gmock/gmock.h>

namespace arven::testing {
namespace {

using ui::testing::gtestReporter;
using ui::testing::ModalHooks;

class GlobalSearchTest : public LookupDbTest {
protected:
    // Opens the dialog over `sql`, runs `during` while it shows; OK unless `during` ended the run.
    QVariant run(const QString& sql, const std::function<void(TF_PesquisaGlobal7&)>& during, int resultField = 1,
                 int defaultField = 2, pgStyle style = pgStyle::pgWordSearch, const QString& order = {})
    {
        ModalHooks hooks(gtestReporter());
        hooks.on<TF_PesquisaGlobal7>([&](TF_PesquisaGlobal7& d) {
            during(d);
            if (d.ModalResult() == ui::mrNone)
                d.B_OK->Click();
        });
        dialog.query.setConnection(conn.get());
        return dialog.Open(sql, resultField, defaultField, 3, style, order);
    }

    static QStringList lines(const TF_PesquisaGlobal7& d) { return d.query.sql().split(QLatin1Char('\n')); }

    TF_PesquisaGlobal7 dialog;
};

const QString kReasons = QStringLiteral("SELECT SIGLA, DESCRICAO FROM ARVEN_PEC.MOTIVO_DESCLASSIFICACAO");

TEST_F(GlobalSearchTest, WordSearchThenTitleClickKeepsTheConditionAndOrders)
{
    const QVariant picked = run(kReasons, [](TF_PesquisaGlobal7& d) {
        EXPECT_EQ(d.ComboBox2->Text(), "Contendo");
        EXPECT_EQ(d.ComboBox1->Text(), "DESCRICAO");
        EXPECT_FALSE(d.B_Localiza->isEnabled());
        d.Word_Search->setText(QStringLiteral("abc"));
        EXPECT_TRUE(d.B_Localiza->isEnabled());
        d.B_Localiza->Click();
        EXPECT_EQ(lines(d).at(4), "WHERE Upper(\"DESCRICAO\") LIKE '%ABC%' ");
        // Two matches: the dialog stays open on the first row.
        EXPECT_EQ(d.ModalResult(), ui::mrNone);
        EXPECT_EQ(d.cdsMain.recordCount(), 2);
        EXPECT_EQ(d.cdsMain.recNo(), 1);

        // Ordering by SIGLA puts "ABC" before "abx"; the condition stays.
        d.DBGrid1TitleClick(d.DBGrid1->columns().at(0));
        d.DBGrid1TitleClick(d.DBGrid1->columns().at(0));  // again: the same ascending order
        EXPECT_EQ(lines(d).mid(3), (QStringList{"/* Clausula WHERE */", "WHERE Upper(\"DESCRICAO\") LIKE '%ABC%' ",
                                                "/* Clausula ORDER BY */", "ORDER BY \"SIGLA\"", ""}));
        EXPECT_EQ(d.cdsMain.displayTextAt(0, 0), "ABC");
        EXPECT_EQ(d.cdsMain.displayTextAt(1, 0), "abx");

        // A new search keeps the order; Identical case finds the lower-case row alone, which closes the dialog.
        d.RadioIdentico->setChecked(true);
        d.Word_Search->setText(QStringLiteral("leve"));
        d.B_Localiza->Click();
        EXPECT_EQ(lines(d).at(4), "WHERE \"DESCRICAO\" LIKE '%leve%' ");
        EXPECT_EQ(lines(d).at(6), "ORDER BY \"SIGLA\"");
        EXPECT_EQ(d.ModalResult(), ui::mrOk);
    });
    EXPECT_EQ(picked.toString(), "abx");
    EXPECT_FALSE(dialog.cdsMain.active()) << "the dataset closes when the dialog returns";
}

TEST_F(GlobalSearchTest, EnterInTheSearchBoxSearchesAndOneMatchReturnsItInItsOwnType)
{
    const QVariant picked = run(QStringLiteral("SELECT COD, NOME FROM CODIGO_TESTE"), [](TF_PesquisaGlobal7& d) {
        d.Word_Search->setText(QStringLiteral("sete"));
        d.Word_Search->setFocus();
        d.Localizar1->Click();
        EXPECT_EQ(d.ModalResult(), ui::mrOk);
    });
    EXPECT_NE(picked.typeId(), QMetaType::QString) << "a number stays a number";
    EXPECT_EQ(picked.toInt(), 7);
}

TEST_F(GlobalSearchTest, RowidIsHiddenAndLeavesTheColumnListButStillCounts)
{
    const QString sql = QStringLiteral("SELECT ROWID \"ROWID\", SIGLA, DESCRICAO FROM ARVEN_PEC.MOTIVO_DESCLASSIFICACAO");
    const QVariant picked = run(
        sql,
        [](TF_PesquisaGlobal7& d) {
            QStringList items;
            for (int i = 0; i < d.ComboBox1->count(); ++i)
                items << d.ComboBox1->itemText(i);
            EXPECT_EQ(items, (QStringList{"SIGLA", "DESCRICAO"}));
            EXPECT_EQ(d.ComboBox1->Text(), "DESCRICAO");  // DefaultField 3 counted with ROWID
            EXPECT_EQ(d.DBGrid1->visibleCaptions(), (QStringList{"SIGLA", "DESCRICAO"}));
            d.Word_Search->setText(QStringLiteral("contusao"));
            d.B_Localiza->Click();
        },
        2, 3);
    EXPECT_EQ(picked.toString(), "CON");
}

TEST_F(GlobalSearchTest, CancelGivesNullAndTheSingleStyleHasNoSearch)
{
    {
        ModalHooks hooks(gtestReporter());
        hooks.on<TF_PesquisaGlobal7>([](TF_PesquisaGlobal7& d) { d.Cancela1->Click(); });
        dialog.query.setConnection(conn.get());
        EXPECT_TRUE(dialog.Open(kReasons, 1, 2, 3, pgStyle::pgWordSearch).isNull());
    }
    const QVariant first = run(
        kReasons,
        [](TF_PesquisaGlobal7& d) {
            EXPECT_TRUE(d.Panel1->isHidden());
            EXPECT_TRUE(d.B_Localiza->isHidden());
            EXPECT_FALSE(d.Pesquisar1->isEnabled());
            EXPECT_EQ(d.query.sql().split(QLatin1Char('\n')).at(5), "ORDER BY \"DESCRICAO\"");
        },
        2, 1, pgStyle::pgSingle, QStringLiteral(" DESCRICAO "));
    EXPECT_EQ(first.toString(), "100% LIMPO");
}

TEST_F(GlobalSearchTest, AResultFieldBeyondTheFieldsIsRefused)
{
    EXPECT_THROW(run(kReasons, [](TF_PesquisaGlobal7&) {}, 3), Exception);
}

}  // namespace
}  // namespace arven::testing
