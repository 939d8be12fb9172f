// The statement cache's policy: idle statements only, the least recently
// handed back one evicted (and destroyed) at the capacity, a borrowed one
// never, each idle statement handed out once.
#include "platform/data/statement_cache.h"

#include <gtest/gtest.h>

#include <set>

using namespace arven::data;

namespace {

// A statement that only knows its name and reports when it is destroyed.
class NamedStatement : public DriverStatement {
public:
    NamedStatement(QString name, std::set<QString>& alive) : name_(std::move(name)), alive_(alive) { alive_.insert(name_); }
    ~NamedStatement() override { alive_.erase(name_); }
    const QString& name() const { return name_; }
    QString translatedText() const override { return name_; }
    void execute(const Params&) override {}
    bool returnsRows() const override { return false; }
    const std::vector<ColumnInfo>& columns() const override { return columns_; }
    bool fetch(std::vector<QVariant>&) override { return false; }
    qint64 rowsAffected() const override { return 0; }
    void reset() override {}

private:
    QString name_;
    std::set<QString>& alive_;
    std::vector<ColumnInfo> columns_;
};

class StatementCacheTest : public ::testing::Test {
protected:
    std::unique_ptr<DriverStatement> make(const QString& name) { return std::make_unique<NamedStatement>(name, alive_); }
    static QString nameOf(const std::unique_ptr<DriverStatement>& st) { return st ? static_cast<NamedStatement&>(*st).name() : QString(); }
    std::set<QString> alive_;
};

TEST_F(StatementCacheTest, HandsOutEachIdleStatementOnceMostRecentFirst)
{
    StatementCache cache(8);
    cache.put("SELECT A", make("a1"));
    cache.put("SELECT B", make("b1"));
    cache.put("SELECT A", make("a2"));
    EXPECT_EQ(cache.size(), 3u);

    EXPECT_EQ(nameOf(cache.take("SELECT A")), "a2");
    EXPECT_EQ(nameOf(cache.take("SELECT A")), "a1");
    EXPECT_EQ(cache.take("SELECT A"), nullptr);  // both borrowed (and dropped here)
    EXPECT_EQ(cache.take("select b"), nullptr);  // texts are compared as written
    EXPECT_EQ(cache.take("SELECT C"), nullptr);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(alive_, std::set<QString>{"b1"});
}

TEST_F(StatementCacheTest, AtTheCapacityTheLeastRecentlyHandedBackGoes)
{
    StatementCache cache(3);
    cache.put("A", make("a"));
    cache.put("B", make("b"));
    cache.put("C", make("c"));
    // A is run again: borrowed and handed back, it becomes the most recent.
    cache.put("A", cache.take("A"));
    cache.put("D", make("d"));  // evicts B, the oldest
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(alive_, (std::set<QString>{"a", "c", "d"}));
    cache.put("E", make("e"));  // then C
    EXPECT_EQ(alive_, (std::set<QString>{"a", "d", "e"}));
    EXPECT_EQ(cache.take("B"), nullptr);
    EXPECT_EQ(cache.take("C"), nullptr);
    EXPECT_EQ(nameOf(cache.take("A")), "a");

    // Two idle statements of one text: the older of them goes first.
    StatementCache pair(2);
    pair.put("X", make("x1"));
    pair.put("X", make("x2"));
    pair.put("Y", make("y"));
    EXPECT_FALSE(alive_.count("x1"));
    EXPECT_EQ(nameOf(pair.take("X")), "x2");
    EXPECT_EQ(pair.take("X"), nullptr);
}

TEST_F(StatementCacheTest, ABorrowedStatementIsNeverEvictedNorCounted)
{
    StatementCache cache(2);
    cache.put("A", make("a"));
    std::unique_ptr<DriverStatement> borrowed = cache.take("A");
    for (const char* t : {"B", "C", "D", "E"}) cache.put(t, make(QString::fromLatin1(t).toLower()));
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_TRUE(alive_.count("a"));  // still the borrower's
    EXPECT_EQ(nameOf(borrowed), "a");
    cache.put("A", std::move(borrowed));  // handed back: now the most recent
    EXPECT_EQ(alive_, (std::set<QString>{"a", "e"}));
    EXPECT_EQ(nameOf(cache.take("A")), "a");
}

TEST_F(StatementCacheTest, ClearAndAZeroCapacityKeepNothing)
{
    StatementCache cache(4);
    cache.put("A", make("a"));
    cache.put("B", make("b"));
    cache.clear();
    EXPECT_TRUE(alive_.empty());
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.take("A"), nullptr);
    cache.put("A", make("a"));  // usable again after a clear
    EXPECT_EQ(nameOf(cache.take("A")), "a");

    StatementCache none(0);
    none.put("A", make("z"));
    EXPECT_TRUE(alive_.empty());
    EXPECT_EQ(none.take("A"), nullptr);
}

}  // namespace
