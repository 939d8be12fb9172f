/*
 * Turns the host's parameter text into a name-to-value table: the byte form decodes Windows-1252
 * and hands over to the text form, which splits lines and stores upper-cased names.
 */
#include "session/connection_text.h"

#include "platform/os/codepage.h"

#include <QRegularExpression>

namespace arven {

ConnectionText ConnectionText::parse(const QByteArray& text)
{
    return parse(os::fromWindows1252(text));
}

ConnectionText ConnectionText::parse(const QString& text)
{
    ConnectionText t;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString& line : text.split(lineBreak)) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString name = line.left(eq).toUpper();
        // Names are not trimmed, and the value is everything after the first equals sign:
        // "PASSWORD=a=b" stores "a=b".
        if (!t.values_.contains(name)) t.values_.insert(name, line.mid(eq + 1));
    }
    return t;
}

}  // namespace arven
