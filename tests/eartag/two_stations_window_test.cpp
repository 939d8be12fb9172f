// Two stations on one plant, each with its own connection, lot list and
// detail window (the line and the quality office), posting through the
// window's own rules: edits of different animals of one lot both stay, a
// post refused by a rule because of what the other station stored writes
// nothing, a post the server refuses half-way is never seen in part by the
// other station, not even while it is being undone, a DIA both give at once
// stays with one animal, and a day being reorganised is read whole, before
// or after. Runs on each engine the
// program runs on (the PostgreSQL run is where stations really share a
// server).
#include "lot_detail_posting_fixture.h"
#include "platform/pg/pg_driver.h"
#include "tests/support/pg_cluster.h"

#include <QElapsedTimer>
#include <atomic>
#include <thread>

namespace arven::eartag_testing {
namespace {

class TwoStationsWindow : public LotDetailPostingTest {
protected:
    void TearDown() override
    {
        if (officeLibrary_) {
            office_.detail.reset();
            office_.list.reset();
            delete officeLibrary_;
            officeLibrary_ = nullptr;
        }
        LotDetailPostingTest::TearDown();
    }

    // The office station: its own library and connection, logged in and
    // showing lot 40 on `animal` (the fixture's windows are the line's).
    void openOffice(int animal)
    {
        officeLibrary_ = new TGlobal_Library;
        server::useSuiteDriver(officeLibrary_->DBXConnection, {[] { return at(kToday, 10, 30); }, {}});
        asOffice([&] {
            openDetail(40);
            moveTo(animal);
        });
    }

    // Runs `action` as the office: its library, lot list and detail window
    // become the current ones (the windows reach them through the globals).
    template <typename Action>
    void asOffice(Action&& action)
    {
        swapStations();
        struct Back {
            TwoStationsWindow* t;
            ~Back() { t->swapStations(); }
        } back{this};
        action();
    }

    // What the office's own connection reads now.
    QStringList officeReads(const QString& sql) { return rows(sql, &officeLibrary_->DBXConnection); }

    static QString animalRow(int id)
    {
        return QStringLiteral("SELECT ID_DIA, NUMERO_BRINCO, CRACHA, ID_RACA FROM ARVEN_PEC.REGISTRO_ABATE "
                              "WHERE ID_REGISTRO_ABATE = %1").arg(id);
    }

private:
    void swapStations()
    {
        std::swap(Global_Library, officeLibrary_);
        std::swap(window, office_.list);
        std::swap(detail, office_.detail);
        F_ManutencaoBrincos = window.get();
    }

