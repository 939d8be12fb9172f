// The update-error dialog of the browse windows: what it shows for each kind
// of refused change, the actions it offers, and what the operator's answer
// does to the pending change.
#include "forms/entry_grid_form.h"
#include "forms/reconcile_error_dialog.h"
#include "platform/data/provider.h"
#include "platform/data/provider_flags.h"
#include "platform/data/query.h"
#include "tests/forms/window_fixture.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

namespace arven::testing {
namespace {

using ui::testing::gtestReporter;
using ui::testing::ModalHooks;

// An entry grid over PESO. ID is marked as the key field each time the query opens.
class TF_Pesos : public TCF_EntryGrid7 {
public:
    explicit TF_Pesos(data::Connection* c) : TCF_EntryGrid7(c)
    {
        Main_QRY->setSQL(QStringLiteral("SELECT ID, NOME, QTD FROM PESO ORDER BY ID"));
        Main_DSP->setTableName(QStringLiteral("PESO"));
        Main_QRY->afterOpen = [](data::Query& q) { data::SetFlagKey(q, {QStringLiteral("ID")}); };
    }
};

class ReconcileDialogTest : public WindowDbTest {
protected:
    void SetUp() override
    {
        // Must be set before the base SetUp, which reads it. Without the restriction functions,
        // the windows' restriction query fails.
        withRestrictions = false;
        WindowDbTest::SetUp();
        // The base skips when the engine is missing. Returning here avoids the DDL on a connection
        // that was never opened.
        if (IsSkipped()) return;
        conn->execSQL(QStringLiteral("CREATE TABLE PESO (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(20) NOT NULL, "
                                     "QTD NUMBER(5), CONSTRAINT UK_PESO_NOME UNIQUE (NOME))"));
        conn->execSQL(QStringLiteral("CREATE TABLE PESAGEM (ID NUMBER(10) PRIMARY KEY, ID_PESO NUMBER(10), "
                                     "CONSTRAINT FK_PESAGEM_PESO FOREIGN KEY (ID_PESO) REFERENCES PESO (ID))"));
        conn->execSQL(QStringLiteral("INSERT INTO PESO VALUES (1, 'A', 1)"));
        conn->execSQL(QStringLiteral("INSERT INTO PESO VALUES (2, 'B', 2)"));
        // This weighing refers to PESO row 2, so deleting row 2 is refused by the foreign key.
        conn->execSQL(QStringLiteral("INSERT INTO PESAGEM VALUES (1, 2)"));
        window = ui::Form::create<TF_Pesos>(conn.get());
        // The rows are loaded before each test changes the server behind the client's back.
        window->Main_CDS->open();
    }

