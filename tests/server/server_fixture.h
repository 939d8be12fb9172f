#pragma once
// A small suite database per test: schema, the role, three logins and
// whatever rows the test writes; connections open as a given login. A
// fixture that also takes a Backend parameter (WithEngine) runs on that
// engine: on PostgreSQL each test gets a copy of a template database made
// once by createDatabase, and its rows are written on a plain connection.
#include "platform/data/connection.h"
#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "platform/server/schema.h"
#include "platform/pg/pg_driver.h"
#include "platform/server/suite_extensions.h"
#include "tests/support/backend.h"
#include "tests/support/pg_cluster.h"

#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

namespace arven::server::testing {

inline const QString kRolePassword = QStringLiteral("ROLE7TESTPASSWORD0000000000AB");

inline data::Params bind(data::NamedValues values) { return data::paramsOf(values); }

inline std::vector<std::vector<QVariant>> rows(data::Connection& c, const QString& sql, const data::Params& p = {})
{
    auto lease = c.acquire(sql);
    lease->execute(p);
    std::vector<std::vector<QVariant>> out;
    std::vector<QVariant> r;
    while (lease->fetch(r)) out.push_back(r);
    return out;
}

inline QVariant value(data::Connection& c, const QString& sql, const data::Params& p = {})
{
    const auto r = rows(c, sql, p);
    return r.empty() ? QVariant() : r.front().front();
}

using testing_backend::Backend;

class SuiteDatabase : public ::testing::Test {
protected:
    // The engine of this test: SQLite unless the fixture says otherwise.
    virtual Backend backend() const { return Backend::Sqlite; }

    ~SuiteDatabase() override
    {
        if (onServer_ && !path_.isEmpty()) testing_pg::dropDatabase(path_);
    }

    // Logins: SUPERVISOR (companies 1 and 2), OPERADOR (company 1, no delete),
    // CONSULTA (no companies, nothing allowed).
    void create(const std::function<void(data::Connection&)>& fill = {})
    {
        if (backend() == Backend::Postgres) {
            if (!testing_pg::available()) GTEST_SKIP() << testing_pg::skipReason().toStdString();
            onServer_ = true;
            // The template is named after what it holds, so a changed schema makes a new one.
            const QString tpl = QStringLiteral("suite_%1").arg(qHash(schemaStatements().join(QChar(0)) + postgresServerFunctions()), 0, 16);
            path_ = testing_pg::freshDatabase(tpl, [](const QString& address) { createDatabase(address, setup()); });
            if (!fill) return;
            data::Connection c(pg::pgDriverFactory());
            c.params().set(QStringLiteral("Database"), path_);
            c.open();
            c.startTransaction();
            fill(c);
            c.commit();
            return;
        }
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("suite.db"));
        createDatabase(path_, setup(), fill);
    }

    static DatabaseSetup setup()
    {
        DatabaseSetup setup;
        setup.rolePassword = kRolePassword;
        setup.hashCost = HashCost::Minimal;
        setup.logins = {{QStringLiteral("supervisor"), QStringLiteral("s3cret-sup"), {1, 2}, false, false, false},
                        {QStringLiteral("OPERADOR"), QStringLiteral("op-pass-1"), {1}, false, false, true},
                        {QStringLiteral("CONSULTA"), QStringLiteral("read-only-9"), {}, true, true, true}};
        return setup;
    }

    std::unique_ptr<data::Connection> open(const QString& user = QStringLiteral("SUPERVISOR"),
                                           const QString& password = QStringLiteral("s3cret-sup"))
    {
        auto c = std::make_unique<data::Connection>(suiteDriverFactory([this] { return now_; }));
        c->params().set(QStringLiteral("Database"), path_);
        c->params().set(QStringLiteral("User_Name"), user);
        c->params().set(QStringLiteral("Password"), password);
        c->open();
        return c;
    }

    QTemporaryDir dir_;
    QString path_;  // the file, or the PostgreSQL database's address
    bool onServer_ = false;
    QDateTime now_ = QDateTime(QDate(2024, 12, 13), QTime(10, 30));
};

// A SuiteDatabase fixture run on each engine (instantiate with ARVEN_ON_BOTH_ENGINES).
class SuiteDatabaseOnEngine : public SuiteDatabase, public ::testing::WithParamInterface<Backend> {
protected:
    Backend backend() const override { return GetParam(); }
};

}  // namespace arven::server::testing
