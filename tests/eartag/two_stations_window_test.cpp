// Two stations on one plant, each with its own connection, lot list and
// detail window (the line and the quality office), posting through the
// window's own rules: edits of different animals of one lot both stay, a
// post refused by a rule because of what the other station stored writes
// nothing, and a post the server refuses half-way is never seen in part by
// the other station, not even while it is being undone. Runs on each engine
// the program runs on (the PostgreSQL run is where stations really share a
// server).
#include "lot_detail_posting_fixture.h"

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
        officeLibrary_->setRolePassword(kRolePassword);
        officeLibrary_->DBXConnection.setDriverFactory(server::suiteDriverFactory([] { return at(kToday, 10, 30); }));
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
    QStringList officeReads(const QString& sql)
    {
        data::Query q(&officeLibrary_->DBXConnection);
        q.setSQL(sql);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next()) {
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i) cells << (q.field(i).isNull() ? QStringLiteral("NULL") : q.field(i).asString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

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
        F_ManutencaoBrincosDetalhe = detail.get();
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
        dialogs.expect(todayWarning());
        ASSERT_TRUE(post());
    });
    // The line's window still holds the day as it read it, 43 unchanged.
    dialogs.expect(todayWarning());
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
        dialogs.expect(todayWarning());
        ASSERT_TRUE(post());
    });
    // The line, whose list still shows DIA-D free, gives it to animal 42:
    // the duplicate rule reads the server and refuses.
    edit({{"NUMERO_DIA", QStringLiteral("DIA-D")}});
    data::TraceRecorder trace(Global_Library->DBXConnection);
    dialogs.expect(todayWarning()).expect(QStringLiteral("O DIA \"DIA-D\" já existe!"));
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
    dialogs.expect(todayWarning());
    EXPECT_THROW(detail->cds_Brincos->post(), EDatabaseError);
    line.setTraceHook(previous);

    ASSERT_FALSE(readDuringThePost.isEmpty()) << "the badge of 42 was never written by the refused post";
    EXPECT_EQ(readDuringThePost, QStringList{QStringLiteral("402|SB|C42|1")});
    EXPECT_EQ(officeReads(animalRow(42)), QStringList{QStringLiteral("402|SB|C42|1")});
    EXPECT_EQ(rows(animalRow(42)), QStringList{QStringLiteral("402|SB|C42|1")});
}

}  // namespace
}  // namespace arven::eartag_testing
