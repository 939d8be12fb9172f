#pragma once
// A database connection: its parameters, its driver, the after-connect
// event, explicit transactions, the statement trace and a cache of prepared
// statements keyed by the original statement text (so each distinct text is
// translated and prepared once; statement_cache.h has its policy).
#include "platform/data/driver.h"
#include "platform/data/statement_cache.h"
#include "platform/data/statement_trace.h"

#include <functional>
#include <memory>

namespace arven::data {

class Connection;

// A prepared statement borrowed from the connection's cache; handed back
// (reset) when the lease ends. Two leases never share a statement, so a
// query nested inside another with the same text gets its own.
class StatementLease {
public:
    StatementLease() = default;
    StatementLease(Connection* owner, QString text, std::unique_ptr<DriverStatement> stmt, quint64 generation);
    StatementLease(StatementLease&& other) noexcept;
    StatementLease& operator=(StatementLease&& other) noexcept;
    StatementLease(const StatementLease&) = delete;
    StatementLease& operator=(const StatementLease&) = delete;
    ~StatementLease();

    DriverStatement* operator->() const { return stmt_.get(); }
    DriverStatement* get() const { return stmt_.get(); }
    explicit operator bool() const { return stmt_ != nullptr; }
    const QString& text() const { return text_; }
    void release();

private:
    Connection* owner_ = nullptr;
    QString text_;
    std::unique_ptr<DriverStatement> stmt_;
    quint64 generation_ = 0;  // the connection's session the statement belongs to
};

class Connection {
public:
    using DriverFactory = std::function<std::unique_ptr<Driver>(const ConnectionParams&)>;

    explicit Connection(DriverFactory factory = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The factory that makes the driver when the connection opens.
    void setDriverFactory(DriverFactory factory) { factory_ = std::move(factory); }

    ConnectionParams& params() { return params_; }
    const ConnectionParams& params() const { return params_; }

    // Opens the driver and runs the after-connect event; when that event
    // fails the connection is closed again and the error raised.
    void open();
    void close();
    bool connected() const;

    // Runs inside open(), on the freshly connected session (and on each
    // session made again after a lost one).
    std::function<void(Connection&)> afterConnect;

    // The notices of the driver for the operator, with their text
    // (connection_messages.h): a lost server connection (once per loss) and
    // a wait for another station's lock. The connection knows no windows:
    // whoever shows them installs the hook.
    using NoticeHook = std::function<void(DriverNotice notice, const QString& text)>;
    void setNoticeHook(NoticeHook hook) { notice_ = std::move(hook); }

    // A session the server dropped is made again, with its after-connect,
    // when the next action starts (acquire, execSQL, startTransaction); the
    // action that was running is reported as not done. When making it again
    // fails, the action raises and the next one tries again.
    bool sessionLost() const { return lost_ || (driver_ && !driver_->isOpen()); }

    // Runs one statement (or block) and returns the rows it changed.
    qint64 execSQL(const QString& sql, const Params& params = {});

    // An explicit transaction. A lost session takes its transaction with it:
    // commit() then raises (the work is not stored), rollback() does nothing.
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Statement trace: one hook at a time; returns the previous one.
    TraceHook setTraceHook(TraceHook hook);
    bool tracing() const { return static_cast<bool>(trace_); }
    void trace(const TraceEntry& entry) const;
    // Convenience for traces: builds and reports an entry.
    void traceStatement(const QString& original, const DriverStatement* stmt, const Params& params,
                        qint64 rowsAffected, const QString& error = {}) const;

    // Borrow a prepared statement for `text` (prepared on first use).
    StatementLease acquire(const QString& text);

    Driver* driver() const { return driver_.get(); }
    // Number of distinct texts prepared so far (the cache's misses).
    qint64 preparedCount() const { return preparedCount_; }

private:
    friend class StatementLease;
    void giveBack(const QString& text, std::unique_ptr<DriverStatement> stmt, quint64 generation);
    void closeDriver();
    void driverNotice(DriverNotice notice);
    // Makes a lost session again (reconnect), raising when that fails.
    void restoreLostSession();

    DriverFactory factory_;
    ConnectionParams params_;
    std::unique_ptr<Driver> driver_;
    TraceHook trace_;
    StatementCache cache_{StatementCache::kConnectionCapacity};
    qint64 preparedCount_ = 0;
    quint64 generation_ = 0;  // bumps on close: statements of an old session are dropped
    NoticeHook notice_;
    bool lost_ = false;          // the session was lost and is not made again yet
    bool lossNoticed_ = false;   // the operator was told of this loss
    bool reopening_ = false;
};

// Records the statement trace of a connection while it lives (tests, benchmarks).
class TraceRecorder {
public:
    explicit TraceRecorder(Connection& c);
    ~TraceRecorder();
    const std::vector<TraceEntry>& entries() const { return entries_; }
    void clear() { entries_.clear(); }
    int count() const { return static_cast<int>(entries_.size()); }
    // Entries whose original text contains `fragment` (case-insensitive).
    int countContaining(const QString& fragment) const;

private:
    Connection& conn_;
    TraceHook previous_;
    std::vector<TraceEntry> entries_;
};

}  // namespace arven::data
