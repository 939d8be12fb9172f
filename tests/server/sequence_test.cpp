/*
 * Checks the slaughter-sequence routines of PKG_REGISTRO_ABATE on both engines: reorganising a
 * company's day by lot, undoing that reorganisation, and moving one animal ahead of or behind its
 * neighbour. Each test starts from a fresh copy of the written plant. It reads back every record's
 * SEQUENCIA_ABATE and counts the history rows of a given REORGANIZAR_SEQUENCIA kind. The helpers
 * run each routine in a block that commits, so later queries see its effects, and a refusal comes
 * back as the error's message.
 */
#include "plant_fixture.h"

#include <map>

using namespace arven;
using namespace arven::server::testing;

namespace {

class SequenceTest : public SuiteDatabaseOnEngine {
protected:
    void SetUp() override
    {
        create(writePlant);
        if (IsSkipped()) return;
        c_ = open();
    }

    // Keyed by record id, so two snapshots compare equal only when every record kept its place.
    std::map<int, qint64> sequences()
    {
        std::map<int, qint64> out;
        for (const auto& r : rows(*c_, QStringLiteral("SELECT ID_REGISTRO_ABATE, SEQUENCIA_ABATE FROM ARVEN_PEC.REGISTRO_ABATE")))
            out[static_cast<int>(data::valueToInteger(r[0]))] = data::valueToInteger(r[1]);
        return out;
    }
    // As the tests below show, kind 1 rows come from a reorganisation, kind 2 rows are what an
    // undo leaves behind, and kind 0 rows come from single moves.
    qint64 historyRows(int kind)
    {
        return data::valueToInteger(value(*c_, QStringLiteral("SELECT COUNT(*) FROM ARVEN_PEC.HISTORICO_SEQ_REGISTRO_ABATE "
                                                              "WHERE REORGANIZAR_SEQUENCIA = :K"), bind({{"K", kind}})));
    }
    // The date is always kDay at midnight; the block commits right after the routine.
    void day(const char* routine, int company = 1)
    {
        c_->execSQL(QStringLiteral("BEGIN ARVEN_PEC.PKG_REGISTRO_ABATE.%1(:DATA, :CODIGO_EMPRESA); COMMIT; END;").arg(QLatin1String(routine)),
                    bind({{"DATA", QDateTime(kDay, QTime(0, 0))}, {"CODIGO_EMPRESA", double(company)}}));
    }
    // Company is fixed at 1; lot is the one the caller claims the record belongs to, which the
    // routine checks.
    void move(const char* routine, int record, int lot)
    {
        c_->execSQL(QStringLiteral("BEGIN ARVEN_PEC.PKG_REGISTRO_ABATE.%1(:ID_REGISTRO_ABATE, :DATA, :CODIGO_EMPRESA, :ID_LOTE_ABATE); COMMIT; END;")
                        .arg(QLatin1String(routine)),
                    bind({{"ID_REGISTRO_ABATE", double(record)}, {"DATA", QDateTime(kDay, QTime(0, 0))},
                          {"CODIGO_EMPRESA", 1.0}, {"ID_LOTE_ABATE", double(lot)}}));
    }
    // Empty when f ran without a database error; any other exception passes through.
    QString refusal(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const EDatabaseError& e) {
            return e.message();
        }
        return {};
    }

    std::unique_ptr<data::Connection> c_;
};

TEST_P(SequenceTest, ReorganiseOrdersByLotAndUndoRestoresEverySequence)
{
    const auto before = sequences();
    day("REORGANIZA_SEQUENCIA");
    const auto after = sequences();
    // Lot 10 (records 2 and 4) now comes first; company 2 is untouched.
    EXPECT_EQ(after.at(2), 1);
    EXPECT_EQ(after.at(4), 2);
    EXPECT_EQ(after.at(1), 3);
    EXPECT_EQ(after.at(3), 4);
    EXPECT_EQ(after.at(5), before.at(5));
    EXPECT_EQ(after.at(6), before.at(6));
    // One kind-1 row for each of the four animals of company 1.
    EXPECT_EQ(historyRows(1), 4);
    // Whether the day counts as undoable: some record of company 1 on that date has a kind-1
    // history row.
    const auto undoable = rows(*c_, QStringLiteral(
        "SELECT 1 POSSUI_REORGANIZACAO FROM ARVEN_PEC.REGISTRO_ABATE R, ARVEN_PEC.LOTE_ABATE L, ARVEN_PEC.HISTORICO_SEQ_REGISTRO_ABATE H "
        "WHERE R.ID_REGISTRO_ABATE = H.ID_REGISTRO_ABATE AND L.ID_LOTE_ABATE = R.ID_LOTE_ABATE AND L.DATA = :DATA_ABATE "
        "AND H.REORGANIZAR_SEQUENCIA = 1 AND R.CODIGO_EMPRESA = :EMPRESA"),
        bind({{"DATA_ABATE", QDateTime(kDay, QTime(0, 0))}, {"EMPRESA", 1.0}}));
    EXPECT_FALSE(undoable.empty());

    // The undo puts back the saved places and turns the four kind-1 rows into kind 2.
    day("desfazer_reorganizacao_seq");
    EXPECT_EQ(sequences(), before);
    EXPECT_EQ(historyRows(1), 0);
    EXPECT_EQ(historyRows(2), 4);
    EXPECT_THAT(refusal([&] { day("desfazer_reorganizacao_seq"); }).toStdString(), ::testing::HasSubstr("Não há reorganização"));
}

