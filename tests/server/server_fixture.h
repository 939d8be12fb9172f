#pragma once
// A small suite database per test: schema, the role, three logins and
// whatever rows the test writes; connections open as a given login. A
// fixture that also takes a Backend parameter (WithEngine) runs on that
// engine. Each test gets a copy of one plant (support/plant_copies.h) and
// writes its rows on a plain connection.
#include "platform/data/connection.h"
#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "platform/server/schema.h"
#include "platform/server/suite_extensions.h"
#include "platform/server/suite_session.h"
#include "tests/support/backend.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/plant_copies.h"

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

    // Logins: SUPERVISOR (companies 1 and 2), OPERADOR (company 1, no delete),
    // CONSULTA (no companies, nothing allowed).
    void create(const std::function<void(data::Connection&)>& fill = {})
    {
        if (!testing_backend::PlantCopies::available(backend()))
            GTEST_SKIP() << testing_backend::PlantCopies::skipReason().toStdString();
        ASSERT_TRUE(dir_.isValid());
        plant_ = &plantOn(backend());
        path_ = plant_->copy(dir_.path());
        if (fill) testing_backend::fillCopy(path_, fill);
    }

    // The suite's plant on `engine`, made once per program.
    static testing_backend::PlantCopies& plantOn(Backend engine)
    {
        static std::unique_ptr<testing_backend::PlantCopies> plants[2];
        std::unique_ptr<testing_backend::PlantCopies>& p = plants[engine == Backend::Postgres ? 1 : 0];
        if (!p)
            p = std::make_unique<testing_backend::PlantCopies>(
                testing_backend::PlantRecipe
                {QStringLiteral("suite database"), kRolePassword,
                 {{QStringLiteral("supervisor"), QStringLiteral("sup-pass-1"), {1, 2}, false, false, false},
                  {QStringLiteral("OPERADOR"), QStringLiteral("op-pass-1"), {1}, false, false, true},
                  {QStringLiteral("CONSULTA"), QStringLiteral("read-only-9"), {}, true, true, true}},
                  {}},
                engine);
        return *p;
    }

    ~SuiteDatabase() override
    {
        if (plant_) plant_->drop();
    }

    std::unique_ptr<data::Connection> open(const QString& user = QStringLiteral("SUPERVISOR"),
                                           const QString& password = QStringLiteral("sup-pass-1"))
    {
        return openSuiteConnection({path_, user, password, {}}, {}, {[this] { return now_; }, {}});
    }

    QTemporaryDir dir_;
    QString path_;  // the plant copy: a file, or the PostgreSQL database's address
    testing_backend::PlantCopies* plant_ = nullptr;
    QDateTime now_ = QDateTime(QDate(2024, 12, 13), QTime(10, 30));
};

// A SuiteDatabase fixture run on each engine (instantiate with ARVEN_ON_BOTH_ENGINES).
class SuiteDatabaseOnEngine : public SuiteDatabase, public ::testing::WithParamInterface<Backend> {
protected:
    Backend backend() const override { return GetParam(); }
};

}  // namespace arven::server::testing
