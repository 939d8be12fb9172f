#pragma once
// What stored routines and PL/SQL blocks see of the database session they run
// in: its user, its private variables (company, role...), the server clock,
// and statements run on the session's own connection.
#include "platform/data/params.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <vector>

namespace arven::sql {

using Row = std::vector<QVariant>;

struct ResultSet {
    QStringList columns;     // upper case for unquoted names
    std::vector<Row> rows;
};

class Session {
public:
    virtual ~Session() = default;

    // The login of the session (what USER returns).
    virtual QString user() const = 0;
    virtual void setUser(const QString& user) = 0;
    // Session-private state, e.g. "EMPRESA" or "ROLE_ARVEN_USER".
    virtual QVariant variable(const QString& name) const = 0;
    virtual void setVariable(const QString& name, const QVariant& value) = 0;

    // The server's clock: the same instant for the whole of one statement.
    virtual QDateTime sysdate() const = 0;

    // Oracle-dialect statements on this session's connection. Raise
    // EDatabaseError with the engine's message.
    virtual ResultSet query(const QString& oracleSql, const data::Params& params = {}) = 0;
    virtual qint64 exec(const QString& oracleSql, const data::Params& params = {}) = 0;
    // Calls a registered procedure; an unknown name is an EDatabaseError
    // naming it. Arguments are evaluated values, in order.
    virtual void callProcedure(const QString& name, const std::vector<QVariant>& args) = 0;

    virtual void commit() = 0;
    virtual void rollback() = 0;
};

}  // namespace arven::sql
