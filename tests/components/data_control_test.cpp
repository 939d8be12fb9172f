// The data control: its buttons with the handlers the window had, the detail
// window for inserts and edits with its close check, and deletion inside a
// transaction that a refusal rolls back.
#include "components/data_control.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_source.h"
#include "platform/data/errors.h"
#include "platform/data/provider.h"
#include "platform/data/provider_flags.h"
#include "platform/data/query.h"
#include "platform/ui/speed_button.h"
#include "tests/forms/window_fixture.h"

namespace arven::testing {
namespace {

using ui::testing::gtestReporter;
using ui::testing::ModalHooks;
using ui::testing::ScriptedDialogs;

// An empty form whose type the modal hooks match when the control opens its detail window.
class DetalheLote : public ui::Form {
public:
    DetalheLote() { setObjectName(QStringLiteral("DetalheLote")); }
};

class DataControlTest : public WindowDbTest {
protected:
    void SetUp() override
    {
        withRestrictions = false;
        WindowDbTest::SetUp();
        // When the base fixture has skipped the test, no tables or objects are built.
        if (IsSkipped()) return;
        // Weighing 1 points at lot 2, so the server refuses deleting lot 2 through the foreign
        // key; the delete test depends on this row.
        conn->execSQL(QStringLiteral("CREATE TABLE PESAGEM (ID NUMBER(10) PRIMARY KEY, ID_LOTE NUMBER(10), "
                                     "CONSTRAINT FK_PESAGEM_LOTE FOREIGN KEY (ID_LOTE) REFERENCES LOTE (ID))"));
        conn->execSQL(QStringLiteral("INSERT INTO PESAGEM VALUES (1, 2)"));
        q = std::make_unique<data::Query>(conn.get());
        q->setSQL(QStringLiteral("SELECT ID, NOME FROM LOTE ORDER BY ID"));
        // ID is marked as the key after each open, so the provider can find the server row for an
        // update or delete.
        q->afterOpen = [](data::Query& query) { data::SetFlagKey(query, {QStringLiteral("ID")}); };
        p = std::make_unique<data::Provider>(q.get());
        p->setTableName(QStringLiteral("LOTE"));
        cds.setProvider(p.get());
        window = std::make_unique<ui::Form>();
        // The four buttons get the window as parent, so the window owns them.
        for (ui::SpeedButton*& b : {std::ref(bInsert), std::ref(bEdit), std::ref(bDelete), std::ref(bPost)})
            b = new ui::SpeedButton(window.get(), QStringLiteral("b"), QStringLiteral("b"));
        control = std::make_unique<TavDataControl>(window.get(), QStringLiteral("avDataControl1"));
        control->setMainTable(&cds);
        control->setFormDetail([] { return std::make_unique<DetalheLote>(); });
    }

    // Counts on the server through its own query, not the client dataset, so a delete is seen only
    // once it reaches the table.
    int rowsOnServer()
    {
        data::Query count(conn.get());
        count.setSQL(QStringLiteral("SELECT COUNT(*) FROM LOTE"));
        count.open();
        return count.fields().front().value().toInt();
    }

