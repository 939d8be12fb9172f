#pragma once
// Internal: the state of one open PostgreSQL connection, shared by the
// driver, its statements, the session the routines and blocks see, and the
// translator (as its catalog: schemas, temporary tables, server functions).
#include "platform/data/driver.h"
#include "platform/data/statement_cache.h"
#include "platform/pg/pg_driver.h"
#include "platform/sql/session.h"
#include "platform/sql/translator.h"

#include <QHash>
#include <QSet>
#include <memory>

struct pg_conn;
struct pg_result;

namespace arven::pg {

class PgConn;

// What routines and blocks see of a PostgreSQL session. Variables live on
// the server too (custom settings "arven.<name>"), so that the suite's SQL
// functions there read the same company and user.
class PgSession : public sql::Session {
public:
    explicit PgSession(PgConn& conn) : conn_(conn) {}
    QString user() const override;
    void setUser(const QString& user) override;
    QVariant variable(const QString& name) const override;
    void setVariable(const QString& name, const QVariant& value) override;
    QDateTime sysdate() const override;
    sql::ResultSet query(const QString& oracleSql, const data::Params& params = {}) override;
    qint64 exec(const QString& oracleSql, const data::Params& params = {}) override;
    void callProcedure(const QString& name, const std::vector<QVariant>& args) override;
    void commit() override;
    void rollback() override;
    PgConn& connection() const { return conn_; }

private:
    PgConn& conn_;
};

// A result of libpq, freed with its owner.
class PgResult {
public:
    PgResult() = default;
    explicit PgResult(pg_result* r) : r_(r) {}
    ~PgResult();
    PgResult(PgResult&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
    PgResult& operator=(PgResult&& o) noexcept;
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    pg_result* get() const { return r_; }

private:
    pg_result* r_ = nullptr;
};

class PgConn : public sql::Catalog, public std::enable_shared_from_this<PgConn> {
public:
    explicit PgConn(PgOptions options);
    ~PgConn() override;
    PgConn(const PgConn&) = delete;
    PgConn& operator=(const PgConn&) = delete;

    void open(const data::ConnectionParams& params);
    void close();
    // False once closed, and once the session was lost: every call that
    // fails looks at the connection's status, and a connection the server
    // dropped marks the session lost, tells the notice hook and raises the
    // lost-connection error (connection_messages.h) from then on.
    bool isOpen() const { return db != nullptr && !lost; }

    // Catalog
    bool isSchema(const QString& upperName) const override;
    bool isTemporaryTable(const QString& upperName) const override;
    const sql::FunctionDef* function(const QString& upperName) const override;
    // Reads the server's schemas, functions and temporary tables again and
    // makes this session's copies of temporary tables it lacks.
    void reloadCatalog();

    // Runs server text with text parameters (null: a null pointer); raises
    // EDatabaseError with the server's message.
    PgResult run(const QString& sql, const std::vector<QByteArray>& values = {}, const std::vector<bool>& nulls = {},
                 const std::vector<unsigned>& types = {});
    void runRaw(const char* sql);
    QString lastError() const;
    // Raises the error of a failed call: the server's message, or the
    // lost-connection error when the connection is gone (marking it lost).
    [[noreturn]] void raise(const pg_result* r, bool committing = false);
    // Raises unless the session can still run statements.
    void checkUsable() const;

    // Server-side prepared statements of this session. sessionNumber() changes with
    // every open and close: a name recorded under another value no longer
    // exists on the server. A statement is prepared with the parameter types
    // given (0: the server infers it) and run with text values as run() is.
    quint64 sessionNumber() const { return session_; }
    QByteArray nextStatementName();
    void prepare(const QByteArray& name, const QString& sql, const std::vector<unsigned>& types);
    PgResult runPrepared(const QByteArray& name, const std::vector<QByteArray>& values, const std::vector<bool>& nulls);
    // Frees a prepared statement of `session` (nothing if that session is
    // over). Inside a transaction the DEALLOCATE waits for its end: a failure
    // there would abort the caller's transaction. Never throws.
    void deallocate(const QByteArray& name, quint64 session) noexcept;

    // Statements of the session, borrowed from its cache (statement_cache.h).
    std::unique_ptr<data::DriverStatement> acquire(const QString& oracleText);
    void giveBack(const QString& oracleText, std::unique_ptr<data::DriverStatement> st);

    // Transactions: an explicit one (startTransaction) or a block's.
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;
    // Runs `body` as one statement: on failure only its own work is undone
    // (a savepoint inside a transaction), as Oracle undoes a failed statement.
    template <typename F>
    void asStatement(F&& body);

    QDateTime clockNow() const;
    // Sets "arven.clock" to the driver's clock (when it changed since last time).
    void shareClock();
    // The session's variables on the server ("arven.<name>"). A server
    // setting made in a transaction goes with its rollback; an Oracle
    // package variable does not: after any rollback the session's variables
    // are set again (restoreSession).
    void pushVariable(const QString& name, const QVariant& value);
    void restoreSession();

    pg_conn* db = nullptr;
    bool lost = false;
    data::DriverNoticeHook notice;
    PgOptions options;
    PgSession session;
    QString user;
    QHash<QString, QVariant> variables;
    bool userTransaction = false;
    int blockDepth = 0;

private:
    QSet<QString> schemas_;
    QSet<QString> temps_;
    QHash<QString, sql::FunctionDef> functions_;
    data::StatementCache statements_{data::StatementCache::kSessionCapacity};
    int savepoints_ = 0;
    QByteArray sharedClock_;
    bool touchedInTransaction_ = false;
    quint64 session_ = 0;
    quint64 statementNames_ = 0;
    std::vector<QByteArray> unusedStatements_;  // waiting for the end of a transaction
    void deallocateUnused() noexcept;
    void markLost() noexcept;
};

// A statement for any Oracle text: query, DML, DDL, command, COMMIT, block.
std::unique_ptr<data::DriverStatement> makeStatement(const std::shared_ptr<PgConn>& conn, const QString& text);

// libpq's transaction state is "inside a transaction block".
bool serverInTransaction(pg_conn* db);

template <typename F>
void PgConn::asStatement(F&& body)
{
    if (!serverInTransaction(db)) {
        body();
        return;
    }
    const QByteArray sp = "ORA$S" + QByteArray::number(++savepoints_);
    runRaw(("SAVEPOINT " + sp).constData());
    try {
        body();
    } catch (...) {
        --savepoints_;
        try {
            runRaw(("ROLLBACK TO SAVEPOINT " + sp).constData());
            runRaw(("RELEASE SAVEPOINT " + sp).constData());
            restoreSession();
        } catch (...) {
        }
        throw;
    }
    --savepoints_;
    runRaw(("RELEASE SAVEPOINT " + sp).constData());
}

}  // namespace arven::pg
