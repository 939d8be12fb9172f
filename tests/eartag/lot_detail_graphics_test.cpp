// The detail window's printer graphics button: the packages window opens
// with the company's classification layout in key list 99.
#include "labels/graphics_upload_window.h"
#include "lot_detail_fixture.h"

using namespace arven;
using namespace arven::eartag_testing;

TEST_F(LotDetailTest, CarregarGrfOpensThePackagesOfTheCompanysLayout)
{
    TF_ManutencaoBrincosDetalhe& w = openDetail(40);
    // The packages are the plant's owner's to write.
    testing_backend::fillCopy(file_, [](data::Connection& owner) {
        for (int id : {3, 5, 7})
            row(owner, QStringLiteral("ARVEN_PCP.PACOTE_GRF"), {{"ID_PACOTE_GRF", id}, {"DESCRICAO", QStringLiteral("PACOTE %1").arg(id)}});
        for (int id : {3, 7})
            row(owner, QStringLiteral("ARVEN_VEN.LAYOUT_EXP_GRF"), {{"ID_LAYOUT_EXP", 1}, {"ID_PACOTE_GRF", id}});
    });
    ui::testing::ModalHooks hooks(ui::testing::gtestReporter());
    QStringList ticks, layouts;
    hooks.on<TF_ImpressaoGRF7>([&](TF_ImpressaoGRF7& g) {
        EXPECT_EQ(g.parentWidget(), &w);
        for (int r = 0; r < g.Q_Grf->recordCount(); ++r)
            ticks << g.Q_Grf->displayTextAt(r, g.Q_Grf->fieldByName(QStringLiteral("SELECIONADO")).index());
        for (int r = 0; r < g.Q_Layout->recordCount(); ++r)
            layouts << g.Q_Layout->displayTextAt(r, 0);
    });
    w.B_CarregarGRF->Click();
    EXPECT_EQ(hooks.runs(), 1);
    EXPECT_EQ(ticks, (QStringList{"1", "0", "1"}));
    EXPECT_EQ(layouts, QStringList{"1"});

    // A company without label parameters hands over layout 0: nothing ticked.
    exec(QStringLiteral("DELETE FROM ARVEN_PEC.PARAMETROS"));
    ticks.clear();
    layouts.clear();
    w.B_CarregarGRF->Click();
    EXPECT_EQ(ticks, (QStringList{"0", "0", "0"}));
    EXPECT_TRUE(layouts.isEmpty());
}

// A login that may not work for its session company (2) keeps the lot list
// company's parameters (1: bands on) for the editing rules; the button reads
// the session company's layout without replacing them.
TEST_F(LotDetailTest, CarregarGrfLeavesTheParametersTheEditingRulesKeep)
{
    login(QStringLiteral("OPERADOR"), QStringLiteral("op-pass-1"), 2);
    exec(QStringLiteral("INSERT INTO ARVEN_PEC.PARAMETROS (CODIGO_EMPRESA, LAYOUT_ETIQUETA_CLASSIFICACAO, "
                        "UTILIZA_DESCLASSIFICACAO_BANDA) VALUES (2, 1, 0)"));
    open();
    dialogs.expectAny();  // today's unfinished slaughter of company 1
    window->DBLookupComboBoxEmpresa->setKeyValue(1);
    window->B_LocalizaClick();
    TF_ManutencaoBrincosDetalhe& w = showDetail(40);
    ASSERT_TRUE(w.ParametroLigado("UTILIZA_DESCLASSIFICACAO_BANDA"));

    ui::testing::ModalHooks hooks(ui::testing::gtestReporter());
    hooks.on<TF_ImpressaoGRF7>([](TF_ImpressaoGRF7&) {});
    w.B_CarregarGRF->Click();
    ASSERT_EQ(hooks.runs(), 1);
    EXPECT_TRUE(w.ParametroLigado("UTILIZA_DESCLASSIFICACAO_BANDA"));
    EXPECT_EQ(w.Q_Parametros->paramByName(QStringLiteral("EMPRESA")).value().toInt(), 1);
}
