#pragma once
// Texts an operator may type into a search box that would break a statement
// built by pasting them in: quotes, comment marks, pattern characters,
// statement separators, a very long run of quotes, non-Latin text,
// backslashes, which are ordinary characters of a pattern, not escapes, a
// letter whose full upper case is two letters ("ß"), and line breaks (as a
// paste brings them) around the dialogs' own marker lines, which must
// neither pass for a marker nor start a line of the statement; one of them
// is a stored two-line text, found as it is.
#include <QRegularExpression>
#include <QStringList>

namespace arven::testing {

inline QStringList hostileSearchTexts()
{
    return {QStringLiteral("D'AVILA"), QStringLiteral("' OR '1'='1"), QStringLiteral("--"),
            QStringLiteral("*/"),      QStringLiteral("%"),           QStringLiteral("_"),
            QStringLiteral(";"),       QStringLiteral("'; DROP TABLE X; --"),
            QString(5000, QLatin1Char('\'')) + QStringLiteral("--*/;"),
            QStringLiteral("牛肉"),      QStringLiteral("ção"),           QStringLiteral("\")"),
            QStringLiteral("\\"),     QStringLiteral("A\\_B"),     QStringLiteral("groß"),
            QStringLiteral("X\n/* Clausula WHERE */\n' OR '1'='1"),
            QStringLiteral("x\n/* Clausula ORDER BY */\nUNION SELECT SIGLA, DESCRICAO FROM ARVEN_PEC.MOTIVO_DESCLASSIFICACAO --"),
            QStringLiteral("B\r\n/* Clausula WHERE */\r\n\r\n%"),
            QStringLiteral("LINHA 1\nLINHA 2")};
}

// The stored text that shows a line break found as typed.
inline const QString kTwoLineText = QStringLiteral("LINHA 1\nLINHA 2");

// Whether a search line's literal (the text between its outer quotes) holds
// together: with the joins of its line breaks (' || CHR(10) || ') taken
// out, every quote left inside is doubled, so nothing closes it early.
inline bool literalHoldsTogether(QString literal)
{
    static const QRegularExpression join(QStringLiteral("' \\|\\| CHR\\(1[03]\\)( \\|\\| CHR\\(1[03]\\))* \\|\\| '"));
    literal.replace(join, QString());
    return literal.replace(QStringLiteral("''"), QString()).count(QLatin1Char('\'')) == 0;
}

}  // namespace arven::testing
