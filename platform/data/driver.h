#pragma once
// What a database driver offers the connection. A driver prepares the
// Oracle-dialect text it is given (translating it for its engine as needed);
// the connection caches prepared statements by their original text.
#include "platform/data/params.h"
#include "platform/data/type_map.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace arven::data {

struct ColumnInfo {
    QString name;        // as the server reports it (unquoted names in upper case)
    ColumnType type;
};

// Case-insensitive name=value settings of a connection: "Database",
// "User_Name", "Password" and any free parameter such as "DEFAULT COMPANY".
class ConnectionParams {
public:
    QString value(const QString& name) const { return values_.value(name.toUpper()); }
    bool contains(const QString& name) const { return values_.contains(name.toUpper()); }
    void set(const QString& name, const QString& value) { values_.insert(name.toUpper(), value); }
    void remove(const QString& name) { values_.remove(name.toUpper()); }

private:
    QHash<QString, QString> values_;
};

// What a driver meets while a call goes on that the operator should know
// about (connection_messages.h has the texts). The connection passes them on.
enum class DriverNotice {
    // The server went away (restart, network, killed session): the session
    // is gone and the driver reports itself not open from now on.
    ConnectionLost,
    // Another station holds the database's write lock; still waiting.
    WaitingForLock,
};
using DriverNoticeHook = std::function<void(DriverNotice)>;

class DriverStatement {
public:
    virtual ~DriverStatement() = default;

    // The text actually sent to the engine (for the statement trace).
    virtual QString translatedText() const = 0;
    // Binds the parameters (by name, ignoring case) and runs the statement.
    // A query is left positioned before its first row; columns() is valid
    // afterwards. Raises EDatabaseError with the engine's message.
    virtual void execute(const Params& params) = 0;
    virtual bool returnsRows() const = 0;
    virtual const std::vector<ColumnInfo>& columns() const = 0;
    // Fetches the next row into `row` (one value per column); false at the end.
    virtual bool fetch(std::vector<QVariant>& row) = 0;
    // Rows changed by the last execute (INSERT/UPDATE/DELETE; 0 for queries).
    virtual qint64 rowsAffected() const = 0;
    // Ends the current execution so the statement can run again.
    virtual void reset() = 0;
};

class Driver {
public:
    virtual ~Driver() = default;
    // Raises EDatabaseError (wrong database, user or password...).
    virtual void open(const ConnectionParams& params) = 0;
    virtual void close() = 0;
    // False once closed, and once the session was lost (DriverNotice::ConnectionLost).
    virtual bool isOpen() const = 0;
    // Where the driver reports its notices; given before open().
    virtual void setNoticeHook(DriverNoticeHook hook) { (void)hook; }
    virtual std::unique_ptr<DriverStatement> prepare(const QString& oracleText) = 0;
    // Explicit transactions; without one every statement commits as it
    // completes. Inside one, a COMMIT sent as a statement or run by a block
    // is held: only commit() makes the transaction's work durable, so that a
    // unit made of several committing routines is stored whole or not at all.
    // A COMMIT the engine did not make durable (the server answered it with a
    // rollback) raises, as a COMMIT statement does.
    virtual void startTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
};

}  // namespace arven::data
