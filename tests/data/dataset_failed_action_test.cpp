// A post or a delete whose after-event writes the change and then fails
// half way: the server is rolled back, and the cached list goes back to what
// it was, so that the operator's row is still being edited (or inserted)
// with what was posted, changes that were waiting still wait, and posting
// again once the fault is gone stores everything once.
#include "dataset_fixture.h"

#include "platform/data/action_transaction.h"

namespace arven::test {
namespace {

void set(ClientDataSet& c, const char* field, const QVariant& v) { c.fieldByName(QLatin1String(field)).setValue(v); }

enum class FailAt {
    Apply,       // the server refuses the posted row's statement
    AfterApply,  // every change was written (and merged), a later step fails
    Required,    // the required check, before anything is written
};

struct FailedPostCase {
    const char* name;
    bool inserting;
    FailAt failAt;
};

void PrintTo(const FailedPostCase& c, std::ostream* os) { *os << c.name; }

class FailedPost : public DataSetTest, public ::testing::WithParamInterface<FailedPostCase> {
protected:
    void SetUp() override
    {
        DataSetTest::SetUp();
        // The window's shape: the after-post writes every pending change in
        // the action's transaction, then goes on with what follows the row.
        cds.afterPost = [this](ClientDataSet& ds) {
            ActionTransaction action(conn);
            ds.applyUpdates(0);
            if (failLater) throw EDatabaseError(QStringLiteral("a later step failed"));
            action.commit();
        };
        cds.afterPostFailed = [this](ClientDataSet&) { ++failedPosts; };
        cds.open();
    }

