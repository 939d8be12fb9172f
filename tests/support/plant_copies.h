#pragma once
// A test suite's plant database, made once, and a private copy of it for
// each test, on the engine the test program runs on. The window suites run
// once on the SQLite file and once more on the PostgreSQL cluster: CTest
// starts the same program again with ARVEN_TEST_ENGINE=postgres (the
// "postgres." tests), so no window test is written twice.
//
// On SQLite the plant is a file and a copy is a file copy; on PostgreSQL the
// plant is a template database and a copy is CREATE DATABASE ... TEMPLATE.
// A template is named after the test program's build and the suite, so a
// rebuilt program (whose fill functions may have changed) makes new ones,
// and drops the ones its earlier builds left on the cluster.
#include "tests/support/backend.h"
#include "tests/support/pg_cluster.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <functional>
#include <memory>
#include <stdexcept>

namespace arven::testing_backend {

// The engine this test program's plants live on (ARVEN_TEST_ENGINE).
inline Backend engineUnderTest()
{
    return qEnvironmentVariable("ARVEN_TEST_ENGINE") == QLatin1String("postgres") ? Backend::Postgres : Backend::Sqlite;
}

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

class PlantCopies {
public:
    // `make` builds the plant in a new, empty database: a file path that does
    // not exist yet, or a PostgreSQL address. `what` names what it holds
    // (plants with one name are one template).
    PlantCopies(const QString& what, std::function<void(const QString& database)> make)
        : what_(what), make_(std::move(make))
    {
        if (engineUnderTest() == Backend::Sqlite) {
            plant_ = dir_.filePath(QStringLiteral("plant.db"));
            make_(plant_);
        }
    }

    // True when this program's engine can run here; otherwise skipReason().
    static bool available() { return engineUnderTest() == Backend::Sqlite || testing_pg::available(); }
    static QString skipReason() { return testing_pg::skipReason(); }

    // A new copy of the plant for one test, kept in `folder` when it is a
    // file; returns what the connection's Database parameter takes.
    QString copy(const QString& folder)
    {
        drop();
        if (engineUnderTest() == Backend::Sqlite) {
            const QString file = folder + QStringLiteral("/plant.db");
            QFile::remove(file);
            if (!QFile::copy(plant_, file)) throw std::runtime_error("cannot copy the plant file");
            return file;
        }
        const TemplateName t = templateName();
        copy_ = testing_pg::freshDatabase(t.name, [&](const QString& address) {
            testing_pg::dropDatabasesStartingWith(t.program, t.build);
            make_(address);
        });
        return copy_;
    }

    // Drops the server copy of the last test (a file goes with its folder).
    void drop()
    {
        if (!copy_.isEmpty()) testing_pg::dropDatabase(copy_);
        copy_.clear();
    }

    ~PlantCopies() { drop(); }

private:
    // "p_<program>_<build>_<suite>" in short hashes (server names stop at 63 bytes).
    struct TemplateName {
        QString program;  // "p_<program>_": every build's templates
        QString build;    // "p_<program>_<build>_": this build's
        QString name;
    };
    TemplateName templateName() const
    {
        const QFileInfo exe(QStringLiteral("/proc/self/exe"));
        const QString program = exe.symLinkTarget();
        const QFileInfo built(program);
        const QString build = QString::number(built.lastModified().toMSecsSinceEpoch()) + QString::number(built.size());
        TemplateName t;
        t.program = QStringLiteral("p_%1_").arg(shortHash(program));
        t.build = t.program + shortHash(build) + QLatin1Char('_');
        t.name = t.build + shortHash(what_);
        return t;
    }
    static QString shortHash(const QString& text)
    {
        return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(10));
    }

    QString what_;
    std::function<void(const QString&)> make_;
    QTemporaryDir dir_;
    QString plant_;
    QString copy_;
};

}  // namespace arven::testing_backend
