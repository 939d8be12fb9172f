#pragma once
// The single-byte Windows-1252 code page that the plant's files, ports and
// printers expect where the system's ANSI code page was used.
#include <QByteArray>
#include <QString>

namespace arven::os {

// Characters outside the code page become '?'.
QByteArray toWindows1252(const QString& text);
QString fromWindows1252(const QByteArray& bytes);

}  // namespace arven::os
