// Reading and writing the port file PORT.INI.
#include "labels/port_file.h"

#include "platform/data/errors.h"
#include "platform/os/codepage.h"
#include "platform/os/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <unistd.h>

namespace arven::labels {

namespace {

// The port of a port file: the first line, which ends at the first CR or
// LF, from its eighth character on, trimmed.
QString readPortLine(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Erro de E/S ao ler %1: %2").arg(f.fileName(), f.errorString()));
    // Only the first line counts, and no port name is this long: a file of
    // another size is not read whole.
    constexpr qint64 kLongestLine = 4096;
    QByteArray line = f.readLine(kLongestLine + 1);
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '\r' || line[i] == '\n') {
            line.truncate(i);
            break;
        }
    }
    return os::fromWindows1252(line).mid(7).trimmed();
}

// Why a working folder's PORT.INI is not to be trusted, or empty when it is:
// the port it names receives whatever the graphics upload sends, so it must
// be the user's own file, one nobody else can have put or changed there.
QString untrustedBecause(const QFileInfo& file)
{
    if (file.isSymLink()) return QStringLiteral("it is a symbolic link");
    if (!file.isFile()) return QStringLiteral("it is not a regular file");
    if (file.ownerId() != ::geteuid()) return QStringLiteral("it belongs to another user");
    if (file.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther))
        return QStringLiteral("other users may write it");
    return {};
}

// A port file left in the working folder by an earlier installation: read
// once and moved into the settings folder, so the choice is not lost.
std::optional<QString> adoptWorkingFolderPortFile()
{
    const QFileInfo legacy(workingFolderPortFilePath());
    if (!legacy.exists() && !legacy.isSymLink()) return std::nullopt;
    if (legacy.absoluteFilePath() == QFileInfo(portFilePath()).absoluteFilePath()) return std::nullopt;
    const QString settingsCopy = portFilePath();
    if (const QString refusal = untrustedBecause(legacy); !refusal.isEmpty()) {
        qWarning().noquote() << QStringLiteral("PORT.INI: %1 was not read (%2); choose the port again, it is kept in %3")
                                    .arg(legacy.absoluteFilePath(), refusal, settingsCopy);
        return std::nullopt;
    }
    const QString port = readPortLine(legacy.absoluteFilePath());
    try {
        writePortFile(port);
    } catch (const Exception& e) {
        qWarning().noquote() << QStringLiteral("PORT.INI: the port \"%1\" was read from %2 but could not be kept in "
                                               "the settings folder: %3")
                                    .arg(port, legacy.absoluteFilePath(), e.message());
        return port;
    }
    qWarning().noquote() << QStringLiteral("PORT.INI: the port \"%1\" was read once from %2; it is kept in %3 from now "
                                           "on, and the file in the working folder is no longer read")
                                .arg(port, legacy.absoluteFilePath(), settingsCopy);
    return port;
}

}  // namespace

QString portFilePath() { return QDir(os::settingsFolder()).filePath(QStringLiteral("PORT.INI")); }

QString workingFolderPortFilePath() { return QDir::current().absoluteFilePath(QStringLiteral("PORT.INI")); }

std::optional<QString> readPortFile()
{
    const QString path = portFilePath();
    if (!QFileInfo::exists(path)) return adoptWorkingFolderPortFile();
    return readPortLine(path);
}

void writePortFile(const QString& port)
{
    const QString path = portFilePath();
    if (!os::makePrivateFolder(QFileInfo(path).absolutePath()))
        throw Exception(QStringLiteral("Erro de E/S ao gravar %1: não foi possível criar a pasta").arg(path));
    if ((QFile::exists(path) || QFileInfo(path).isSymLink()) && !QFile::remove(path))
        throw Exception(QStringLiteral("Erro de E/S ao gravar %1: não foi possível apagar o arquivo").arg(path));
    // Made anew, never through a link someone put there meanwhile, and
    // private from its first byte.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw Exception(QStringLiteral("Erro de E/S ao gravar %1: %2").arg(path, f.errorString()));
    const QByteArray bytes = os::toWindows1252(QStringLiteral("[PORTA] ") + port);
    const bool written = f.write(bytes) == bytes.size() && f.flush();
    const QString error = f.errorString();
    f.close();  // closed also when the write failed
    if (!written) throw Exception(QStringLiteral("Erro de E/S ao gravar %1: %2").arg(path, error));
}

}  // namespace arven::labels
