#pragma once
// A small suite database with one operator, the role password in a settings
// file of its own, and the library loaded against it with clocks the test
// sets. Each test works on its own copy of the plant, on SQLite unless the
// fixture says otherwise.
#include "library/library_main.h"
#include "platform/os/clock.h"
#include "platform/os/settings.h"
#include "platform/server/suite_session.h"
#include "session/global_library.h"
#include "tests/support/plant_copies.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace arven::testing {

inline const QString kRolePassword = QStringLiteral("ROLEPASSWORD0123456789ABCDEFG");

class LibraryFixture : public ::testing::Test {
protected:
    virtual testing_backend::Backend engine() const { return testing_backend::Backend::Sqlite; }

    // The plant of each engine, made once per program.
    static testing_backend::PlantCopies& plantOn(testing_backend::Backend e)
    {
        static std::unique_ptr<testing_backend::PlantCopies> plants[2];
        std::unique_ptr<testing_backend::PlantCopies>& p = plants[e == testing_backend::Backend::Postgres ? 1 : 0];
        if (!p)
            p = std::make_unique<testing_backend::PlantCopies>(
                testing_backend::PlantRecipe{QStringLiteral("library"), kRolePassword,
                                             {{QStringLiteral("OP1"), QStringLiteral("op1-pass-1"), {12}}}, {}},
                e);
        return *p;
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (!testing_backend::PlantCopies::available(engine()))
            GTEST_SKIP() << testing_backend::PlantCopies::skipReason().toStdString();
        plant = &plantOn(engine());
        dbPath = plant->copy(dir.path());
        settingsPath = dir.filePath(QStringLiteral("arven.conf"));
        os::writeSetting(QString::fromLatin1(os::kRolePasswordSetting), kRolePassword, settingsPath);
        qputenv("ARVEN_SETTINGS", settingsPath.toLocal8Bit());
        serverNow = QDateTime(QDate(2024, 12, 13), QTime(10, 0));
        localClock.set(serverNow);
        os::setLocalClock(&localClock);
        library::load();
        server::useSuiteDriver(Global_Library->DBXConnection, {[this] { return serverNow; }, {}});
    }

    void TearDown() override
    {
        library::LibExit();
        os::setLocalClock(nullptr);
        qunsetenv("ARVEN_SETTINGS");
        if (plant) plant->drop();
    }

    QByteArray connectionText(const QString& extra = QStringLiteral("DEFAULT COMPANY=12\r\n"),
                              const QString& password = QStringLiteral("op1-pass-1")) const
    {
        return (QStringLiteral("SERVER NAME=") + dbPath + QStringLiteral("\r\nUSER NAME=OP1\r\nPASSWORD=")
                + password + QStringLiteral("\r\n") + extra)
            .toLatin1();
    }

    data::Connection& connection() { return Global_Library->DBXConnection; }

    QTemporaryDir dir;
    testing_backend::PlantCopies* plant = nullptr;
    QString dbPath;  // the plant copy: a file, or a PostgreSQL database's address
    QString settingsPath;
    QDateTime serverNow;
    os::FixedClock localClock;
};

}  // namespace arven::testing
