// The detail item window: made by the detail window's data control, its DIA
// list, and its controls bound to the current animal.
#include "components/data_control.h"
#include "components/db_lookup_combo.h"
#include "components/db_radio_group.h"
#include "components/db_text.h"
#include "eartag/detail_item_window.h"
#include "lot_detail_fixture.h"

namespace arven::eartag_testing {
namespace {

using ui::testing::ModalHooks;

TEST_F(LotDetailTest, ItemWindowOffersTheLotsUnusedDiasThenTheCodesAndEditsTheAnimal)
{
    TF_ManutencaoBrincosDetalhe& w = openDetail(40);
    ASSERT_TRUE(w.avDataControl1->hasFormDetail());
    EXPECT_EQ(w.avDataControl1->DetailForm(), nullptr);  // nothing made it yet
    moveTo(43);

    // Nothing in the window attaches the control; a caller that does gets the item window.
    w.avDataControl1->setMainTable(w.cds_Brincos);
    int runs = 0;
    ModalHooks hooks(ui::testing::gtestReporter());
    hooks.on<TF_ManutencaoBrincosDetalheItem>([&](TF_ManutencaoBrincosDetalheItem& item) {
        ++runs;
        EXPECT_EQ(item.Caption(), QStringLiteral("Consulta de Rastreabilidade Detalhe Item"));
        // DIA-A..C are on the lot's animals: only DIA-D, then the codes.
        EXPECT_EQ(listOf(*item.cds_Dia), (QStringList{"DIA-D", "SB", "SB-EX", "NR"}));
        EXPECT_EQ(item.cds_Dia->fieldByName(QStringLiteral("NUMERO_DIA")).displayLabel(), QStringLiteral("D.I.A."));
        EXPECT_EQ(item.DBLookupComboBoxDIA->Text(), QStringLiteral("SB"));  // shown, not written
        EXPECT_EQ(w.cds_Brincos->fieldByName(QStringLiteral("ID_DIA")).asInteger(), 403);
        EXPECT_EQ(item.dbLkpIdade->Text(), QStringLiteral("ATÉ 24 MESES"));
        EXPECT_EQ(item.DBText1->text(), w.cds_Brincos->fieldByName(QStringLiteral("DATA_ABATE")).displayText());
        EXPECT_EQ(item.DBText2->text(), QStringLiteral("2"));  // the lot's sequence
        EXPECT_EQ(item.DBRadioGroup1->ItemIndex(), 0);         // "M": Macho

        item.DBRadioGroup1->choose(1);  // Fêmea
        EXPECT_EQ(w.cds_Brincos->state(), data::DataSetState::Edit);
        EXPECT_EQ(w.cds_Brincos->fieldByName(QStringLiteral("SEXO")).asString(), QStringLiteral("F"));
        w.cds_Brincos->cancel();
        EXPECT_EQ(item.DBRadioGroup1->ItemIndex(), 0);
    });
    w.avDataControl1->Edit();
    EXPECT_EQ(runs, 1);
    ASSERT_NE(w.avDataControl1->DetailForm(), nullptr);
    w.avDataControl1->Edit();  // the same window again
    EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace arven::eartag_testing