    std::unique_ptr<data::Query> q;
    std::unique_ptr<data::Provider> p;
    data::ClientDataSet cds;
    std::unique_ptr<ui::Form> window;
    ui::SpeedButton *bInsert, *bEdit, *bDelete, *bPost;
    std::unique_ptr<TavDataControl> control;
};

TEST_F(DataControlTest, DeleteAsksAndRunsInATransactionThatARefusalRollsBack)
{
    cds.open();
    control->setButtonDelete(bDelete);
    data::TraceRecorder trace(*conn);
    {
        ScriptedDialogs dialogs(gtestReporter());
        dialogs.expect(QStringLiteral("Deseja excluir registro?"), ui::mrNo, ui::DialogType::Confirmation);
        bDelete->Click();
    }
    // With No, no statement reaches the server and all four rows stay.
    EXPECT_EQ(trace.count(), 0);
    EXPECT_EQ(cds.recordCount(), 4);

    // Lot 2 has a weighing: the server refuses and nothing stays pending.
    ASSERT_TRUE(cds.locate(QStringLiteral("ID"), 2));
    {
        ScriptedDialogs dialogs(gtestReporter());
        dialogs.expect(QStringLiteral("Deseja excluir registro?"), ui::mrYes);
        // The refused delete throws; afterwards no transaction stays open, no change is pending
        // and lot 2 is back in the client dataset.
        EXPECT_THROW(control->Delete(), EDatabaseError);
    }
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(cds.changeCount(), 0);
    EXPECT_EQ(cds.recordCount(), 4);
    EXPECT_TRUE(cds.locate(QStringLiteral("ID"), 2));
    EXPECT_EQ(rowsOnServer(), 4);

    ASSERT_TRUE(cds.locate(QStringLiteral("ID"), 3));
    {
        ScriptedDialogs dialogs(gtestReporter());
        dialogs.expect(QStringLiteral("Deseja excluir registro?"), ui::mrYes);
        // Lot 3 has no weighing, so the delete reaches the server and leaves no pending change.
        bDelete->Click();
    }
    EXPECT_EQ(rowsOnServer(), 3);
    EXPECT_EQ(cds.changeCount(), 0);
}

TEST_F(DataControlTest, ButtonsKeepTheWindowsHandlersInTheirOrderAndAttachOnce)
{
    QStringList log;
    // The window's handler logs the dataset state's integer value at the moment it runs, so the
    // log shows where it runs relative to the insert.
    bInsert->OnClick = [&] { log << QStringLiteral("window insert:") + QString::number(int(cds.state())); };
    bEdit->OnClick = [&] { log << QStringLiteral("window edit"); };
    control->setButtonInsert(bInsert);
    // Attaching the same button twice wraps it once, so one click logs one "window insert".
    control->setButtonInsert(bInsert);  // the same button again: ignored
    control->setButtonEdit(bEdit);
    ModalHooks hooks(gtestReporter());
    hooks.on<DetalheLote>([&](DetalheLote& d) {
        log << QStringLiteral("detail:") + QString::number(int(cds.state()));
        // The close check asks only during an insert, and the scripted No discards the new row.
        d.Close();  // asks only while the row is being inserted
    });

    ScriptedDialogs dialogs(gtestReporter());
    dialogs.expect(QStringLiteral("Deseja gravar os dados alterados ?"), ui::mrNo);
    bInsert->Click();
    // The window's handler first (dataset still closed), then the insert.
    EXPECT_EQ(log, (QStringList{"window insert:0", "detail:3"}));
    EXPECT_EQ(cds.changeCount(), 0);  // No discarded the new row

    log.clear();
    bEdit->Click();
    // For editing the order is the reverse of inserting: the detail window runs first, then the
    // window's own handler.
    EXPECT_EQ(log, (QStringList{"detail:1", "window edit"}));
    EXPECT_EQ(hooks.runs(), 2);
    EXPECT_EQ(control->DetailForm(), control->DetailForm());  // one window, reused

    // A button let go gets its own handler back; attached again, it is
    // wrapped once, not twice.
    control->setButtonEdit(bPost);
    log.clear();
    bEdit->Click();
    EXPECT_EQ(log, QStringList{"window edit"});
    control->setButtonEdit(bEdit);
    bEdit->Click();
    // The log was not cleared after the click before, so it holds that "window edit" and then the
    // wrapped run.
    EXPECT_EQ(log, (QStringList{"window edit", "detail:1", "window edit"}));

    // A window deletes its buttons before the control goes.
    control->setButtonDelete(bDelete);
    // The button is deleted while the control is still attached; resetting the control afterwards
    // must not call its handler, so the log keeps its three entries.
    delete bDelete;
    control.reset();
    EXPECT_EQ(log.size(), 3);
}

TEST_F(DataControlTest, ClosingTheDetailWithAPendingEditAsksFirst)
{
    cds.open();
    ModalHooks hooks(gtestReporter());
    ScriptedDialogs dialogs(gtestReporter());
    hooks.on<DetalheLote>([&](DetalheLote& d) {
        cds.edit();
        cds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Fazenda Nova"));
        // Cancel keeps the window open and the row in edit; the following Yes posts it, and the
        // query after Edit shows the new name reached the server.
        dialogs.expect(QStringLiteral("Deseja gravar os dados alterados ?"), ui::mrCancel);
        d.Close();
        EXPECT_TRUE(d.isVisible());  // Cancel: still open, still editing
        EXPECT_EQ(cds.state(), data::DataSetState::Edit);
        dialogs.expect(QStringLiteral("Deseja gravar os dados alterados ?"), ui::mrYes);
        d.Close();
        EXPECT_EQ(cds.state(), data::DataSetState::Browse);
    });
    control->Edit();
    data::Query nome(conn.get());
    nome.setSQL(QStringLiteral("SELECT NOME FROM LOTE WHERE ID = 1"));
    nome.open();
    EXPECT_EQ(nome.fields().front().value().toString(), QStringLiteral("Fazenda Nova"));

    // No current row: the edit opens nothing.
    cds.close();
    // An empty result set leaves no current row, so Edit opens no detail window and the hook count
    // stays at one.
    q->setSQL(QStringLiteral("SELECT ID, NOME FROM LOTE WHERE ID < 0"));
    cds.open();
    control->Edit();
    EXPECT_EQ(hooks.runs(), 1);
}

}  // namespace
}  // namespace arven::testing
