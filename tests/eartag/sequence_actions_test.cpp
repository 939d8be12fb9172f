// Moving an animal in the detail window, and reorganising the day or undoing
// that in the lot list, each as one whole action: a fault on the server
// after the numbers were written (the history row that records them is
// refused) leaves every row of the database as it was.
#include "lot_detail_selection_fixture.h"
#include "tests/support/database_rows.h"

#include <gmock/gmock.h>
#include <optional>

namespace arven::eartag_testing {
namespace {

using testing_backend::databaseRows;
using testing_backend::InjectedFault;
using testing_backend::rowDifferences;

const QString kHistory = QStringLiteral("ARVEN_PEC.HISTORICO_SEQ_REGISTRO_ABATE");

class SequenceActions : public LotDetailSelectionTest {};

TEST_F(SequenceActions, AMoveRefusedHalfWayChangesNothing)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(42);
    const auto before = databaseRows(Global_Library->DBXConnection);
    std::optional<InjectedFault> fault(std::in_place, file_, kHistory, QStringLiteral("INSERT"));
    // The routine writes both numbers, then its history rows: the first of
    // those is refused.
    try {
        w.b_RetardaSeq->Click();
        ADD_FAILURE() << "the move reported success";
    } catch (const EDatabaseError& e) {
        EXPECT_THAT(e.message().toStdString(), ::testing::HasSubstr("injected fault"));
    }
    EXPECT_FALSE(Global_Library->DBXConnection.inTransaction());
    EXPECT_EQ(rowDifferences(before, databaseRows(Global_Library->DBXConnection)), QString());

    // The same move without the fault.
    fault.reset();
    w.b_RetardaSeq->Click();
    EXPECT_EQ(animalsOfLot(), (QStringList{QStringLiteral("41|1"), QStringLiteral("42|3"), QStringLiteral("43|2")}));
}

TEST_F(SequenceActions, AReorganisationOrUndoRefusedHalfWayChangesNothing)
{
    clock_.set(at(kYesterday, 8));
    loginSupervisor();
    TF_ManutencaoBrincos& w = open();
    data::Connection& c = Global_Library->DBXConnection;

    const auto before = databaseRows(c);
    std::optional<InjectedFault> fault(std::in_place, file_, kHistory, QStringLiteral("INSERT"));
    dialogs.expect(QStringLiteral("Deseja reorganizar toda a sequência de abate do dia: 12/12/2024?"), ui::mrYes);
    dialogs.expectAny();
    w.b_Reorganizar->click();
    EXPECT_THAT(dialogs.texts().last().toStdString(), ::testing::AllOf(::testing::StartsWith("Erro:"), ::testing::HasSubstr("injected fault")));
    EXPECT_FALSE(c.inTransaction());
    EXPECT_EQ(rowDifferences(before, databaseRows(c)), QString());

    // Reorganised for real, then an undo whose last write (marking the
    // history rows undone) is refused.
    fault.reset();
    dialogs.expect(QStringLiteral("Deseja reorganizar toda a sequência de abate do dia: 12/12/2024?"), ui::mrYes)
        .expect(QStringLiteral("Sequência organizada com sucesso!"), ui::mrOk, ui::DialogType::Warning);
    w.b_Reorganizar->click();
    const auto reorganised = databaseRows(c);
    ASSERT_NE(rowDifferences(before, reorganised), QString());
    fault.emplace(file_, kHistory, QStringLiteral("UPDATE"));
    w.B_Localiza->click();
    dialogs.expect(QStringLiteral("Deseja Desfazer a reorganização de toda a sequência do abate do dia: 12/12/2024?"), ui::mrYes);
    dialogs.expectAny();
    w.b_DesfazerReorganizacao->click();
    EXPECT_THAT(dialogs.texts().last().toStdString(), ::testing::AllOf(::testing::StartsWith("Erro:"), ::testing::HasSubstr("injected fault")));
    EXPECT_FALSE(c.inTransaction());
    EXPECT_EQ(rowDifferences(reorganised, databaseRows(c)), QString());
}

}  // namespace
}  // namespace arven::eartag_testing
