// What a cached list writes back on apply, and how refused changes are
// counted, reconciled and kept.
#include "dataset_fixture.h"

namespace arven::test {
namespace {

using Bound = std::vector<std::pair<QString, QVariant>>;

// One parameter: the change made on the open list, then the statements apply must send, in order,
// each with its bound name and value pairs.
struct ApplyCase {
    const char* name;
    std::function<void(ClientDataSet&)> change;
    QStringList statements;       // as sent, in order
    std::vector<Bound> bound;     // values of each statement
};

// Lets gtest print a parameter by its name instead of its bytes.
void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.name; }

class ApplyByKey : public DataSetTest, public ::testing::WithParamInterface<ApplyCase> {};

void set(ClientDataSet& c, const char* field, const QVariant& v) { c.fieldByName(QLatin1String(field)).setValue(v); }

// The trace starts only after the change, so it records just what apply sends; a limit of 0 must
// report 0 errors and leave nothing pending.
TEST_P(ApplyByKey, WritesExactlyTheseStatements)
{
    cds.open();
    GetParam().change(cds);
    TraceRecorder trace(conn);
    EXPECT_EQ(cds.applyUpdates(0), 0);
    QStringList sent;
    for (const auto& e : trace.entries()) sent << e.original;
    EXPECT_EQ(sent, GetParam().statements);
    // Stops at the shorter of the two lists, so a wrong statement count fails on the `sent`
    // comparison instead of reading past the end.
    for (size_t i = 0; i < GetParam().bound.size() && i < trace.entries().size(); ++i)
        EXPECT_EQ(trace.entries()[i].bound, GetParam().bound[i]) << sent[i].toStdString();
    EXPECT_EQ(cds.changeCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ApplyByKey,
    ::testing::Values(
        ApplyCase{"UpdateSetsOnlyChangedUpdatableFields",
                  [](ClientDataSet& c) {
                      // The second row, ID 2, which is why the key is bound as OLD_ID 2.
                      c.next();
                      c.edit();
                      set(c, "NOME", "BEA");
                      set(c, "RACA", "GIR");  // joined column: never written
                      set(c, "IDADE", I(5));  // same value: not a change
                      c.post();
                  },
                  {"UPDATE ARVEN_PEC.ANIMAL SET NOME = :NOME WHERE ID = :OLD_ID"},
                  {{{"NOME", "BEA"}, {"OLD_ID", I(2)}}}},
        ApplyCase{"TwoPostsAreOneRowChange",
                  [](ClientDataSet& c) {
                      // An edit on row 1, a move away and back, then a second edit: both fields go
                      // into one UPDATE.
                      c.edit();
                      set(c, "NOME", "ANINHA");
                      c.post();
                      c.next();
                      c.prior();
                      c.edit();
                      set(c, "PESO", 320.0);
                      c.post();
                  },
                  {"UPDATE ARVEN_PEC.ANIMAL SET NOME = :NOME, PESO = :PESO WHERE ID = :OLD_ID"},
                  {{{"NOME", "ANINHA"}, {"PESO", 320.0}, {"OLD_ID", I(1)}}}},
        ApplyCase{"EditedBackToTheFetchedValueWritesNothing",
                  [](ClientDataSet& c) {
                      // Row 1 was fetched as "ANA", so setting it back cancels the change and
                      // nothing is sent.
                      c.edit();
                      set(c, "NOME", "OUTRA");
                      c.post();
                      c.edit();
                      set(c, "NOME", "ANA");
                      c.post();
                  },
                  {},
                  {}},
        ApplyCase{"KeyChangeFindsTheRowByItsOldKey",
                  [](ClientDataSet& c) {
                      // SET carries the new key, while WHERE finds the row by the fetched key 1.
                      c.edit();
                      set(c, "ID", I(10));
                      c.post();
                  },
                  {"UPDATE ARVEN_PEC.ANIMAL SET ID = :ID WHERE ID = :OLD_ID"},
                  {{{"ID", I(10)}, {"OLD_ID", I(1)}}}},
        ApplyCase{"InsertWritesEveryUpdatableField",
                  [](ClientDataSet& c) {
                      // The unset IDADE is sent as null, and the joined RACA is left out.
                      c.append();
                      set(c, "ID", I(6));
                      set(c, "NOME", "NOVA");
                      set(c, "PESO", 250.5);
                      set(c, "RACA", "GIR");
                      c.post();
                  },
                  {"INSERT INTO ARVEN_PEC.ANIMAL (ID, NOME, IDADE, PESO) VALUES (:ID, :NOME, :IDADE, :PESO)"},
                  {{{"ID", I(6)}, {"NOME", "NOVA"}, {"IDADE", QVariant()}, {"PESO", 250.5}}}},
        ApplyCase{"DeleteByKeyWithTheFetchedKey",
                  [](ClientDataSet& c) {
                      // A key change followed by a delete sends only the DELETE, bound to the
                      // fetched key 5, not to 50.
                      c.last();
                      c.edit();
                      set(c, "ID", I(50));
                      c.post();
                      c.deleteRecord();
                  },
                  {"DELETE FROM ARVEN_PEC.ANIMAL WHERE ID = :OLD_ID"},
                  {{{"OLD_ID", I(5)}}}},
        ApplyCase{"InsertedThenDeletedIsNeverSent",
                  [](ClientDataSet& c) {
                      // A row that never reached the server needs no statement.
                      c.append();
                      set(c, "ID", I(6));
                      c.post();
                      c.deleteRecord();
                  },
                  {},
                  {}},
        ApplyCase{"ChangesGoInTheOrderTheyWereMade",
                  [](ClientDataSet& c) {
                      // The delete of row 5 is made first, so it is sent before the update of row
                      // 1, against row order.
                      c.last();
                      c.deleteRecord();
                      c.first();
                      c.edit();
                      set(c, "IDADE", I(9));
                      c.post();
                  },
                  {"DELETE FROM ARVEN_PEC.ANIMAL WHERE ID = :OLD_ID",
                   "UPDATE ARVEN_PEC.ANIMAL SET IDADE = :IDADE WHERE ID = :OLD_ID"},
                  {{{"OLD_ID", I(5)}}, {{"IDADE", I(9)}, {"OLD_ID", I(1)}}}}),
    [](const ::testing::TestParamInfo<ApplyCase>& i) { return std::string(i.param.name); });

// Three pending changes (a modify of row 1, a delete of row 2, an insert of row 6) stay local
// until apply.
TEST_F(DataSetTest, ApplyWritesTheTableAndForgetsTheChanges)
{
    cds.open();
    cds.edit();
    set(cds, "NOME", "ANINHA");
    // Moving off the edited row posts it.
    cds.next();  // posts
    cds.deleteRecord();
    cds.append();
    set(cds, "ID", I(6));
    set(cds, "NOME", "NOVA");
    cds.post();
    EXPECT_EQ(cds.changeCount(), 3);
    EXPECT_EQ(tableValue(1, "NOME"), QVariant("ANA"));  // nothing sent before apply

    // After a successful apply no transaction is left open, and the written values become the
    // fetched ones.
    EXPECT_EQ(cds.applyUpdates(-1), 0);
    EXPECT_EQ(tableValue(1, "NOME"), QVariant("ANINHA"));
    EXPECT_EQ(tableValue(2, "NOME"), QVariant("<absent>"));
    EXPECT_EQ(tableValue(6, "NOME"), QVariant("NOVA"));
    EXPECT_EQ(cds.changeCount(), 0);
    EXPECT_FALSE(conn.inTransaction());
    cds.first();
    // The old value is now the applied value, so a later edit compares against "ANINHA".
    EXPECT_EQ(cds.fieldByName(QStringLiteral("NOME")).oldValue(), QVariant("ANINHA"));
}

// With no table name, apply throws and the change stays pending; the event can supply the name
// instead.
TEST_F(DataSetTest, TableNameCanBeAskedThroughTheEvent)
{
    dsp.setTableName({});
    cds.open();
    cds.edit();
    set(cds, "NOME", "X");
    cds.post();
    EXPECT_THROW(cds.applyUpdates(-1), EDatabaseError);
    EXPECT_EQ(cds.changeCount(), 1);
    dsp.onGetTableName = [](Provider&, Query&, QString& t) { t = QStringLiteral("ARVEN_PEC.ANIMAL"); };
    EXPECT_EQ(cds.applyUpdates(-1), 0);
    EXPECT_EQ(tableValue(1, "NOME"), QVariant("X"));
}

// However many edits and posts are made, the old value stays the fetched "ANA" until apply.
TEST_F(DataSetTest, OldValueIsTheFetchedValueWhileAChangeIsPending)
{
    cds.open();
    DataSetField& nome = cds.fieldByName(QStringLiteral("NOME"));
    cds.edit();
    EXPECT_EQ(nome.oldValue(), QVariant("ANA"));
    nome.setValue(QStringLiteral("B"));
    EXPECT_EQ(nome.oldValue(), QVariant("ANA"));
    cds.post();
    EXPECT_EQ(nome.oldValue(), QVariant("ANA"));
    cds.edit();
    nome.setValue(QStringLiteral("C"));
    EXPECT_EQ(nome.oldValue(), QVariant("ANA"));
    cds.post();
    EXPECT_EQ(cds.updateStatus(), UpdateStatus::Modified);
}

// ------------------------------------------------------------- refusals ---

class RefusedChanges : public DataSetTest {
protected:
    // The fixture starts each test with the list open, and the server refuses writes of chosen
    // names.
    void SetUp() override
    {
        DataSetTest::SetUp();
        // The server refuses any write of the names in `refused`.
        table.failWith = [this](const QString& text, const Params& p) {
            // Empty text means success; SELECTs always pass, so rereading rows during reconcile
            // still works.
            if (text.startsWith(QLatin1String("SELECT"))) return QString();
            for (const Param& par : p)
                if (refused.contains(par.value().toString())) return QStringLiteral("ORA-02290: check constraint violated");
            return QString();
        };
        cds.open();
    }
    // Edits by key; if the key is not found, the ASSERT ends only this helper, so callers go on.
    void rename(qint64 id, const char* to)
    {
        ASSERT_TRUE(cds.locate(QStringLiteral("ID"), I(id)));
        cds.edit();
        set(cds, "NOME", to);
        cds.post();
    }
    QStringList refused;
};

// Erasing index 1 removes ID 2, so the UPDATE matches no row and is reported as a Modify without
// conflict values.
TEST_F(RefusedChanges, RowGoneFromTheServerIsRecordNotFound)
{
    table.rows.erase(table.rows.begin() + 1);  // another station deleted ID 2
    rename(2, "BEA");
    QString message;
    UpdateKind kind = UpdateKind::Insert;
    cds.onReconcileError = [&](ClientDataSet&, ReconcileError& e, UpdateKind k, ReconcileAction& a) {
        message = e.message();
        kind = k;
        EXPECT_FALSE(e.hasConflict());
        a = ReconcileAction::Skip;
    };
    // The return value counts the refused change even though the handler skipped it.
    EXPECT_EQ(cds.applyUpdates(-1), 1);
    EXPECT_EQ(message, "Record not found or changed by another user");
    EXPECT_EQ(kind, UpdateKind::Modify);
    EXPECT_EQ(cds.changeCount(), 1);  // skipped: still pending

    // The skipped row is still current, so its delete also finds no row and is reported as a
    // Delete.
    cds.deleteRecord();
    EXPECT_EQ(cds.applyUpdates(-1), 1);
    EXPECT_EQ(kind, UpdateKind::Delete);
}

// With no handler the server's message comes out as the exception, and the list keeps the new
// name.
TEST_F(RefusedChanges, WithoutAHandlerTheErrorPropagatesAndTheChangeStays)
{
    refused << "MÁ";
    rename(3, "MÁ");
    try {
        cds.applyUpdates(-1);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), "ORA-02290: check constraint violated");
    }
    EXPECT_EQ(cds.changeCount(), 1);
    EXPECT_EQ(name(), "MÁ");
}

