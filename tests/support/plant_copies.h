#pragma once
// A plant database, made once, and a private copy of it for each test or
// benchmark, on one engine: the one way the suites and the benchmarks make
// a plant. The window suites run once on the SQLite file and once more on
// the PostgreSQL cluster: CTest starts the same program again with
// ARVEN_TEST_ENGINE=postgres (the "postgres." tests), so no window test is
// written twice.
//
// On SQLite the plant is a file and a copy is a file copy; on PostgreSQL the
// plant is a template database on the tests' cluster (pg_cluster.h) and a
// copy is CREATE DATABASE ... TEMPLATE. A template is named after the
// program's build and the plant's name, so a rebuilt program (whose fill
// functions may have changed) makes new ones, and drops the ones its
// earlier builds left on the cluster.
#include "platform/data/connection.h"
#include "platform/server/schema.h"
#include "tests/support/backend.h"

#include <QString>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <functional>
#include <stdexcept>
#include <vector>

namespace arven::testing_backend {

// The engine this test program's plants live on (ARVEN_TEST_ENGINE).
Backend engineUnderTest();

// A name for a function of this program that stays the same from run to run
// of one build (its offset in the program), so that suites filling their
// plants with the same function share one template.
template <typename Function>
QString functionKey(Function* f)
{
    Dl_info info{};
    // Without it, plants of different fills would share one template.
    if (!dladdr(reinterpret_cast<void*>(f), &info) || !info.dli_fbase)
        throw std::runtime_error("cannot name the plant's fill function (dladdr)");
    return QString::number(reinterpret_cast<quintptr>(reinterpret_cast<void*>(f)) - reinterpret_cast<quintptr>(info.dli_fbase), 16);
}

// A plant of the suite's schema: its role password, its logins, and the rows
// `fill` writes (inside the creating transaction). `name` names what it
// holds: plants of one name are one template.
struct PlantRecipe {
    QString name;
    QString rolePassword;
    std::vector<server::LoginAccount> logins;
    std::function<void(data::Connection&)> fill;
};

// Makes `database` (a file that does not exist yet, or an empty PostgreSQL
// database's address) the recipe's plant, with quick password hashes.
void makePlant(const QString& database, const PlantRecipe& recipe);

// Writes rows into a plant copy (a file or a PostgreSQL address) on a plain
// engine connection, in one transaction: a test's own rows on top of a
// shared plant.
void fillCopy(const QString& database, const std::function<void(data::Connection&)>& fill);

class PlantCopies {
public:
    // `make` builds the plant in a new, empty database: a file path that does
    // not exist yet, or a PostgreSQL address. `what` names what it holds
    // (plants with one name are one template).
    PlantCopies(const QString& what, std::function<void(const QString& database)> make, Backend engine = engineUnderTest());
    // The plant of `recipe` (makePlant).
    explicit PlantCopies(const PlantRecipe& recipe, Backend engine = engineUnderTest());
    ~PlantCopies();
    PlantCopies(const PlantCopies&) = delete;
    PlantCopies& operator=(const PlantCopies&) = delete;

    // True when this program's engine (or `engine`) can run here; otherwise skipReason().
    static bool available(Backend engine = engineUnderTest());
    static QString skipReason();

    // A new copy of the plant, kept in `folder` when it is a file; returns
    // what the connection's Database parameter takes. The copy of the
    // previous call is dropped.
    QString copy(const QString& folder);

    // Drops the server copy of the last call (a file goes with its folder).
    void drop();

private:
    Backend engine_;
    QString what_;
    std::function<void(const QString&)> make_;
    QTemporaryDir dir_;
    QString plant_;
    QString copy_;
};

}  // namespace arven::testing_backend
