// Reading and writing the port file PORT.INI.
#include "labels/port_file.h"

#include "platform/data/errors.h"
#include "platform/os/codepage.h"

#include <QDir>
#include <QFile>

namespace arven::labels {

QString portFilePath() { return QDir::current().filePath(QStringLiteral("PORT.INI")); }

std::optional<QString> readPortFile()
{
    QFile f(portFilePath());
    if (!f.exists()) return std::nullopt;
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Erro de E/S ao ler %1: %2").arg(f.fileName(), f.errorString()));
    QByteArray line = f.readAll();
    // The first line ends at the first CR or LF.
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '\r' || line[i] == '\n') {
            line.truncate(i);
            break;
        }
    }
    return os::fromWindows1252(line).mid(7).trimmed();
}

void writePortFile(const QString& port)
{
    const QString path = portFilePath();
    if (QFile::exists(path) && !QFile::remove(path))
        throw Exception(QStringLiteral("Erro de E/S ao gravar %1: não foi possível apagar o arquivo").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Erro de E/S ao gravar %1: %2").arg(path, f.errorString()));
    const QByteArray bytes = os::toWindows1252(QStringLiteral("[PORTA] ") + port);
    const bool written = f.write(bytes) == bytes.size() && f.flush();
    const QString error = f.errorString();
    f.close();  // closed also when the write failed
    if (!written) throw Exception(QStringLiteral("Erro de E/S ao gravar %1: %2").arg(path, error));
}

}  // namespace arven::labels