// Field 1 is NOME and field 2 is untouched. Cancel drops the change, and the locate checks show
// the whole list holds "BIA" again, not just the current row.
TEST_F(RefusedChanges, CancelDropsTheChangeAndShowsTheServerValues)
{
    refused << "MÁ";
    rename(2, "MÁ");
    cds.onReconcileError = [](ClientDataSet&, ReconcileError& e, UpdateKind, ReconcileAction& a) {
        EXPECT_TRUE(e.hasNewValue(1));
        EXPECT_EQ(e.newValue(1), QVariant("MÁ"));
        EXPECT_EQ(e.oldValue(1), QVariant("BIA"));
        EXPECT_FALSE(e.hasNewValue(2));  // untouched field
        a = ReconcileAction::Cancel;
    };
    EXPECT_EQ(cds.applyUpdates(-1), 1);
    EXPECT_EQ(cds.changeCount(), 0);
    EXPECT_EQ(name(), "BIA");
    EXPECT_EQ(cds.updateStatus(), UpdateStatus::Unmodified);
    EXPECT_TRUE(cds.locate(QStringLiteral("NOME"), QStringLiteral("BIA")));
    EXPECT_FALSE(cds.locate(QStringLiteral("NOME"), QStringLiteral("MÁ")));
}

// The server changed PESO (field 3) but not NOME, so only field 3 has a current value. Refresh
// drops the local change and rereads the row.
TEST_F(RefusedChanges, RefreshReadsTheRowAgainAndShowsTheConflict)
{
    refused << "MÁ";
    rename(2, "MÁ");
    table.rows[1][3] = 999.0;  // another station changed the weight
    cds.onReconcileError = [](ClientDataSet&, ReconcileError& e, UpdateKind, ReconcileAction& a) {
        EXPECT_TRUE(e.hasConflict());
        EXPECT_TRUE(e.hasCurValue(3));
        EXPECT_EQ(e.curValue(3), QVariant(999.0));
        EXPECT_FALSE(e.hasCurValue(1));
        a = ReconcileAction::Refresh;
    };
    EXPECT_EQ(cds.applyUpdates(-1), 1);
    EXPECT_EQ(cds.changeCount(), 0);
    EXPECT_EQ(name(), "BIA");
    EXPECT_EQ(cds.fieldByName(QStringLiteral("PESO")).asFloat(), 999.0);
}

