// A PostgreSQL session the server drops (its backend terminated: the
// database is the test's own, so the only backend killed is this
// connection's): the statement in flight fails with the lost-connection
// error, never as done; the operator is told once; a transaction that was
// open is gone and rolling it back raises nothing more; the next action runs
// on a new session set up again by the after-connect (and retries while the
// server cannot be reached). And a COMMIT the server answers with a rollback
// is an error.
#include "platform/data/action_transaction.h"
#include "platform/data/connection.h"
#include "platform/data/connection_messages.h"
#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "platform/pg/pg_conn.h"
#include "platform/pg/pg_driver.h"
#include "tests/support/pg_cluster.h"

#include <QUrl>
#include <gtest/gtest.h>

using namespace arven;

namespace {

class PgConnectionLossTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testing_pg::available()) GTEST_SKIP() << testing_pg::skipReason().toStdString();
        address_ = testing_pg::freshDatabase(QStringLiteral("empty"), [](const QString&) {});
        testing_pg::execOn(address_, QStringLiteral("CREATE TABLE \"T\" (\"ID\" integer PRIMARY KEY)"));
        c_.setDriverFactory(pg::pgDriverFactory());
        c_.params().set(QStringLiteral("Database"), address_);
        // What a session sets up after it connects, seen again on a new session.
        c_.afterConnect = [this](data::Connection& c) {
            ++sessions_;
            c.execSQL(QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'"));
        };
        c_.setNoticeHook([this](data::DriverNotice n, const QString& text) {
            EXPECT_EQ(n, data::DriverNotice::ConnectionLost);
            notices_ << text;
        });
        c_.open();
    }
    void TearDown() override
    {
        c_.close();
        if (!address_.isEmpty()) testing_pg::dropDatabase(address_);
    }

    // Terminates every backend on the test's database but the killer's own:
    // this connection's. Waits until it is gone.
    void killSession()
    {
        const QString db = QUrl(address_).path().mid(1);
        testing_pg::execOn(address_, QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                                                    "WHERE datname = '%1' AND pid <> pg_backend_pid()")
                                         .arg(db));
    }
    void insert(int id) { c_.execSQL(QStringLiteral("INSERT INTO t (id) VALUES (%1)").arg(id)); }
    QString ids()
    {
        auto other = std::make_unique<data::Connection>(pg::pgDriverFactory());
        other->params().set(QStringLiteral("Database"), address_);
        other->open();
        data::Query q(other.get());
        q.setSQL(QStringLiteral("SELECT id FROM t ORDER BY id"));
        q.open();
        QStringList out;
        for (; !q.eof(); q.next()) out << q.field(0).asString();
        return out.join(QLatin1Char(','));
    }
    // The message of what `action` raised (empty when it raised nothing).
    template <typename F>
    static QString errorOf(F&& action)
    {
        try {
            action();
        } catch (const EDatabaseError& e) {
            return e.message();
        }
        return {};
    }

    QString address_;
    data::Connection c_;
    int sessions_ = 0;
    QStringList notices_;
};

TEST_F(PgConnectionLossTest, AStatementOnALostSessionFailsAndTheNextRunsOnANewSession)
{
    insert(1);
    killSession();
    EXPECT_TRUE(errorOf([&] { insert(2); }).startsWith(QLatin1String("ORA-03113")));
    EXPECT_EQ(notices_, QStringList{data::connectionLostNotice()});
    EXPECT_FALSE(c_.connected());
    insert(3);
    EXPECT_EQ(sessions_, 2);  // the after-connect ran on the new session
    EXPECT_EQ(ids(), QStringLiteral("1,3"));

    // A later loss is told again, once.
    killSession();
    EXPECT_FALSE(errorOf([&] { insert(4); }).isEmpty());
    EXPECT_FALSE(errorOf([&] { c_.commit(); }).isEmpty());
    insert(5);
    EXPECT_EQ(notices_.size(), 2);
    EXPECT_EQ(ids(), QStringLiteral("1,3,5"));
}

TEST_F(PgConnectionLossTest, AnActionCutShortIsNotDoneAndItsRollbackRaisesNothingMore)
{
    // Lost between two statements of the action, and lost at its commit.
    for (const bool atCommit : {false, true}) {
        SCOPED_TRACE(atCommit ? "at commit" : "between statements");
        notices_.clear();
        const QString error = errorOf([&] {
            data::ActionTransaction action(c_);
            insert(atCommit ? 20 : 10);
            killSession();
            if (!atCommit) insert(11);
            action.commit();
        });
        EXPECT_TRUE(error.startsWith(QLatin1String("ORA-03113")));
        // At the commit the answer never came: the message does not claim either way.
        EXPECT_EQ(error.contains(QStringLiteral("não foi possível confirmar")), atCommit) << error.toStdString();
        EXPECT_FALSE(c_.inTransaction());
        EXPECT_NO_THROW(c_.rollback());
        EXPECT_EQ(notices_.size(), 1);
    }
    EXPECT_EQ(ids(), QString());
    {
        data::ActionTransaction action(c_);
        insert(30);
        action.commit();
    }
    EXPECT_EQ(ids(), QStringLiteral("30"));
    EXPECT_EQ(sessions_, 3);
}