    bool failLater = false;
    int failedPosts = 0;
};

TEST_P(FailedPost, PutsTheListBackAndTheNextPostStoresEverythingOnce)
{
    const FailedPostCase& c = GetParam();
    // A change that waits: posted while the after-post stood aside.
    auto afterPost = std::move(cds.afterPost);
    cds.afterPost = nullptr;
    ASSERT_TRUE(cds.locate(QStringLiteral("ID"), I(5)));
    cds.edit();
    set(cds, "NOME", "CAROLINA");
    cds.post();
    cds.afterPost = std::move(afterPost);
    ASSERT_EQ(cds.changeCount(), 1);

    // The operator's row.
    ASSERT_TRUE(cds.locate(QStringLiteral("ID"), I(2)));
    if (c.inserting) {
        cds.insert();
        set(cds, "ID", I(9));
    } else {
        cds.edit();
    }
    set(cds, "NOME", "BEA");
    set(cds, "PESO", 400.0);
    const int recordCount = cds.recordCount();
    const int recNo = cds.recNo();
    const auto tableBefore = table.rows;

    switch (c.failAt) {
    case FailAt::Apply:
        table.failWith = [](const QString& text, const Params& p) {
            for (const auto& param : p)
                if (param.value().toString() == QLatin1String("BEA") && !text.startsWith(QLatin1String("SELECT")))
                    return QStringLiteral("injected fault");
            return QString();
        };
        break;
    case FailAt::AfterApply:
        failLater = true;
        break;
    case FailAt::Required:
        cds.fieldByName(QStringLiteral("NOME")).setRequired(true);
        set(cds, "NOME", QVariant());
        break;
    }
    EXPECT_THROW(cds.post(), EDatabaseError);

    EXPECT_EQ(failedPosts, 1);
    EXPECT_EQ(table.rows, tableBefore);
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(cds.state(), c.inserting ? DataSetState::Insert : DataSetState::Edit);
    EXPECT_TRUE(cds.modified());
    EXPECT_EQ(cds.recordCount(), recordCount);
    EXPECT_EQ(cds.recNo(), recNo);
    EXPECT_EQ(cds.fieldByName(QStringLiteral("NOME")).value(), c.failAt == FailAt::Required ? QVariant() : QVariant("BEA"));
    EXPECT_EQ(cds.fieldByName(QStringLiteral("PESO")).asFloat(), 400.0);
    if (!c.inserting) {
        EXPECT_EQ(cds.fieldByName(QStringLiteral("NOME")).oldValue(), QVariant("BIA"));
    }
    EXPECT_EQ(cds.changeCount(), 1);  // the waiting change still waits

    // The fault gone, the same post: the row and the waiting change, once.
    table.failWith = nullptr;
    failLater = false;
    if (c.failAt == FailAt::Required) set(cds, "NOME", "BEA");
    cds.post();
    EXPECT_EQ(cds.state(), DataSetState::Browse);
    EXPECT_EQ(cds.changeCount(), 0);
    EXPECT_EQ(table.rows.size(), tableBefore.size() + (c.inserting ? 1 : 0));
    const qint64 id = c.inserting ? 9 : 2;
    EXPECT_EQ(table.find(0, I(id)).size(), 1u);
    EXPECT_EQ(tableValue(id, "NOME"), QVariant("BEA"));
    EXPECT_EQ(tableValue(5, "NOME"), QVariant("CAROLINA"));
    if (c.inserting) {
        EXPECT_EQ(tableValue(2, "NOME"), QVariant("BIA"));
    }
    EXPECT_EQ(cds.fieldByName(QStringLiteral("ID")).value(), I(id));
    EXPECT_EQ(failedPosts, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FailedPost,
    ::testing::Values(FailedPostCase{"EditRefusedByTheServer", false, FailAt::Apply},
                      FailedPostCase{"EditFailingAfterItWasWritten", false, FailAt::AfterApply},
                      FailedPostCase{"EditMissingARequiredValue", false, FailAt::Required},
                      FailedPostCase{"InsertRefusedByTheServer", true, FailAt::Apply},
                      FailedPostCase{"InsertFailingAfterItWasWritten", true, FailAt::AfterApply}),
    [](const ::testing::TestParamInfo<FailedPostCase>& i) { return std::string(i.param.name); });

TEST_F(DataSetTest, AFailedDeletionLeavesTheRowInTheListAndTheTable)
{
    bool fail = true;
    cds.afterDelete = [&](ClientDataSet& ds) {
        ActionTransaction action(conn);
        ds.applyUpdates(0);
        if (fail) throw EDatabaseError(QStringLiteral("a later step failed"));
        action.commit();
    };
    cds.open();
    ASSERT_TRUE(cds.locate(QStringLiteral("ID"), I(3)));
    const auto tableBefore = table.rows;
    EXPECT_THROW(cds.deleteRecord(), EDatabaseError);
    EXPECT_EQ(table.rows, tableBefore);
    EXPECT_EQ(cds.recordCount(), 5);
    EXPECT_EQ(cds.state(), DataSetState::Browse);
    EXPECT_EQ(cds.changeCount(), 0);
    EXPECT_EQ(cds.fieldByName(QStringLiteral("ID")).value(), I(3));
    // The list still finds it (its search index was rebuilt with the rows).
    cds.first();
    EXPECT_TRUE(cds.locate(QStringLiteral("NOME"), QStringLiteral("D'AVILA")));

    fail = false;
    cds.deleteRecord();
    EXPECT_EQ(cds.recordCount(), 4);
    EXPECT_TRUE(table.find(0, I(3)).empty());
}

TEST_F(DataSetTest, ACheckpointIsACopyThatSurvivesAReadingAgain)
{
    cds.open();
    cds.last();
    cds.edit();
    set(cds, "NOME", "CAROLINA");
    const DataSetCheckpoint point = cds.checkpoint();
    cds.cancel();
    cds.close();
    EXPECT_FALSE(cds.restore(point));  // closed: nothing to put it into
    table.rows.pop_back();
    cds.open();
    ASSERT_TRUE(cds.restore(point));
    EXPECT_EQ(cds.recordCount(), 5);
    EXPECT_EQ(cds.recNo(), 5);
    EXPECT_EQ(cds.state(), DataSetState::Edit);
    EXPECT_EQ(name(), QStringLiteral("CAROLINA"));
    EXPECT_EQ(cds.fieldByName(QStringLiteral("NOME")).oldValue(), QVariant("CAROL"));
}

}  // namespace
}  // namespace arven::test