    struct Windows {
        std::unique_ptr<TF_ManutencaoBrincos> list;
        std::unique_ptr<TF_ManutencaoBrincosDetalhe> detail;
    };
    TGlobal_Library* officeLibrary_ = nullptr;
    Windows office_;
};

TEST_F(TwoStationsWindow, EditsOfDifferentAnimalsOfOneLotBothStay)
{
    openOn(41);
    openOffice(43);
    // The line starts editing animal 41; meanwhile the office gives animal
    // 43 an unused DIA of the lot and its ear tag, and posts first.
    edit({{"NUMERO_BRINCO", QStringLiteral("LINE41")}});
    asOffice([&] {
        edit({{"NUMERO_DIA", QStringLiteral("DIA-D")}, {"NUMERO_BRINCO", QStringLiteral("OFFICE43")}});
        ASSERT_TRUE(post());
    });
    // The line's window still holds the day as it read it, 43 unchanged.
    ASSERT_TRUE(post());

    // Both changes stay, whichever station reads; neither post wrote the
    // other animal back from its stale copy.
    for (const QStringList& read : {rows(animalRow(41)) + rows(animalRow(43)), officeReads(animalRow(41)) + officeReads(animalRow(43))})
        EXPECT_EQ(read, (QStringList{QStringLiteral("401|LINE41|C41|1"), QStringLiteral("404|OFFICE43|C43|1")}));
    // The line's reload after its post shows the office's change too.
    moveTo(43);
    EXPECT_EQ(detail->cds_Brincos->fieldByName(QStringLiteral("NUMERO_BRINCO")).asString(), QStringLiteral("OFFICE43"));
}

TEST_F(TwoStationsWindow, APostRefusedByWhatTheOtherStationStoredWritesNothing)
{
    openOn(42);
    openOffice(43);
    const QStringList before42 = officeReads(animalRow(42));
    const QString anomaliesOf42 = QStringLiteral("SELECT MOTIVO_DESCLASSIFICACAO, BANDA FROM ARVEN_PEC.HISTORICO_ANOMALIA "
                                                 "WHERE ID_REGISTRO_ABATE = 42 ORDER BY 1, 2");
    const QStringList anomaliesBefore = officeReads(anomaliesOf42);
    // The office takes DIA-D for animal 43 first.
    asOffice([&] {
        edit({{"NUMERO_DIA", QStringLiteral("DIA-D")}});
        ASSERT_TRUE(post());
    });
    // The line, whose list still shows DIA-D free, gives it to animal 42:
    // the duplicate rule reads the server and refuses.
    edit({{"NUMERO_DIA", QStringLiteral("DIA-D")}});
    data::TraceRecorder trace(Global_Library->DBXConnection);
    dialogs.expect(QStringLiteral("O DIA \"DIA-D\" já existe!"));
    EXPECT_FALSE(post());
    EXPECT_EQ(writes(trace), QStringList());
    EXPECT_EQ(officeReads(animalRow(42)), before42);
    EXPECT_EQ(officeReads(anomaliesOf42), anomaliesBefore);
    EXPECT_EQ(officeReads(animalRow(43)), QStringList{QStringLiteral("404|NULL|C43|1")});
}

TEST_F(TwoStationsWindow, APostTheServerRefusesHalfWayIsNeverSeenInPart)
{
    // Without the DIA checks (traceability version 1) the post goes straight to writing the rows.
    openOn(42, {QStringLiteral("UPDATE ARVEN.CONFIG_ARVEN SET VERSAO_RASTREABILIDADE = 1")});
    openOffice(43);
    // The line changes animal 42's badge (that post waits for one that
    // counts) and moves on to animal 43, which the office then deletes.
    edit({{"CRACHA", QStringLiteral("X9")}});
    ASSERT_TRUE(post());
    moveTo(43);
    asOffice([&] { detail->cds_Brincos->deleteRecord(); });
    ASSERT_EQ(officeReads(QStringLiteral("SELECT COUNT(*) FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 43")),
              QStringList{QStringLiteral("0")});

    // The line's post writes 42's badge, then finds 43 gone and is undone.
    // The office reads 42 right after the badge was written, before the
    // undo: it must still see the old badge.
    edit({{"ID_RACA", 2}});
    QStringList readDuringThePost;
    data::Connection& line = Global_Library->DBXConnection;
    const data::TraceHook previous = line.setTraceHook([&](const data::TraceEntry& e) {
        if (readDuringThePost.isEmpty() && !e.failed && e.rowsAffected > 0 && e.original.contains(QStringLiteral("CRACHA"))
            && e.original.trimmed().startsWith(QStringLiteral("UPDATE"), Qt::CaseInsensitive))
            readDuringThePost = officeReads(animalRow(42));
    });
    EXPECT_THROW(detail->cds_Brincos->post(), EDatabaseError);
    line.setTraceHook(previous);

    ASSERT_FALSE(readDuringThePost.isEmpty()) << "the badge of 42 was never written by the refused post";
    EXPECT_EQ(readDuringThePost, QStringList{QStringLiteral("402|SB|C42|1")});
    EXPECT_EQ(officeReads(animalRow(42)), QStringList{QStringLiteral("402|SB|C42|1")});
    EXPECT_EQ(rows(animalRow(42)), QStringList{QStringLiteral("402|SB|C42|1")});
}

// Both stations give DIA-D to an animal of the lot at once: the line's
// duplicate rule has read the lot (DIA-D free) when the office stores it
// for animal 43; the line's own write of it for animal 42 then reaches the
// database, which refuses it. The line is told in the rule's own words and
// the DIA stays with 43 alone. (The embedded file serves one station: the
// office could not write while the line's post holds the file.)
TEST_F(TwoStationsWindow, ADiaGivenByBothStationsAtOnceStaysWithOneAndTheOtherHearsTheRule)
{
    if (testing_backend::engineUnderTest() != testing_backend::Backend::Postgres)
        GTEST_SKIP() << "two stations share a server only (the PostgreSQL run)";
    openOn(42);
    openOffice(43);
    const QStringList before42 = officeReads(animalRow(42));
    edit({{"NUMERO_DIA", QStringLiteral("DIA-D")}});
    asOffice([&] { edit({{"NUMERO_DIA", QStringLiteral("DIA-D")}}); });
    bool officePosted = false;
    data::Connection& line = Global_Library->DBXConnection;
    const data::TraceHook previous = line.setTraceHook([&](const data::TraceEntry& e) {
        if (!officePosted && !e.failed && e.original.contains(QStringLiteral("R.ID_DIA = :ID_DIA"))) {
            officePosted = true;
            asOffice([&] { EXPECT_TRUE(post()) << "the office's post was refused"; });
        }
    });
    QString refusal;
    try {
        detail->cds_Brincos->post();
    } catch (const Exception& e) {
        refusal = e.message();
    }
    line.setTraceHook(previous);

    ASSERT_TRUE(officePosted) << "the line's post never read the lot's DIAs";
    EXPECT_EQ(refusal, QStringLiteral("O DIA \"DIA-D\" já existe!"));
    const QString holders = QStringLiteral("SELECT R.ID_REGISTRO_ABATE FROM ARVEN_PEC.REGISTRO_ABATE R, ARVEN_PEC.DIA D "
                                           "WHERE D.ID_DIA = R.ID_DIA AND D.NUMERO_DIA = 'DIA-D'");
    EXPECT_EQ(rows(holders), QStringList{QStringLiteral("43")});
    EXPECT_EQ(officeReads(holders), QStringList{QStringLiteral("43")});
    EXPECT_EQ(officeReads(animalRow(42)), before42);
}

// The line reorganises yesterday through its lot list while the office keeps
// reading the day's sequences. The server is made to take its time over each
// record the reorganisation moves (a trigger that sleeps), so the office's
// reads fall while the reorganisation is under way: each of them must be the
// day as it was or as it became, never part of each.
TEST_F(TwoStationsWindow, AReaderSeesTheDayReorganisedWholeBeforeOrAfter)
{
    if (testing_backend::engineUnderTest() != testing_backend::Backend::Postgres)
        GTEST_SKIP() << "needs a server that can be slowed down per record (the PostgreSQL run)";
    testing_pg::execOn(file_, QStringLiteral(
        "CREATE FUNCTION slow_move() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN PERFORM pg_sleep(0.05); RETURN NEW; END $f$;"
        "CREATE TRIGGER slow_move AFTER UPDATE OF \"SEQUENCIA_ABATE\" ON \"ARVEN_PEC\".\"REGISTRO_ABATE\" "
        "FOR EACH ROW EXECUTE FUNCTION slow_move();"));
    clock_.set(at(kYesterday, 8));
    loginSupervisor();
    TF_ManutencaoBrincos& w = open();
    const auto before = sequences(kYesterday);

    // The office: its own connection, reading the day over and over.
    struct Read {
        qint64 at;
        std::map<int, int> day;
    };
    std::vector<Read> reads;
    std::atomic<bool> stop{false};
    QElapsedTimer clock;
    clock.start();
    std::thread office([&] {
        data::Connection c(pg::pgDriverFactory());
        c.params().set(QStringLiteral("Database"), file_);
        c.open();
        while (!stop) {
            data::Query q(&c);
            q.setSQL(QStringLiteral("SELECT ID_REGISTRO_ABATE, SEQUENCIA_ABATE FROM ARVEN_PEC.REGISTRO_ABATE WHERE DATA_ABATE = :D"));
            q.paramByName(QStringLiteral("D")).setAsDateTime(at(kYesterday));
            Read r{0, {}};
            for (q.open(); !q.eof(); q.next())
                r.day[static_cast<int>(q.field(0).asInteger())] = static_cast<int>(q.field(1).asInteger());
            r.at = clock.elapsed();
            reads.push_back(std::move(r));
        }
    });
    dialogs.expect(QStringLiteral("Deseja reorganizar toda a sequência de abate do dia: 12/12/2024?"), ui::mrYes)
        .expect(QStringLiteral("Sequência organizada com sucesso!"), ui::mrOk, ui::DialogType::Warning);
    const qint64 started = clock.elapsed();
    w.b_Reorganizar->click();
    const qint64 finished = clock.elapsed();
    stop = true;
    office.join();

    const auto after = sequences(kYesterday);
    ASSERT_NE(after, before) << "the reorganisation moved nothing";
    int during = 0;
    for (const Read& r : reads) {
        EXPECT_TRUE(r.day == before || r.day == after) << "a read at " << r.at << " ms saw part of the reorganisation";
        if (r.at > started + 50 && r.at < finished - 50) ++during;
    }
    EXPECT_GE(during, 3) << "the office did not read while the day was being reorganised (" << finished - started << " ms)";
}

}  // namespace
}  // namespace arven::eartag_testing