// Correct resends the row with the handler's value, and the list shows what was written.
TEST_F(RefusedChanges, CorrectSendsTheCorrectedValues)
{
    refused << "MÁ";
    rename(2, "MÁ");
    cds.onReconcileError = [](ClientDataSet&, ReconcileError& e, UpdateKind, ReconcileAction& a) {
        e.setNewValue(1, QStringLiteral("BOA"));
        a = ReconcileAction::Correct;
    };
    EXPECT_EQ(cds.applyUpdates(-1), 1);
    EXPECT_EQ(cds.changeCount(), 0);
    EXPECT_EQ(tableValue(2, "NOME"), QVariant("BOA"));
    EXPECT_EQ(name(), "BOA");
}

// The first UPDATE fails and every later statement succeeds. Merge keeps the changed NOME, takes
// the server's PESO and sends again, yet the refusal is still counted in the return.
TEST_F(RefusedChanges, MergeTakesServerValuesOfUntouchedFields)
{
    rename(2, "BEA");
    table.rows[1][3] = 999.0;
    bool first = true;
    table.failWith = [&](const QString& text, const Params&) {
        if (text.startsWith(QLatin1String("UPDATE")) && first) {
            first = false;
            return QStringLiteral("ORA-00054: resource busy");
        }
        return QString();
    };
    cds.onReconcileError = [](ClientDataSet&, ReconcileError&, UpdateKind, ReconcileAction& a) {
        a = ReconcileAction::Merge;
    };
    EXPECT_EQ(cds.applyUpdates(-1), 1);
    EXPECT_EQ(cds.changeCount(), 0);
    EXPECT_EQ(tableValue(2, "NOME"), QVariant("BEA"));
    EXPECT_EQ(tableValue(2, "PESO"), QVariant(999.0));
    EXPECT_EQ(cds.fieldByName(QStringLiteral("PESO")).asFloat(), 999.0);
}

