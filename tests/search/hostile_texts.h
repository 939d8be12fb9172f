#pragma once
// Texts an operator may type into a search box that would break a statement
// built by pasting them in: quotes, comment marks, pattern characters,
// statement separators, a very long run of quotes, non-Latin text,
// backslashes, which are ordinary characters of a pattern, not escapes, and
// a letter whose full upper case is two letters ("ß").
#include <QStringList>

namespace arven::testing {

inline QStringList hostileSearchTexts()
{
    return {QStringLiteral("D'AVILA"), QStringLiteral("' OR '1'='1"), QStringLiteral("--"),
            QStringLiteral("*/"),      QStringLiteral("%"),           QStringLiteral("_"),
            QStringLiteral(";"),       QStringLiteral("'; DROP TABLE X; --"),
            QString(5000, QLatin1Char('\'')) + QStringLiteral("--*/;"),
            QStringLiteral("牛肉"),      QStringLiteral("ção"),           QStringLiteral("\")"),
            QStringLiteral("\\"),     QStringLiteral("A\\_B"),     QStringLiteral("groß")};
}

}  // namespace arven::testing
