#pragma once
// The two engines a benchmark plant may live on: a SQLite file in a
// temporary folder, or a database on the tests' PostgreSQL cluster
// (tests/support/pg_cluster.h) reached over its local socket; both are
// copies of a plant made once (tests/support/plant_copies.h). A cluster the
// program had to start is stopped when it ends.
#include "tests/support/pg_cluster.h"
#include "tests/support/plant_copies.h"
#include "window_session.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>

namespace arven::bench {

enum class Engine { Sqlite, Postgres };

inline const char* engineName(Engine e) { return e == Engine::Sqlite ? "sqlite" : "postgres"; }

// Where a program's plants go: files in one temporary folder, databases on
// the cluster. Lives for the whole program.
class PlantEngines {
public:
    PlantEngines()
    {
        if (!testing_pg::available()) {
            failure_ = testing_pg::skipReason();
            return;
        }
        try {
            testing_pg::clusterAddress();
        } catch (const std::exception& e) {
            failure_ = QString::fromUtf8(e.what());
        }
    }

    bool postgresRunning() const { return failure_.isEmpty(); }
    QString postgresFailure() const { return failure_; }

    // A new copy of the plant `fill` writes on the engine; `kind` names it.
    // It lives until the next copy of the same kind and fill.
    QString newPlant(Engine e, const QString& kind, void (*fill)(data::Connection&))
    {
        const auto key = std::make_tuple(e, kind, reinterpret_cast<void*>(fill));
        std::unique_ptr<testing_backend::PlantCopies>& plant = plants_[key];
        if (!plant)
            plant = std::make_unique<testing_backend::PlantCopies>(
                benchPlant(kind, fill), e == Engine::Sqlite ? testing_backend::Backend::Sqlite : testing_backend::Backend::Postgres);
        const QString folder = files_.filePath(QStringLiteral("%1_%2").arg(kind).arg(++made_));
        QDir().mkpath(folder);
        return plant->copy(folder);
    }

private:
    QTemporaryDir files_;
    QString failure_;
    std::map<std::tuple<Engine, QString, void*>, std::unique_ptr<testing_backend::PlantCopies>> plants_;
    int made_ = 0;
};

// The main of a benchmark program over both engines: the engines (the
// PostgreSQL half skipped, with the reason, when its cluster cannot start),
// `engines` pointing at them while the benchmarks run, and
// `registerFor(engine)` for each engine that runs.
template <typename Register>
int engineBenchMain(int argc, char** argv, PlantEngines*& engines, Register&& registerFor)
{
    ui::ensureApplication();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    {
        PlantEngines both;
        engines = &both;
        if (!both.postgresRunning()) std::fprintf(stderr, "PostgreSQL half skipped: %s\n", qPrintable(both.postgresFailure()));
        registerFor(Engine::Sqlite);
        if (both.postgresRunning()) registerFor(Engine::Postgres);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        for (auto it = sessionReleasers().rbegin(); it != sessionReleasers().rend(); ++it) (*it)();
        sessionReleasers().clear();
        engines = nullptr;
    }
    testing_pg::stopClusterStartedHere();
    return 0;
}

}  // namespace arven::bench
