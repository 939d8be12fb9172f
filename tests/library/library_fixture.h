#pragma once
// A small suite database with one operator, the role password in a settings
// file of its own, and the library loaded against it with clocks the test sets.
#include "library/library_main.h"
#include "platform/os/clock.h"
#include "platform/server/schema.h"
#include "platform/os/settings.h"
#include "platform/server/suite_extensions.h"
#include "session/global_library.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace arven::testing {

inline const QString kRolePassword = QStringLiteral("ROLEPASSWORD0123456789ABCDEFG");

class LibraryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        dbPath = dir.filePath(QStringLiteral("plant.db"));
        server::DatabaseSetup setup;
        setup.rolePassword = kRolePassword;
        setup.hashCost = server::HashCost::Minimal;
        setup.logins.push_back({QStringLiteral("OP1"), QStringLiteral("secret1"), {12}});
        server::createDatabase(dbPath, setup);
        settingsPath = dir.filePath(QStringLiteral("arven.conf"));
        os::writeSetting(QString::fromLatin1(os::kRolePasswordSetting), kRolePassword, settingsPath);
        qputenv("ARVEN_SETTINGS", settingsPath.toLocal8Bit());
        serverNow = QDateTime(QDate(2024, 12, 13), QTime(10, 0));
        localClock.set(serverNow);
        os::setLocalClock(&localClock);
        library::load();
        Global_Library->DBXConnection.setDriverFactory(server::suiteDriverFactory([this] { return serverNow; }));
    }

    void TearDown() override
    {
        library::LibExit();
        os::setLocalClock(nullptr);
        qunsetenv("ARVEN_SETTINGS");
    }

    QByteArray connectionText(const QString& extra = QStringLiteral("DEFAULT COMPANY=12\r\n"),
                              const QString& password = QStringLiteral("secret1")) const
    {
        return (QStringLiteral("SERVER NAME=") + dbPath + QStringLiteral("\r\nUSER NAME=OP1\r\nPASSWORD=")
                + password + QStringLiteral("\r\n") + extra)
            .toLatin1();
    }

    data::Connection& connection() { return Global_Library->DBXConnection; }

    QTemporaryDir dir;
    QString dbPath;
    QString settingsPath;
    QDateTime serverNow;
    os::FixedClock localClock;
};

}  // namespace arven::testing
