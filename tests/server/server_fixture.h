#pragma once
// A small suite database per test: schema, the role, three logins and
// whatever rows the test writes; connections open as a given login.
#include "platform/data/connection.h"
#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "platform/server/schema.h"
#include "platform/server/suite_extensions.h"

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

class SuiteDatabase : public ::testing::Test {
protected:
    // Logins: SUPERVISOR (companies 1 and 2), OPERADOR (company 1, no delete),
    // CONSULTA (no companies, nothing allowed).
    void create(const std::function<void(data::Connection&)>& fill = {})
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("suite.db"));
        DatabaseSetup setup;
        setup.rolePassword = kRolePassword;
        setup.hashCost = HashCost::Minimal;
        setup.logins = {{QStringLiteral("supervisor"), QStringLiteral("s3cret-sup"), {1, 2}, false, false, false},
                        {QStringLiteral("OPERADOR"), QStringLiteral("op-pass-1"), {1}, false, false, true},
                        {QStringLiteral("CONSULTA"), QStringLiteral("read-only-9"), {}, true, true, true}};
        createDatabase(path_, setup, fill);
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
    QString path_;
    QDateTime now_ = QDateTime(QDate(2024, 12, 13), QTime(10, 30));
};

}  // namespace arven::server::testing