// Row 1's update is accepted before row 2's is refused. The handler drops the rest and rereads row
// 2, and its exception escapes from apply.
TEST_F(RefusedChanges, HandlerThatDropsEverythingAndRaisesLeavesTheServerRow)
{
    // The lot detail's handler: discard all changes, read the row again, raise.
    refused << "MÁ";
    rename(1, "UM");
    rename(2, "MÁ");
    cds.onReconcileError = [](ClientDataSet& c, ReconcileError& e, UpdateKind, ReconcileAction&) {
        c.cancelUpdates();
        c.refreshRecord();
        throw EDatabaseError(e.message());
    };
    EXPECT_THROW(cds.applyUpdates(-1), EDatabaseError);
    EXPECT_EQ(cds.changeCount(), 0);
    EXPECT_EQ(tableValue(1, "NOME"), QVariant("UM"));  // the accepted change was written
    EXPECT_EQ(name(), "BIA");
}

// maxErrors is passed to apply, expectedErrors is what apply returns, and pendingAfter is
// changeCount afterwards.
struct CountCase {
    int maxErrors;
    int expectedErrors;
    bool written;  // the accepted changes reached the table
    int pendingAfter;
};

class ErrorCounting : public RefusedChanges, public ::testing::WithParamInterface<CountCase> {};

