/*
 * Exercises the settings file helpers in two ways. One test passes an explicit path to readSetting
 * and writeSetting and checks how keys are looked up, how rewrites work and which permission bits
 * are set. The other sets environment variables and checks which file settingsFilePath and
 * settingsFolder choose. ARVEN_SETTINGS names the file directly; without it the file goes under
 * XDG_CONFIG_HOME in an "arven" folder.
 */
#include "platform/os/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace arven::os;

TEST(Settings, WriteKeepsOtherLinesAndTheFileIsPrivate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/arven_brincos.conf"));
    // Nothing has been written yet, so neither the file nor its "sub" folder exists, and the read
    // gives an empty optional rather than failing.
    EXPECT_FALSE(readSetting(QStringLiteral("role_password"), path).has_value());
    writeSetting(QStringLiteral("other"), QStringLiteral("x=y"), path);
    writeSetting(QStringLiteral("role_password"), QStringLiteral("FIRST"), path);
    writeSetting(QStringLiteral("role_password"), QStringLiteral("SECOND"), path);
    // The key is written in lower case and read back in upper case, so key lookup ignores letter
    // case; the second write replaced the first instead of adding a line.
    EXPECT_EQ(readSetting(QStringLiteral("ROLE_PASSWORD"), path).value(), QStringLiteral("SECOND"));
    // A value that itself holds "=" comes back whole, so only the first "=" on a line splits key
    // from value.
    EXPECT_EQ(readSetting(QStringLiteral("other"), path).value(), QStringLiteral("x=y"));
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // The mask keeps only group and other read/write bits, so the result is empty only when the
    // owner alone can read or write the file.
    EXPECT_EQ(QFile::permissions(path) & others, QFileDevice::Permissions());
    // The folder made for it too.
    EXPECT_EQ(QFile::permissions(dir.filePath(QStringLiteral("sub"))) &
                  (others | QFileDevice::ExeGroup | QFileDevice::ExeOther),
              QFileDevice::Permissions());
}

TEST(Settings, EnvironmentChoosesTheFile)
{
    QTemporaryDir dir;
    const QByteArray old = qgetenv("ARVEN_SETTINGS");
    const QString path = dir.filePath(QStringLiteral("mine.conf"));
    qputenv("ARVEN_SETTINGS", path.toLocal8Bit());
    EXPECT_EQ(settingsFilePath(), path);
    EXPECT_EQ(settingsFolder(), dir.path());
    // kRolePasswordSetting is the key readRolePassword looks up, so writing it through the
    // environment-chosen file is what the next line reads back.
    writeSetting(QString::fromLatin1(kRolePasswordSetting), QStringLiteral("ABC123"));
    EXPECT_EQ(readRolePassword().value(), QStringLiteral("ABC123"));
    qunsetenv("ARVEN_SETTINGS");
    // With ARVEN_SETTINGS unset, the path falls back to XDG_CONFIG_HOME, pointed here at the
    // temporary folder.
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    EXPECT_EQ(settingsFilePath(), dir.path() + QStringLiteral("/arven/arven_brincos.conf"));
    EXPECT_EQ(settingsFolder(), dir.path() + QStringLiteral("/arven"));
    if (!old.isEmpty()) qputenv("ARVEN_SETTINGS", old);
}
