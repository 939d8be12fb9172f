#pragma once
// Internal: the state of one open SQLite connection, shared by the driver,
// its statements (which may outlive the driver), the session and the
// registered SQL functions.
#include "platform/data/driver.h"
#include "platform/data/statement_cache.h"
#include "platform/sql/translator.h"
#include "platform/sqlite/sqlite_driver.h"
#include "platform/sqlite/sqlite_session.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <chrono>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace arven::sql {

class SqliteStatement;

// The clock reading of one statement: read at the first SYSDATE, then kept.
struct StatementClock {
    bool valid = false;
    QDateTime dateTime;
    QByteArray text;  // "YYYY-MM-DD HH:MM:SS"
};

struct TempTableDef {
    QString name;    // the SQLite name, e.g. ARVEN.CLAUSULA_IN
    QString ddl;     // CREATE TEMP TABLE ... as run on each connection
    bool deleteOnCommit = false;
};

class SqliteConn : public Catalog, public std::enable_shared_from_this<SqliteConn> {
public:
    SqliteConn(SqliteOptions options);
    ~SqliteConn() override;
    SqliteConn(const SqliteConn&) = delete;
    SqliteConn& operator=(const SqliteConn&) = delete;

    void open(const data::ConnectionParams& params);
    void close();
    bool isOpen() const { return db != nullptr; }

    // Catalog
    bool isSchema(const QString& upperName) const override;
    const FunctionDef* function(const QString& upperName) const override;
    void reloadCatalog();
    // Creates this connection's copies of global temporary tables it lacks.
    // Returns true when it created any.
    bool ensureTempTables();

    // Runs SQLite text directly (internal statements); EDatabaseError on failure.
    void execRaw(const char* sql);
    [[noreturn]] void raise(int rc, const QString& context = {}) const;
    QString errorMessage(int rc) const;

    // The busy handler: waits for another station's write lock with a short,
    // growing sleep (so a released lock is taken at once and a long wait
    // costs little), tells the notice hook once per wait after
    // options.lockNoticeAfter, gives up after options.lockWaitLimit.
    bool waitForLock(int attempt);

    // The login's rules (sqlite_access.cpp): asked by SQLite's authorizer as
    // each statement is prepared. Installed after the open hooks, when the
    // extensions give rules for the login; null: the session is not limited
    // (a tool that opens the file without a login).
    void installAccessRules(const data::ConnectionParams& params);
    std::shared_ptr<const AccessRules> rules;
    mutable QString refusal;  // the message of the request the rules refused last
    int routineDepth = 0;   // inside one of the extensions' routines
    int internalDepth = 0;  // the driver's own statements (sequences, temporary tables)

    // Statements of the session, borrowed from its cache (statement_cache.h).
    // The extensions' routines have a cache of their own: what the rules let
    // a routine read is prepared for routines only.
    std::unique_ptr<data::DriverStatement> acquire(const QString& oracleText);
    void giveBack(const QString& oracleText, std::unique_ptr<data::DriverStatement> st);

    // Transactions
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;
    // After an autocommitted statement: clears ON COMMIT DELETE ROWS tables.
    void afterAutocommit();

    // Sequences
    qint64 nextval(const QString& name);
    qint64 currval(const QString& name) const;

    // The clock of the statement being stepped.
    const StatementClock& sysdate();
    QDateTime readClock() const;

    sqlite3* db = nullptr;
    data::DriverNoticeHook notice;
    SqliteOptions options;
    std::shared_ptr<const Extensions> extensions;
    SqliteSession session;
    QString user;
    QHash<QString, QVariant> variables;

    StatementClock* activeClock = nullptr;  // the outermost statement being stepped
    int stepDepth = 0;
    StatementClock idleClock;  // SYSDATE outside any statement (sessions, blocks)

    bool userTransaction = false;  // startTransaction() is in force
    int blockDepth = 0;            // PL/SQL blocks running

private:
    QSet<QString> schemas_;
    std::vector<TempTableDef> temps_;
    QSet<QString> createdTemps_;
    sqlite3_stmt* nextvalStmt_ = nullptr;
    sqlite3_stmt* skipStmt_ = nullptr;
    QHash<QString, qint64> currvals_;
    data::StatementCache statements_{data::StatementCache::kSessionCapacity};
    data::StatementCache routineStatements_{data::StatementCache::kSessionCapacity};
    std::chrono::steady_clock::time_point lockWaitStart_;
    bool lockNoticed_ = false;
    bool lockGaveUp_ = false;  // the last wait ran out (its error names the limit)
};

// Marks the statements run while it lives as the extensions' routines'
// (RoutineScope) or the driver's own (InternalScope).
class RoutineScope {
public:
    explicit RoutineScope(SqliteConn& c) : c_(c) { ++c_.routineDepth; }
    ~RoutineScope() { --c_.routineDepth; }
    RoutineScope(const RoutineScope&) = delete;
    RoutineScope& operator=(const RoutineScope&) = delete;

private:
    SqliteConn& c_;
};

class InternalScope {
public:
    explicit InternalScope(SqliteConn& c) : c_(c) { ++c_.internalDepth; }
    ~InternalScope() { --c_.internalDepth; }
    InternalScope(const InternalScope&) = delete;
    InternalScope& operator=(const InternalScope&) = delete;

private:
    SqliteConn& c_;
};

// A statement on a connection: the translated SQLite statements.
class SqliteStatement : public data::DriverStatement {
public:
    SqliteStatement(std::shared_ptr<SqliteConn> conn, const QString& oracleText);
    ~SqliteStatement() override;

    QString translatedText() const override;
    void execute(const data::Params& params) override;
    bool returnsRows() const override;
    const std::vector<data::ColumnInfo>& columns() const override { return columns_; }
    bool fetch(std::vector<QVariant>& row) override;
    qint64 rowsAffected() const override { return rowsAffected_; }
    void reset() override;

    // For the session: runs with positional values by name.
    const Translation& translation() const { return tr_; }

private:
    struct Prepared {
        sqlite3_stmt* stmt = nullptr;
        std::vector<int> slotOf;  // bind index - 1 -> index in tr_.params
    };
    enum class Conv : unsigned char { Integer, Float, DateTime, String, Blob, Undecided };

    void prepareOne(int index);
    void bindAll(Prepared& p, const data::Params& params);
    int step(sqlite3_stmt* st);
    void describe();
    void finishOwnTransaction(bool ok);
    QVariant columnValue(int i) const;

    std::shared_ptr<SqliteConn> conn_;
    QString original_;
    Translation tr_;
    std::vector<Prepared> prepared_;
    std::vector<data::ColumnInfo> columns_;
    std::vector<Conv> conv_;
    bool described_ = false;
    bool hasUndecided_ = false;
    std::vector<QString> boundTexts_;  // keeps bound text alive (SQLITE_STATIC)
    std::vector<QByteArray> boundBytes_;
    StatementClock clock_;
    bool hasRow_ = false;
    bool active_ = false;
    bool ownTransaction_ = false;
    qint64 rowsAffected_ = 0;
};

// A statement for any Oracle text: query, DML, DDL, command, COMMIT, block.
std::unique_ptr<data::DriverStatement> makeStatement(const std::shared_ptr<SqliteConn>& conn, const QString& text);

// Date texts as stored: "YYYY-MM-DD HH:MM:SS".
QByteArray dateToText(const QDateTime& dt);
// Parses "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD"; invalid when the text has another shape.
QDateTime textToDate(const char* s, int len);
bool looksLikeDate(const char* s, int len);

}  // namespace arven::sql