    static QStringList headers(const TReconcileErrorForm& d)
    {
        QStringList h;
        for (int c = 0; c < d.UpdateData->columnCount(); ++c) h << d.UpdateData->horizontalHeaderItem(c)->text();
        return h;
    }
    static QStringList actions(const TReconcileErrorForm& d)
    {
        QStringList names;
        // The action names, in the order the dialog offers them.
        for (data::ReconcileAction a : d.offeredActions()) names << reconcileActionName(a);
        return names;
    }
    static QStringList rows(const TReconcileErrorForm& d)
    {
        QStringList out;
        for (int r = 0; r < d.UpdateData->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < d.UpdateData->columnCount(); ++c)
                cells << (d.UpdateData->item(r, c) ? d.UpdateData->item(r, c)->text() : QString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    QVariant serverValue(const QString& sql)
    {
        data::Query q(conn.get());
        q.setSQL(sql);
        q.open();
        // The first column of the first row, or an invalid QVariant when the query returns no
        // rows.
        return q.eof() ? QVariant() : q.fields().front().value();
    }

    std::unique_ptr<TF_Pesos> window;
};

TEST_F(ReconcileDialogTest, RefusedChangeWithAConflictIsCorrectedAndSentAgain)
{
    data::ClientDataSet& cds = *window->Main_CDS;
    // After the client loaded QTD as 1, the server now holds 9. This creates the conflict the
    // dialog shows.
    conn->execSQL(QStringLiteral("UPDATE PESO SET QTD = 9 WHERE ID = 1"));  // another station
    cds.first();
    cds.edit();
    cds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("B"));  // taken by row 2
    // post only records the change in the client; applyUpdates sends it, where the unique NOME
    // refuses it.
    cds.post();

    int shown = 0;
    ModalHooks hooks(gtestReporter());
    hooks.on<TReconcileErrorForm>([&](TReconcileErrorForm& d) {
        ++shown;
        EXPECT_EQ(d.Caption(), QStringLiteral("Erro na Atualização - Main_CDS"));
        EXPECT_EQ(d.UpdateType->text(), QStringLiteral("Alteração"));
        EXPECT_FALSE(d.ErrorMsg->toPlainText().isEmpty());
        EXPECT_EQ(headers(d), (QStringList{"Nome do Campo", "Alteração do Valor", "Valor Conflitante", "Valor Original"}));
        EXPECT_EQ(actions(d), (QStringList{"Pular", "Cancelar", "Corrigir", "Atualizar", "Juntar"}));
        EXPECT_EQ(d.Action(), data::ReconcileAction::Skip);
        EXPECT_TRUE(d.ConflictsOnly->isEnabled());
        EXPECT_TRUE(d.ConflictsOnly->isChecked());
        EXPECT_TRUE(d.ChangedOnly->isEnabled());
        // Only the field the other station changed conflicts.
        EXPECT_EQ(rows(d), QStringList{"QTD|<Inalterado>|9|1"});
        // Turning "conflicts only" off lists every field, changed or not.
        d.ConflictsOnly->click();
        EXPECT_EQ(rows(d), (QStringList{"ID|<Inalterado>|<Inalterado>|1", "NOME|B|<Inalterado>|A", "QTD|<Inalterado>|9|1"}));
        d.ChangedOnly->click();
        EXPECT_EQ(rows(d), QStringList{"NOME|B|<Inalterado>|A"});
        d.ChangedOnly->click();
        // Merge and refresh show the server's values as the original ones.
        d.setAction(data::ReconcileAction::Merge);
        EXPECT_EQ(rows(d).at(2), QStringLiteral("QTD|<Inalterado>|9|9"));
        d.setAction(data::ReconcileAction::Refresh);
        EXPECT_EQ(rows(d).at(1), QStringLiteral("NOME|<Inalterado>|<Inalterado>|A"));
        // The grid is read-only for every action except Correct.
        EXPECT_EQ(d.UpdateData->editTriggers(), QAbstractItemView::NoEditTriggers);
        // Correct: the operator types the new name in the new-value column.
        d.setAction(data::ReconcileAction::Correct);
        EXPECT_NE(d.UpdateData->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_TRUE(d.UpdateData->item(1, 1)->flags() & Qt::ItemIsEditable);
        // Only the new-value column can be edited.
        EXPECT_FALSE(d.UpdateData->item(1, 2)->flags() & Qt::ItemIsEditable);
        d.UpdateData->item(1, 1)->setText(QStringLiteral("C"));
        EXPECT_EQ(rows(d).at(1), QStringLiteral("NOME|C|<Inalterado>|A"));
        d.OKBtn->click();
    });
    EXPECT_EQ(cds.applyUpdates(-1), 1);  // refused once, then sent corrected
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(serverValue(QStringLiteral("SELECT NOME FROM PESO WHERE ID = 1")).toString(), QStringLiteral("C"));
    // QTD keeps the other station's 9.
    EXPECT_EQ(serverValue(QStringLiteral("SELECT QTD FROM PESO WHERE ID = 1")).toInt(), 9);
    EXPECT_EQ(cds.changeCount(), 0);
}

// What each action does to a refused change (the name is taken by row 2).
TEST_F(ReconcileDialogTest, SkipKeepsTheChangePendingCancelAndRefreshDropIt)
{
    struct Case {
        data::ReconcileAction action;
        int pending;
        const char* shown;
    } cases[] = {
        {data::ReconcileAction::Skip, 1, "B"},
        {data::ReconcileAction::Cancel, 0, "A"},
        {data::ReconcileAction::Refresh, 0, "A2"},  // read again from the server
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(reconcileActionName(c.action).toStdString());
        data::ClientDataSet& cds = *window->Main_CDS;
        // Reopening after resetting the row means every case starts from A, QTD 1.
        cds.close();
        conn->execSQL(QStringLiteral("UPDATE PESO SET NOME = 'A', QTD = 1 WHERE ID = 1"));
        cds.open();
        // This change comes after the load, so Refresh reads A2 back from the server.
        conn->execSQL(QStringLiteral("UPDATE PESO SET NOME = 'A2' WHERE ID = 1"));  // another station
        cds.first();
        cds.edit();
        cds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("B"));
        cds.post();
        ModalHooks hooks(gtestReporter());
        hooks.on<TReconcileErrorForm>([&](TReconcileErrorForm& d) {
            d.setAction(c.action);
            d.OKBtn->click();
        });
        EXPECT_EQ(cds.applyUpdates(-1), 1);
        EXPECT_EQ(cds.changeCount(), c.pending);
        EXPECT_EQ(cds.fieldByName(QStringLiteral("NOME")).asString(), QString::fromLatin1(c.shown));
        // The server never received B under any action.
        EXPECT_EQ(serverValue(QStringLiteral("SELECT NOME FROM PESO WHERE ID = 1")).toString(), QStringLiteral("A2"));
        // Drops the change that Skip left pending, so the next case starts clean.
        cds.cancelUpdates();
    }
}

// A refused insert and a refused delete: their columns and actions, and
// closing the dialog other than with OK aborts the whole update.
TEST_F(ReconcileDialogTest, InsertAndDeleteShowTheirColumnsAndCancelOrEscAborts)
{
    data::ClientDataSet& cds = *window->Main_CDS;
    cds.append();
    cds.fieldByName(QStringLiteral("ID")).setValue(3);
    cds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("A"));
    // ID 3 with NOME A repeats row 1's name, so the insert is refused.
    cds.post();
    ModalHooks hooks(gtestReporter());
    hooks.on<TReconcileErrorForm>([&](TReconcileErrorForm& d) {
        EXPECT_EQ(d.UpdateType->text(), QStringLiteral("Inclusão"));
        EXPECT_EQ(headers(d), (QStringList{"Nome do Campo", "Inclusão do Valor"}));
        // An insert offers neither Refresh nor Merge.
        EXPECT_EQ(actions(d), (QStringList{"Pular", "Cancelar", "Corrigir"}));
        EXPECT_FALSE(d.ConflictsOnly->isEnabled());
        EXPECT_FALSE(d.ConflictsOnly->isChecked());
        EXPECT_EQ(rows(d), (QStringList{"ID|3", "NOME|A", "QTD|"}));  // never set: null
        // Cancel aborts the whole update, so nothing is sent.
        d.CancelBtn->click();
    });
    EXPECT_EQ(cds.applyUpdates(-1), 1);
    EXPECT_EQ(cds.changeCount(), 1);  // still pending: nothing was sent
    EXPECT_FALSE(serverValue(QStringLiteral("SELECT ID FROM PESO WHERE ID = 3")).isValid());