TEST_P(SequenceTest, ReorganisingAnOrderedDayRecordsNothingAndAnEmptyDayIsRefused)
{
    day("REORGANIZA_SEQUENCIA");
    // The second run finds the day already in order and writes no history, so the count stays at
    // 4.
    day("REORGANIZA_SEQUENCIA");
    EXPECT_EQ(historyRows(1), 4);
    c_->execSQL(QStringLiteral("DELETE FROM ARVEN_PEC.REGISTRO_ABATE WHERE CODIGO_EMPRESA = 2"));
    // With no animals left for company 2, the routine raises an error.
    EXPECT_FALSE(refusal([&] { day("REORGANIZA_SEQUENCIA", 2); }).isEmpty());
}

TEST_P(SequenceTest, MovesSwapWithTheNeighbourAndStopAtTheEnds)
{
    move("ADIANTA_SEQUENCIA", 3, 20);  // 3 <-> 2
    auto s = sequences();
    EXPECT_EQ(s.at(3), 2);
    EXPECT_EQ(s.at(2), 3);
    // A swap writes one kind-0 row for each of the two animals.
    EXPECT_EQ(historyRows(0), 2);
    move("RETARDA_SEQUENCIA", 3, 20);  // back
    EXPECT_EQ(sequences().at(3), 3);

    const auto before = sequences();
    move("ADIANTA_SEQUENCIA", 1, 20);  // already first
    move("RETARDA_SEQUENCIA", 4, 10);  // already last of company 1 (company 2 does not count)
    EXPECT_EQ(sequences(), before);
    // The move back wrote two more rows; the two moves at the ends wrote none.
    EXPECT_EQ(historyRows(0), 4);
}

TEST_P(SequenceTest, MovesOfForeignOrUnknownRecordsAreRefused)
{
    // Record 3 is in lot 20, record 5 belongs to company 2 (move always passes company 1), and
    // record 99 does not exist.
    EXPECT_THAT(refusal([&] { move("ADIANTA_SEQUENCIA", 3, 10); }).toStdString(), ::testing::HasSubstr("não pertence ao lote"));
    EXPECT_THAT(refusal([&] { move("ADIANTA_SEQUENCIA", 5, 30); }).toStdString(), ::testing::HasSubstr("não pertence à data"));
    EXPECT_THAT(refusal([&] { move("RETARDA_SEQUENCIA", 99, 10); }).toStdString(), ::testing::HasSubstr("não encontrado"));
}

TEST_P(SequenceTest, UndoIsRefusedAfterAnIndividualMove)
{
    day("REORGANIZA_SEQUENCIA");
    move("ADIANTA_SEQUENCIA", 1, 20);
    EXPECT_THAT(refusal([&] { day("desfazer_reorganizacao_seq"); }).toStdString(), ::testing::HasSubstr("alterada individualmente"));
    // The refused undo leaves the kind-1 history untouched.
    EXPECT_EQ(historyRows(1), 4);
}

TEST_P(SequenceTest, UndoIsRefusedWhenAFreedPlaceWentToANewAnimal)
{
    day("REORGANIZA_SEQUENCIA");  // 2 -> 1, 4 -> 2, 1 -> 3, 3 -> 4
    // Animal 3 leaves the day; a new animal takes the day's next place, 4,
    // which the undo would give back to animal 4.
    c_->execSQL(QStringLiteral("DELETE FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 3"));
    c_->execSQL(QStringLiteral("INSERT INTO ARVEN_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, CODIGO_EMPRESA, DATA_ABATE, "
                               "SEQUENCIA_ABATE) VALUES (60, 10, 1, :DATA, 4)"),
                bind({{"DATA", QDateTime(kDay, QTime(0, 0))}}));
    const auto before = sequences();
    EXPECT_THAT(refusal([&] { day("desfazer_reorganizacao_seq"); }).toStdString(),
                ::testing::HasSubstr("a sequência 4 já pertence a outro animal"));
    EXPECT_EQ(sequences(), before);
    // Three kind-1 rows remain: record 3's row went with it, and the refused undo changed nothing.
    EXPECT_EQ(historyRows(1), 3);
}

ARVEN_ON_BOTH_ENGINES(SequenceTest);

}  // namespace
