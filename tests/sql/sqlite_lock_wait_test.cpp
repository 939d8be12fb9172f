// Two stations on one SQLite file: while one holds the write lock, the other
// waits for it (a busy handler with back-off, not a fixed timeout), is told
// after a while that another station holds the database, and writes as soon
// as the lock is released; a lock held past the limit ends the wait with a
// clear message. The limits are short here; the product's are seconds.
#include "platform/data/connection.h"
#include "platform/data/connection_messages.h"
#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "platform/sqlite/sqlite_driver.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace arven;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// How the waiting station writes: one statement on its own, or an action's
// explicit transaction (which takes the lock when it starts).
enum class Write { Statement, Transaction };

class SqliteLockWaitTest : public ::testing::TestWithParam<Write> {
protected:
    void SetUp() override
    {
        holder_ = connect();
        holder_->execSQL(QStringLiteral("CREATE TABLE T (ID NUMBER(10))"));
    }

    std::unique_ptr<data::Connection> connect(std::chrono::milliseconds noticeAfter = 3000ms,
                                              std::chrono::milliseconds limit = 120000ms)
    {
        sql::SqliteOptions o;
        o.createMissing = true;
        o.lockNoticeAfter = noticeAfter;
        o.lockWaitLimit = limit;
        auto c = std::make_unique<data::Connection>(sql::sqliteDriverFactory(o));
        c->params().set(QStringLiteral("Database"), dir_.filePath(QStringLiteral("plant.db")));
        c->setNoticeHook([this](data::DriverNotice n, const QString& text) {
            std::lock_guard<std::mutex> lock(mutex_);
            EXPECT_EQ(n, data::DriverNotice::WaitingForLock);
            notices_ << text;
        });
        c->open();
        return c;
    }
    static void write(data::Connection& c, Write how, int id)
    {
        const QString sql = QStringLiteral("INSERT INTO T (ID) VALUES (%1)").arg(id);
        if (how == Write::Statement) {
            c.execSQL(sql);
            return;
        }
        c.startTransaction();
        c.execSQL(sql);
        c.commit();
    }
    // Takes the write lock, as a station in the middle of an action.
    void holdLock()
    {
        holder_->startTransaction();
        holder_->execSQL(QStringLiteral("INSERT INTO T (ID) VALUES (1)"));
    }
    QStringList notices()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return notices_;
    }
    int rows()
    {
        data::Query q(holder_.get());
        q.setSQL(QStringLiteral("SELECT COUNT(*) FROM T"));
        q.open();
        return static_cast<int>(q.field(0).asInteger());
    }

    QTemporaryDir dir_;
    std::unique_ptr<data::Connection> holder_;
    std::mutex mutex_;
    QStringList notices_;
};

TEST_P(SqliteLockWaitTest, AWaitingStationIsToldAndWritesWhenTheLockIsReleased)
{
    auto station = connect(200ms, 20000ms);
    holdLock();
    std::atomic<bool> done{false};
    QString error;
    Clock::duration waited{};
    std::thread second([&] {
        const auto start = Clock::now();
        try {
            write(*station, GetParam(), 2);
        } catch (const Exception& e) {
            error = e.message();
        }
        waited = Clock::now() - start;
        done = true;
    });
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(done);  // still waiting, not failed with "database is locked"
    EXPECT_EQ(notices(), QStringList{data::waitingForLockNotice()});
    holder_->commit();
    second.join();
    EXPECT_EQ(error, QString());
    EXPECT_GE(waited, 1400ms);
    EXPECT_LT(waited, 5000ms);  // taken soon after the release
    EXPECT_EQ(notices().size(), 1);  // once per wait
    EXPECT_EQ(rows(), 2);
}

TEST_P(SqliteLockWaitTest, AShortWaitIsNotToldAndALockHeldPastTheLimitGivesUpClearly)
{
    {
        auto station = connect(3000ms, 20000ms);
        holdLock();
        std::thread release([&] {
            std::this_thread::sleep_for(300ms);
            holder_->commit();
        });
        write(*station, GetParam(), 2);
        release.join();
        EXPECT_EQ(notices(), QStringList());
    }
    auto station = connect(200ms, 800ms);
    holdLock();
    const auto start = Clock::now();
    QString error;
    try {
        write(*station, GetParam(), 3);
    } catch (const EDatabaseError& e) {
        error = e.message();
    }
    const auto waited = Clock::now() - start;
    EXPECT_EQ(error, data::lockWaitGivenUpError(1));
    EXPECT_GE(waited, 800ms);
    EXPECT_LT(waited, 5000ms);
    EXPECT_EQ(notices().size(), 1);
    EXPECT_FALSE(station->inTransaction());
    holder_->commit();
    // The station works again once the lock is free.
    write(*station, GetParam(), 4);
    EXPECT_EQ(rows(), 4);
}

INSTANTIATE_TEST_SUITE_P(Writes, SqliteLockWaitTest, ::testing::Values(Write::Statement, Write::Transaction),
                         [](const ::testing::TestParamInfo<Write>& i) {
                             return std::string(i.param == Write::Statement ? "Statement" : "Transaction");
                         });

}  // namespace