    // Discards the refused insert before the delete is tried.
    cds.cancelUpdates();
    cds.locate(QStringLiteral("ID"), 2);
    cds.deleteRecord();  // a weighing refers to it
    ModalHooks escape(gtestReporter());
    escape.on<TReconcileErrorForm>([&](TReconcileErrorForm& d) {
        EXPECT_EQ(d.UpdateType->text(), QStringLiteral("Exclusão"));
        EXPECT_EQ(headers(d), (QStringList{"Nome do Campo", "Valor Original"}));
        EXPECT_FALSE(d.ChangedOnly->isEnabled());
        EXPECT_EQ(rows(d), (QStringList{"ID|2", "NOME|B", "QTD|2"}));
        // Esc aborts the update just as Cancel does.
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_EQ(cds.applyUpdates(-1), 1);
    EXPECT_EQ(cds.changeCount(), 1);
    // Both rows remain on the server.
    EXPECT_EQ(serverValue(QStringLiteral("SELECT COUNT(*) FROM PESO")).toInt(), 2);
}

TEST(ReconcileValueText, UnassignedBinaryAndPlainValues)
{
    // An unassigned value reads "<Inalterado>" whatever it holds. An assigned blob reads
    // "(Binary)", and an assigned null reads empty.
    EXPECT_EQ(reconcileValueText(data::FieldType::String, false, QStringLiteral("x")), QStringLiteral("<Inalterado>"));
    EXPECT_EQ(reconcileValueText(data::FieldType::Blob, true, QByteArray("ab")), QStringLiteral("(Binary)"));
    EXPECT_EQ(reconcileValueText(data::FieldType::Float, true, 2.5), QStringLiteral("2.5"));
    EXPECT_EQ(reconcileValueText(data::FieldType::String, true, QVariant()), QString());
}

}  // namespace
}  // namespace arven::testing
