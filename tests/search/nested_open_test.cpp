// The shared search dialogs asked again by a caller while they are shown to
// another (a caller inside a caller): the second caller gets the dialog's
// refusal at once, and the first one's search goes on with its own
// statement, parameters and rows.
#include "search/global_search_dialog.h"
#include "search/multi_select_search_dialog.h"
#include "tests/search/lookup_fixture.h"

namespace arven::testing {
namespace {

using ui::testing::gtestReporter;
using ui::testing::ModalHooks;

const QString kReasons = QStringLiteral("SELECT SIGLA, DESCRICAO FROM ARVEN_PEC.MOTIVO_DESCLASSIFICACAO");
const QString kOther = QStringLiteral("SELECT NOME, COD FROM CODIGO_TESTE");

class NestedOpenTest : public LookupDbTest {};

TEST_F(NestedOpenTest, TheGlobalDialogRefusesASecondCallerAndTheFirstSearchGoesOn)
{
    ModalHooks hooks(gtestReporter());
    hooks.on<TF_PesquisaGlobal7>([&](TF_PesquisaGlobal7& d) {
        d.Word_Search->setText(QStringLiteral("o"));
        d.B_Localiza->Click();
        const QString sql = d.query.sql();
        const int rows = d.cdsMain.recordCount();
        ASSERT_GT(rows, 1);
        EXPECT_THROW(d.Open(kOther, 1, 1, 3, pgStyle::pgWordSearch), Exception);
        EXPECT_TRUE(d.isModal());
        EXPECT_EQ(d.query.sql(), sql);
        EXPECT_EQ(d.cdsMain.recordCount(), rows);
        d.Word_Search->setText(QStringLiteral("contusao"));  // one row: chosen at once
        d.B_Localiza->Click();
    });
    TF_PesquisaGlobal7 dialog;
    dialog.query.setConnection(conn.get());
    EXPECT_EQ(dialog.Open(kReasons, 1, 2, 3, pgStyle::pgWordSearch).toString(), QStringLiteral("CON"));
    EXPECT_EQ(hooks.runs(), 1);
}

TEST_F(NestedOpenTest, TheMultiSelectDialogGivesASecondCallerNoListAndKeepsTheFirstOnesParameters)
{
    ModalHooks hooks(gtestReporter());
    hooks.on<TF_PesquisaGlobal7Report>([&](TF_PesquisaGlobal7Report& d) {
        d.Word_Search->setText(QStringLiteral("o"));
        d.B_Localiza->Click();
        const QString sql = d.query.sql();
        // The second caller fills the shared parameters, then asks.
        d.parametrosPesquisa.Sql = kOther;
        d.parametrosPesquisa.ResultField = 2;
        EXPECT_FALSE(d.Open().has_value());
        EXPECT_TRUE(d.isModal());
        EXPECT_EQ(d.parametrosPesquisa.Sql, kReasons);
        EXPECT_EQ(d.query.sql(), sql);
        // The first caller's statement is searched again, and its result column returned.
        d.Word_Search->setText(QStringLiteral("contusao"));
        d.B_Localiza->Click();
    });
    TF_PesquisaGlobal7Report dialog;
    dialog.query.setConnection(conn.get());
    dialog.parametrosPesquisa.Sql = kReasons;
    const std::optional<QStringList> picked = dialog.Open();
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(*picked, QStringList{QStringLiteral("CON")});
    EXPECT_EQ(hooks.runs(), 1);
}

}  // namespace
}  // namespace arven::testing
