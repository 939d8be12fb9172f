/*
 * Turns an operator and a typed value into the right-hand side of a WHERE condition, with strings
 * quoted for the statement text. Predicado keeps line breaks inside the literal.
 * statementPredicate splits them out as CHR(10) and CHR(13) pieces joined with ||.
 */
#include "search/search_predicate.h"

#include "platform/data/errors.h"

namespace arven {

QStringList searchOperators()
{
    // ComboBox2 shows these in this order, so 1-based positions map directly: 3 is Contendo, 4 is
    // =.
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

QString quotedLiteral(const QString& text)
{
    // Doubling each apostrophe keeps it inside the literal: d'agua becomes 'd''agua'.
    QString out = text;
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

QString statementLiteral(const QString& text)
{
    QStringList pieces;
    QString run;
    // For example, a CR LF b gives 'a' || CHR(13) || CHR(10) || 'b', and a text that is only a
    // line feed gives CHR(10) alone.
    for (const QChar c : text) {
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r')) {
            run += c;
            continue;
        }
        // No empty literal between two breaks: '' is null on Oracle.
        if (!run.isEmpty()) pieces << quotedLiteral(run);
        run.clear();
        pieces << (c == QLatin1Char('\n') ? QStringLiteral("CHR(10)") : QStringLiteral("CHR(13)"));
    }
    // An empty input leaves no pieces, so it still yields one quoted empty literal.
    if (!run.isEmpty() || pieces.isEmpty()) pieces << quotedLiteral(run);
    return pieces.join(QStringLiteral(" || "));
}

QString quotedIdentifier(const QString& name)
{
    QString out = name;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

namespace {

QString predicate(const QString& operador, const QString& valor, QString (*literal)(const QString&))
{
    // The value is trimmed first: Contendo with " ab " gives LIKE '%ab%' and a trailing space,
    // which separates it from whatever the caller appends.
    const QString v = valor.trimmed();
    const QString pct = QStringLiteral("%");
    if (operador == QLatin1String("Contendo"))
        return QStringLiteral("LIKE ") + literal(pct + v + pct) + QLatin1Char(' ');
    if (operador == QLatin1String("Iniciado"))
        return QStringLiteral("LIKE ") + literal(v + pct) + QLatin1Char(' ');
    if (operador == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE ") + literal(pct + v) + QLatin1Char(' ');
    // The item goes into the text as it is, so only the list's own items pass.
    static const QStringList comparisons{QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral("<="),
                                         QStringLiteral(">"),  QStringLiteral(">="), QStringLiteral("<>")};
    // Any other operator, including an empty one, throws instead of returning text.
    if (!comparisons.contains(operador))
        throw Exception(QStringLiteral("Operador inválido: ") + operador);
    return operador + QLatin1Char(' ') + literal(v) + QLatin1Char(' ');
}

}  // namespace

QString Predicado(const QString& operador, const QString& valor)
{
    return predicate(operador, valor, quotedLiteral);
}

QString statementPredicate(const QString& operador, const QString& valor)
{
    return predicate(operador, valor, statementLiteral);
}

}  // namespace arven
