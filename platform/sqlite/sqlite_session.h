#pragma once
// The Session of a SQLite connection: what stored routines and PL/SQL
// blocks see. Statements run on the connection itself, through the
// translator; variables are private to the connection; SYSDATE is the
// driver's clock option.
#include "platform/sql/session.h"

namespace arven::sql {

class SqliteConn;

class SqliteSession : public Session {
public:
    explicit SqliteSession(SqliteConn& conn) : conn_(conn) {}

    QString user() const override;
    void setUser(const QString& user) override;
    QVariant variable(const QString& name) const override;
    void setVariable(const QString& name, const QVariant& value) override;
    QDateTime sysdate() const override;
    ResultSet query(const QString& oracleSql, const data::Params& params = {}) override;
    qint64 exec(const QString& oracleSql, const data::Params& params = {}) override;
    void callProcedure(const QString& name, const std::vector<QVariant>& args) override;
    void commit() override;
    void rollback() override;

private:
    SqliteConn& conn_;
};

}  // namespace arven::sql
