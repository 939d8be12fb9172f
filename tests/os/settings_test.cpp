#include "platform/os/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace arven::os;

TEST(Settings, WriteKeepsOtherLinesAndTheFileIsPrivate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/arven_brincos.conf"));
    EXPECT_FALSE(readSetting(QStringLiteral("role_password"), path).has_value());
    writeSetting(QStringLiteral("other"), QStringLiteral("x=y"), path);
    writeSetting(QStringLiteral("role_password"), QStringLiteral("FIRST"), path);
    writeSetting(QStringLiteral("role_password"), QStringLiteral("SECOND"), path);
    EXPECT_EQ(readSetting(QStringLiteral("ROLE_PASSWORD"), path).value(), QStringLiteral("SECOND"));
    EXPECT_EQ(readSetting(QStringLiteral("other"), path).value(), QStringLiteral("x=y"));
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

TEST(Settings, EnvironmentChoosesTheFile)
{
    QTemporaryDir dir;
    const QByteArray old = qgetenv("ARVEN_SETTINGS");
    const QString path = dir.filePath(QStringLiteral("mine.conf"));
    qputenv("ARVEN_SETTINGS", path.toLocal8Bit());
    EXPECT_EQ(settingsFilePath(), path);
    writeSetting(QString::fromLatin1(kRolePasswordSetting), QStringLiteral("ABC123"));
    EXPECT_EQ(readRolePassword().value(), QStringLiteral("ABC123"));
    qunsetenv("ARVEN_SETTINGS");
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    EXPECT_EQ(settingsFilePath(), dir.path() + QStringLiteral("/arven/arven_brincos.conf"));
    if (!old.isEmpty()) qputenv("ARVEN_SETTINGS", old);
}
