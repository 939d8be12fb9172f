// The sequence history window opened from the lot list: changes by
// reorganising the whole day on the first tab, individual moves on the
// second, in lot order, then current sequence, newest first.
#include "eartag/sequence_history_window.h"
#include "lot_list_fixture.h"

#include <QTest>

namespace arven::eartag_testing {
namespace {

using ui::testing::ModalHooks;
using ui::testing::gtestReporter;

// Seq., Seq. Atual, Seq. Anterior, Brinco and Usuário of each row shown.
std::vector<QStringList> keyColumns(const ui::GridView& grid)
{
    // The five indices follow the grid's visible caption order checked below (0, 3, 4, 6, 7); rows
    // keep the grid's display order, so comparing the vectors checks the sort as well as the
    // values.
    std::vector<QStringList> out;
    for (const QStringList& r : grid.viewRows()) out.push_back({r[0], r[3], r[4], r[6], r[7]});
    return out;
}

// Inserts one history row straight into the table, always as user OPERADOR; `kind` goes to
// REORGANIZAR_SEQUENCIA, which the window's first tab loads with 1 and its second with 0 (see the
// trace check in the first test), so a row with 2 shows on neither tab.
void historyRow(data::Connection& c, int id, int record, int atual, int anterior, int kind, const QDateTime& when)
{
    row(c, QStringLiteral("ARVEN_PEC.HISTORICO_SEQ_REGISTRO_ABATE"), {{"ID_HISTORICO_SEQ_REGISTRO", id},
        {"ID_REGISTRO_ABATE", record}, {"SEQUENCIA_ABATE_ATUAL", atual}, {"SEQUENCIA_ABATE_ANTERIOR", anterior},
        {"REORGANIZAR_SEQUENCIA", kind}, {"USUARIO_ALTERACAO", QStringLiteral("OPERADOR")}, {"DATA_ALTERACAO", when}});
}

class SequenceHistoryTest : public LotListTest {
protected:
    // Opens the history from the lot list; `inside` runs while it is shown.
    void openHistory(const std::function<void(TF_ManutencaoBrincoHistoricoSequencia&)>& inside)
    {
        // The button shows the history window modally and the click returns only after it has
        // closed, so every check on the window has to run inside the hook.
        ModalHooks hooks(gtestReporter());
        hooks.on<TF_ManutencaoBrincoHistoricoSequencia>([&](TF_ManutencaoBrincoHistoricoSequencia& h) {
            // While the window is shown, the global points at this very instance.
            EXPECT_EQ(F_ManutencaoBrincoHistoricoSequencia, &h);
            inside(h);
        });
        window->b_historicoReorganizacao->click();
        // Exactly one modal run proves the click opened the window once; afterwards the global is
        // cleared again.
        EXPECT_EQ(hooks.runs(), 1);
        EXPECT_EQ(F_ManutencaoBrincoHistoricoSequencia, nullptr);
    }
};

TEST_F(SequenceHistoryTest, ReorganisedDayShowsItsChangesByLotOnTheFirstTabOnly)
{
    clock_.set(at(kYesterday, 8));
    loginSupervisor();
    TF_ManutencaoBrincos& w = open();
    // Answers the confirmation with yes, then expects the success message, so the day is really
    // reorganised before the history is opened.
    dialogs.expectAny(ui::mrYes).expect(QStringLiteral("Sequência organizada com sucesso!"));
    w.b_Reorganizar->click();

    // Started only after reorganising, so the trace holds just the history window's own queries.
    data::TraceRecorder trace(Global_Library->DBXConnection);
    openHistory([&](TF_ManutencaoBrincoHistoricoSequencia& h) {
        EXPECT_EQ(h.Caption(), QStringLiteral("Histórico de Reorganização da Sequência de Abate"));
        EXPECT_EQ(h.tabSequencia->currentIndex(), 0);
        EXPECT_EQ(h.grdHistorico->visibleCaptions(),
                  (QStringList{QStringLiteral("Seq."), QStringLiteral("Pecuarista"), QStringLiteral("Propriedade Rural"),
                               QStringLiteral("Seq. Atual"), QStringLiteral("Seq. Anterior"), QStringLiteral("Número DIA"),
                               QStringLiteral("Brinco"), QStringLiteral("Usuário"), QStringLiteral("Data")}));
        // Grouped by lot sequence, then current sequence: lot 1's animals BR3 and BR4 moved from 3
        // and 4 to 1 and 2, and lot 2's BR1 and BR2 from 1 and 2 to 3 and 4, all recorded under
        // the logged-in supervisor.
        const std::vector<QStringList> byLot{
            {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("BR3"), QStringLiteral("SUPERVISOR")},
            {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("BR4"), QStringLiteral("SUPERVISOR")},
            {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("BR1"), QStringLiteral("SUPERVISOR")},
            {QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("BR2"), QStringLiteral("SUPERVISOR")},
        };
        EXPECT_EQ(keyColumns(*h.grdHistorico), byLot);
        EXPECT_EQ(h.grdHistorico->viewRows()[0][1], QStringLiteral("JOÃO BATISTA PECUÁRIA"));
        EXPECT_EQ(h.grdHistorico->viewRows()[0][2], QStringLiteral("FAZENDA BOA VISTA"));
        // The leading space is part of the text the window builds.
        EXPECT_EQ(h.txtSeqAbate->text(), QStringLiteral(" 01 - FRIGORÍFICO ALFA"));
        EXPECT_EQ(h.txtDataAbate->text(), QStringLiteral("12/12/2024"));

        // Changing tab reloads the grid; the reorganisation wrote only rows of the first tab's
        // kind, so the second is empty.
        h.tabSequencia->setCurrentIndex(1);
        EXPECT_TRUE(h.grdHistorico->viewRows().empty());
    });
    // Loaded on show with 1, again on the tab change with 0; company and day bound.
    std::vector<QVariant> kinds;
    for (const data::TraceEntry& e : trace.entries()) {
        // Only the window's history query uses the alias H on this table; other traced statements
        // are skipped.
        if (!e.original.contains(QLatin1String("HISTORICO_SEQ_REGISTRO_ABATE H"))) continue;
        std::map<QString, QVariant> bound(e.bound.begin(), e.bound.end());
        kinds.push_back(bound[QStringLiteral("REORGANIZAR_SEQUENCIA")]);
        EXPECT_EQ(bound[QStringLiteral("CODIGO_EMPRESA")].toDouble(), 1.0);
        // The day is bound as midnight of yesterday, not the clock's 08:00.
        EXPECT_EQ(bound[QStringLiteral("DATA_ABATE")].toDateTime(), at(kYesterday));
    }
    // Two loads: one on show with kind 1, one on the tab change with kind 0.
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds[0].toInt(), 1);
    EXPECT_EQ(kinds[1].toInt(), 0);
}

TEST_F(SequenceHistoryTest, IndividualMovesOnTheSecondTabNewestFirstWithinASequence)
{
    clock_.set(at(kYesterday, 8));
    loginSupervisor();
    data::Connection& c = Global_Library->DBXConnection;
    historyRow(c, 901, 5, 5, 4, 0, at(kYesterday, 9));    // lot sequence 3
    historyRow(c, 902, 5, 5, 3, 0, at(kYesterday, 11));   // same animal, later
    historyRow(c, 903, 3, 2, 1, 0, at(kYesterday, 10));   // lot sequence 1
    historyRow(c, 904, 1, 3, 1, 2, at(kYesterday, 8));    // an undone reorganisation: neither tab
    historyRow(c, 905, 6, 1, 2, 0, at(kYesterday, 8));    // company 2
    TF_ManutencaoBrincos& w = open();
    // Only a kind-2 row exists for the day, and the undo button stays disabled with it.
    EXPECT_FALSE(w.b_DesfazerReorganizacao->isEnabled());

    openHistory([&](TF_ManutencaoBrincoHistoricoSequencia& h) {
        EXPECT_TRUE(h.grdHistorico->viewRows().empty());  // never reorganised by lot
        h.tabSequencia->setCurrentIndex(1);
        // Rows 903 and 904 are omitted: 904 is kind 2 and 905 belongs to company 2; record 3 (lot
        // sequence 1) comes first, then record 5's two moves newest first: 902 at 11:00 (from 3),
        // then 901 at 09:00 (from 4).
        const std::vector<QStringList> moves{
            {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("BR3"), QStringLiteral("OPERADOR")},
            {QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("3"), QStringLiteral("BR5"), QStringLiteral("OPERADOR")},
            {QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("4"), QStringLiteral("BR5"), QStringLiteral("OPERADOR")},
        };
        EXPECT_EQ(keyColumns(*h.grdHistorico), moves);
        // Switching back reloads with kind 1, which none of these rows has.
        h.tabSequencia->setCurrentIndex(0);
        EXPECT_TRUE(h.grdHistorico->viewRows().empty());
    });
}

TEST_F(SequenceHistoryTest, FollowsTheCompanyPickedInTheLotList)
{
    clock_.set(at(kYesterday, 8));
    loginSupervisor();  // session company 1; may also work for company 2
    data::Connection& c = Global_Library->DBXConnection;
    historyRow(c, 901, 3, 2, 1, 0, at(kYesterday, 10));  // company 1
    historyRow(c, 902, 6, 1, 2, 0, at(kYesterday, 9));   // company 2
    TF_ManutencaoBrincos& w = open();

    // The operator picks the second company from the keyboard; no search.
    w.DBLookupComboBoxEmpresa->setFocus();
    // Down in the lookup selects the next company without running the list's search.
    QTest::keyClick(w.DBLookupComboBoxEmpresa, Qt::Key_Down);
    ASSERT_EQ(w.DBLookupComboBoxEmpresa->KeyValue().toInt(), 2);

    openHistory([&](TF_ManutencaoBrincoHistoricoSequencia& h) {
        // The header follows the picked company, not the session's company 1.
        EXPECT_EQ(h.txtSeqAbate->text(), QStringLiteral(" 02 - ABATEDOURO BETA"));
        h.tabSequencia->setCurrentIndex(1);
        const std::vector<QStringList> moves{
            {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("BR6"), QStringLiteral("OPERADOR")},
        };
        // Only row 902, stored for company 2, appears; 901 of company 1 is left out.
        EXPECT_EQ(keyColumns(*h.grdHistorico), moves);
    });
}

}  // namespace
}  // namespace arven::eartag_testing