TEST_F(PgConnectionLossTest, AnActionStartingOnASessionLostWhileIdleRunsOnANewOne)
{
    killSession();
    // The transaction's first word finds the session gone: nothing of the
    // action ran, so it starts again on a new session and completes.
    {
        data::ActionTransaction action(c_);
        insert(1);
        action.commit();
    }
    EXPECT_EQ(ids(), QStringLiteral("1"));
    EXPECT_EQ(notices_.size(), 1);
    EXPECT_EQ(sessions_, 2);
}

TEST_F(PgConnectionLossTest, StatementsPreparedOnTheLostSessionAreNotReused)
{
    // Run often enough to be prepared on the server.
    for (int i = 1; i <= 3; ++i) insert(i);
    data::Query q(&c_);
    q.setSQL(QStringLiteral("SELECT COUNT(*) FROM t WHERE id > :N"));
    for (int i = 0; i < 3; ++i) {
        q.paramByName(QStringLiteral("N")).setAsInteger(0);
        q.open();
        q.close();
    }
    killSession();
    EXPECT_FALSE(errorOf([&] { q.open(); }).isEmpty());
    q.close();
    for (int i = 0; i < 3; ++i) {
        q.paramByName(QStringLiteral("N")).setAsInteger(1);
        q.open();
        EXPECT_EQ(q.field(0).asInteger(), 2);
        q.close();
    }
    insert(4);
    insert(5);
    EXPECT_EQ(ids(), QStringLiteral("1,2,3,4,5"));
}

TEST_F(PgConnectionLossTest, WhileTheServerCannotBeReachedEachActionTriesOnceMore)
{
    killSession();
    EXPECT_TRUE(errorOf([&] { insert(1); }).startsWith(QLatin1String("ORA-03113")));
    // The server is away: a port nothing listens on.
    c_.params().set(QStringLiteral("Database"), QStringLiteral("postgresql://postgres@127.0.0.1:1/arven?connect_timeout=2"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QString error = errorOf([&] { insert(2); });
        EXPECT_TRUE(error.startsWith(QLatin1String("ORA-03114"))) << error.toStdString();
        EXPECT_FALSE(errorOf([&] { data::ActionTransaction action(c_); }).isEmpty());
        EXPECT_FALSE(c_.inTransaction());
    }
    EXPECT_EQ(notices_.size(), 1);  // told once, not at every attempt
    c_.params().set(QStringLiteral("Database"), address_);
    insert(3);
    EXPECT_EQ(ids(), QStringLiteral("3"));
    EXPECT_EQ(sessions_, 2);
}

// A transaction the server aborted (an error whose savepoint could not be
// rolled back, swallowed by its caller) "commits" as a ROLLBACK: its work is
// gone and the COMMIT must say so, on commit() and on a COMMIT statement.
TEST_F(PgConnectionLossTest, ACommitTheServerAnswersWithARollbackRaises)
{
    auto conn = std::make_shared<pg::PgConn>(pg::PgOptions{});
    data::ConnectionParams params;
    params.set(QStringLiteral("Database"), address_);
    conn->open(params);
    auto abortTransaction = [&] {
        conn->run(QStringLiteral("INSERT INTO \"T\" (\"ID\") VALUES (7)"));
        EXPECT_THROW(conn->runRaw("SELECT 1 / 0"), EDatabaseError);
    };

    conn->startTransaction();
    abortTransaction();
    EXPECT_TRUE(errorOf([&] { conn->commit(); }).startsWith(QLatin1String("ORA-02091")));
    EXPECT_FALSE(conn->inTransaction());

    conn->runRaw("BEGIN");
    abortTransaction();
    auto commit = pg::makeStatement(conn, QStringLiteral("COMMIT"));
    EXPECT_TRUE(errorOf([&] { commit->execute({}); }).startsWith(QLatin1String("ORA-02091")));

    // A transaction that did not abort commits as before.
    conn->startTransaction();
    conn->run(QStringLiteral("INSERT INTO \"T\" (\"ID\") VALUES (8)"));
    EXPECT_NO_THROW(conn->commit());
    conn->close();
    EXPECT_EQ(ids(), QStringLiteral("8"));
}

}  // namespace
