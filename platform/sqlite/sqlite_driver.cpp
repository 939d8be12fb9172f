// The embedded SQLite driver: opens a SqliteConn (sqlite_conn.cpp) and makes
// the statement each Oracle text needs: a SQLite statement
// (sqlite_statement.cpp) for queries, DML and DDL, and here the statements
// SQLite does not run itself: commands (ALTER SESSION SET NLS_..., those of
// the extensions), COMMIT / ROLLBACK, and PL/SQL blocks (one transaction or
// savepoint per block).
#include "platform/sqlite/sqlite_driver.h"

#include "platform/data/errors.h"
#include "platform/sql/driver_parts.h"
#include "platform/sql/plsql_block.h"
#include "platform/sql/tokenizer.h"
#include "platform/sqlite/sqlite_conn.h"

#include <sqlite3.h>

namespace arven::sql {

namespace {

using SimpleStatement = OwnStatement<SqliteConn>;

class CommandStatement : public SimpleStatement {
public:
    using SimpleStatement::SimpleStatement;
    void execute(const data::Params&) override
    {
        checkOpen();
        // SET ROLE and the like are the extensions' routines.
        RoutineScope routine(*conn_);
        runCommand(conn_->session, conn_->extensions.get(), text_);
    }
};

using TransactionStatement = EndTransactionStatement<SqliteConn>;

class PlsqlStatement : public SimpleStatement {
public:
    PlsqlStatement(std::shared_ptr<SqliteConn> conn, QString text)
        : SimpleStatement(std::move(conn), std::move(text)), block_(PlsqlBlock::parse(text_)) {}
    void execute(const data::Params& params) override
    {
        checkOpen();
        rows_ = 0;
        SqliteConn& c = *conn_;
        // The block is one statement: all of it or nothing (up to its own COMMITs).
        const bool own = sqlite3_get_autocommit(c.db) != 0;
        if (own) c.execRaw("BEGIN IMMEDIATE");
        else c.execRaw("SAVEPOINT ORA$BLOCK");
        ++c.blockDepth;
        try {
            rows_ = block_->run(c.session, params);
            --c.blockDepth;
            if (!sqlite3_get_autocommit(c.db)) {
                if (c.userTransaction) sqlite3_exec(c.db, "RELEASE ORA$BLOCK", nullptr, nullptr, nullptr);
                else c.execRaw("COMMIT");  // ours, or reopened by a COMMIT inside the block
            }
            c.afterAutocommit();
        } catch (...) {
            --c.blockDepth;
            if (c.db && !sqlite3_get_autocommit(c.db)) {
                if (own || !c.userTransaction) sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
                else {
                    sqlite3_exec(c.db, "ROLLBACK TO ORA$BLOCK", nullptr, nullptr, nullptr);
                    sqlite3_exec(c.db, "RELEASE ORA$BLOCK", nullptr, nullptr, nullptr);
                }
            }
            throw;
        }
    }

private:
    std::unique_ptr<PlsqlBlock> block_;
};

}  // namespace

std::unique_ptr<data::DriverStatement> makeStatement(const std::shared_ptr<SqliteConn>& conn, const QString& text)
{
    if (!conn->db) throw EDatabaseError(QStringLiteral("Connection is not open"));
    if (isPlsqlBlock(text)) return std::make_unique<PlsqlStatement>(conn, text);
    auto st = std::make_unique<SqliteStatement>(conn, text);
    switch (st->translation().kind) {
    case StatementKind::Command: return std::make_unique<CommandStatement>(conn, text);
    case StatementKind::Commit: return std::make_unique<TransactionStatement>(conn, text, true);
    case StatementKind::Rollback: return std::make_unique<TransactionStatement>(conn, text, false);
    default: return st;
    }
}

// ---------------------------------------------------------------------------
// The driver

namespace {


}  // namespace

std::unique_ptr<data::Driver> makeSqliteDriver(SqliteOptions options)
{
    return std::make_unique<ConnDriver<SqliteConn, SqliteOptions>>(std::move(options), makeStatement);
}

data::Connection::DriverFactory sqliteDriverFactory(SqliteOptions options)
{
    return [options](const data::ConnectionParams&) { return makeSqliteDriver(options); };
}

}  // namespace arven::sql
