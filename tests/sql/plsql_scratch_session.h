/*
 * Stands in for a Session over a private in-memory SQLite database, so statements sent by the code
 * under test really run while each one is kept in sent with its binds. query and exec both record
 * the text first, then go through prepare, which binds named parameters, and then through finish,
 * which finalizes the statement and turns any step error into EDatabaseError. Procedure calls are
 * recorded in calls and dispatched to handlers registered with addProcedure. commit and rollback
 * only bump counters, so every statement takes effect as soon as it runs. Set-up done through run
 * is never recorded.
 */
#pragma once
// A Session over a bare in-memory SQLite database (no dialect translation)
// for testing the block runner on its own: it records every statement with
// its binds, every procedure call, commit and rollback. Test blocks use SQL
// that SQLite and Oracle both accept.
#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "platform/sql/session.h"

#include <sqlite3.h>

#include <QDateTime>
#include <functional>
#include <map>

namespace arven::sql::testing {

class ScratchSession : public Session {
public:
    // One recorded statement: the text exactly as passed in, with the parameter set it came with.
    struct Sent {
        QString text;
        data::Params params;
    };
    // One recorded procedure call: the name as the caller spelled it and its arguments in order.
    struct Call {
        QString name;
        std::vector<QVariant> args;
    };

    // A one-row DUAL table is created so blocks can select "FROM DUAL" as they would on Oracle.
    ScratchSession()
    {
        sqlite3_open(":memory:", &db_);
        run("CREATE TABLE DUAL (DUMMY TEXT)");
        run("INSERT INTO DUAL VALUES ('X')");
    }
    ~ScratchSession() override { sqlite3_close(db_); }

    // Set-up statements: not recorded.
    void run(const char* sql)
    {
        // sqlite3_exec allocates the message; it is copied into a QString and freed before the
        // throw, so nothing leaks.
        char* err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            const QString m = QString::fromUtf8(err);
            sqlite3_free(err);
            throw EDatabaseError(m);
        }
    }
    // Sent through query, so the statement is recorded; reads the first column of the first row
    // and expects at least one row.
    QVariant scalar(const QString& sql) { return query(sql).rows.at(0).at(0); }

    void addProcedure(const QString& name, std::function<void(const std::vector<QVariant>&)> fn)
    {
        // Keys are upper-cased, so a procedure registered as "a.b" is found when called as "A.B".
        procs_[name.toUpper()] = std::move(fn);
    }

    // Every statement passed to query or exec, in order, including ones that later fail to prepare
    // or run.
    std::vector<Sent> sent;
    // Every callProcedure call in order, including calls to unknown names that then throw.
    std::vector<Call> calls;
    // Counted only: no SQLite transaction is ever opened or ended.
    int commits = 0;
    int rollbacks = 0;

    QString user() const override { return user_; }
    void setUser(const QString& u) override { user_ = u; }
    // Names are upper-cased on both set and get; an unset name gives a default-constructed
    // QVariant.
    QVariant variable(const QString& name) const override { return vars_.value(name.toUpper()); }
    void setVariable(const QString& name, const QVariant& v) override { vars_.insert(name.toUpper(), v); }
    // A fixed instant, so tests that depend on the current time get the same result on every run.
    QDateTime sysdate() const override { return QDateTime(QDate(2024, 12, 13), QTime(10, 0)); }

    ResultSet query(const QString& sql, const data::Params& params = {}) override
    {
        // Recorded before prepare, so a statement that fails to prepare or bind still shows up in
        // sent.
        sent.push_back({sql, params});
        sqlite3_stmt* st = prepare(sql, params);
        ResultSet rs;
        // Column names are upper-cased to match the Oracle convention that callers look them up
        // by.
        for (int i = 0; i < sqlite3_column_count(st); ++i) rs.columns << QString::fromUtf8(sqlite3_column_name(st, i)).toUpper();
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            Row row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                // The type is taken from each value's storage class, so one column can mix types
                // across rows; text and blob values both come back as QString.
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER: row.emplace_back(qint64(sqlite3_column_int64(st, i))); break;
                case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(st, i)); break;
                case SQLITE_NULL: row.emplace_back(); break;
                default: row.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
                }
            }
            rs.rows.push_back(std::move(row));
        }
        // rc holds the step code that ended the loop: SQLITE_DONE means all rows were read,
        // anything else throws from finish.
        finish(st, rc);
        return rs;
    }

    qint64 exec(const QString& sql, const data::Params& params = {}) override
    {
        sent.push_back({sql, params});
        sqlite3_stmt* st = prepare(sql, params);
        int rc;
        // Any rows a statement returns are stepped through and dropped, so that a statement which
        // yields rows still runs to completion.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {}
        finish(st, rc);
        // sqlite3_changes reports the rows changed by the latest INSERT, UPDATE or DELETE on this
        // connection.
        return sqlite3_changes(db_);
    }

    void callProcedure(const QString& name, const std::vector<QVariant>& args) override
    {
        // Recorded before the lookup, so a call to an unregistered name is still in calls when the
        // error is thrown.
        calls.push_back({name, args});
        auto it = procs_.find(name.toUpper());
        if (it == procs_.end()) throw EDatabaseError(QStringLiteral("unknown routine %1").arg(name));
        it->second(args);
    }
    // The counters let tests check how many times the block runner committed or rolled back.
    void commit() override { ++commits; }
    void rollback() override { ++rollbacks; }

private:
    sqlite3_stmt* prepare(const QString& sql, const data::Params& params)
    {
        sqlite3_stmt* st = nullptr;
        // The whole text is compiled as one statement; sqlite3_prepare_v2 compiles only the first
        // statement, and anything after it is ignored.
        if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db_)));
        for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) {
            // SQLite reports each name with its prefix (":ID"); mid(1) strips it so the name
            // matches the Params entry, "ID".
            const QString name = QString::fromUtf8(sqlite3_bind_parameter_name(st, i)).mid(1);
            const data::Param* p = params.findParam(name);
            // Every parameter in the text must be bound: a missing one finalizes the statement, so
            // it does not leak, and throws a message naming it.
            if (!p) {
                sqlite3_finalize(st);
                throw EDatabaseError(QStringLiteral("not bound: :%1").arg(name));
            }
            const QVariant& v = p->value();
            // Null first, then double, integer and date-time; anything else binds as text.
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because the QByteArray from toUtf8 is
            // destroyed at the end of the statement.
            if (data::isNull(v)) sqlite3_bind_null(st, i);
            else if (v.typeId() == QMetaType::Double) sqlite3_bind_double(st, i, v.toDouble());
            else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) sqlite3_bind_int64(st, i, v.toLongLong());
            else if (v.typeId() == QMetaType::QDateTime)
                sqlite3_bind_text(st, i, v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8().constData(), -1, SQLITE_TRANSIENT);
            else sqlite3_bind_text(st, i, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
        return st;
    }
    void finish(sqlite3_stmt* st, int rc)
    {
        // The message is read while the statement still exists, before it is finalized, so it
        // describes the step that failed.
        const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) throw EDatabaseError(message);
    }

    sqlite3* db_ = nullptr;
    // Default user reported until setUser changes it.
    QString user_ = QStringLiteral("OPERADOR");
    QHash<QString, QVariant> vars_;
    // Upper-cased procedure name to its handler; callProcedure throws for names not here.
    std::map<QString, std::function<void(const std::vector<QVariant>&)>> procs_;
};

}  // namespace arven::sql::testing
