// The embedded SQLite driver: opens a SqliteConn (sqlite_conn.cpp) and makes
// the statement each Oracle text needs: a SQLite statement
// (sqlite_statement.cpp) for queries, DML and DDL, and here the statements
// SQLite does not run itself: commands (ALTER SESSION SET NLS_..., those of
// the extensions), COMMIT / ROLLBACK, and PL/SQL blocks (one transaction or
// savepoint per block).
#include "platform/sql/sqlite_driver.h"

#include "platform/data/errors.h"
#include "platform/sql/driver_parts.h"
#include "platform/sql/plsql_block.h"
#include "platform/sql/sqlite_conn.h"
#include "platform/sql/tokenizer.h"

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
        if (conn_->extensions) {
            for (const CommandHandler& h : conn_->extensions->commandHandlers())
                if (h(conn_->session, text_)) return;
        }
        const std::vector<Token> toks = tokenize(text_);
        // ALTER SESSION SET NLS_x = 'value' ...: the session's NLS settings
        // (NLS_DATE_FORMAT, NLS_NUMERIC_CHARACTERS, NLS_DATE_LANGUAGE).
        if (toks.size() > 3 && toks[0].isWord("ALTER") && toks[1].isWord("SESSION") && toks[2].isWord("SET")) {
            size_t i = 3;
            std::vector<std::pair<QString, QString>> settings;
            while (i + 2 < toks.size() && toks[i].kind == TokKind::Word && toks[i + 1].isOp("=")
                   && (toks[i + 2].kind == TokKind::String || toks[i + 2].kind == TokKind::Word
                       || toks[i + 2].kind == TokKind::Number)) {
                settings.emplace_back(toks[i].upper, toks[i + 2].text);
                i += 3;
            }
            if (!settings.empty() && toks[i].kind == TokKind::End) {
                for (const auto& [name, value] : settings) conn_->session.setVariable(name, value);
                return;
            }
        }
        // Name the statement by its first words only (a secret may follow).
        QStringList words;
        for (size_t i = 0; i < toks.size() && i < 2 && toks[i].kind == TokKind::Word; ++i) words << toks[i].upper;
        throw EDatabaseError(QStringLiteral("ORA-00900: invalid SQL statement (%1)").arg(words.join(QLatin1Char(' '))));
    }
};

class TransactionStatement : public SimpleStatement {
public:
    TransactionStatement(std::shared_ptr<SqliteConn> conn, QString text, bool commit)
        : SimpleStatement(std::move(conn), std::move(text)), commit_(commit) {}
    void execute(const data::Params&) override
    {
        checkOpen();
        if (commit_) conn_->session.commit();
        else conn_->session.rollback();
    }

private:
    bool commit_;
};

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
