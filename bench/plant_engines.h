#pragma once
// The two engines a benchmark plant may live on: a SQLite file in a
// temporary folder, or a database on a private PostgreSQL cluster
// (scripts/postgres.sh) reached over its local socket. The program that
// includes this defines ARVEN_SOURCE_DIR (bench/CMakeLists.txt).
#include "platform/pg/pg_driver.h"
#include "window_session.h"

#include <benchmark/benchmark.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>

namespace arven::bench {

enum class Engine { Sqlite, Postgres };

inline const char* engineName(Engine e) { return e == Engine::Sqlite ? "sqlite" : "postgres"; }

// The private cluster: started on construction, stopped on destruction.
class Cluster {
public:
    Cluster() : script_(QStringLiteral(ARVEN_SOURCE_DIR "/scripts/postgres.sh"))
    {
        QProcess p;
        p.start(QStringLiteral("bash"), {script_, QStringLiteral("start"), dir_.path()});
        p.waitForFinished(120000);
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || lines.isEmpty()) {
            failure_ = QString::fromUtf8(p.readAllStandardError()).trimmed();
            if (failure_.isEmpty()) failure_ = QStringLiteral("scripts/postgres.sh start failed");
            return;
        }
        address_ = lines.last().trimmed();
    }
    ~Cluster()
    {
        if (address_.isEmpty()) return;
        QProcess p;
        p.start(QStringLiteral("bash"), {script_, QStringLiteral("stop"), dir_.path()});
        p.waitForFinished(60000);
    }
    Cluster(const Cluster&) = delete;
    Cluster& operator=(const Cluster&) = delete;

    bool running() const { return !address_.isEmpty(); }
    QString failure() const { return failure_; }

    // A new, empty database on the cluster.
    QString newDatabase(const QString& name) const
    {
        pg::runServerScript(address_, QStringLiteral("CREATE DATABASE %1").arg(name));
        QUrl url(address_);
        url.setPath(QLatin1Char('/') + name);
        return url.toString();
    }

private:
    QString script_;
    QTemporaryDir dir_;
    QString address_;
    QString failure_;
};

// Where a program's plants go: files in one temporary folder, databases on
// one cluster. Lives for the whole program (the cluster stops with it).
class PlantEngines {
public:
    bool postgresRunning() const { return cluster_.running(); }
    QString postgresFailure() const { return cluster_.failure(); }

    // A new plant on the engine, filled by `fill`; `kind` names it.
    QString newPlant(Engine e, const QString& kind, void (*fill)(data::Connection&))
    {
        const QString name = QStringLiteral("%1_%2").arg(kind).arg(++made_);
        const QString database = e == Engine::Sqlite ? files_.filePath(name + QStringLiteral(".db")) : cluster_.newDatabase(name);
        createPlant(database, fill);
        return database;
    }

private:
    QTemporaryDir files_;
    Cluster cluster_;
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
    PlantEngines both;
    engines = &both;
    if (!both.postgresRunning()) std::fprintf(stderr, "PostgreSQL half skipped: %s\n", qPrintable(both.postgresFailure()));
    registerFor(Engine::Sqlite);
    if (both.postgresRunning()) registerFor(Engine::Postgres);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    engines = nullptr;
    return 0;
}

}  // namespace arven::bench
