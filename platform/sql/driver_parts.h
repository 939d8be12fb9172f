#pragma once
// The parts both engines' drivers are made of (the SQLite driver in
// platform/sqlite, the PostgreSQL one in platform/pg), written once over the
// engine's connection type `Conn`: the driver over one shared connection,
// the base of the statements the driver runs itself (commands,
// COMMIT/ROLLBACK, blocks), and the borrowing of a cached statement by a
// session.
//
// `Conn` has open(params), close(), isOpen(), the explicit transaction calls,
// a `db` handle (null when closed), a `notice` hook (data::DriverNoticeHook)
// and acquire(text) / giveBack(text, st) over its data::StatementCache
// (whose header has the caching policy).
#include "platform/data/driver.h"
#include "platform/data/errors.h"
#include "platform/sql/extensions.h"

#include <memory>
#include <vector>

namespace arven::sql {

inline const std::vector<data::ColumnInfo>& noColumns()
{
    static const std::vector<data::ColumnInfo> none;
    return none;
}

// The driver over one connection object, made again by each open().
template <class Conn, class Options>
class ConnDriver : public data::Driver {
public:
    using MakeStatement = std::unique_ptr<data::DriverStatement> (*)(const std::shared_ptr<Conn>&, const QString&);
    ConnDriver(Options options, MakeStatement make) : options_(std::move(options)), make_(make) {}
    ~ConnDriver() override { close(); }

    void open(const data::ConnectionParams& params) override
    {
        close();
        auto conn = std::make_shared<Conn>(options_);
        conn->notice = notice_;
        conn->open(params);
        conn_ = std::move(conn);
    }
    void close() override
    {
        if (conn_) {
            conn_->close();
            conn_.reset();
        }
    }
    bool isOpen() const override { return conn_ && conn_->isOpen(); }
    void setNoticeHook(data::DriverNoticeHook hook) override
    {
        notice_ = std::move(hook);
        if (conn_) conn_->notice = notice_;
    }
    std::unique_ptr<data::DriverStatement> prepare(const QString& oracleText) override { return make_(conn(), oracleText); }
    void startTransaction() override { conn()->startTransaction(); }
    void commit() override { conn()->commit(); }
    void rollback() override { conn()->rollback(); }
    bool inTransaction() const override { return conn_ && conn_->inTransaction(); }
    // The open connection object (null when closed), for an engine's own
    // entry points that need more than statements.
    const std::shared_ptr<Conn>& connection() const { return conn_; }

private:
    const std::shared_ptr<Conn>& conn() const
    {
        if (!conn_ || !conn_->isOpen()) throw EDatabaseError(QStringLiteral("Connection is not open"));
        return conn_;
    }
    Options options_;
    MakeStatement make_;
    std::shared_ptr<Conn> conn_;
    data::DriverNoticeHook notice_;
};

// A statement the driver runs itself: no rows, no engine statement of its own.
template <class Conn>
class OwnStatement : public data::DriverStatement {
public:
    OwnStatement(std::shared_ptr<Conn> conn, QString text) : conn_(std::move(conn)), text_(std::move(text)) {}
    QString translatedText() const override { return text_; }
    bool returnsRows() const override { return false; }
    const std::vector<data::ColumnInfo>& columns() const override { return noColumns(); }
    bool fetch(std::vector<QVariant>&) override { return false; }
    qint64 rowsAffected() const override { return rows_; }
    void reset() override {}

protected:
    void checkOpen() const
    {
        if (!conn_->db) throw EDatabaseError(QStringLiteral("Connection is not open"));
    }
    std::shared_ptr<Conn> conn_;
    QString text_;
    qint64 rows_ = 0;
};

// Runs a command statement (driver_commands.cpp): the extensions' command
// handlers, then ALTER SESSION SET NLS_x; anything else raises ORA-00900.
void runCommand(Session& session, const Extensions* extensions, const QString& text);

// COMMIT or ROLLBACK sent as a statement: the session's own.
template <class Conn>
class EndTransactionStatement : public OwnStatement<Conn> {
public:
    EndTransactionStatement(std::shared_ptr<Conn> conn, QString text, bool commit)
        : OwnStatement<Conn>(std::move(conn), std::move(text)), commit_(commit) {}
    void execute(const data::Params&) override
    {
        this->checkOpen();
        if (commit_) this->conn_->session.commit();
        else this->conn_->session.rollback();
    }

private:
    bool commit_;
};

// Borrows a statement of the session's cache and hands it back afterwards.
template <class Conn>
class BorrowedStatement {
public:
    BorrowedStatement(Conn& c, const QString& text) : conn_(c), text_(text), st_(c.acquire(text)) {}
    ~BorrowedStatement()
    {
        if (!st_) return;
        try {
            st_->reset();
            conn_.giveBack(text_, std::move(st_));
        } catch (...) {
        }
    }
    BorrowedStatement(const BorrowedStatement&) = delete;
    BorrowedStatement& operator=(const BorrowedStatement&) = delete;
    data::DriverStatement* operator->() const { return st_.get(); }

private:
    Conn& conn_;
    QString text_;
    std::unique_ptr<data::DriverStatement> st_;
};

}  // namespace arven::sql