// Five renames, of which rows 2 and 4 are refused and skipped. With limit 0, apply stops at the
// first refusal: 1 error, nothing written, 5 pending. With limit 1 it stops at the second: 2
// errors, still nothing. With limits 2 and -1, the three accepted renames are written and the 2
// skipped ones stay pending.
TEST_P(ErrorCounting, StopsAfterMoreThanMaxErrors)
{
    refused << "MÁ" << "RUIM";
    rename(1, "UM");
    rename(2, "MÁ");
    rename(3, "TRÊS");
    rename(4, "RUIM");
    rename(5, "CINCO");
    cds.onReconcileError = [](ClientDataSet&, ReconcileError&, UpdateKind, ReconcileAction& a) {
        a = ReconcileAction::Skip;
    };
    EXPECT_EQ(cds.applyUpdates(GetParam().maxErrors), GetParam().expectedErrors);
    EXPECT_EQ(tableValue(1, "NOME"), GetParam().written ? QVariant("UM") : QVariant("ANA"));
    EXPECT_EQ(tableValue(3, "NOME"), GetParam().written ? QVariant("TRÊS") : QVariant("D'AVILA"));
    EXPECT_EQ(cds.changeCount(), GetParam().pendingAfter);
    EXPECT_FALSE(conn.inTransaction());
}

INSTANTIATE_TEST_SUITE_P(MaxErrors, ErrorCounting,
                         ::testing::Values(CountCase{0, 1, false, 5}, CountCase{1, 2, false, 5},
                                           CountCase{2, 2, true, 2}, CountCase{-1, 2, true, 2}));

// Apply inside a transaction started by the caller neither commits nor ends it, so the caller's
// rollback undoes the delete.
TEST_F(DataSetTest, OuterTransactionIsLeftToItsOwner)
{
    cds.open();
    conn.startTransaction();
    cds.deleteRecord();
    EXPECT_EQ(cds.applyUpdates(-1), 0);
    EXPECT_TRUE(conn.inTransaction());
    conn.rollback();
    EXPECT_EQ(tableValue(1, "NOME"), QVariant("ANA"));
}

// ------------------------------------------------------ cancel, refresh ---

TEST_F(DataSetTest, CancelUpdatesRestoresEveryRow)
{
    // A modify, a delete and an insert are all undone: 5 rows in fetched order, with the inserted
    // row gone and the deleted one back.
    cds.open();
    cds.edit();
    set(cds, "NOME", "X");
    cds.post();
    cds.next();
    cds.deleteRecord();
    cds.append();
    set(cds, "ID", I(6));
    cds.post();
    cds.cancelUpdates();
    EXPECT_EQ(cds.changeCount(), 0);
    EXPECT_EQ(cds.recordCount(), 5);
    QStringList names;
    for (cds.first(); !cds.eof(); cds.next()) names << name();
    EXPECT_EQ(names, QStringList({"ANA", "BIA", "D'AVILA", "anita", "CAROL"}));
}

// Refresh refuses to drop pending changes and leaves the edit in place. After apply, the server
// gains a row in front, so refresh keeps row ID 4 current by key, now at position 5 with its new
// name.
TEST_F(DataSetTest, RefreshRaisesWithPendingChangesAndKeepsTheCurrentKey)
{
    cds.open();
    cds.locate(QStringLiteral("ID"), I(4));
    cds.edit();
    set(cds, "NOME", "X");
    cds.post();
    try {
        cds.refresh();
        FAIL() << "refresh lost pending changes";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains("Must apply updates before refreshing data"));
    }
    EXPECT_EQ(name(), "X");
    cds.applyUpdates(-1);

    // Another station inserted a row before it and renamed it.
    table.rows.insert(table.rows.begin(), {I(0), "ZERO", I(1), 1.0, "GIR"});
    table.rows[4][1] = "ANITA";
    cds.refresh();
    EXPECT_EQ(cds.recordCount(), 6);
    EXPECT_EQ(cds.recNo(), 5);
    EXPECT_EQ(name(), "ANITA");
}

// Reads only the current row, with one SELECT by its key. When the row is gone from the server, it
// leaves the list and the next row, ID 3, becomes current.
TEST_F(DataSetTest, RefreshRecordReadsOneRowAgain)
{
    cds.open();
    cds.next();
    TraceRecorder trace(conn);
    table.rows[1][1] = "BIANCA";
    cds.refreshRecord();
    EXPECT_EQ(name(), "BIANCA");
    ASSERT_EQ(trace.count(), 1);
    EXPECT_TRUE(trace.entries()[0].original.endsWith(") WHERE ID = :ARVEN_KEY_1"));

    table.rows.erase(table.rows.begin() + 1);
    cds.refreshRecord();  // gone from the server: gone from the list
    EXPECT_EQ(cds.recordCount(), 4);
    EXPECT_EQ(name(), "D'AVILA");
}

}  // namespace
}  // namespace arven::test
