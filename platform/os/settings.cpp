/*
 * Finds, reads and rewrites the library's name=value settings file. readSetting and writeSetting
 * each read the whole file through readLines. writeSetting rebuilds the lines with the named
 * setting replaced or appended, and writes them through QSaveFile, so a failed write leaves the
 * old file in place. Folders and the file are created with owner-only access.
 */
#include "platform/os/settings.h"

#include "platform/data/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace arven::os {

QString settingsFilePath()
{
    const QByteArray explicitPath = qgetenv("ARVEN_SETTINGS");
    if (!explicitPath.isEmpty()) return QString::fromLocal8Bit(explicitPath);
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/arven/arven_brincos.conf");
}

QString settingsFolder() { return QFileInfo(settingsFilePath()).absolutePath(); }

bool makePrivateFolder(const QString& folder)
{
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    if (QFileInfo(path).isDir()) return true;
    const QString parent = QFileInfo(path).absolutePath();
    // Recurses up to the first existing ancestor; at the root the parent equals the path, which
    // ends the recursion.
    if (parent != path && !makePrivateFolder(parent)) return false;
    // mkdir fails when another process made the folder first, and the isDir check counts that as
    // success.
    return QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) ||
           QFileInfo(path).isDir();
}

namespace {

QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}

}  // namespace

std::optional<QString> readSetting(const QString& name, const QString& path)
{
    for (const QString& line : readLines(path)) {
        const int eq = line.indexOf(QLatin1Char('='));
        // Skips lines without a name before '=' and lines that start with '#' after trimming;
        // names match case-insensitively and values are trimmed, so the first matching line wins.
        if (eq <= 0 || line.trimmed().startsWith(QLatin1Char('#'))) continue;
        if (line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) return line.mid(eq + 1).trimmed();
    }
    return std::nullopt;
}

void writeSetting(const QString& name, const QString& value, const QString& path)
{
    QStringList lines;
    bool replaced = false;
    for (const QString& line : readLines(path)) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            // Only the first matching line is rewritten; later duplicates are dropped, and empty
            // lines are not kept.
            if (!replaced) lines << name + QLatin1Char('=') + value;
            replaced = true;
        } else if (!line.isEmpty()) {
            lines << line;
        }
    }
    if (!replaced) lines << name + QLatin1Char('=') + value;
    makePrivateFolder(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        throw Exception(QStringLiteral("Cannot write the settings file %1").arg(path));
    // Owner-only mode is set on the temporary file before any data is written, and again on the
    // committed file at the end.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!f.commit()) throw Exception(QStringLiteral("Cannot write the settings file %1").arg(path));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::optional<QString> readRolePassword()
{
    return readSetting(QString::fromLatin1(kRolePasswordSetting));
}

}  // namespace arven::os
